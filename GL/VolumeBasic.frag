#version 330 compatibility
// The volume through the colour curve, unlit.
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

// "Original" uses this program only to see nested volumes, with this line
// made a define: it blends straight colour by its alpha and shows the host's
// grid as it lies in the box, without coordinate or mask code.
//##VOLUME_STRAIGHT_ALPHA##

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
#ifdef GSTRAIGHTALPHA
    // Nested levels lie where the coordinate code (put in only for a nest
    // that follows it) places them, as in every other program; the host's
    // own voxels stay where "Original" draws them.
    float hostValue = texture(texVol_1, p).r;
    value = GridCoord(p, q) ? NestedValue(p, q, hostValue) : hostValue;
#else
    if (!GridCoord(p, q) || !VolumeMask(q)) return false;
    value = NestedValue(p, q, texture(texVol_1, q).r);
#endif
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
#ifdef GSTRAIGHTALPHA
    return vec4(rgb * sliceColor.rgb, a);
#else
    return vec4(rgb * sliceColor.rgb * a, a);
#endif
}

void main() {
    float v;
    vec4 c;
    if (!Sample(volCoord, v, c)) discard;
    gl_FragColor = SliceOutput(c.rgb, c.a);
}
