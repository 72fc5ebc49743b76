#version 150 compatibility
//##COMMON_DEFINITIONS_SHADER##
// The surface normal shown as a colour: the stage hands on the eye-space
// position and normal.
out vec3 eyeNormal;
out vec3 eyePosition;

void main() {
    vec4 p = EyePosition(gl_Vertex);
    eyePosition = p.xyz;
    eyeNormal = gl_NormalMatrix * gl_Normal;
    gl_Position = gl_ProjectionMatrix * p;
}
