#version 330 compatibility
//##COMMON_DEFINITIONS_SHADER##
// Billboards: each particle goes to the geometry stage as one point in eye
// space with its size, colour-table coordinates, flags and twist angle.
uniform mat4 modelViewMatrix;
uniform int twistMode;
layout(location = 0) in vec3 vertex;
in float pointSize;
in float colorCurveS;
in float colorCurveT;
in float filterAlpha;
in int paramBit;
in int twistID;
out vec4 vEye;
out float vSize;
out vec2 vCurveST;
out float vWeight;
flat out int vFlags;
flat out int vCell;
out float vTwist;

void main() {
    vEye = modelViewMatrix * vec4(vertex, 1.0);
    gl_Position = vEye;
    vSize = pointSize;
    vCurveST = vec2(colorCurveS, colorCurveT);
    vWeight = filterAlpha;
    vFlags = paramBit;
    int id = twistID < 0 ? -twistID : twistID;
    vCell = id;
    // (ID x 137) mod 360 degrees without leaving 32 bits: reduce the ID first.
    int degrees = ((id % 360) * 137) % 360;
    if (twistID < 0) degrees = -degrees;
    vTwist = twistMode != 0 ? radians(float(degrees)) : 0.0;
}
