#version 150 compatibility
// Depth of field: each pixel is blurred over a disc that grows with its
// distance from the focus.
uniform sampler2D textureImage;
uniform sampler2D textureImage1; // depth
uniform int quality;
uniform vec4 gamma;
uniform float projMatrix10;
uniform float projMatrix14;
uniform float focalDistance;
uniform float widthBase;
in vec2 texCoord;
in vec4 color;

float EyeDistance(vec2 uv) {
    float ndc = 2.0 * texture(textureImage1, uv).r - 1.0;
    float denominator = ndc + projMatrix10;
    return abs(denominator) > 1e-12 ? projMatrix14 / denominator : focalDistance;
}

vec4 Linear(vec4 c) {
    return vec4(pow(max(c.rgb, vec3(0.0)), gamma.rgb), c.a);
}

void main() {
    float dist = EyeDistance(texCoord);
    float radius = min(widthBase * abs(dist - focalDistance), 0.1);
    int rings = clamp(quality, 1, 32);
    vec4 sum = Linear(texture(textureImage, texCoord));
    float weights = 1.0;
    for (int r = 1; r <= rings; ++r) {
        float rr = radius * float(r) / float(rings);
        int count = 6 * r;
        for (int i = 0; i < count; ++i) {
            float a = 6.2831853 * float(i) / float(count);
            sum += Linear(texture(textureImage, texCoord + rr * vec2(cos(a), sin(a))));
            weights += 1.0;
        }
    }
    vec4 c = sum / weights;
    gl_FragColor = vec4(pow(max(c.rgb, vec3(0.0)), vec3(1.0) / gamma.rgb), c.a) * color;
}
