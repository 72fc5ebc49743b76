#version 330 compatibility
// Particle spheres lit per fragment from the material rows of the colour
// table, darkened by the pass's shadow map. Output is premultiplied;
// additive blending keeps the alpha channel at 0.
uniform int lightNumber;
uniform int lightRecieve[7];
uniform sampler2D textureColorCurve;
uniform sampler2D textureImage[3];
uniform int useTexAlpha;
uniform int dissolveMode;
uniform int bFlat;
in vec2 curveST;
in float weight;
flat in int flags;
flat in vec4 twistQuaternion;
#ifdef SPHERE_IMPOSTOR
flat in vec4 sphereEye;
#if defined(NO_PARTICLE_TEXTURE) && defined(DIRECTIONAL_LIGHTS) && defined(NO_SHADOW_MAP)
// The rows folded by the vertex stage (see there).
#define FOLDED_ROWS
flat in vec4 sphereBase;
flat in vec4 sphereDiffuse;
flat in vec3 sphereSpecular;
#else
flat in vec4 curveRows[4]; // the particle's colour-table rows
#endif
// The line of sight through window position (x, y) is impostorRay * (x, y, 1):
// its direction under a perspective, its point on the near plane under an
// orthographic projection (which looks along -z).
uniform mat3 impostorRay;
#else
in vec3 eyeNormal;
in vec3 eyePosition;
in vec2 texCoord;
#endif
out vec4 fragColor;
//##FUNC_SPOT_EFFECT##
//##FUNC_FOG_EFFECT##
//##FUNC_NORMAL##
//##FUNC_ENSEMBLE_DITHERING##
//##FUNC_SHADOW_MAP##

#ifndef FOLDED_ROWS
vec4 TableRow(vec2 st, float block) {
#ifdef SPHERE_IMPOSTOR
    return curveRows[int(block)];
#else
    return texture(textureColorCurve, vec2((0.5 + clamp(st.x, 0.0, 1.0) * 254.0) / 255.0, st.y + 0.25 * block));
#endif
}
#endif

vec4 ImageTexel(int index, vec2 uv) {
    if (index == 1) return texture(textureImage[1], uv);
    if (index == 2) return texture(textureImage[2], uv);
    return texture(textureImage[0], uv);
}

// x^30 for x in 0..1 by squaring, for the specular highlight.
float Pow30(float x) {
    float x2 = x * x;
    float x4 = x2 * x2;
    float x8 = x4 * x4;
    return x8 * x8 * x8 * x4 * x2;
}

// The share of light i (a constant at each call) on the material rows;
// `bands` turns the diffuse term into the three flat steps of toon shading.
vec3 LightShare(int i, vec3 n, vec3 p, vec3 v, vec3 diffuseColor, vec3 specularColor, vec3 ambientColor,
                bool bands) {
    vec4 lp = gl_LightSource[i].position;
    vec3 l;
    float attenuation = 1.0;
#ifdef DIRECTIONAL_LIGHTS
    l = normalize(lp.xyz);
#else
    if (lp.w == 0.0) {
        l = normalize(lp.xyz);
    } else {
        vec3 d = lp.xyz - p;
        float dist = length(d);
        l = d / max(dist, 1e-6);
        attenuation = 1.0 / (gl_LightSource[i].constantAttenuation + gl_LightSource[i].linearAttenuation * dist +
                             gl_LightSource[i].quadraticAttenuation * dist * dist);
        attenuation *= SpotEffect(i, p);
    }
#endif
    float diffuse = max(dot(n, l), 0.0);
    if (bands) diffuse = diffuse > 0.9 ? 1.0 : diffuse > 0.5 ? 0.7 : diffuse > 0.1 ? 0.35 : 0.0;
    float specular = diffuse > 0.0 ? Pow30(max(dot(n, normalize(l + v)), 0.0)) : 0.0;
    if (bands) specular = specular > 0.5 ? 1.0 : 0.0;
    vec3 share = attenuation * (gl_LightSource[i].ambient.rgb * ambientColor +
                                diffuse * gl_LightSource[i].diffuse.rgb * diffuseColor +
                                specular * gl_LightSource[i].specular.rgb * specularColor);
    // A light the object does not receive adds nothing: a choice rather than
    // a branch, which costs more per fragment.
    return i < 7 && lightRecieve[i] == 0 ? vec3(0.0) : share;
}

#ifdef FOLDED_ROWS
// The diffuse and specular light of direction i (a constant at each call) at
// normal n seen from v, added to d and s.
void FoldedShare(int i, vec3 n, vec3 v, inout vec3 d, inout vec3 s) {
    vec3 l = normalize(gl_LightSource[i].position.xyz);
    float diffuse = max(dot(n, l), 0.0);
    float specular = diffuse > 0.0 ? Pow30(max(dot(n, normalize(l + v)), 0.0)) : 0.0;
    bool off = i < 7 && lightRecieve[i] == 0;
    d += off ? vec3(0.0) : diffuse * gl_LightSource[i].diffuse.rgb;
    s += off ? vec3(0.0) : specular * gl_LightSource[i].specular.rgb;
}

// The lights of the pass on the folded rows.
vec3 FoldedLit(vec3 n, vec3 v) {
    vec3 d = vec3(0.0), s = vec3(0.0);
#define FOLDED_SHARE(i) FoldedShare(i, n, v, d, s)
#if LIGHT_COUNT > 0
    FOLDED_SHARE(0);
#endif
#if LIGHT_COUNT > 1
    FOLDED_SHARE(1);
#endif
#if LIGHT_COUNT > 2
    FOLDED_SHARE(2);
#endif
#if LIGHT_COUNT > 3
    FOLDED_SHARE(3);
#endif
#if LIGHT_COUNT > 4
    FOLDED_SHARE(4);
#endif
#if LIGHT_COUNT > 5
    FOLDED_SHARE(5);
#endif
#if LIGHT_COUNT > 6
    FOLDED_SHARE(6);
#endif
#if LIGHT_COUNT > 7
    FOLDED_SHARE(7);
#endif
    return sphereBase.rgb + d * sphereDiffuse.rgb + s * sphereSpecular;
}
#else
// The lights of the pass on the material rows.
vec3 Lit(vec3 n, vec3 p, vec3 v, vec2 st, bool bands) {
    vec3 diffuseColor = TableRow(st, 1.0).rgb;
    vec3 specularColor = TableRow(st, 2.0).rgb;
    vec3 ambientColor = TableRow(st, 3.0).rgb;
    vec3 color = gl_LightModel.ambient.rgb * ambientColor;
#ifdef LIGHT_COUNT
    // The pass's number of lights, fixed in the program: summed without a
    // loop, which costs far more per fragment even when it runs once.
#define LIGHT_SHARE(i) color += LightShare(i, n, p, v, diffuseColor, specularColor, ambientColor, bands)
#if LIGHT_COUNT > 0
    LIGHT_SHARE(0);
#endif
#if LIGHT_COUNT > 1
    LIGHT_SHARE(1);
#endif
#if LIGHT_COUNT > 2
    LIGHT_SHARE(2);
#endif
#if LIGHT_COUNT > 3
    LIGHT_SHARE(3);
#endif
#if LIGHT_COUNT > 4
    LIGHT_SHARE(4);
#endif
#if LIGHT_COUNT > 5
    LIGHT_SHARE(5);
#endif
#if LIGHT_COUNT > 6
    LIGHT_SHARE(6);
#endif
#if LIGHT_COUNT > 7
    LIGHT_SHARE(7);
#endif
#else
    for (int i = 0; i < 8; ++i) {
        if (i >= lightNumber) break;
        color += LightShare(i, n, p, v, diffuseColor, specularColor, ambientColor, bands);
    }
#endif
    return color;
}
#endif

// The coordinates the sphere meshes carry at a point of the unit sphere.
vec2 SphereTexCoord(vec3 d) {
    const float pi = 3.14159265358979;
    return vec2((atan(d.y, d.x) + pi) / (2.0 * pi), (atan(d.z, length(d.xy)) + 0.5 * pi) / pi);
}

void main() {
#ifndef FOLDED_ROWS
    if ((flags & 8) != 0 || weight == 0.0) discard;
#endif
    vec3 position;
    vec3 toEye; // unit vector from the surface towards the eye
    vec2 uv = vec2(0.0);
    vec3 n;
#ifdef SPHERE_IMPOSTOR
    {
        // The nearest point where the line of sight through this fragment
        // meets the sphere; its depth replaces the square's.
        vec3 c = sphereEye.xyz;
        float r = sphereEye.w;
        vec3 q = impostorRay * vec3(gl_FragCoord.xy, 1.0);
        bool ortho = gl_ProjectionMatrix[3][3] != 0.0;
        vec3 o = ortho ? q : vec3(0.0);
        vec3 dir = ortho ? vec3(0.0, 0.0, -1.0) : normalize(q);
        vec3 oc = o - c;
        float b = dot(oc, dir);
        float h = b * b - (dot(oc, oc) - r * r);
        if (h < 0.0) discard;
        position = o + (-b - sqrt(h)) * dir;
        toEye = -dir;
        n = (position - c) / r;
        vec4 clip = gl_ProjectionMatrix * vec4(position, 1.0);
        gl_FragDepth = 0.5 * (gl_DepthRange.diff * clip.z / clip.w + gl_DepthRange.near + gl_DepthRange.far);
#ifndef NO_PARTICLE_TEXTURE
        if ((flags & 16) != 0) {
            // Back into the unit sphere's own frame for its texture coordinates.
            vec3 m = normalize(transpose(mat3(gl_ModelViewMatrix)) * n);
            vec3 q = -twistQuaternion.xyz;
            uv = SphereTexCoord(m + 2.0 * cross(q, cross(q, m) + twistQuaternion.w * m));
        }
#endif
    }
#else
    position = eyePosition;
    toEye = normalize(-position);
    uv = texCoord;
    n = ShadingNormal(eyeNormal, eyePosition, bFlat);
    if (!gl_FrontFacing) n = -n;
#endif
#ifdef FOLDED_ROWS
    vec3 color = FoldedLit(n, toEye);
    float alpha = sphereBase.a;
    bool additive = sphereDiffuse.a != 0.0;
#else
    float colorFactor = 1.0;
    //##APPLY_SHADOW_MAP##
    vec3 color = TableRow(curveST, 0.0).rgb + colorFactor * Lit(n, position, toEye, curveST, false);
    float alpha = TableRow(curveST, 3.0).a * weight;
    bool additive = (flags & 3) == 1;
#endif
#ifndef NO_PARTICLE_TEXTURE
    if ((flags & 16) != 0) {
        vec4 texel = ImageTexel((flags >> 5) & 3, uv);
        color *= texel.rgb;
        if (useTexAlpha != 0) alpha *= texel.a;
    }
#endif
    if (dissolveMode > 0) {
        //##APPLY_ENSEMBLE_DITHERING##
    }
    color = ApplyFog(clamp(color, 0.0, 1.0), position);
    fragColor = vec4(color * alpha, additive ? 0.0 : alpha);
}
