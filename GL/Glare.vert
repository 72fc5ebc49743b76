#version 150 compatibility
//##COMMON_DEFINITIONS_SHADER##
// What the streaks need that is the same for every pixel is worked out here,
// once per corner, instead of once per pixel: the step in texels and the
// lines' directions (a sine and cosine cost as much as several samples).
uniform sampler2D textureImage;
uniform int quality;
uniform int rayNum;
uniform float width;
uniform float offset;
out vec2 texCoord;
out vec4 color;
flat out vec2 stepTexels; // one step along the reach, in texels along x and y
flat out vec2 firstRay;   // unit direction of the first streak line
flat out vec2 rayTurn;    // cosine and sine of the angle between two lines

void main() {
    texCoord = gl_MultiTexCoord0.st;
    color = gl_Color;
    gl_Position = ftransform();
    int q = clamp(quality, 1, 32);
    stepTexels = vec2(textureSize(textureImage, 0)) * (max(width, 0.0) / float(q));
    float first = radians(offset);
    firstRay = vec2(cos(first), sin(first));
    float turn = 3.14159265 / float(clamp(rayNum, 1, 32));
    rayTurn = vec2(cos(turn), sin(turn));
}
