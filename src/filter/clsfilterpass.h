#pragma once
#include <cstdint>

#include <wx/string.h>

// The program a filter pass draws the image through.
enum class FilterProgram {
    None, // the image is drawn as it is
    Exposure,
    Blur,
    RemoveAlpha,
    FocalBlur,
    FocalBlurB,
    Depth,
    Overlay, // a second image over the picture
    Glare,
    SSAO,
};

// Where the frame's depth copy goes in a pass.
enum class FilterDepthUse {
    None,
    SecondUnit, // bound on texture unit 1 beside the image
    AsImage,    // drawn in place of the image
};

// Where the second image of an overlay pass comes from.
enum class FilterPassImage {
    None,
    Legend, // the legend filter's drawing of the frame
    File,   // an image file through the texture cache ("None" for none)
};

// What the frame gives every pass: the time the filters are evaluated at and
// the focus of the camera the view renders through.
struct FilterFrame {
    float time = 0.0f;
    float focalDistance = 10.0f;
    float focalSize = 0.03f;
};

// The program and uniform values of one pass, filled by the filter's class.
struct FilterPass {
    FilterProgram program = FilterProgram::None;
    FilterDepthUse depth = FilterDepthUse::None;
    // Exposure (also the gamma restore of a blur)
    float levelMin = 0.0f, levelMax = 1.0f, gamma = 1.0f;
    int32_t hueOffset = 0, saturation = 0;
    // Blur and focal blur
    int32_t type = 0, kernel = 1, quality = 1;
    float width = 0.0f;
    float focalDistance = 10.0f, widthBase = 0.003f;
    // Glare (type, quality and width above)
    int32_t rayNum = 3;
    float offset = 0.0f, crit = 0.7f, enhance = 1.0f, fade = 0.9f;
    // Ambient occlusion (type and quality above)
    float factor = 0.5f, radius = 1.0f;
    float baseColor[3] = {0.0f, 0.0f, 0.0f};
    // Alpha removal
    int32_t extremeAlpha = 0, convert = 0, backgroundTile = 0;
    // Depth
    float depthMax = 1.0f;
    // Overlay: the second image, its opacity and the part of the picture it covers
    FilterPassImage image = FilterPassImage::None;
    float texAlpha = 1.0f, texXScale = 1.0f, texYScale = 1.0f;
    wxString imageFile;
    int32_t fit = 0; // scale the file's image to keep its aspect
};
