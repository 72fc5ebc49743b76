#version 150 compatibility
//##COMMON_DEFINITIONS_SHADER##
// Shadow volumes of a relief: the vertices are lifted as the relief program
// lifts them, then extruded in eye space by the geometry stage.
uniform sampler2D textureHeight;
uniform int channel;
out vec4 eyePos;

float HeightAt(vec2 uv) {
    vec4 c = textureLod(textureHeight, uv, 0.0);
    if (channel == 0) return c.r;
    if (channel == 1) return c.g;
    if (channel == 2) return c.b;
    if (channel == 3) return dot(c.rgb, vec3(0.299, 0.587, 0.114));
    return length(c.rgb) / sqrt(3.0);
}

void main() {
    float h = HeightAt(gl_MultiTexCoord0.xy);
    eyePos = EyePosition(vec4(gl_Vertex.xy, gl_Vertex.z * h, 1.0));
    gl_Position = gl_ProjectionMatrix * eyePos;
}
