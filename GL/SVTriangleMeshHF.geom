#version 150 compatibility
//##COMMON_DEFINITIONS_SHADER##
// Extrudes the silhouette edges of a mesh drawn as triangles with adjacency
// away from light 0, for the stencil shadow pass.
// SetParameter GL_GEOMETRY_INPUT_TYPE_EXT=GL_TRIANGLES_ADJACENCY_EXT
// SetParameter GL_GEOMETRY_OUTPUT_TYPE_EXT=GL_TRIANGLE_STRIP
// SetParameter GL_GEOMETRY_VERTICES_OUT_EXT=18
layout(triangles_adjacency) in;
layout(triangle_strip, max_vertices = 18) out;

uniform float shadowLength;
uniform float offsetFactor;
uniform int cullingSide; // 1: faces turned to the light cast, -1: faces turned away
uniform int forClosed;   // 1: closed meshes get caps (depth-fail counting)
in vec4 eyePos[];

vec3 LightDir(vec3 p) {
    vec4 l = gl_LightSource[0].position;
    return l.w == 0.0 ? -normalize(l.xyz) : normalize(p - l.xyz);
}

bool Casts(vec3 a, vec3 b, vec3 c) {
    vec3 n = cross(b - a, c - a);
    float side = dot(n, -LightDir((a + b + c) / 3.0));
    return cullingSide >= 0 ? side > 0.0 : side < 0.0;
}

vec4 Near(vec3 p) { return gl_ProjectionMatrix * vec4(p + LightDir(p) * offsetFactor, 1.0); }
vec4 Far(vec3 p) { return gl_ProjectionMatrix * vec4(p + LightDir(p) * shadowLength, 1.0); }

void Edge(vec3 a, vec3 b) {
    gl_Position = Near(a); EmitVertex();
    gl_Position = Far(a); EmitVertex();
    gl_Position = Near(b); EmitVertex();
    gl_Position = Far(b); EmitVertex();
    EndPrimitive();
}

void main() {
    vec3 v0 = eyePos[0].xyz, v1 = eyePos[1].xyz, v2 = eyePos[2].xyz;
    vec3 v3 = eyePos[3].xyz, v4 = eyePos[4].xyz, v5 = eyePos[5].xyz;
    if (!Casts(v0, v2, v4)) return;
    // An edge whose neighbour is the triangle's own opposite vertex has no
    // neighbour at all: it is always a silhouette.
    if (v1 == v4 || !Casts(v0, v1, v2)) Edge(v0, v2);
    if (v3 == v0 || !Casts(v2, v3, v4)) Edge(v2, v4);
    if (v5 == v2 || !Casts(v4, v5, v0)) Edge(v4, v0);
    if (forClosed == 1) {
        gl_Position = Near(v0); EmitVertex();
        gl_Position = Near(v2); EmitVertex();
        gl_Position = Near(v4); EmitVertex();
        EndPrimitive();
        gl_Position = Far(v0); EmitVertex();
        gl_Position = Far(v4); EmitVertex();
        gl_Position = Far(v2); EmitVertex();
        EndPrimitive();
    }
}
