#pragma once
#include <array>
#include <cstdint>
#include <memory>

#include <wx/stopwatch.h>
#include <wx/string.h>

#include "glcanvas/clsgloverlaybutton.h"
#include "mygl/clsglframebuffer.h"

class GLCanvas_cls;

// What the frame renderer hands to the output stage: the frame's images and
// how they are to be shown and saved.
struct FrameResult {
    int eyeCount = 1;
    int stereoMode = 0;
    int wideType = 0;
    // One capture, or one for each eye of a stereo pair saved eye by eye.
    int captureCount = 1;
    std::unique_ptr<GLFrameBuffer> captures[2];
    // The filtered image of each eye of a stereo pair.
    GLFrameBuffer* filteredEyes[2] = {nullptr, nullptr};
    // The image shown: the composed pair or the filtered single eye.
    GLFrameBuffer* finalOutput = nullptr;
    std::unique_ptr<GLFrameBuffer> stereoOutput;
    // The frame's pass angle and clip range, for the manipulator.
    double passAngle = 30.0, nearDist = 0.01, farDist = 1000.0;
};

// Fills each capture slot below the count with a fitted copy of its source
// (the filtered eye i with two captures, the final output with one) on the
// "GLBG" ground, alpha clamped.
void CaptureFrameImages(GLFrameBuffer* const sources[2], std::unique_ptr<GLFrameBuffer> slots[2], int fit,
                        int count);

// The output half of a canvas's frames: stereo composition, capture for
// saving, the manipulator over the shown image, presentation on the window,
// the overlays (navigator, magnifier, side button, statistics, drag value)
// and the hand-over to the save ring.
class OutputStage_cls {
public:
    explicit OutputStage_cls(GLCanvas_cls& canvas);
    ~OutputStage_cls();
    OutputStage_cls(const OutputStage_cls&) = delete;
    OutputStage_cls& operator=(const OutputStage_cls&) = delete;

    // The overlays' GL objects of the first paint.
    void CreateTargets();
    // Deletes the stage's own GL names; a context must be current.
    void Release();
    // Shows, overlays and saves a finished frame, and swaps.
    void Run(FrameResult& frame);

    // Composes a filtered stereo pair into the output target by stereo mode.
    void ComposeStereo(GLFrameBuffer* eyes[2], GLFrameBuffer& output, int stereoMode);
    // Width and height of the saved image.
    std::array<int32_t, 2> GetOutputImageSize() const;
    // Whether this canvas captures frames while output runs.
    bool IsOutputView() const;
    // A window pixel (y down) as 0..1 across the square image (y up).
    void WindowToImage(int x, int y, double& tx, double& ty) const;
    void DrawFrameStatistics();
    // The running rotation or scale of a drag as text in the lower corner.
    void DrawDragValueText();

    GLOverlayButton& GetOverlayButton() { return overlayButton; }
    // The navigator gizmo's layer, made by the first frame that shows it.
    GLFrameBuffer* GetNavigatorLayer() const { return navigatorLayer.get(); }

private:
    // Hands the captures of a finished frame to the save ring and deletes them.
    void SaveFrameHook(int captureCount, std::unique_ptr<GLFrameBuffer> captures[2], int stereoMode,
                       int stereoOutput);
    // Saves one capture under the frame's name; variant 0 none, 1 left, 2 right.
    bool SaveCapture(GLFrameBuffer& capture, int variant);
    void PresentOutput(const FrameResult& frame, int fit);
    // The manipulator over the shown image, after the captures.
    void DrawManipulatorOver(FrameResult& frame);
    // Deletes a one-frame image unless it is one of the kept targets.
    void ReleaseFrameImage(const FrameResult& frame, GLFrameBuffer* image);
    bool IsKeptImage(const FrameResult& frame, const GLFrameBuffer* image) const;
    // The image to draw overlays into: a one-frame copy of a kept target (so
    // no overlay stays in it for the next frame), the image itself otherwise;
    // null when no copy could be made.
    GLFrameBuffer* OverlayImage(const FrameResult& frame, GLFrameBuffer* image);
    // The shared magnifier render and, when asked for, the pick through it.
    void RenderMagnifierAndPick();
    void DrawOverlays(int width, int height);
    void MakeOverlayIcon();

    GLCanvas_cls& canvas;
    std::unique_ptr<GLFrameBuffer> navigatorLayer;
    GLOverlayButton overlayButton;
    // Frame times in milliseconds for the frames-per-second figure.
    int32_t frameTimes[10] = {};
    int32_t frameTimeSlot = 0;
    wxStopWatch statisticsWatch;
};
