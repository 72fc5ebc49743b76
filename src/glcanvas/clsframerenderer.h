#pragma once
#include <array>
#include <cstdint>
#include <memory>

#include <wx/stopwatch.h>
#include <wx/string.h>

#include "glcanvas/clspassplan.h"
#include "mygl/clsglframebuffer.h"
#include "mygl/clspicknametable.h"
#include "mygl/clsshadowmapctrl.h"
#include "mygl/clsviewstate.h"

class Camera_cls;
class EnsembleCtrl;
class GLCanvas_cls;
class SceneObj_cls;
class WideCamera;
struct FrameResult;

// More ensemble samples than this are not drawn in one frame, whatever the
// project text asks for.
constexpr int kMaxFrameSamples = 4096;
// Ensemble samples of a frame: the ensemble's count (at least 1, so that a
// frame always draws), capped at kMaxFrameSamples.
int FrameSampleCount(const EnsembleCtrl& ensemble);
// The progress of a frame's scene passes in the main window's status bar.
void ReportPassProgress(const PassCoord& coord, int parts, int lightPasses, int samples);
// Clears colour, depth and stencil of the bound target with a theme colour.
// "GLBG" gives way to the fog colour of a world in effect that asks for it.
void ClearWithThemeColour(const wxString& colourName);
// The fog colour when the world in effect clears the background with it.
bool WorldFogBackground(float out[4]);

// Draws the scene of a canvas's frames into its render targets: it lays out
// the frame's passes (shadow maps, light passes, ensemble samples,
// motion-blur sub-frames, stereo eyes, wide-camera parts, filters, output)
// as a plan and walks it. It also holds the frame's eye and the picks made
// through it.
class FrameRenderer_cls {
public:
    explicit FrameRenderer_cls(GLCanvas_cls& canvas);
    ~FrameRenderer_cls();
    FrameRenderer_cls(const FrameRenderer_cls&) = delete;
    FrameRenderer_cls& operator=(const FrameRenderer_cls&) = delete;

    // This canvas's first-paint targets.
    void CreateTargets();
    // Draws one frame into the eye targets and hands it to the output stage.
    void DrawFrame();

    // ---- the frame's eye ----
    void LoadViewFromSettings();
    // The camera named by the view's settings, or none.
    Camera_cls* GetViewCamera() const;
    // The camera the view looks through ("Follow=" or "LockToCamer="), or none.
    Camera_cls* GetBoundCamera() const;
    double GetViewAngle() const;
    std::array<float, 3> GetFrustumInfo() const;
    // Width over height of the part of the square image the frame shows:
    // the saved image's while frames are saved, else the view's; 0 for the
    // circular and composed wide kinds.
    float ShownAspect(int wideType) const;
    // The stereo composition of the next frame; EyeType_None for one eye.
    int FrameStereoMode() const;
    // The navigated eye, its next-step twin for motion blur and the pivot.
    ViewState& View() { return viewState; }
    ViewState& NextView() { return nextViewState; }
    ViewState& Pivot() { return pivotState; }
    bool IsOrthographic() const { return orthographic; }
    double OrthoHalfSize() const { return orthoHalfSize; }
    // Sets up the pass eye at the middle of a stereo pair on the whole image,
    // as overlays over the finished image are drawn.
    void SetupCentredPassView();

    // ---- render targets ----
    GLFrameBuffer* GetRenderOut() const { return renderOut.get(); }
    GLFrameBuffer* GetStereoBuffer(int eye) const { return stereoBuffers[eye].get(); }
    // Whether the image is one of the targets kept from frame to frame.
    bool IsKeptTarget(const GLFrameBuffer* image) const;

    // ---- picking ----
    // Renders the pick window around (tx, ty) (0..1 across the square eye
    // image, y up) with the last frame's view and returns the object of the
    // nearest surface under its centre (else the nearest in the window), or none.
    SceneObj_cls* PickAt(double tx, double ty);
    // The shared magnifier render of the last frame around (tx, ty).
    void RenderMagnifier(double tx, double ty);
    // The magnifier's image of the last frame, made by the first that shows it.
    GLFrameBuffer* GetMagnifierImage() const { return pickTable.target.get(); }

private:
    struct FrameContext;

    // Frame set-up: counts, switches and targets from the settings.
    void SetUpFrame(FrameContext& frame);
    PassPlanShape PlanShape(const FrameContext& frame) const;
    void RunPass(FrameContext& frame, const FramePass& pass);
    void BeginEye(FrameContext& frame, const PassCoord& coord);
    void BeginSubFrame(FrameContext& frame, const PassCoord& coord);
    void BeginLightPass(FrameContext& frame, const FramePass& pass);
    // False when the frame was aborted: the light pass's further samples go.
    bool DrawSample(FrameContext& frame, const FramePass& pass);
    void EndLightPass(FrameContext& frame, const FramePass& pass);
    void EndPart(FrameContext& frame, const FramePass& pass);
    void EndSubFrame(FrameContext& frame);
    void EndComposite(FrameContext& frame, const PassCoord& coord);
    void FilterEye(FrameContext& frame, const PassCoord& coord);
    void FilterFrame(FrameContext& frame, FrameResult& result);

    void BeginPassTarget(GLFrameBuffer& target, const wxString& colourName, bool ortho, double orthoHalf,
                         double angle, double nearDist, double farDist, int sample, bool depthTexture);
    void DrawScenePass(PassCoord& coord, int samples, const float viewMatrix[16], bool shadowVolumes);
    // The pass's eye: the view's, then the bound camera's stereo eye and
    // focal-blur sample for the pass.
    void SetupPassView(const PassCoord* coord = nullptr);
    void DrawGridAndObjects(int sample, int composite, const float viewMatrix[16],
                            const float* inverseModelview, bool ortho, bool picking);
    void DrawShadowMaps(int skipBase, int lightPassCount, int composite, int sampleCount);
    void DrawShadowVolumes(const PassCoord& coord, const float viewMatrix[16], const float* inverseModelview);
    void BindShadowLookup(int light, int sample);
    void UnbindShadowLookup();
    // The composite of "Image" interpolation: the first render is kept, the
    // second is blended under it by the fraction.
    void BlendComposite(int composite, GLFrameBuffer& k0, float fraction);
    // Stitches the wide-camera parts into the eye target.
    void ComposeWideParts(WideCamera& wide, GLFrameBuffer& k0, int wideType, double viewAngle);

    // What a frame takes from the camera it is rendered through, else from
    // the view: camera type, side of the wide-camera parts, clip range and
    // (for output) the orthographic half size; false when the view's own
    // values hold.
    int FrameWideType() const;
    int FramePartSize() const;
    bool FrameClipRange(double& nearDist, double& farDist) const;
    bool FrameOrthoHalfSize(double& half) const;
    // Guides (camera frame, guide objects, light and camera gizmos, pivot
    // cross) are for the user, not for output images.
    bool DrawsGuides() const;
    void LoadViewFromCamera();
    void ApplyCameraEye(const PassCoord& coord);
    // The bound camera's frame and passepartout over the first light pass.
    void DrawCameraFrame(const PassCoord& coord);

    GLCanvas_cls& canvas;
    PickNameTable pickTable;
    wxStopWatch frameWatch;
    std::unique_ptr<GLFrameBuffer> renderOut;
    std::unique_ptr<GLFrameBuffer> depthTarget;
    std::unique_ptr<GLFrameBuffer> stereoBuffers[2];
    std::unique_ptr<GLFrameBuffer> compositeTarget;
    ViewState viewState, nextViewState, passViewState, passNextViewState, pivotState;
    bool orthographic = false;
    double orthoHalfSize = 1.0;
    // Position of the scene pass being set up.
    int passEye = 0, passPart = 0, passStereoMode = 0, passWideType = 0;
    // Each shadow-casting light's projection, for the lookups of its map.
    float shadowProjection[ShadowMapCtrl_cls::kMaxLights][16] = {};
    bool shadowLookupBound = false;
};
