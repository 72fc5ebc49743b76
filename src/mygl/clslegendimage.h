#pragma once
#include <cstddef>
#include <memory>
#include <vector>

class GLFrameBuffer;
class GLTexture_cls;
class GLTargetSlot;
class Legend_cls;

// The GL drawing of a legend filter: its image of the frame's size, composed
// by the pass runner over the picture.
class LegendImage {
public:
    // A transparent w x h target holding the time label and the colour bars;
    // null when no target can be made. The legend keeps the target. `frame` is the view frame
    // (hx, hy, t): hx -1 when the view has no perspective camera.
    static GLFrameBuffer* Draw(Legend_cls& legend, int w, int h, GLTargetSlot* canvas, const float frame[3],
                               double time);
    // How often the legend's time-label texture was made; it is remade only
    // when the label's text or font changes.
    static int TimeLabelBuilds(Legend_cls& legend);

    // The tic-label texture of the legend's colour bar `bar`, kept between
    // frames. `drawnFrom` lists what the labels are drawn from (bitmap size,
    // range, font); `redraw` is set, and the build counted, when that
    // differs from the last drawing, so the caller draws them again.
    static GLTexture_cls& TicLabelTexture(Legend_cls& legend, size_t bar,
                                          const std::vector<double>& drawnFrom, bool& redraw);
    // How often the legend's tic-label textures were drawn.
    static int TicLabelBuilds(Legend_cls& legend);

    // The colour bars of the legend's target, drawn into the legend image in
    // pixel units of w x h. The target and its curves live in a higher
    // layer, so the program installs the painter; without one only the time
    // label is drawn.
    using BarPainter = void (*)(Legend_cls& legend, int w, int h, float aspect, double time);
    static void SetBarPainter(BarPainter painter);
    static bool HasBarPainter();
};
