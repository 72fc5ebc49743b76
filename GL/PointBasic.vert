#version 330 compatibility
//##COMMON_DEFINITIONS_SHADER##
// Point sprites of particles: dots of the particle's size (its data size times
// the material's point size) in pixels, whatever the distance ("Constant
// size"); with a base distance, of that size at that distance from the eye
// and proportionally smaller further away ("Depend on distance"). Colours
// come from the frame's material colour table.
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
    float diameter = pointSize;
    if (baseDistance > 0.0)
        diameter = pointSize * baseDistance / max(-p.z, 1e-6);
    gl_PointSize = filterAlpha != 0.0 ? max(diameter, 1.0) : 0.0;
}
