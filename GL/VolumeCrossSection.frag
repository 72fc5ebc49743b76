#version 330 compatibility
// The volume's value where the surface cuts it, through the colour curve;
// nothing outside the clip box. Nested volumes replace the value inside them.
uniform sampler1D textureCC;
uniform sampler3D texVol_1;
uniform vec3 clipBoxMin;
uniform vec3 clipBoxMax;
uniform int ignoreAlpha;
in vec3 volCoord;
in vec4 surfaceColor;

//##FUNC_VOLUME_NEST##

void main() {
    if (any(lessThan(volCoord, clipBoxMin)) || any(greaterThan(volCoord, clipBoxMax))) discard;
    // The surface reads the grid in box space: its grid and box coordinates
    // are one.
    vec4 c = texture(textureCC, NestedValue(volCoord, volCoord, texture(texVol_1, volCoord).r));
    if (ignoreAlpha == 1) c.a = 1.0;
    gl_FragColor = vec4(c.rgb * surfaceColor.rgb, clamp(c.a * surfaceColor.a, 0.0, 1.0));
}
