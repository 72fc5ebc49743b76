#version 150 compatibility
// Toon shading: the diffuse light of each light in three flat bands, a hard
// specular spot, and a dark outline where the surface turns away from the
// viewer ("edgeThreshold" on the cosine, widened by "boldness"). The
// material's alpha travels in its ambient colour.
uniform float boldness;
uniform float edgeThreshold;
uniform int shadowVolumeMode;
uniform int lightNumber;
uniform int lightRecieve[7];
uniform sampler2D textureImage;
uniform int textureMode;
uniform int useTexAlpha;
uniform int dissolveMode;
uniform int bFlat;
in vec3 eyeNormal;
in vec3 eyePosition;
in vec2 texCoord;
out vec4 fragColor;
//##FUNC_SPOT_EFFECT##
//##FUNC_FOG_EFFECT##
//##FUNC_NORMAL##
//##FUNC_ENSEMBLE_DITHERING##
//##FUNC_SHADOW_MAP##

float Band(float d) {
    if (d > 0.9) return 1.0;
    if (d > 0.5) return 0.7;
    if (d > 0.1) return 0.35;
    return 0.0;
}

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
        float diffuse = Band(max(dot(n, l), 0.0));
        float specular = diffuse > 0.0 ? pow(max(dot(n, normalize(l + v)), 0.0), gl_FrontMaterial.shininess) : 0.0;
        specular = specular > 0.5 ? 1.0 : 0.0;
        color += attenuation * (gl_LightSource[i].ambient.rgb * gl_FrontMaterial.ambient.rgb +
                                diffuse * gl_LightSource[i].diffuse.rgb * gl_FrontMaterial.diffuse.rgb +
                                specular * gl_LightSource[i].specular.rgb * gl_FrontMaterial.specular.rgb);
    }
    color *= colorFactor;
    float edge = edgeThreshold * (1.0 + max(boldness, 0.0));
    if (abs(dot(n, v)) < edge) color = vec3(0.0);
    float alpha = gl_FrontMaterial.ambient.a;
    if (textureMode != 0) {
        vec4 texel = texture(textureImage, texCoord);
        color *= texel.rgb;
        if (useTexAlpha != 0) alpha *= texel.a;
    }
    if (dissolveMode > 0) {
        //##APPLY_ENSEMBLE_DITHERING##
    }
    fragColor = vec4(ApplyFog(clamp(color, 0.0, 1.0), eyePosition), alpha);
}
