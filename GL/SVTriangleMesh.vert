#version 150 compatibility
//##COMMON_DEFINITIONS_SHADER##
// Shadow volumes are built in eye space.
out vec4 eyePos;

void main() {
    eyePos = EyePosition(gl_Vertex);
    gl_Position = gl_ProjectionMatrix * eyePos;
}
