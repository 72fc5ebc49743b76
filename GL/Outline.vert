#version 150 compatibility
//##COMMON_DEFINITIONS_SHADER##
// Toon shading: the stage hands on the eye-space position and
// normal, the texture coordinate and the fog distance.
out vec3 eyeNormal;
out vec3 eyePosition;
out vec4 smEyePosition;
out vec2 texCoord;

void main() {
    vec4 p = EyePosition(gl_Vertex);
    eyePosition = p.xyz;
    smEyePosition = p;
    eyeNormal = gl_NormalMatrix * gl_Normal;
    texCoord = (gl_TextureMatrix[0] * gl_MultiTexCoord0).xy;
    gl_Position = gl_ProjectionMatrix * p;
}
