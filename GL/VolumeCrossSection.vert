#version 330 compatibility
// A surface showing a volume: its texture coordinates, through the texture
// matrix, are the surface's points in the volume's texture space.
out vec3 volCoord;
out vec4 surfaceColor;

void main() {
    volCoord = (gl_TextureMatrix[0] * gl_MultiTexCoord0).xyz;
    surfaceColor = gl_Color;
    gl_Position = ftransform();
}
