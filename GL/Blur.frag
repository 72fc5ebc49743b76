#version 150 compatibility
// A blur along one direction of the image. The samples are taken in linear
// light when gamma is 2.2; a following pass brings the gamma back.
uniform sampler2D textureImage;
uniform int type;    // 0 horizontal, 1 vertical
uniform int kernel;  // 0 box, 1 Gaussian
uniform float width; // half the kernel, as a fraction of the image side
uniform int quality;
uniform vec4 gamma;
in vec2 texCoord;
in vec4 color;

vec4 Linear(vec4 c) {
    return vec4(pow(max(c.rgb, vec3(0.0)), gamma.rgb), c.a);
}

void main() {
    if (width <= 0.0) {
        gl_FragColor = Linear(texture(textureImage, texCoord)) * color;
        return;
    }
    vec2 dir = type == 1 ? vec2(0.0, 1.0) : vec2(1.0, 0.0);
    int n = clamp(quality, 1, 32) * 8;
    float sigma = width * 0.5;
    vec4 sum = vec4(0.0);
    float weights = 0.0;
    for (int i = -n; i <= n; ++i) {
        float x = width * float(i) / float(n);
        float wgt = kernel == 0 ? 1.0 : exp(-x * x / (2.0 * sigma * sigma));
        sum += wgt * Linear(texture(textureImage, texCoord + dir * x));
        weights += wgt;
    }
    gl_FragColor = sum / weights * color;
}
