#version 330 compatibility
//##COMMON_DEFINITIONS_SHADER##
// Point sprites of particles. The sprite covers the particle's projected
// diameter (its size is a radius in object units), or, with a base distance,
// size pixels at that distance from the eye and proportionally less further
// away. Colours come from the frame's material colour table.
uniform vec4 viewport;
uniform float baseDistance;
in float pointSize;
in float colorCurveS;
in float colorCurveT;
in float filterAlpha;
in int paramBit;
out vec3 eyePosition;
out vec2 curveST;
out float weight;
flat out int flags;

void main() {
    vec4 p = EyePosition(gl_Vertex);
    eyePosition = p.xyz;
    gl_Position = gl_ProjectionMatrix * p;
    curveST = vec2(colorCurveS, colorCurveT);
    weight = filterAlpha;
    flags = paramBit;
    float diameter;
    if (baseDistance > 0.0)
        diameter = pointSize * baseDistance / max(-p.z, 1e-6);
    else
        diameter = pointSize * gl_ProjectionMatrix[1][1] * viewport.w / max(gl_Position.w, 1e-6);
    gl_PointSize = filterAlpha != 0.0 ? max(diameter, 1.0) : 0.0;
}
