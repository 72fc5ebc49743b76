#version 150 compatibility
//##COMMON_DEFINITIONS_SHADER##
// The relief: a vertex of z = 1 is lifted to the height that one channel of
// the height image gives at its texture coordinate; z = 0 (the floor, the
// walls' feet) stays. The normal follows the slope between neighbouring texels.
uniform sampler2D textureHeight;
uniform int channel; // 0 R, 1 G, 2 B, 3 luminance, 4 norm of RGB
out vec3 eyeNormal;
out vec3 eyePosition;
out vec4 smEyePosition;
out vec2 texCoord;
out float height;

float HeightAt(vec2 uv) {
    vec4 c = textureLod(textureHeight, uv, 0.0);
    if (channel == 0) return c.r;
    if (channel == 1) return c.g;
    if (channel == 2) return c.b;
    if (channel == 3) return dot(c.rgb, vec3(0.299, 0.587, 0.114));
    return length(c.rgb) / sqrt(3.0);
}

void main() {
    vec2 uv = gl_MultiTexCoord0.xy;
    float h = HeightAt(uv);
    vec2 texel = 1.0 / vec2(textureSize(textureHeight, 0));
    // Object x and y run from -1 to 1 over the image: two units per unit of uv.
    float dx = (HeightAt(uv + vec2(texel.x, 0.0)) - HeightAt(uv - vec2(texel.x, 0.0))) / (4.0 * texel.x);
    float dy = (HeightAt(uv + vec2(0.0, texel.y)) - HeightAt(uv - vec2(0.0, texel.y))) / (4.0 * texel.y);
    vec4 p = EyePosition(vec4(gl_Vertex.xy, gl_Vertex.z * h, 1.0));
    eyePosition = p.xyz;
    smEyePosition = p;
    eyeNormal = gl_NormalMatrix * normalize(vec3(-dx, -dy, 1.0));
    texCoord = (gl_TextureMatrix[0] * vec4(uv, 0.0, 1.0)).xy;
    height = h;
    gl_Position = gl_ProjectionMatrix * p;
}
