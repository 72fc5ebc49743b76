#version 330 compatibility
// One quad per segment, lineWidth pixels wide, turned to the screen; the
// neighbours (the ghost vertices at the ends) bend the quad's ends along the
// mean direction, so consecutive quads meet. Segments that join two lines
// are not drawn.
layout(lines_adjacency) in;
layout(triangle_strip, max_vertices = 4) out;
uniform float lineWidth;
uniform vec4 viewport;
uniform int mappingType;
in float gLine[];
in float gAlpha[];
in float gCurve[];
in vec3 gObject[];
in vec4 gColor[];
out float vLine;
out float vAlpha;
out float vCurve;
out vec3 vObject;
out vec2 vUV;
out vec4 vColor;

vec2 Screen(vec4 p) {
    return p.xy / max(abs(p.w), 1e-6) * 0.5 * viewport.zw;
}

void Emit(int i, vec2 normal, float side, float along) {
    vec4 p = gl_in[i].gl_Position;
    p.xy += side * normal * lineWidth / viewport.zw * p.w;
    gl_Position = p;
    vLine = gLine[i];
    vAlpha = gAlpha[i];
    vCurve = gCurve[i];
    vObject = gObject[i];
    vColor = gColor[i];
    vUV = vec2(mappingType == 1 ? gCurve[i] : along, 0.5 + 0.5 * side);
    EmitVertex();
}

void main() {
    if (gLine[1] != gLine[2] || gLine[1] < -0.5) return;
    vec2 a = Screen(gl_in[0].gl_Position), b = Screen(gl_in[1].gl_Position);
    vec2 c = Screen(gl_in[2].gl_Position), d = Screen(gl_in[3].gl_Position);
    vec2 seg = c - b;
    if (dot(seg, seg) < 1e-12) seg = vec2(1.0, 0.0);
    vec2 dir = normalize(seg);
    // At a line's end the neighbour belongs to another line (or is a ghost):
    // the end is cut straight.
    vec2 inDir = gLine[0] == gLine[1] && dot(b - a, b - a) > 1e-12 ? normalize(b - a) : dir;
    vec2 outDir = gLine[3] == gLine[2] && dot(d - c, d - c) > 1e-12 ? normalize(d - c) : dir;
    vec2 n1 = normalize(vec2(-(inDir + dir).y, (inDir + dir).x) + vec2(1e-9, 0.0));
    vec2 n2 = normalize(vec2(-(dir + outDir).y, (dir + outDir).x) + vec2(1e-9, 0.0));
    Emit(1, n1, -1.0, 0.0);
    Emit(1, n1, 1.0, 0.0);
    Emit(2, n2, -1.0, 1.0);
    Emit(2, n2, 1.0, 1.0);
    EndPrimitive();
}
