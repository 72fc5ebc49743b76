#pragma once
#include <cstdint>
#include <memory>

#include "mygl/clsglextention.h"

class GLFrameBuffer;
struct ViewState;

// An icon drawn over a corner of the canvas image, with hover and pressed
// looks. It owns its icon texture: the canvas releases it on close while its
// context is current.
class GLOverlayButton {
public:
    GLOverlayButton() = default;
    ~GLOverlayButton();
    GLOverlayButton(const GLOverlayButton&) = delete;
    GLOverlayButton& operator=(const GLOverlayButton&) = delete;

    // Draws the button; the caller has set a pixel-unit projection of the window.
    void Draw();
    // True when the window pixel (y down) lies strictly inside the button.
    bool HitTest(int x, int y) const;
    // Lower-left corner of the button in window pixels, y up.
    void GetCorner(int& x, int& y) const;

    // Takes over the icon texture, deleting the one held before.
    void SetTexture(GLuint name);
    GLuint GetTexture() const { return mTexture; }
    // Deletes the texture; a GL context must be current.
    void Release();

    int32_t width = 32, height = 32;
    int32_t windowWidth = 0, windowHeight = 0;
    bool hovered = false;
    bool pressed = false;
    // 0 top left, 1 top right, 2 bottom left, 3 bottom right.
    int32_t anchor = 1;
    int32_t marginX = 8, marginY = 8;

private:
    GLuint mTexture = 0;
};

// The navigator gizmo: the view's orientation as a triad of axis arrows,
// rendered into a 192 x 192 layer target made on first use.
void DrawNavigatorLayer(std::unique_ptr<GLFrameBuffer>& slot, const ViewState& view);
// One shape per axis in the axis colours: drawn along x in red, turned onto
// y in green and onto z in blue; each flag draws its axis line long.
void DrawHandleTriad(void (*shape)(bool), bool longX, bool longY, bool longZ);
// The move-arrow triad: x red, y green, z blue; each flag draws its axis line long.
void DrawAxisTriad(bool longX, bool longY, bool longZ);
// One arrow along +x with a cone head ending at x = 1.05.
void DrawAxisArrow(bool longLine);
// The same with a box head.
void DrawScaleAxis(bool longLine);
// A unit circle around the x axis, with the long axis line when asked.
void DrawRotationRing(bool longLine);
// The 37 points of the rotation ring's line strip (x, y, z each).
void RotationRingPoints(float points[37][3]);
