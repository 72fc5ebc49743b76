#version 150 compatibility
// An opaque picture: transparent parts show black or a checkered tile.
uniform sampler2D textureImage;
uniform int extremeAlpha;   // any coverage counts as full
uniform int convert;        // grey from the luminance
uniform int backgroundTile; // checkered background behind transparent parts
in vec2 texCoord;
in vec4 color;

void main() {
    vec4 c = texture(textureImage, texCoord);
    float a = clamp(c.a, 0.0, 1.0);
    if (extremeAlpha != 0) a = a > 0.0 ? 1.0 : 0.0;
    vec3 rgb = c.rgb;
    if (convert != 0) rgb = vec3(dot(rgb, vec3(0.299, 0.587, 0.114)));
    vec3 bg = vec3(0.0);
    if (backgroundTile != 0) {
        ivec2 cell = ivec2(floor(gl_FragCoord.xy / 16.0));
        bg = ((cell.x + cell.y) % 2 == 0) ? vec3(0.8) : vec3(0.6);
    }
    gl_FragColor = vec4(mix(bg, rgb, a), 1.0);
}
