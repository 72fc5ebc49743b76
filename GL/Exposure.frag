#version 150 compatibility
// Levels, gamma, hue and saturation of a whole image. The current colour's
// alpha weights the result, so accumulation passes can add 1/n of each sample.
uniform sampler2D textureImage;
uniform vec4 levelMin;
uniform vec4 levelMax;
uniform vec4 gamma;
uniform int hueOffset;  // degrees
uniform int saturation; // percent added to the saturation
uniform int blendMode;  // 1: the adjusted image; 0: mixed with the input by alpha
uniform float alpha;
in vec2 texCoord;
in vec4 color;

vec3 RgbToHsv(vec3 c) {
    float mx = max(c.r, max(c.g, c.b));
    float mn = min(c.r, min(c.g, c.b));
    float d = mx - mn;
    float h = 0.0;
    if (d > 0.0) {
        if (mx == c.r)
            h = mod((c.g - c.b) / d, 6.0);
        else if (mx == c.g)
            h = (c.b - c.r) / d + 2.0;
        else
            h = (c.r - c.g) / d + 4.0;
    }
    return vec3(h * 60.0, mx > 0.0 ? d / mx : 0.0, mx);
}

vec3 HsvToRgb(vec3 hsv) {
    float h = mod(hsv.x, 360.0) / 60.0;
    float c = hsv.z * hsv.y;
    float x = c * (1.0 - abs(mod(h, 2.0) - 1.0));
    vec3 rgb;
    if (h < 1.0) rgb = vec3(c, x, 0.0);
    else if (h < 2.0) rgb = vec3(x, c, 0.0);
    else if (h < 3.0) rgb = vec3(0.0, c, x);
    else if (h < 4.0) rgb = vec3(0.0, x, c);
    else if (h < 5.0) rgb = vec3(x, 0.0, c);
    else rgb = vec3(c, 0.0, x);
    return rgb + vec3(hsv.z - c);
}

void main() {
    vec4 src = texture(textureImage, texCoord);
    vec4 range = max(levelMax - levelMin, vec4(1e-6));
    vec4 c = (src - levelMin) / range;
    c.rgb = pow(max(c.rgb, vec3(0.0)), gamma.rgb);
    if (hueOffset != 0 || saturation != 0) {
        vec3 hsv = RgbToHsv(c.rgb);
        hsv.x += float(hueOffset);
        hsv.y = clamp(hsv.y * (1.0 + float(saturation) / 100.0), 0.0, 1.0);
        c.rgb = HsvToRgb(hsv);
    }
    c.a = src.a;
    if (blendMode == 0) c = mix(src, c, alpha);
    gl_FragColor = vec4(c.rgb * color.a * color.rgb, c.a * color.a);
}
