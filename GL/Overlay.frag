#version 150 compatibility
// A second image laid over the picture by its own alpha times an opacity.
// The scales give the part of the picture the image covers, centred.
uniform sampler2D textureImage;
uniform sampler2D textureImage1;
uniform float texAlpha;
uniform float texXScale;
uniform float texYScale;
in vec2 texCoord;
in vec4 color;

void main() {
    vec4 c = texture(textureImage, texCoord);
    vec2 scale = vec2(texXScale, texYScale);
    vec2 uv = (texCoord - 0.5) / max(abs(scale), vec2(1e-6)) + 0.5;
    if (any(lessThan(uv, vec2(0.0))) || any(greaterThan(uv, vec2(1.0)))) {
        gl_FragColor = c;
        return;
    }
    vec4 o = texture(textureImage1, uv);
    float a = clamp(o.a * texAlpha, 0.0, 1.0);
    gl_FragColor = vec4(mix(c.rgb, o.rgb, a), max(c.a, a));
}
