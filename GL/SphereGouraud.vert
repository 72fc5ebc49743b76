#version 330 compatibility
//##COMMON_DEFINITIONS_SHADER##
// Gouraud-shaded particle spheres: the lights are evaluated at the vertices
// on the material rows of the colour table, for both sides of the surface.
uniform int lightNumber;
uniform int lightRecieve[7];
uniform sampler2D textureColorCurve;
uniform sampler2D textureImage[3];
// Where the unit sphere goes: centre and radius, and its twist as a unit
// quaternion. Drawn one by one under the modelview's placement, both keep
// their default (0, 0, 0, 1), which changes nothing.
layout(location = 1) in vec4 spherePlacement;
layout(location = 4) in vec4 sphereTwist;
layout(location = 5) in vec2 colorCurveST;
layout(location = 6) in float filterAlpha;
layout(location = 7) in int paramBit;
out vec3 eyePosition;
out vec4 smEyePosition;
out vec2 texCoord;
out vec2 curveST;
out float weight;
flat out int flags;
out vec3 frontColor;
out vec3 backColor;
//##FUNC_SPOT_EFFECT##
vec4 TableRow(vec2 st, float block) {
    return texture(textureColorCurve, vec2((0.5 + clamp(st.x, 0.0, 1.0) * 254.0) / 255.0, st.y + 0.25 * block));
}

vec4 ImageTexel(int index, vec2 uv) {
    if (index == 1) return texture(textureImage[1], uv);
    if (index == 2) return texture(textureImage[2], uv);
    return texture(textureImage[0], uv);
}

// The lights of the pass on the material rows; `bands` turns the diffuse
// term into the three flat steps of toon shading.
vec3 Lit(vec3 n, vec3 p, vec2 st, bool bands) {
    vec3 diffuseColor = TableRow(st, 1.0).rgb;
    vec3 specularColor = TableRow(st, 2.0).rgb;
    vec3 ambientColor = TableRow(st, 3.0).rgb;
    vec3 v = normalize(-p);
    vec3 color = gl_LightModel.ambient.rgb * ambientColor;
    for (int i = 0; i < 8; ++i) {
        if (i >= lightNumber) break;
        if (i < 7 && lightRecieve[i] == 0) continue;
        vec4 lp = gl_LightSource[i].position;
        vec3 l;
        float attenuation = 1.0;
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
        float diffuse = max(dot(n, l), 0.0);
        if (bands) diffuse = diffuse > 0.9 ? 1.0 : diffuse > 0.5 ? 0.7 : diffuse > 0.1 ? 0.35 : 0.0;
        float specular = diffuse > 0.0 ? pow(max(dot(n, normalize(l + v)), 0.0), 30.0) : 0.0;
        if (bands) specular = specular > 0.5 ? 1.0 : 0.0;
        color += attenuation * (gl_LightSource[i].ambient.rgb * ambientColor +
                                diffuse * gl_LightSource[i].diffuse.rgb * diffuseColor +
                                specular * gl_LightSource[i].specular.rgb * specularColor);
    }
    return color;
}

vec3 Twisted(vec3 v) {
    return v + 2.0 * cross(sphereTwist.xyz, cross(sphereTwist.xyz, v) + sphereTwist.w * v);
}

void main() {
    vec4 p = EyePosition(vec4(spherePlacement.xyz + spherePlacement.w * Twisted(gl_Vertex.xyz), 1.0));
    eyePosition = p.xyz;
    smEyePosition = p;
    vec3 n = normalize(gl_NormalMatrix * Twisted(gl_Normal));
    curveST = colorCurveST;
    weight = filterAlpha;
    flags = paramBit;
    frontColor = Lit(n, p.xyz, curveST, false);
    backColor = Lit(-n, p.xyz, curveST, false);
    texCoord = gl_MultiTexCoord0.xy;
    gl_Position = gl_ProjectionMatrix * p;
}
