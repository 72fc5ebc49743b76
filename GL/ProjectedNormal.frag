#version 150 compatibility
// The eye-space normal of the side seen, mapped from -1..1 to 0..1 in red,
// green and blue: a surface facing the viewer is (0.5, 0.5, 1).
uniform int bFlat;
in vec3 eyeNormal;
in vec3 eyePosition;
out vec4 fragColor;
//##FUNC_NORMAL##

void main() {
    vec3 n = ShadingNormal(eyeNormal, eyePosition, bFlat);
    if (!gl_FrontFacing) n = -n;
    fragColor = vec4(n * 0.5 + 0.5, 1.0);
}
