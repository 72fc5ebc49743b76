#version 150 compatibility
// Glare around the parts brighter than a criterion: streaks along rayNum
// lines through each bright point (type 0) or a round glow (type 1). A sample
// i steps out is weighted by fade to the power i.
uniform sampler2D textureImage;
uniform int type;
uniform float width; // reach, a fraction of the image side
uniform int quality; // samples along the reach
uniform int rayNum;  // lines through each point
uniform float offset; // angle of the first line, degrees
uniform float crit;
uniform float enhance;
uniform float fade;
in vec2 texCoord;
in vec4 color;
flat in vec2 stepTexels;
flat in vec2 firstRay;
flat in vec2 rayTurn;

// The brightness above the criterion of the texel under `at` (in texels),
// in a picture of `size` texels; nothing outside the picture. The texel is
// taken whole: the criterion cut after filtering would lose a bright point
// that a sample passes off its centre. A fetch outside may return anything
// and is never used, so it needs no clamp; as unsigned, a negative
// coordinate is outside too, so one comparison per axis tells.
vec3 Excess(vec2 at, uvec2 size) {
    ivec2 texel = ivec2(floor(at));
    vec3 v = texelFetch(textureImage, texel, 0).rgb;
    return all(lessThan(uvec2(texel), size)) ? max(v - vec3(crit), vec3(0.0)) : vec3(0.0);
}

// Every pixel runs the loops below: the streaks' directions come from the
// vertex program, each line's from the one before by a turn.
void main() {
    vec4 c = texture(textureImage, texCoord);
    ivec2 isize = textureSize(textureImage, 0);
    uvec2 size = uvec2(isize);
    vec2 texels = vec2(isize);
    vec2 at = texCoord * texels;
    int q = clamp(quality, 1, 32);
    vec3 sum = vec3(0.0);
    if (type == 1) {
        // Rings of 6 i samples, so the samples stay about one step apart
        // on every ring; each ring adds its mean.
        float stepLength = max(width, 0.0) / float(q);
        float faded = 1.0;
        for (int i = 1; i <= q; ++i) {
            int count = 6 * i;
            faded *= fade;
            float w = faded / float(count);
            float turn = 6.2831853 / float(count);
            mat2 rotate = mat2(cos(turn), sin(turn), -sin(turn), cos(turn));
            vec2 along = vec2(stepLength * float(i), 0.0);
            for (int k = 0; k < count; ++k) {
                sum += Excess(at + along * texels, size) * w;
                along = rotate * along;
            }
        }
    } else {
        int n = clamp(rayNum, 1, 32);
        vec2 unit = firstRay;
        for (int k = 0; k < n; ++k) {
            vec2 dir = unit * stepTexels;
            float w = 1.0;
            vec2 out1 = at, out2 = at;
            for (int i = 1; i <= q; ++i) {
                w *= fade;
                out1 += dir;
                out2 -= dir;
                sum += (Excess(out1, size) + Excess(out2, size)) * w;
            }
            unit = vec2(unit.x * rayTurn.x - unit.y * rayTurn.y, unit.x * rayTurn.y + unit.y * rayTurn.x);
        }
    }
    gl_FragColor = vec4(c.rgb + sum * enhance, c.a);
}
