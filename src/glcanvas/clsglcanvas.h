#pragma once
#include <array>
#include <cstdint>
#include <memory>
#include <vector>

#include <wx/stopwatch.h>
#include <wx/string.h>

#include "glcanvas/clsglcanvasbase.h"
#include "glcanvas/clspicknametable.h"
#include "mygl/clsglextention.h"
#include "mygl/clsglframebuffer.h"
#include "mygl/clsviewstate.h"

class Camera_cls;
class World_cls;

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
};

// The position of one scene pass in the loops of a frame.
struct PassCoord {
    int32_t eye = 0, composite = 0, subFrame = 0, part = 0, lightPass = 0, sample = 0;
};

// Side in pixels of the square targets of a "BufferSize" index; 0 outside
// the table, which no target can be made with.
int BufferSideOfIndex(long index);
// Ensemble samples of a frame: the set count scaled by the world's factor,
// truncated, never below 1 so that a frame always draws.
int FrameSampleCount(bool ensembleOn, long setCount, float worldFactor);
// Clears colour, depth and stencil of the bound target with a theme colour.
void ClearWithThemeColour(const wxString& colourName);

// The OpenGL drawing surface of a 3D view: draws one frame per paint through
// its render targets.
class GLCanvas_cls : public GLCanvasBase_cls, public GLTargetSlot, public GLCheckError_cls {
public:
    static constexpr int kShadowLights = 8;
    static constexpr int kShadowSamples = 12;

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
    void DrawScenePass(int wideType, PassCoord& coord, int samples, const float viewMatrix[16]);
    void SetupPassView();
    void DrawGridAndObjects(int sample, int composite, const float viewMatrix[16],
                            const float* inverseModelview, bool ortho, bool picking);
    void DrawShadowMaps(int skipBase, int lightPassCount, int composite, int sampleCount);
    void LoadViewFromSettings();
    Camera_cls* GetViewCamera() const;
    double GetViewAngle() const;
    std::array<float, 3> GetFrustumInfo() const;

    CanvasViewSettings& Settings() { return settings; }
    // The eye image of the last single-eye frame.
    GLFrameBuffer* GetRenderOut() const { return renderOut.get(); }
    // The shadow map of light i and sample s, or none.
    GLFrameBuffer* GetShadowSlot(int light, int sample) const;

    bool needsRender = true;
    bool targetsReady = false;
    bool painting = false;
    bool orthographic = false;
    double orthoHalfSize = 1.0;
    ViewState viewState, nextViewState, passViewState, passNextViewState, pivotState;

private:
    void Initialize();
    void Present(GLFrameBuffer* image);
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
    std::unique_ptr<GLFrameBuffer> motionBlurTarget;
    GLFrameBuffer* finalOutput = nullptr;
    // Depth maps of the shadow-casting lights, light i sample s at i * 12 + s,
    // and each light's projection for the lookups.
    std::vector<std::unique_ptr<GLFrameBuffer>> shadowSlots;
    float shadowProjection[kShadowLights][16] = {};
    bool shadowLookupBound = false;
};

// Whether the program-wide GL start-up has run.
extern bool GLInitialised;
// Cleared at start-up when separate blend functions cannot be used.
extern bool SeparateBlendAvailable;
