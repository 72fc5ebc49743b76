#version 330 compatibility
// The volume's value where the surface cuts it, through the colour curve;
// nothing outside the clip box. Nested volumes replace the value inside them.
uniform sampler1D textureCC;
uniform sampler3D texVol_1;
uniform sampler3D texVol_2;
uniform sampler3D texVol_3;
uniform sampler3D texVol_4;
uniform vec3 clipBoxMin;
uniform vec3 clipBoxMax;
uniform int ignoreAlpha;
in vec3 volCoord;
in vec4 surfaceColor;

//##FUNC_VOLUME_NEST##

float NestedValue(vec3 p) {
    float v = texture(texVol_1, p).r;
    if (nestType == 0) return v;
    if (nestSize[0] > 0.0 && InsideNest(p, 1)) v = texture(texVol_2, NestCoord(p, 1)).r;
    if (nestSize[1] > 0.0 && InsideNest(p, 2)) v = texture(texVol_3, NestCoord(p, 2)).r;
    if (nestSize[2] > 0.0 && InsideNest(p, 3)) v = texture(texVol_4, NestCoord(p, 3)).r;
    return v;
}

void main() {
    if (any(lessThan(volCoord, clipBoxMin)) || any(greaterThan(volCoord, clipBoxMax))) discard;
    vec4 c = texture(textureCC, NestedValue(volCoord));
    if (ignoreAlpha == 1) c.a = 1.0;
    gl_FragColor = vec4(c.rgb * surfaceColor.rgb, clamp(c.a * surfaceColor.a, 0.0, 1.0));
}
