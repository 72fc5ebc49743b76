#version 330 compatibility
// Gouraud-shaded particle spheres: the colour lit at the vertices, with the
// emission row, texture, shadow map, dithering and fog per fragment.
uniform sampler2D textureColorCurve;
uniform sampler2D textureImage[3];
uniform int useTexAlpha;
uniform int dissolveMode;
in vec3 eyePosition;
in vec2 texCoord;
in vec2 curveST;
in float weight;
flat in int flags;
in vec3 frontColor;
in vec3 backColor;
out vec4 fragColor;
//##FUNC_FOG_EFFECT##
//##FUNC_ENSEMBLE_DITHERING##
//##FUNC_SHADOW_MAP##

vec4 TableRow(vec2 st, float block) {
    return texture(textureColorCurve, vec2((0.5 + clamp(st.x, 0.0, 1.0) * 254.0) / 255.0, st.y + 0.25 * block));
}

vec4 ImageTexel(int index, vec2 uv) {
    if (index == 1) return texture(textureImage[1], uv);
    if (index == 2) return texture(textureImage[2], uv);
    return texture(textureImage[0], uv);
}

void main() {
    if ((flags & 8) != 0 || weight == 0.0) discard;
    float colorFactor = 1.0;
    //##APPLY_SHADOW_MAP##
    vec3 color = TableRow(curveST, 0.0).rgb + colorFactor * (gl_FrontFacing ? frontColor : backColor);
    float alpha = TableRow(curveST, 3.0).a * weight;
#ifndef NO_PARTICLE_TEXTURE
    if ((flags & 16) != 0) {
        vec4 texel = ImageTexel((flags >> 5) & 3, texCoord);
        color *= texel.rgb;
        if (useTexAlpha != 0) alpha *= texel.a;
    }
#endif
    if (dissolveMode > 0) {
        //##APPLY_ENSEMBLE_DITHERING##
    }
    color = ApplyFog(clamp(color, 0.0, 1.0), eyePosition);
    fragColor = vec4(color * alpha, (flags & 3) == 1 ? 0.0 : alpha);
}
