#version 150 compatibility
// Screen-space ambient occlusion. The depth buffer is affine in screen
// position across a plane, so the mean of two opposite samples equals the
// centre's depth on flat ground; a centre behind that mean lies in a crease
// (occluded), one in front of it on a ridge (exposed). The difference, per
// unit of sampling span, is the crease's steepness.
uniform sampler2D textureImage;
uniform sampler2D textureImage1; // depth
uniform int quality;             // rings of samples
uniform float projMatrix10;
uniform float projMatrix14;
uniform float factor;
uniform float radius; // sampling span, hundredths of the image side
uniform vec3 baseColor;
uniform int type; // 0 darken, 1 lighten, 2 both
in vec2 texCoord;
in vec4 color;

float EyeDistance(float depth) {
    float denominator = 2.0 * depth - 1.0 + projMatrix10;
    return abs(denominator) > 1e-12 ? projMatrix14 / denominator : 0.0;
}

void main() {
    vec4 c = texture(textureImage, texCoord);
    float d0 = textureLod(textureImage1, texCoord, 0.0).r;
    float e0 = EyeDistance(d0);
    float span = clamp(radius, 0.0, 100.0) * 0.01;
    // Nothing drawn here, or no usable depth: the picture stays.
    if (d0 >= 1.0 || !(e0 > 0.0) || span <= 0.0) {
        gl_FragColor = c;
        return;
    }
    int rings = clamp(quality, 1, 64);
    float occluded = 0.0, exposed = 0.0;
    float pairs = 0.0;
    // Directions 45 degrees apart, odd rings turned by half a step; fetched
    // at level 0, as the depth has no other.
    const vec2 even[4] = vec2[4](vec2(1.0, 0.0), vec2(0.70710678, 0.70710678), vec2(0.0, 1.0),
                                 vec2(-0.70710678, 0.70710678));
    const vec2 odd[4] = vec2[4](vec2(0.92387953, 0.38268343), vec2(0.38268343, 0.92387953),
                                vec2(-0.38268343, 0.92387953), vec2(-0.92387953, 0.38268343));
    for (int r = 1; r <= rings; ++r) {
        float rr = span * float(r) / float(rings);
        for (int k = 0; k < 4; ++k) {
            vec2 o = rr * ((r & 1) != 0 ? odd[k] : even[k]);
            float da = textureLod(textureImage1, texCoord + o, 0.0).r;
            float db = textureLod(textureImage1, texCoord - o, 0.0).r;
            pairs += 1.0;
            if (da >= 1.0 || db >= 1.0) continue; // open sky on one side: no crease
            float slope = (e0 - EyeDistance(0.5 * (da + db))) / (e0 * rr);
            // A step far steeper than a surface is another object in front.
            float w = 1.0 - smoothstep(4.0, 8.0, abs(slope));
            occluded += max(slope, 0.0) * w;
            exposed += max(-slope, 0.0) * w;
        }
    }
    float a = clamp(factor * occluded / pairs, 0.0, 1.0);
    float b = clamp(factor * exposed / pairs, 0.0, 1.0);
    vec3 rgb = c.rgb;
    if (type != 1) rgb = mix(rgb, baseColor, a);
    if (type != 0) rgb = mix(rgb, vec3(1.0), b);
    gl_FragColor = vec4(rgb, c.a);
}
