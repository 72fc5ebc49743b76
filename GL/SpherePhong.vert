#version 330 compatibility
//##COMMON_DEFINITIONS_SHADER##
// Particle spheres: the unit sphere mesh placed and scaled by the modelview
// matrix; the particle's colour-table coordinates, filter alpha and flags
// are constant attributes of the draw.
in vec2 colorCurveST;
in float filterAlpha;
in int paramBit;
out vec3 eyeNormal;
out vec3 eyePosition;
out vec4 smEyePosition;
out vec2 texCoord;
out vec2 curveST;
out float weight;
flat out int flags;

void main() {
    vec4 p = EyePosition(gl_Vertex);
    eyePosition = p.xyz;
    smEyePosition = p;
    eyeNormal = gl_NormalMatrix * gl_Normal;
    texCoord = gl_MultiTexCoord0.xy;
    curveST = colorCurveST;
    weight = filterAlpha;
    flags = paramBit;
    gl_Position = gl_ProjectionMatrix * p;
}
