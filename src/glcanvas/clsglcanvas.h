#pragma once
#include <array>
#include <cstdint>

#include <wx/stopwatch.h>
#include <wx/string.h>

#include "glcanvas/clscanvasviewsettings.h"
#include "glcanvas/clsframerenderer.h"
#include "glcanvas/clsglcanvasbase.h"
#include "glcanvas/clsmanipulator.h"
#include "glcanvas/clsnavigator.h"
#include "glcanvas/clsoutputstage.h"
#include "mygl/clsglextention.h"
#include "mygl/clsglframebuffer.h"

class Camera_cls;
class GLOverlayButton;
class SceneObj_cls;
class View3D_cls;

// The OpenGL drawing surface of a 3D view: context, size and paint. A paint
// draws one frame through the frame renderer and the output stage; the
// navigator takes the mouse and keys, the manipulator the object drags.
class GLCanvas_cls : public GLCanvasBase_cls, public GLTargetSlot, public GLCheckError_cls {
public:
    GLCanvas_cls(wxWindow* parent, const wxGLAttributes& attributes, const wxString& name = "GLCanvas");
    ~GLCanvas_cls() override;
    GLCanvas_cls(const GLCanvas_cls&) = delete;
    GLCanvas_cls& operator=(const GLCanvas_cls&) = delete;

    // The attribute list every 3D view's canvas is made with.
    static wxGLAttributes DefaultAttributes();
    // The program-wide GL start-up; true when it ran, false when it had run.
    static bool InitGLOnce();

    void OnPaint(wxPaintEvent& event);
    // This canvas's first-paint objects; false when they exist already.
    bool CreateRenderTargets();
    bool TargetsReady() const { return targetsReady; }
    // Whether the paint handler is drawing a frame now.
    bool IsPainting() const { return painting; }
    // Draws one frame into the eye target and presents it on the window.
    void DrawFrame() { renderer.DrawFrame(); }
    // Whether the next frame draws the scene anew rather than showing the
    // last images again.
    bool NeedsRender() const { return needsRender; }
    void SetNeedsRender(bool render) { needsRender = render; }

    // The 3D view around the canvas, or null for a bare canvas.
    View3D_cls* GetView() const { return view; }
    void SetView(View3D_cls* owner) { view = owner; }
    CanvasViewSettings& Settings() { return settings; }
    const CanvasViewSettings& Settings() const { return settings; }

    FrameRenderer_cls& Renderer() { return renderer; }
    const FrameRenderer_cls& Renderer() const { return renderer; }
    Navigator_cls& Navigator() { return navigator; }
    Manipulator_cls& Manipulator() { return manipulator; }
    const Manipulator_cls& Manipulator() const { return manipulator; }
    OutputStage_cls& Output() { return output; }
    const OutputStage_cls& Output() const { return output; }

    // ---- the parts' services most callers use ----
    void LoadViewFromSettings() { renderer.LoadViewFromSettings(); }
    Camera_cls* GetViewCamera() const { return renderer.GetViewCamera(); }
    SceneObj_cls* PickAt(double tx, double ty) { return renderer.PickAt(tx, ty); }
    // The eye image of the last single-eye frame.
    GLFrameBuffer* GetRenderOut() const { return renderer.GetRenderOut(); }
    // The filtered image of an eye of the last stereo frame, else null.
    GLFrameBuffer* GetStereoBuffer(int eye) const { return renderer.GetStereoBuffer(eye); }
    GLFrameBuffer* GetMagnifierImage() const { return renderer.GetMagnifierImage(); }
    void ComposeStereo(GLFrameBuffer* eyes[2], GLFrameBuffer& target, int stereoMode) {
        output.ComposeStereo(eyes, target, stereoMode);
    }
    std::array<int32_t, 2> GetOutputImageSize() const { return output.GetOutputImageSize(); }
    void DrawFrameStatistics() { output.DrawFrameStatistics(); }
    void DrawDragValueText() { output.DrawDragValueText(); }
    GLOverlayButton& GetOverlayButton() { return output.GetOverlayButton(); }
    GLFrameBuffer* GetNavigatorLayer() const { return output.GetNavigatorLayer(); }
    void DrawManipulator(GLFrameBuffer& target, SceneObj_cls* object, double angle, double nearDist,
                         double farDist) {
        manipulator.Draw(target, object, angle, nearDist, farDist);
    }
    wxString DragValueText() { return manipulator.DragValueText(); }
    bool ManipulatorDragging() const { return manipulator.Dragging(); }
    int NavigatorCoord() const { return manipulator.NavigatorCoord(); }
    void HandleMouse(wxMouseEvent& event) { navigator.HandleMouse(event); }
    bool FlushViewDrag() { return navigator.FlushViewDrag(); }
    void StartNumericEntry(const wxString& toolLetter) { navigator.StartNumericEntry(toolLetter); }

private:
    void Initialize();
    void BindInput();
    void OnMouse(wxMouseEvent& event);
    void OnMotion(wxMouseEvent& event);
    void OnCharHook(wxKeyEvent& event);

    View3D_cls* view = nullptr;
    CanvasViewSettings settings;
    bool needsRender = true;
    bool targetsReady = false;
    bool painting = false;
    wxStopWatch paintWatch;
    FrameRenderer_cls renderer{*this};
    Navigator_cls navigator{*this};
    Manipulator_cls manipulator{*this};
    OutputStage_cls output{*this};
};

// Whether the program-wide GL start-up has run.
extern bool GLInitialised;
// Cleared at start-up when separate blend functions cannot be used.
extern bool SeparateBlendAvailable;
