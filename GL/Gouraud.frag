#version 150 compatibility
// Gouraud shading: the colour lit at the vertices, with the texture, the
// shadow of the pass's light, dithering and fog applied per fragment. The
// material's alpha travels in its ambient colour.
uniform sampler2D textureImage;
uniform int textureMode;
uniform int useTexAlpha;
uniform int dissolveMode;
in vec3 eyePosition;
in vec2 texCoord;
in vec3 frontColor;
in vec3 backColor;
out vec4 fragColor;
//##FUNC_FOG_EFFECT##
//##FUNC_ENSEMBLE_DITHERING##
//##FUNC_SHADOW_MAP##

void main() {
    float colorFactor = 1.0;
    //##APPLY_SHADOW_MAP##
    vec3 color = (gl_FrontFacing ? frontColor : backColor) * colorFactor;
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
