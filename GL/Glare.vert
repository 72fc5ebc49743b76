#version 150 compatibility
//##COMMON_DEFINITIONS_SHADER##
out vec2 texCoord;
out vec4 color;

void main() {
    texCoord = gl_MultiTexCoord0.st;
    color = gl_Color;
    gl_Position = ftransform();
}
