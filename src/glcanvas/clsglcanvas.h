#pragma once
#include <array>
#include <cstdint>
#include <memory>

#include <wx/stopwatch.h>
#include <wx/string.h>

#include "glcanvas/clsglcanvasbase.h"
#include "glcanvas/clsgloverlaybutton.h"
#include "mygl/clspicknametable.h"
#include "mygl/clsglextention.h"
#include "mygl/clsglframebuffer.h"
#include "mygl/clsshadowmapctrl.h"
#include "mygl/clsviewstate.h"
#include "widgetctrl/clsmousestate.h"

class Camera_cls;
class EnsembleCtrl;
class SceneObj_cls;
class View3D_cls;
class WideCamera;

// What the view around a canvas decides about its frames. The 3D view keeps
// these in its settings list and copies them in before a repaint.
struct CanvasViewSettings {
    double viewPos[3] = {12.0, -16.0, 10.0};
    double dirTgt[3] = {0.0, 1.0, 0.0};
    double dirTop[3] = {0.0, 0.0, 1.0};
    double dirRgt[3] = {1.0, 0.0, 0.0};
    double pivotPos[3] = {0.0, 0.0, 0.0};
    wxString pivotObject;
    wxString camera = "Camera";
    double viewAngle = 30.0; // degrees, vertical
    int bufSizeIdx = 2;      // index into the "BufferSize" sides
    int wideCameraType = 0;
    double lineWidth = 1.0;
    bool dispGrid = true;
    bool pivot = false;
    bool dispGuideObj = true;
    bool dispLightCam = true;
    bool displayData = true;
    bool follow = false;
    bool lockToCamera = false;
    bool displayNavigator = false;
    // The corner button that brings back the hidden side panel.
    bool showSideButton = false;
    // Stereo composition when no camera supplies one: 0 none, 3 "LINE BY LINE",
    // 4 "RED-CYAN", 5 "YELLOW-BLUE", 6 "SIDE BY SIDE", 7 "QUAD BUFFERING".
    int stereoMode = 0;
    // Distance between the two eyes of a stereo pair, in world units.
    double eyeDistance = 0.2;
    // "BufferSize" index of the wide-camera part renders.
    int partBufSizeIdx = 2;
    // The magnified spot under the pointer in the corner of the view.
    bool loupe = false;
    // The manipulator's axes: 0 local, 1 global, 2 parent.
    int navigatorCoord = 0;
    // A bare canvas's tool and axis constraints; a 3D view keeps its own.
    int transformMode = 0;
    bool axes[3] = {false, false, false};
};

// The position of one scene pass in the loops of a frame.
struct PassCoord {
    int32_t eye = 0, composite = 0, subFrame = 0, part = 0, lightPass = 0, sample = 0;
};

// The progress of a frame's scene passes in the main window's status bar.
void ReportPassProgress(const PassCoord& coord, int parts, int lightPasses, int samples);
// More ensemble samples than this are not drawn in one frame, whatever the
// project text asks for.
constexpr int kMaxFrameSamples = 4096;
// Ensemble samples of a frame: the ensemble's count (at least 1, so that a
// frame always draws), capped at kMaxFrameSamples.
int FrameSampleCount(const EnsembleCtrl& ensemble);
// Clears colour, depth and stencil of the bound target with a theme colour.
// "GLBG" gives way to the fog colour of a world in effect that asks for it.
void ClearWithThemeColour(const wxString& colourName);
// The fog colour when the world in effect clears the background with it.
bool WorldFogBackground(float out[4]);

// The OpenGL drawing surface of a 3D view: draws one frame per paint through
// its render targets.
class GLCanvas_cls : public GLCanvasBase_cls, public GLTargetSlot, public GLCheckError_cls {
public:
    GLCanvas_cls(wxWindow* parent, const wxGLAttributes& attributes, const wxString& name = "GLCanvas");
    ~GLCanvas_cls() override;
    GLCanvas_cls(const GLCanvas_cls&) = delete;
    GLCanvas_cls& operator=(const GLCanvas_cls&) = delete;

    // The attribute list every 3D view's canvas is made with.
    static wxGLAttributes DefaultAttributes();

    void OnPaint(wxPaintEvent& event);
    // The program-wide GL start-up; true when it ran, false when it had run.
    static bool InitGLOnce();
    // This canvas's first-paint objects; false when they exist already.
    bool CreateRenderTargets();
    // Draws one frame into the eye target and presents it on the window.
    void DrawFrame();

    void BeginPassTarget(GLFrameBuffer& target, const wxString& colourName, bool ortho, double orthoHalf,
                         double angle, double nearDist, double farDist, int sample, bool depthTexture);
    void DrawScenePass(int wideType, PassCoord& coord, int samples, const float viewMatrix[16],
                       bool shadowVolumes);
    // The pass's eye: the view's, then the bound camera's stereo eye and
    // focal-blur sample for the pass.
    void SetupPassView(const PassCoord* coord = nullptr);
    void DrawGridAndObjects(int sample, int composite, const float viewMatrix[16],
                            const float* inverseModelview, bool ortho, bool picking);
    void DrawShadowMaps(int skipBase, int lightPassCount, int composite, int sampleCount);
    void LoadViewFromSettings();
    Camera_cls* GetViewCamera() const;
    // The camera the view looks through ("Follow=" or "LockToCamer="), or none.
    Camera_cls* GetBoundCamera() const;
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
    double GetViewAngle() const;
    std::array<float, 3> GetFrustumInfo() const;

    CanvasViewSettings& Settings() { return settings; }

    // ---- frame output ----
    // Composes a filtered stereo pair into the output target by stereo mode.
    void ComposeStereo(GLFrameBuffer* eyes[2], GLFrameBuffer& output, int stereoMode);
    // Hands the captures of a finished frame to the save ring and deletes them.
    void SaveFrameHook(int captureCount, std::unique_ptr<GLFrameBuffer> captures[2], int stereoMode,
                       int stereoOutput);
    // Saves one capture under the frame's name; variant 0 none, 1 left, 2 right.
    bool SaveCapture(GLFrameBuffer& capture, int variant);
    // Width and height of the saved image.
    std::array<int32_t, 2> GetOutputImageSize() const;
    void DrawFrameStatistics();
    // Eye count, stereo mode and capture count of the next frame.
    int FrameStereoMode() const;
    // The filtered image of an eye of the last stereo frame, else null.
    GLFrameBuffer* GetStereoBuffer(int eye) const { return stereoBuffers[eye].get(); }
    // Whether this canvas captures frames while output runs.
    bool IsOutputView() const;
    // The eye image of the last single-eye frame.
    GLFrameBuffer* GetRenderOut() const { return renderOut.get(); }
    // Renders the pick window around (tx, ty) (0..1 across the square eye
    // image, y up) with the last frame's view and returns the object of the
    // nearest surface under its centre (else the nearest in the window), or none.
    SceneObj_cls* PickAt(double tx, double ty);
    // A window pixel (y down) as 0..1 across the square image (y up).
    void WindowToImage(int x, int y, double& tx, double& ty) const;
    // The magnifier's image of the last frame, made by the first that shows it.
    GLFrameBuffer* GetMagnifierImage() const { return pickTable.target.get(); }

    // ---- manipulator ----
    // Draws the active object's manipulator into the target with the frame's
    // projection; nothing without an object, with the navigator display off,
    // or for the view's own camera while the view follows it.
    void DrawManipulator(GLFrameBuffer& target, SceneObj_cls* object, double angle, double nearDist,
                         double farDist);
    // During a rotate or scale drag: the dashed line from the pointer to the
    // object, and the pointer's distance and angle around it.
    void DrawManipulatorGuide(GLFrameBuffer& target, SceneObj_cls& object);
    // The running rotation or scale of a drag as text in the lower corner.
    void DrawDragValueText();
    // The text DrawDragValueText shows, empty when no drag runs.
    wxString DragValueText();
    // Whether a manipulator drag is under way.
    bool ManipulatorDragging() const;
    // The tool (0 move, 1 rotate, 2 scale), axis constraints and coordinate
    // system of the view, or the bare canvas's settings.
    int TransformMode() const;
    void AxisConstraints(bool axes[3]) const;
    int NavigatorCoord() const;
    GLOverlayButton& GetOverlayButton() { return overlayButton; }
    // The navigator gizmo's layer, made by the first frame that shows it.
    GLFrameBuffer* GetNavigatorLayer() const { return navigatorLayer.get(); }

    // Mouse and keyboard of the view: navigation, picking, object drags and
    // the typed transform entry. Handlers run on the main thread and only set
    // fields and ask for a repaint; the frame draws and picks.
    void OnMouse(wxMouseEvent& event);
    void OnMotion(wxMouseEvent& event);
    void OnCharHook(wxKeyEvent& event);
    void HandleMouse(wxMouseEvent& event);
    // One drag step; true when orbit, zoom or centre move changed the view.
    bool NavigateDrag();
    // One step of the inertia spin; true when it moved the view.
    bool FlushViewDrag();
    // Writes a finished object drag into the active object; false without one.
    bool CommitManipulatorDrag();
    // The running rotate drag in degrees, snapped to 15 degree steps while the
    // snap binding is held or when forced.
    double GetDragRotation(bool forced);
    // Applies the typed transform entry; true when it changed the object.
    bool ApplyNumericEntry();
    // Starts the typed entry with the tool letter ("G", "S") unless one runs.
    void StartNumericEntry(const wxString& toolLetter);
    // The pick asked for by the last pick press, at its pointer position.
    void ProcessPickRequest();
    // Places the manipulator frame at a world point seen through the view.
    void SetManipulatorFromView(const double origin[3]);

    // The 3D view around the canvas, or null for a bare canvas.
    View3D_cls* view = nullptr;
    MouseState mouseState, inertiaState;
    bool inertiaActive = false;
    bool viewChanged = false;
    bool pickRequest = false;
    bool pickAdd = false;
    int pickX = 0, pickY = 0;
    int numericEntryMode = 0;
    wxString numericEntryText;
    double moveOffset[3] = {0.0, 0.0, 0.0};
    double dragDistance = 0.0, dragStartDistance = 0.0;
    double dragAngle = 0.0, dragStartAngle = 0.0, dragLastAngle = 0.0;
    int dragTurns = 0;
    bool rotationSnapped = false;
    float manipulatorModelview[16] = {1, 0, 0, 0, 0, 1, 0, 0, 0, 0, 1, 0, 0, 0, 0, 1};
    float manipulatorBasis[16] = {1, 0, 0, 0, 0, 1, 0, 0, 0, 0, 1, 0, 0, 0, 0, 1};
    double dragPivot[3] = {0.0, 0.0, 0.0};
    // Set by each frame that drew the manipulator, which then placed
    // manipulatorModelview and manipulatorBasis.
    bool manipulatorDrawn = false;

    bool needsRender = true;
    bool targetsReady = false;
    bool painting = false;
    bool orthographic = false;
    double orthoHalfSize = 1.0;
    ViewState viewState, nextViewState, passViewState, passNextViewState, pivotState;

private:
    void Initialize();
    void BindInput();
    // Writes the navigated view back into the view's settings.
    void WriteViewBack();
    // The output stage: captures, presentation, overlays, swap, saving.
    void OutputStage(int eyeCount, int stereoMode, int wideType, int captureCount,
                     std::unique_ptr<GLFrameBuffer> captures[2]);
    void PresentOutput(int eyeCount, int stereoMode, int fit);
    // The composite of "Image" interpolation: the first render is kept, the
    // second is blended under it by the fraction.
    void BlendComposite(int composite, GLFrameBuffer& k0, float fraction);
    // Stitches the wide-camera parts into the eye target.
    void ComposeWideParts(WideCamera& wide, GLFrameBuffer& k0, int wideType, double viewAngle);
    // Deletes a one-frame image unless it is one of the kept targets.
    void ReleaseFrameImage(GLFrameBuffer* image);
    void DrawOverlays(int width, int height);
    // The shared magnifier render and, when asked for, the pick through it.
    void RenderMagnifierAndPick();
    // The image to draw overlays into: a one-frame copy of a kept target (so
    // no overlay stays in it for the next frame), the image itself otherwise;
    // null when no copy could be made.
    GLFrameBuffer* OverlayImage(GLFrameBuffer* image);
    bool IsKeptImage(const GLFrameBuffer* image) const;
    // Whether DrawManipulator would draw anything for the object.
    bool ShowsManipulator(const SceneObj_cls* object) const;
    void DrawShadowVolumes(const PassCoord& coord, const float viewMatrix[16], const float* inverseModelview);
    // Deletes the canvas's own GL names; a context must be current.
    void ReleaseGLObjects();
    void MakeOverlayIcon();
    void BindShadowLookup(int light, int sample);
    void UnbindShadowLookup();

    CanvasViewSettings settings;
    PickNameTable pickTable;
    wxStopWatch frameWatch;
    wxStopWatch paintWatch;
    std::unique_ptr<GLFrameBuffer> renderOut;
    std::unique_ptr<GLFrameBuffer> depthTarget;
    std::unique_ptr<GLFrameBuffer> stereoBuffers[2];
    std::unique_ptr<GLFrameBuffer> compositeTarget;
    std::unique_ptr<GLFrameBuffer> navigatorLayer;
    GLOverlayButton overlayButton;
    GLFrameBuffer* finalOutput = nullptr;
    GLFrameBuffer* filteredEyes[2] = {nullptr, nullptr};
    std::unique_ptr<GLFrameBuffer> stereoOutput;
    // Loop position of the scene pass being set up.
    int passEye = 0, passPart = 0, passStereoMode = 0, passWideType = 0;
    // The last frame's pass angle and clip range, for the overlays.
    double framePassAngle = 30.0, frameNear = 0.01, frameFar = 1000.0;
    // Frame times in milliseconds for the frames-per-second figure.
    int32_t frameTimes[10] = {};
    int32_t frameTimeSlot = 0;
    wxStopWatch statisticsWatch;
    // Each shadow-casting light's projection, for the lookups of its map.
    float shadowProjection[ShadowMapCtrl_cls::kMaxLights][16] = {};
    bool shadowLookupBound = false;
};

// Fills each capture slot below the count with a fitted copy of its source
// (the filtered eye i with two captures, the final output with one) on the
// "GLBG" ground, alpha clamped.
void CaptureFrameImages(GLFrameBuffer* const sources[2], std::unique_ptr<GLFrameBuffer> slots[2], int fit,
                        int count);

// Whether the program-wide GL start-up has run.
extern bool GLInitialised;
// Cleared at start-up when separate blend functions cannot be used.
extern bool SeparateBlendAvailable;
