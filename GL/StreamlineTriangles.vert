#version 330 compatibility
// Streamlines as screen-facing strips: the vertex stage passes clip-space
// positions and the per-vertex data on to the geometry stage.
in int lineIndexAttrib;
in float filterAlphaAttrib;
out float gLine;
out float gAlpha;
out float gCurve;
out vec3 gObject;
out vec4 gColor;

void main() {
    gl_Position = ftransform();
    gColor = gl_Color;
    gLine = float(lineIndexAttrib);
    gAlpha = filterAlphaAttrib;
    gCurve = gl_MultiTexCoord0.s;
    gObject = gl_Vertex.xyz;
}
