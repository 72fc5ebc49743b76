#version 330 compatibility
// Point sprites: a round dot (a square for the plain point shader). The
// pseudo-sphere shader shades it as a small sphere lit by the material rows
// of the colour table; the point and circle shaders show the emission row
// alone, as flat colour, since their material page hides the lit rows and a
// colour the user cannot see must not tint the dots. Output is premultiplied;
// additive blending keeps the alpha channel at 0.
uniform int lightNumber;
uniform int lightRecieve[7];
uniform sampler2D textureColorCurve;
uniform sampler2D textureImage[3];
uniform int dissolveMode;
in vec3 eyePosition;
in vec2 curveST;
in float weight;
flat in int flags;
out vec4 fragColor;
//##FUNC_SPOT_EFFECT##
//##FUNC_FOG_EFFECT##
//##FUNC_ENSEMBLE_DITHERING##

// Row `block` (0 emission, 1 diffuse, 2 specular, 3 ambient) of the colour
// table at curve position s; t addresses the material's emission row.
vec4 TableRow(vec2 st, float block) {
    return texture(textureColorCurve, vec2((0.5 + clamp(st.x, 0.0, 1.0) * 254.0) / 255.0, st.y + 0.25 * block));
}

vec4 ImageTexel(int index, vec2 uv) {
    if (index == 1) return texture(textureImage[1], uv);
    if (index == 2) return texture(textureImage[2], uv);
    return texture(textureImage[0], uv);
}

vec3 Lit(vec3 n, vec3 p, vec3 diffuseColor, vec3 specularColor, vec3 ambientColor) {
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
        float specular = diffuse > 0.0 ? pow(max(dot(n, normalize(l + v)), 0.0), 30.0) : 0.0;
        color += attenuation * (gl_LightSource[i].ambient.rgb * ambientColor +
                                diffuse * gl_LightSource[i].diffuse.rgb * diffuseColor +
                                specular * gl_LightSource[i].specular.rgb * specularColor);
    }
    return color;
}

void main() {
    if ((flags & 8) != 0 || weight == 0.0) discard;
    vec2 d = gl_PointCoord * 2.0 - 1.0;
    d.y = -d.y;
    float r2 = dot(d, d);
    bool plain = (flags & 128) != 0;
    if (!plain && r2 > 1.0) discard;
    vec4 e = TableRow(curveST, 0.0);
    vec4 a = TableRow(curveST, 3.0);
    vec3 color = e.rgb;
    if ((flags & 4) != 0) {
        vec3 n = vec3(d, sqrt(max(1.0 - r2, 0.0)));
        color += Lit(n, eyePosition, TableRow(curveST, 1.0).rgb, TableRow(curveST, 2.0).rgb, a.rgb);
    }
    float alpha = a.a * weight;
    if ((flags & 16) != 0) {
        vec4 texel = ImageTexel((flags >> 5) & 3, gl_PointCoord);
        color *= texel.rgb;
        alpha *= texel.a;
    }
    if (dissolveMode > 0) {
        //##APPLY_ENSEMBLE_DITHERING##
    }
    color = ApplyFog(clamp(color, 0.0, 1.0), eyePosition);
    fragColor = vec4(color * alpha, (flags & 3) == 1 ? 0.0 : alpha);
}
