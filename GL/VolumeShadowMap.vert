#version 330 compatibility
// Slices of a volume box: the position in the volume's texture space (after
// the object's texture matrix) and the slice colour (grey level and weight).
out vec3 volCoord;
out vec3 eyePosition;
out vec4 sliceColor;

void main() {
    volCoord = (gl_TextureMatrix[0] * gl_MultiTexCoord0).xyz;
    eyePosition = (gl_ModelViewMatrix * gl_Vertex).xyz;
    sliceColor = gl_Color;
    gl_Position = ftransform();
}
