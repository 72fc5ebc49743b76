#version 150 compatibility
// A finished image for saving: accumulated passes can leave values outside
// 0..1 in floating-point targets; what is written is clamped.
uniform sampler2D textureImage;
in vec2 texCoord;
in vec4 color;

void main() {
    vec4 c = clamp(texture(textureImage, texCoord), 0.0, 1.0);
    gl_FragColor = c * color;
}
