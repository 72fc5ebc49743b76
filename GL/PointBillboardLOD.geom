#version 330 compatibility
//##COMMON_DEFINITIONS_SHADER##
// Billboards with a level of detail: as the plain billboards, but a particle
// farther from the eye than LODThreshold is drawn as an untextured disc whose
// radius never falls below LODCritRadius times its distance, so that far
// particles stay visible as dots instead of vanishing between pixels.
// SetParameter GL_GEOMETRY_INPUT_TYPE_EXT=GL_POINTS
// SetParameter GL_GEOMETRY_OUTPUT_TYPE_EXT=GL_TRIANGLE_STRIP
// SetParameter GL_GEOMETRY_VERTICES_OUT_EXT=4
layout(points) in;
layout(triangle_strip, max_vertices = 4) out;
uniform int ortho;
uniform float LODThreshold;
uniform float LODCritRadius;
in vec4 vEye[];
in float vSize[];
in vec2 vCurveST[];
in float vWeight[];
flat in int vFlags[];
flat in int vCell[];
in float vTwist[];
out vec3 eyePosition;
out vec4 smEyePosition;
out vec2 corner;
out vec2 texCoord;
out vec2 curveST;
out float weight;
flat out int flags;
flat out int farDisc;

void main() {
    if (vWeight[0] == 0.0 || vSize[0] == 0.0) return;
    vec3 c = vEye[0].xyz;
    vec3 right = vec3(1.0, 0.0, 0.0);
    vec3 up = vec3(0.0, 1.0, 0.0);
    if (ortho == 0 && length(c) > 1e-6) {
        vec3 f = normalize(-c);
        vec3 r = cross(vec3(0.0, 1.0, 0.0), f);
        if (length(r) > 1e-4) {
            right = normalize(r);
            up = cross(f, right);
        }
    }
    float cs = cos(vTwist[0]), sn = sin(vTwist[0]);
    vec3 tr = cs * right + sn * up;
    vec3 tu = -sn * right + cs * up;
    float distance = ortho != 0 ? abs(c.z) : length(c);
    bool far = distance > LODThreshold;
    float size = far ? max(vSize[0], LODCritRadius * distance) : vSize[0];
    for (int k = 0; k < 4; ++k) {
        vec2 q = vec2(k == 1 || k == 3 ? 1.0 : -1.0, k >= 2 ? 1.0 : -1.0);
        vec4 p = vec4(c + size * (q.x * tr + q.y * tu), 1.0);
        eyePosition = p.xyz;
        smEyePosition = p;
        corner = q;
        texCoord = q * 0.5 + 0.5;
        farDisc = far ? 1 : 0;
        curveST = vCurveST[0];
        weight = vWeight[0];
        flags = vFlags[0];
        gl_Position = gl_ProjectionMatrix * p;
        EmitVertex();
    }
    EndPrimitive();
}
