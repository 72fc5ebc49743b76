#version 150 compatibility
// The eye distance of a depth buffer as grey: black at the eye, white at depthMax.
uniform sampler2D textureImage;
uniform float projMatrix10;
uniform float projMatrix14;
uniform float depthMax;
in vec2 texCoord;
in vec4 color;

void main() {
    float d = texture(textureImage, texCoord).r;
    float ndc = 2.0 * d - 1.0;
    float denominator = ndc + projMatrix10;
    float dist = abs(denominator) > 1e-12 ? projMatrix14 / denominator : 0.0;
    float g = clamp(dist / max(depthMax, 1e-6), 0.0, 1.0);
    gl_FragColor = vec4(vec3(g), 1.0);
}
