#version 330 compatibility
// Streamline colour: the colour-curve texel at the vertex's coordinate times
// the line colour, hidden where the processors set alpha 0, between two lines
// and outside the trimming region (box, sphere or cylinder along z, in the
// space of matrix16), faded within smoothWidth of its border.
uniform sampler1D textureColorCurve;
uniform int useClip;
uniform vec3 clipBoxMin;
uniform vec3 clipBoxMax;
uniform mat4 matrix16;
uniform float smoothWidth;
uniform float thinningFactor;
in float vLine;
in float vAlpha;
in float vCurve;
in vec3 vObject;
out vec4 fragColor;

// Distance inside the region (negative outside).
float Inside(vec3 p) {
    vec3 c = 0.5 * (clipBoxMin + clipBoxMax);
    vec3 h = 0.5 * (clipBoxMax - clipBoxMin);
    if (useClip == 2) return h.x - length(p - c);
    if (useClip == 3) return min(h.x - length(p.xy - c.xy), h.z - abs(p.z - c.z));
    vec3 d = h - abs(p - c);
    return min(d.x, min(d.y, d.z));
}

void main() {
    if (vAlpha <= 0.0 || vLine < -0.5 || abs(vLine - floor(vLine + 0.5)) > 1e-3) discard;
    float alpha = vAlpha;
    if (useClip != 0) {
        float d = Inside((matrix16 * vec4(vObject, 1.0)).xyz);
        if (d < 0.0) discard;
        if (smoothWidth > 0.0) alpha *= mix(1.0 - thinningFactor, 1.0, clamp(d / smoothWidth, 0.0, 1.0));
    }
    vec4 c = gl_Color * texture(textureColorCurve, vCurve);
    fragColor = vec4(c.rgb, c.a * alpha);
}
