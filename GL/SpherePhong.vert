#version 330 compatibility
//##COMMON_DEFINITIONS_SHADER##
// Particle spheres: the unit sphere mesh, one instance per particle, placed,
// scaled and twisted by the instance's attributes, which also carry its
// colour-table coordinates, filter alpha and flags.
// Where the unit sphere goes: centre and radius, and its twist as a unit
// quaternion. Drawn one by one under the modelview's placement, both keep
// their default (0, 0, 0, 1), which changes nothing.
layout(location = 1) in vec4 spherePlacement;
layout(location = 4) in vec4 sphereTwist;
layout(location = 5) in vec2 colorCurveST;
layout(location = 6) in float filterAlpha;
layout(location = 7) in int paramBit;
out vec4 smEyePosition;
out vec2 curveST;
out float weight;
flat out int flags;
flat out vec4 twistQuaternion;
#ifdef SPHERE_IMPOSTOR
// The sphere is drawn as a point sprite around its outline, gl_Vertex its
// centre, and each fragment finds the sphere's surface itself (see the
// fragment stage). The particle's colour-table rows are the same for all
// its fragments: they are read once here.
uniform vec4 impostorViewport;
uniform sampler2D textureColorCurve;
flat out vec4 sphereEye; // centre and radius in eye space
#if defined(NO_PARTICLE_TEXTURE) && defined(DIRECTIONAL_LIGHTS) && defined(NO_SHADOW_MAP)
// Untextured, under directions only and without a shadow map, everything
// but the diffuse and specular factors is the same for all of a sprite's
// fragments: the rows are folded here into three colours, so that each
// fragment reads three inputs instead of the four rows, the flags and the
// weight (every input costs the point's setup and each fragment).
#define FOLDED_ROWS
uniform int lightRecieve[7];
flat out vec4 sphereBase;     // emission and ambient light; the colour's alpha
flat out vec4 sphereDiffuse;  // diffuse row; 1 for additive output, else 0
flat out vec3 sphereSpecular; // specular row
#else
flat out vec4 curveRows[4];
#endif
#else
out vec3 eyeNormal;
out vec3 eyePosition;
out vec2 texCoord;
#endif

vec3 Twisted(vec3 v) {
    return v + 2.0 * cross(sphereTwist.xyz, cross(sphereTwist.xyz, v) + sphereTwist.w * v);
}

// The sprite around the sphere's outline: the square perpendicular to the
// line of sight through the centre and as wide as the cone of sight that
// touches the sphere is there covers the outline; the sprite covers the
// square's corners, projected, about the projected centre. Returns the
// sprite's clip position; a fragment takes its depth from the sphere.
#ifdef SPHERE_IMPOSTOR
vec4 ImpostorSprite() {
    vec3 c = EyePosition(vec4(spherePlacement.xyz, 1.0)).xyz;
    float r = spherePlacement.w * length(gl_ModelViewMatrix[0].xyz);
    bool ortho = gl_ProjectionMatrix[3][3] != 0.0;
    vec3 dir = ortho ? vec3(0.0, 0.0, -1.0) : normalize(c);
    float d = length(c);
    float halfSide = ortho ? r : r * d / sqrt(max(d * d - r * r, 1e-12));
    vec3 ax = normalize(cross(dir, abs(dir.y) < 0.9 ? vec3(0.0, 1.0, 0.0) : vec3(1.0, 0.0, 0.0)));
    vec3 ay = cross(ax, dir);
    vec4 centre = gl_ProjectionMatrix * vec4(c, 1.0);
    vec2 at = centre.xy / centre.w;
    vec2 extent = vec2(0.0);
    for (int k = 0; k < 4; ++k) {
        vec2 corner = vec2(float(k & 1), float(k >> 1)) * 2.0 - 1.0;
        vec4 q = gl_ProjectionMatrix * vec4(c + (corner.x * ax + corner.y * ay) * halfSide, 1.0);
        extent = max(extent, abs(q.xy / q.w - at));
    }
    // A point whose centre leaves the view is dropped whole: the sprite of a
    // sphere across the edge moves inside by up to its own half-width and
    // grows by as much. One wholly outside stays where it is, and is dropped.
    vec2 pixel = 2.0 / impostorViewport.zw;
    vec2 inside = clamp(at, pixel * 0.5 - 1.0, 1.0 - pixel * 0.5);
    vec2 shift = abs(at - inside);
    if (all(lessThanEqual(shift, extent + pixel))) {
        at = inside;
        extent += shift;
    }
    extent *= 0.5 * impostorViewport.zw;
    // Pixel centres in the outline lie within `extent` of the centre; a size
    // half a pixel wider covers them whether it is used as it is or rounded
    // to the nearest whole pixel, and every pixel more costs fragments.
    gl_PointSize = 2.0 * max(extent.x, extent.y) + 0.5;
    sphereEye = vec4(c, r);
    return vec4(at * centre.w, centre.zw);
}
#endif

#ifdef FOLDED_ROWS
// A light's ambient part, unless the object does not receive that light.
// Through a parameter: a constant index past lightRecieve's seven entries
// would not compile, even where the test before it is false.
vec3 AmbientShare(int i) {
    return i < 7 && lightRecieve[i] == 0 ? vec3(0.0) : gl_LightSource[i].ambient.rgb;
}
#endif

void main() {
    twistQuaternion = sphereTwist;
    curveST = colorCurveST;
    weight = filterAlpha;
    flags = paramBit;
#ifdef SPHERE_IMPOSTOR
    gl_Position = ImpostorSprite();
    smEyePosition = vec4(sphereEye.xyz, 1.0);
    float s = (0.5 + clamp(colorCurveST.x, 0.0, 1.0) * 254.0) / 255.0;
    vec4 rows[4];
    for (int block = 0; block < 4; ++block)
        rows[block] = textureLod(textureColorCurve, vec2(s, colorCurveST.y + 0.25 * float(block)), 0.0);
#ifdef FOLDED_ROWS
    // Ambient light is the same over the sphere under directions.
    vec3 ambient = gl_LightModel.ambient.rgb;
#define AMBIENT_SHARE(i) ambient += AmbientShare(i)
#if LIGHT_COUNT > 0
    AMBIENT_SHARE(0);
#endif
#if LIGHT_COUNT > 1
    AMBIENT_SHARE(1);
#endif
#if LIGHT_COUNT > 2
    AMBIENT_SHARE(2);
#endif
#if LIGHT_COUNT > 3
    AMBIENT_SHARE(3);
#endif
#if LIGHT_COUNT > 4
    AMBIENT_SHARE(4);
#endif
#if LIGHT_COUNT > 5
    AMBIENT_SHARE(5);
#endif
#if LIGHT_COUNT > 6
    AMBIENT_SHARE(6);
#endif
#if LIGHT_COUNT > 7
    AMBIENT_SHARE(7);
#endif
    sphereBase = vec4(rows[0].rgb + ambient * rows[3].rgb, rows[3].a * filterAlpha);
    sphereDiffuse = vec4(rows[1].rgb, (paramBit & 3) == 1 ? 1.0 : 0.0);
    sphereSpecular = rows[2].rgb;
    // A hidden sphere, or one without weight, draws nothing: its sprite is
    // dropped before it costs any fragment.
    if ((paramBit & 8) != 0 || filterAlpha == 0.0) {
        gl_Position = vec4(2.0, 2.0, 2.0, 1.0);
        gl_PointSize = 1.0;
    }
#else
    curveRows = rows;
#endif
#else
    vec4 p = EyePosition(vec4(spherePlacement.xyz + spherePlacement.w * Twisted(gl_Vertex.xyz), 1.0));
    eyeNormal = gl_NormalMatrix * Twisted(gl_Normal);
    eyePosition = p.xyz;
    smEyePosition = p;
    texCoord = gl_MultiTexCoord0.xy;
    gl_Position = gl_ProjectionMatrix * p;
#endif
}
