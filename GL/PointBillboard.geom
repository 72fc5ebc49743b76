#version 330 compatibility
//##COMMON_DEFINITIONS_SHADER##
// Billboards: one quad per particle, half as wide as the particle's size on
// each side of its centre, turned toward the eye (parallel to the view plane
// in orthographic views) and twisted about its normal; the texture
// coordinates pick the particle's cell of a texture atlas.
// SetParameter GL_GEOMETRY_INPUT_TYPE_EXT=GL_POINTS
// SetParameter GL_GEOMETRY_OUTPUT_TYPE_EXT=GL_TRIANGLE_STRIP
// SetParameter GL_GEOMETRY_VERTICES_OUT_EXT=4
layout(points) in;
layout(triangle_strip, max_vertices = 4) out;
uniform int ortho;
uniform int atras_sizeX;
uniform int atras_sizeY;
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
    int nx = max(atras_sizeX, 1), ny = max(atras_sizeY, 1);
    int cell = vCell[0] % (nx * ny);
    vec2 cellOrigin = vec2(float(cell % nx), float(cell / nx));
    for (int k = 0; k < 4; ++k) {
        vec2 q = vec2(k == 1 || k == 3 ? 1.0 : -1.0, k >= 2 ? 1.0 : -1.0);
        vec4 p = vec4(c + vSize[0] * (q.x * tr + q.y * tu), 1.0);
        eyePosition = p.xyz;
        smEyePosition = p;
        corner = q;
        texCoord = (cellOrigin + (q * 0.5 + 0.5)) / vec2(float(nx), float(ny));
        curveST = vCurveST[0];
        weight = vWeight[0];
        flags = vFlags[0];
        gl_Position = gl_ProjectionMatrix * p;
        EmitVertex();
    }
    EndPrimitive();
}
