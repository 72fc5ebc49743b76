#version 150 compatibility
// Phong shading of the relief with the fixed-function lights and the front
// material, times the material texture and, when asked, the colour curve at
// the relief's height. The material's alpha travels in its ambient colour.
uniform int lightNumber;
uniform int lightRecieve[7];
uniform sampler2D textureImage;
uniform sampler1D textureCC;
uniform int textureMode; // 1: colour through the curve
uniform int useTexAlpha;
uniform int dissolveMode;
uniform int bFlat;
in vec3 eyeNormal;
in vec3 eyePosition;
in vec2 texCoord;
in float height;
out vec4 fragColor;
//##FUNC_SPOT_EFFECT##
//##FUNC_FOG_EFFECT##
//##FUNC_NORMAL##
//##FUNC_ENSEMBLE_DITHERING##
//##FUNC_SHADOW_MAP##

void main() {
    vec3 n = ShadingNormal(eyeNormal, eyePosition, bFlat);
    if (!gl_FrontFacing) n = -n;
    vec3 v = normalize(-eyePosition);
    float colorFactor = 1.0;
    //##APPLY_SHADOW_MAP##
    vec3 color = gl_FrontMaterial.emission.rgb + gl_LightModel.ambient.rgb * gl_FrontMaterial.ambient.rgb;
    for (int i = 0; i < 8; ++i) {
        if (i >= lightNumber) break;
        if (i < 7 && lightRecieve[i] == 0) continue;
        vec4 lp = gl_LightSource[i].position;
        vec3 l;
        float attenuation = 1.0;
        if (lp.w == 0.0) {
            l = normalize(lp.xyz);
        } else {
            vec3 d = lp.xyz - eyePosition;
            float dist = length(d);
            l = d / max(dist, 1e-6);
            attenuation = 1.0 / (gl_LightSource[i].constantAttenuation + gl_LightSource[i].linearAttenuation * dist +
                                 gl_LightSource[i].quadraticAttenuation * dist * dist);
            attenuation *= SpotEffect(i, eyePosition);
        }
        float diffuse = max(dot(n, l), 0.0);
        float specular = diffuse > 0.0 ? pow(max(dot(n, normalize(l + v)), 0.0), gl_FrontMaterial.shininess) : 0.0;
        vec3 lit = gl_LightSource[i].ambient.rgb * gl_FrontMaterial.ambient.rgb +
                   diffuse * gl_LightSource[i].diffuse.rgb * gl_FrontMaterial.diffuse.rgb +
                   specular * gl_LightSource[i].specular.rgb * gl_FrontMaterial.specular.rgb;
        color += attenuation * lit;
    }
    color *= colorFactor;
    float alpha = gl_FrontMaterial.ambient.a;
    vec4 texel = texture(textureImage, texCoord);
    color *= texel.rgb;
    if (useTexAlpha != 0) alpha *= texel.a;
    if (textureMode != 0) {
        vec4 curve = texture(textureCC, clamp(height, 0.0, 1.0));
        color *= curve.rgb;
        alpha *= curve.a;
    }
    if (dissolveMode > 0) {
        //##APPLY_ENSEMBLE_DITHERING##
    }
    fragColor = vec4(ApplyFog(clamp(color, 0.0, 1.0), eyePosition), alpha);
}
