#version 150 compatibility
//##COMMON_DEFINITIONS_SHADER##
// Gouraud shading: the fixed-function lights and the front material are
// evaluated at the vertices, for both sides of the surface, and the fragment
// stage blends between them.
uniform int lightNumber;
uniform int lightRecieve[7];
out vec3 eyePosition;
out vec4 smEyePosition;
out vec2 texCoord;
out vec3 frontColor;
out vec3 backColor;
//##FUNC_SPOT_EFFECT##

vec3 LitColour(vec3 n, vec3 p) {
    vec3 v = normalize(-p);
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
            vec3 d = lp.xyz - p;
            float dist = length(d);
            l = d / max(dist, 1e-6);
            attenuation = 1.0 / (gl_LightSource[i].constantAttenuation + gl_LightSource[i].linearAttenuation * dist +
                                 gl_LightSource[i].quadraticAttenuation * dist * dist);
            attenuation *= SpotEffect(i, p);
        }
        float diffuse = max(dot(n, l), 0.0);
        float specular = diffuse > 0.0 ? pow(max(dot(n, normalize(l + v)), 0.0), gl_FrontMaterial.shininess) : 0.0;
        color += attenuation * (gl_LightSource[i].ambient.rgb * gl_FrontMaterial.ambient.rgb +
                                diffuse * gl_LightSource[i].diffuse.rgb * gl_FrontMaterial.diffuse.rgb +
                                specular * gl_LightSource[i].specular.rgb * gl_FrontMaterial.specular.rgb);
    }
    return color;
}

void main() {
    vec4 p = EyePosition(gl_Vertex);
    eyePosition = p.xyz;
    smEyePosition = p;
    vec3 n = normalize(gl_NormalMatrix * gl_Normal);
    frontColor = LitColour(n, p.xyz);
    backColor = LitColour(-n, p.xyz);
    texCoord = (gl_TextureMatrix[0] * gl_MultiTexCoord0).xy;
    gl_Position = gl_ProjectionMatrix * p;
}
