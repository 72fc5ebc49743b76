// Definitions shared by the vertex and geometry stages.
const float PI = 3.14159265358979;
const int MAX_LIGHTS = 8;

// The eye-space position of a vertex given in object space.
vec4 EyePosition(vec4 v) { return gl_ModelViewMatrix * v; }
