#version 330 compatibility
// The volume through the colour curve, lit by the scene's lights with
// normals from the value gradient.
uniform sampler1D textureCC;
uniform sampler3D texVol_1;
uniform vec3 clipBoxMin;
uniform vec3 clipBoxMax;
uniform int forceDiscard0;
uniform int trim;
uniform int subQuality;
uniform int blend;
uniform float intervalGlobal;
uniform float scaleZdash;
uniform float intervalFactor;
in vec3 volCoord;
in vec3 eyePosition;
in vec4 sliceColor;

// Coordinate code: a volume-coordinate entry replaces this block with its
// mapping from box texture space to grid texture space.
//##FUNC_VOLUME_COORD_BEGIN##
vec3 GetDeformCoord(vec3 vecOrg){
	return vecOrg;
}

#define GUSEMATRIX 0
mat3 GetDeformNormalMatrix(vec3 vecOrg, vec3 deformedCoord){
	return mat3(1, 0, 0, 0, 1, 0, 0, 0, 1);
}
//##FUNC_VOLUME_COORD_END##

// Mask code: a volume-mask entry replaces this block with its ranges.
//##FUNC_VOLUME_MASK_BEGIN##
bool VolumeMask(vec3 texCoord) {
    return true;
}
//##FUNC_VOLUME_MASK_END##

// Nested volumes: what lies inside a nested shape comes from its grid.
//##FUNC_VOLUME_NEST##

// The grid coordinate of a point of box texture space; false where the
// coordinate code puts the point off the grid.
bool GridCoord(vec3 p, out vec3 q) {
    q = GetDeformCoord(p);
#ifdef GDEFORMRANGE
    if (any(lessThan(q, vec3(0.0))) || any(greaterThan(q, vec3(1.0)))) return false;
#endif
    return true;
}

// The voxel value at a point of texture space, and its colour through the
// curve; false where the point is trimmed away, off the grid, masked or an
// empty voxel is dropped.
bool Sample(vec3 p, out float value, out vec4 colour) {
    value = 0.0;
    colour = vec4(0.0);
    if (trim == 1 && (any(lessThan(p, clipBoxMin)) || any(greaterThan(p, clipBoxMax)))) return false;
    vec3 q;
    if (!GridCoord(p, q) || !VolumeMask(q)) return false;
    value = NestedValue(p, q, texture(texVol_1, q).r);
    if (forceDiscard0 == 1 && value <= 0.0) return false;
    colour = texture(textureCC, value);
    return true;
}

// The value at a point of box texture space, nested levels included; 0 off
// the grid.
float FieldAt(vec3 p) {
    vec3 q;
    if (!GridCoord(p, q)) return 0.0;
    return NestedValue(p, q, texture(texVol_1, q).r);
}

// Premultiplied output of a slice with its weight.
vec4 SliceOutput(vec3 rgb, float curveAlpha) {
    float a = clamp(curveAlpha * sliceColor.a, 0.0, 1.0);
    return vec4(rgb * sliceColor.rgb * a, a);
}
uniform int lightNumber;
uniform vec3 ambientClr;
uniform vec3 diffuseClr;
uniform vec3 specularClr;
uniform int shininess;

// The surface normal in eye space from the value gradient (values fall off
// outwards, so the normal points down the gradient). The gradient is taken
// on the grid and brought back to box space through the coordinate code.
vec3 GradientNormal(vec3 p, float d) {
    vec3 g;
    if (NestInUse()) {
        // The nested grids are not the host's: the gradient of what is
        // drawn, taken in box space, needs no grid-to-box matrix.
        g = vec3(FieldAt(p + vec3(d, 0, 0)) - FieldAt(p - vec3(d, 0, 0)),
                 FieldAt(p + vec3(0, d, 0)) - FieldAt(p - vec3(0, d, 0)),
                 FieldAt(p + vec3(0, 0, d)) - FieldAt(p - vec3(0, 0, d)));
        vec3 m = gl_NormalMatrix * -g;
        float lm = length(m);
        return lm > 1e-6 ? m / lm : vec3(0.0);
    }
    vec3 q = GetDeformCoord(p);
    g = vec3(texture(texVol_1, q + vec3(d, 0, 0)).r - texture(texVol_1, q - vec3(d, 0, 0)).r,
             texture(texVol_1, q + vec3(0, d, 0)).r - texture(texVol_1, q - vec3(0, d, 0)).r,
             texture(texVol_1, q + vec3(0, 0, d)).r - texture(texVol_1, q - vec3(0, 0, d)).r);
#if GUSEMATRIX
    g = GetDeformNormalMatrix(p, q) * g;
#endif
    vec3 n = gl_NormalMatrix * -g;
    float l = length(n);
    return l > 1e-6 ? n / l : vec3(0.0);
}

// Ambient plus, per light, diffuse and specular terms of the material.
vec3 Lit(vec3 rgb, vec3 n) {
    vec3 sum = ambientClr * rgb;
    vec3 view = normalize(-eyePosition);
    for (int i = 0; i < lightNumber && i < 8; ++i) {
        vec4 lp = gl_LightSource[i].position;
        vec3 l = lp.w == 0.0 ? normalize(lp.xyz) : normalize(lp.xyz - eyePosition);
        float diffuse = n == vec3(0.0) ? 1.0 : max(dot(n, l), 0.0);
        sum += diffuseClr * rgb * diffuse * gl_LightSource[i].diffuse.rgb;
        if (n != vec3(0.0) && diffuse > 0.0) {
            float s = pow(max(dot(reflect(-l, n), view), 0.0), float(max(shininess, 1)));
            sum += specularClr * s * gl_LightSource[i].specular.rgb;
        }
    }
    return sum;
}

// How much of the light reaches p through the volume: steps towards the
// first light, each taking its share of opacity.
float SelfShadow(vec3 p, int steps, float stepAlpha) {
    if (lightNumber < 1) return 1.0;
    vec4 lp = gl_LightSource[0].position;
    vec3 l = lp.w == 0.0 ? normalize(lp.xyz) : normalize(lp.xyz - eyePosition);
    vec3 dir = normalize((gl_ModelViewMatrixInverse * vec4(l, 0.0)).xyz);
    float light = 1.0;
    for (int i = 1; i <= steps; ++i) {
        vec3 q = p + dir * (float(i) / float(max(steps, 1))) * 0.5;
        if (any(lessThan(q, vec3(0.0))) || any(greaterThan(q, vec3(1.0)))) break;
        vec3 g;
        if (!GridCoord(q, g) || !VolumeMask(g)) continue;
        light *= 1.0 - clamp(texture(textureCC, NestedValue(q, g, texture(texVol_1, g).r)).a * stepAlpha, 0.0, 1.0);
    }
    return light;
}
uniform float delta;

void main() {
    float v;
    vec4 c;
    if (!Sample(volCoord, v, c)) discard;
    gl_FragColor = SliceOutput(Lit(c.rgb, GradientNormal(volCoord, max(delta, 1e-4))), c.a);
}
