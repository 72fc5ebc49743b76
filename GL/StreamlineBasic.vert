#version 330 compatibility
// Streamlines as plain lines: the colour-curve coordinate, the line index (so
// that the joins between consecutive lines of the strip are dropped) and the
// per-vertex alpha of the streamline processors pass to the fragments, with
// the object-space position for the trimming region.
in int lineIndexAttrib;
in float filterAlphaAttrib;
out float vLine;
out float vAlpha;
out float vCurve;
out vec3 vObject;

void main() {
    gl_Position = ftransform();
    gl_FrontColor = gl_Color;
    vLine = float(lineIndexAttrib);
    vAlpha = filterAlphaAttrib;
    vCurve = gl_MultiTexCoord0.s;
    vObject = gl_Vertex.xyz;
}
