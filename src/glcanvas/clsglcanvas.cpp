#include "glcanvas/clsglcanvas.h"

#include <GL/freeglut.h>
#include <openvdb/openvdb.h>

#include <algorithm>
#include <cmath>
#include <cstdio>

#include <wx/dcclient.h>
#include <wx/log.h>

#include "core/clsapphooks.h"
#include "core/clsmatrix44d.h"
#include "core/clsrequire.h"
#include "filter/clsfilterctrl.h"
#include "glsl/clsshaderlibrary.h"
#include "mygl/clsbuiltinmeshes.h"
#include "mygl/clsensemblectrl.h"
#include "mygl/clsglextention.h"
#include "mygl/clsglinfo.h"
#include "mygl/clsgllayerstartup.h"
#include "mygl/clslinemesh.h"
#include "mygl/clsmotionblurctrl.h"
#include "mygl/clsshadowmapctrl.h"
#include "panel/clscolorprovider.h"
#include "param/clstimectrl.h"
#include "sceneobj/clsdrawpass.h"
#include "sceneobj/clslightpassstate.h"
#include "sceneobj/clssceneobjctrl.h"
#include "sceneobj/object/clsworld.h"

bool GLInitialised = false;
bool SeparateBlendAvailable = true;

namespace {

constexpr double kPi = 3.14159;

// The views a frame takes of the world: the world in effect, or none.
World_cls* ActiveWorld() {
    if (!gSceneObjCtrl) return nullptr;
    return static_cast<World_cls*>(gSceneObjCtrl->mRoot.FindActiveWorld());
}

long SettingInt(const SceneObj_cls& object, const char* key) {
    const ConfItem* item = object.FindItem(key);
    return item ? static_cast<long>(item->GetInt()) : 0;
}

// Sizes the target and makes it; false when it cannot be drawn into.
bool Prepare(GLFrameBuffer& target, int width, int height, int bits, bool alpha, bool depthTexture) {
    target.SetRequestedSize(width, height);
    target.SetRequestedBits(bits);
    return target.MakeFBO(alpha, depthTexture);
}

void SetColourClamping(bool on) {
    if (!glClampColor) return;
    const GLenum value = on ? GL_TRUE : GL_FALSE;
    glClampColor(GL_CLAMP_VERTEX_COLOR, value);
    glClampColor(GL_CLAMP_FRAGMENT_COLOR, value);
    glClampColor(GL_CLAMP_READ_COLOR, value);
}

// Adds the source image, weighted, into the accumulation target: averages of
// samples and sums of light passes. Half-float targets keep sums above 1.
void AddInto(GLFrameBuffer& sum, GLFrameBuffer& source, float weight, bool first) {
    sum.Begin(first);
    if (!first) glClear(GL_STENCIL_BUFFER_BIT);
    glPushAttrib(GL_ALL_ATTRIB_BITS);
    SetColourClamping(false);
    glDisable(GL_LIGHTING);
    glColor4f(weight, weight, weight, weight);
    glEnable(GL_BLEND);
    glBlendFunc(GL_ONE, GL_ONE);
    source.DrawQuad(sum.GetWidth(), sum.GetHeight(), sum.GetWidth(), sum.GetHeight(), 0, 0, true, 0.0f, 0.0f, GL_MODULATE);
    glPopAttrib();
    sum.End();
}

// Replaces the target's image by the accumulated one.
void ResolveInto(GLFrameBuffer& target, GLFrameBuffer& sum) {
    target.Begin(true);
    glPushAttrib(GL_ALL_ATTRIB_BITS);
    glDisable(GL_LIGHTING);
    glDisable(GL_BLEND);
    sum.DrawQuad(target.GetWidth(), target.GetHeight(), target.GetWidth(), target.GetHeight(), 0, 0, true, 0.0f, 0.0f,
                 GL_REPLACE);
    glPopAttrib();
    target.End();
}

void LoadMatrix(const Matrix44d_cls& m) {
    glLoadMatrixd(m.m);
}

} // namespace

int BufferSideOfIndex(long index) {
    static const int sides[] = {256, 512, 1024, 1536, 2048, 3072, 4096, 6144, 8192, 16384};
    if (index < 0 || index >= static_cast<long>(sizeof sides / sizeof sides[0])) return 0;
    return sides[index];
}

int FrameSampleCount(bool ensembleOn, long setCount, float worldFactor) {
    if (!ensembleOn) return 1;
    const float n = static_cast<float>(setCount) * worldFactor;
    // Not a number, or too small to give one sample: one sample still draws.
    if (!(n >= 1.0f)) return 1;
    if (n >= 4096.0f) return 4096;
    return static_cast<int>(n);
}

void ClearWithThemeColour(const wxString& colourName) {
    const ColorProvider& colours = REQUIRE_GLOBAL(gColorProvider);
    std::vector<float> c = colours.GetColourRGBA(colourName, true);
    if (c.size() < 4) c.assign({0.0f, 0.0f, 0.0f, 1.0f});
    c[3] = colours.mGLBGAlphaType.GetInt() == 1 ? 0.0f : 1.0f;
    glClearColor(c[0], c[1], c[2], c[3]);
    glClearStencil(0);
    glClear(GL_COLOR_BUFFER_BIT | GL_DEPTH_BUFFER_BIT | GL_STENCIL_BUFFER_BIT);
}

// ---------------------------------------------------------------------------

GLCanvas_cls::GLCanvas_cls(wxWindow* parentWindow, const wxGLAttributes& attributes, const wxString& name)
    : GLCanvasBase_cls(parentWindow, attributes, name) {
    Initialize();
}

GLCanvas_cls::~GLCanvas_cls() {
    // GL objects go with the context current; without it only the records.
    if (SharedGLContext && IsShownOnScreen()) SetGLContext();
}

wxGLAttributes GLCanvas_cls::DefaultAttributes() {
    wxGLAttributes a;
    a.PlatformDefaults().RGBA().DoubleBuffer().Depth(24).Stencil(8).EndList();
    return a;
}

void GLCanvas_cls::Initialize() {
    SetBackgroundColour(*wxBLACK);
    SetBackgroundStyle(wxBG_STYLE_PAINT);
    wxGLAttributes probe;
    probe.PlatformDefaults().RGBA().DoubleBuffer().EndList();
    wxLogMessage("GLCanvas_cls::Initialize: bSupport=%d\n", wxGLCanvas::IsDisplaySupported(probe) ? 1 : 0);
    shadowSlots.resize(kShadowLights * kShadowSamples);
    Bind(wxEVT_PAINT, &GLCanvas_cls::OnPaint, this);
    std::printf("Initialized\n");
}

GLFrameBuffer* GLCanvas_cls::GetShadowSlot(int light, int sample) const {
    if (light < 0 || light >= kShadowLights || sample < 0 || sample >= kShadowSamples) return nullptr;
    return shadowSlots[static_cast<size_t>(light * kShadowSamples + sample)].get();
}

bool GLCanvas_cls::InitGLOnce() {
    if (GLInitialised) return false;
    GLInitialised = true;
    int argc = 1;
    char arg0[] = "dummy";
    char* argv[] = {arg0, nullptr};
    glutInit(&argc, argv);
    SeparateBlendAvailable = StartGLLayer();
    openvdb::initialize();
    return true;
}

bool GLCanvas_cls::CreateRenderTargets() {
    if (targetsReady) return false;
    renderOut = std::make_unique<GLFrameBuffer>(2048, 2048, this, "mpCFBORenderOut");
    depthTarget = std::make_unique<GLFrameBuffer>(16, 16, this, "");
    stereoBuffers[0] = std::make_unique<GLFrameBuffer>(16, 16, this, "mpCStereoBuffer0");
    stereoBuffers[1] = std::make_unique<GLFrameBuffer>(16, 16, this, "mpCStereoBuffer1");
    compositeTarget = std::make_unique<GLFrameBuffer>(16, 16, this, "");
    glEnable(GL_VERTEX_PROGRAM_POINT_SIZE);
    targetsReady = true;
    return true;
}

void GLCanvas_cls::OnPaint(wxPaintEvent&) {
    if (!IsShown()) return;
    if (visibleSize[0] == 0) UpdateVisibleSize();
    if (painting) {
        wxLogMessage("GLCanvas_cls::OnPaint: Drawing\n");
        return;
    }
    paintWatch.Start();
    painting = true;
    SetGLContext();
    { wxPaintDC dc(this); }
    InitGLOnce();
    CreateRenderTargets();
    glBindFramebuffer(GL_FRAMEBUFFER, 0);
    ClearWithThemeColour("MaskBG");
    DrawFrame();
    painting = false;
}

// ---------------------------------------------------------------------------

Camera_cls* GLCanvas_cls::GetViewCamera() const {
    if (!gSceneObjCtrl || settings.camera.empty()) return nullptr;
    SceneObj_cls* found = gSceneObjCtrl->mRoot.FindByName(settings.camera);
    if (!found || !found->IsClass("Camera_cls")) return nullptr;
    return reinterpret_cast<Camera_cls*>(found);
}

double GLCanvas_cls::GetViewAngle() const {
    return settings.viewAngle;
}

std::array<float, 3> GLCanvas_cls::GetFrustumInfo() const {
    return {-1.0f, -1.0f, static_cast<float>(std::tan(GetViewAngle() * kPi / 180.0 / 2.0))};
}

void GLCanvas_cls::LoadViewFromSettings() {
    for (int k = 0; k < 3; ++k) {
        viewState.position[k] = settings.viewPos[k];
        viewState.frame.target[k] = settings.dirTgt[k];
        viewState.frame.top[k] = settings.dirTop[k];
        viewState.frame.right[k] = settings.dirRgt[k];
    }
    double pivot[3] = {settings.pivotPos[0], settings.pivotPos[1], settings.pivotPos[2]};
    if (!settings.pivotObject.empty() && gSceneObjCtrl) {
        if (SceneObj_cls* o = gSceneObjCtrl->mRoot.FindByName(settings.pivotObject))
            o->GetWorldPosition(REQUIRE_GLOBAL(gTimeCtrl).GetCurrentTime(false), pivot);
    }
    for (int k = 0; k < 3; ++k) {
        pivotState.position[k] = pivot[k];
        viewState.pivot[k] = static_cast<float>(pivot[k]);
    }
    pivotState.frame = viewState.frame;
    viewState.LookAtPivot();
    nextViewState = viewState;
}

void GLCanvas_cls::SetupPassView() {
    passViewState = viewState;
    passNextViewState = nextViewState;
    glMatrixMode(GL_MODELVIEW);
    glLoadIdentity();
    ApplyViewMatrix(passViewState.position, passViewState.frame);
}

void GLCanvas_cls::BeginPassTarget(GLFrameBuffer& target, const wxString& colourName, bool ortho,
                                   double orthoHalf, double angle, double nearDist, double farDist,
                                   int sample, bool depthTexture) {
    target.MakeFBO(true, depthTexture);
    target.Begin(!colourName.empty());
    CheckGLError("BIND FBO");
    if (!colourName.empty())
        ClearWithThemeColour(colourName);
    else
        glClear(GL_STENCIL_BUFFER_BIT);
    CheckGLError("BEGIN END");
    glMatrixMode(GL_PROJECTION);
    glLoadIdentity();
    glMatrixMode(GL_MODELVIEW);
    glLoadIdentity();
    glEnable(GL_NORMALIZE);
    SetColourClamping(false);
    GLFrameBuffer& bound = currentTarget ? *currentTarget : target;
    glViewport(0, 0, bound.GetWidth(), bound.GetHeight());
    glMatrixMode(GL_PROJECTION);
    glLoadIdentity();
    if (ortho)
        glOrtho(-orthoHalf, orthoHalf, -orthoHalf, orthoHalf, nearDist, farDist);
    else
        bound.SetJitteredFrustum(angle, nearDist, farDist, sample);
    glMatrixMode(GL_MODELVIEW);
}

void GLCanvas_cls::DrawGridAndObjects(int sample, int composite, const float viewMatrix[16],
                                      const float* inverseModelview, bool ortho, bool picking) {
    glEnable(GL_DEPTH_TEST);
    glLineWidth(static_cast<float>(settings.lineWidth));
    const LightPassState& passes = REQUIRE_GLOBAL(gLightPassState);
    const bool firstPass = passes.currentPass == passes.firstPass;
    const bool shadowRender = gShadowMapCtrl && gShadowMapCtrl->rendering != 0;
    if (!picking) {
        const std::vector<float> grid = REQUIRE_GLOBAL(gColorProvider).GetColourRGBA("GLGrid", false);
        if (settings.pivot && firstPass && !shadowRender && gAxisCrossLines) {
            glDisable(GL_LIGHTING);
            glDisable(GL_TEXTURE_2D);
            glColor3f(grid[0], grid[1], grid[2]);
            glPushMatrix();
            glTranslated(pivotState.position[0], pivotState.position[1], pivotState.position[2]);
            gAxisCrossLines->Draw();
            glPopMatrix();
        }
        if (settings.dispGrid && firstPass && !shadowRender) {
            glDisable(GL_LIGHTING);
            glDisable(GL_TEXTURE_2D);
            glColor3f(grid[0], grid[1], grid[2]);
            glBegin(GL_LINES);
            for (int i = -10; i <= 10; ++i) {
                glVertex3f(static_cast<float>(i), -10.0f, 0.0f);
                glVertex3f(static_cast<float>(i), 10.0f, 0.0f);
                glVertex3f(-10.0f, static_cast<float>(i), 0.0f);
                glVertex3f(10.0f, static_cast<float>(i), 0.0f);
            }
            glEnd();
        }
    }
    glDisable(GL_FOG);
    if (gShaderLibrary) {
        const float noFog[3] = {0.0f, 0.0f, 0.0f};
        gShaderLibrary->SetFog(0, noFog);
    }
    glDisable(GL_TEXTURE_2D);
    glEnable(GL_LIGHTING);
    GLint maxLights = gGLInfo ? gGLInfo->maxLights : 0;
    if (maxLights <= 0) glGetIntegerv(GL_MAX_LIGHTS, &maxLights);
    for (int l = 0; l < maxLights; ++l)
        glDisable(static_cast<GLenum>(GL_LIGHT0 + l));
    glEnable(GL_LIGHT0);
    int lightCounter = GL_LIGHT0;
    glLineWidth(static_cast<float>(2.0 * settings.lineWidth));

    DrawPass pass;
    // Guides and gizmos are not solid: they cast no shadow.
    pass.guide = settings.dispGuideObj && firstPass && !shadowRender;
    pass.gizmo = settings.dispLightCam && firstPass && !shadowRender;
    pass.data = settings.displayData;
    pass.lightCounter = &lightCounter;
    pass.sampleIndex = sample;
    pass.compositePass = composite;
    pass.viewMatrix = viewMatrix;
    pass.inverseModelview = inverseModelview;
    pass.orthographic = ortho;
    pass.picking = picking;
    pass.lightPass = passes.currentPass;
    REQUIRE_GLOBAL(gSceneObjCtrl).GLDraw(pass, passViewState, passNextViewState, pickTable);
    CheckGLError("END OBJECT DRAW");
}

void GLCanvas_cls::DrawScenePass(int, PassCoord& coord, int samples, const float viewMatrix[16]) {
    (void)samples;
    SetupPassView();
    float modelview[16];
    glGetFloatv(GL_MODELVIEW_MATRIX, modelview);
    Matrix44d_cls view, inverse;
    for (int k = 0; k < 16; ++k)
        view.m[k] = modelview[k];
    InvertMatrix(view, inverse);
    float inverseModelview[16];
    for (int k = 0; k < 16; ++k)
        inverseModelview[k] = static_cast<float>(inverse.m[k]);
    if (gShadowMapCtrl) std::copy(inverseModelview, inverseModelview + 16, gShadowMapCtrl->viewMatrixInverse);
    if (gShaderLibrary) gShaderLibrary->CaptureProjection();
    if (shadowLookupBound) {
        // World coordinates as texture coordinates: eye planes given under the
        // view matrix are carried back to the world by GL.
        glActiveTexture(GL_TEXTURE6);
        const GLfloat planes[4][4] = {{1, 0, 0, 0}, {0, 1, 0, 0}, {0, 0, 1, 0}, {0, 0, 0, 1}};
        const GLenum coords[4] = {GL_S, GL_T, GL_R, GL_Q};
        for (int k = 0; k < 4; ++k)
            glTexGenfv(coords[k], GL_EYE_PLANE, planes[k]);
        glActiveTexture(GL_TEXTURE0);
    }
    DrawGridAndObjects(coord.sample, coord.composite, viewMatrix, inverseModelview, orthographic, false);
}

// Binds the depth map of the light for the sample on unit 6 with a depth
// comparison, so that fixed-function drawing is darkened where the light's
// view is blocked.
void GLCanvas_cls::BindShadowLookup(int light, int sample) {
    const int li = std::min(light, kShadowLights - 1);
    GLFrameBuffer* slot = GetShadowSlot(li, sample % kShadowSamples);
    ShadowMapCtrl_cls& sm = REQUIRE_GLOBAL(gShadowMapCtrl);
    if (!slot || !slot->GetDepthTexture() || slot->GetDepthTexture()->GetName() == 0) {
        // Without a map the light shines unshadowed.
        sm.currentLight = -1;
        return;
    }
    glActiveTexture(GL_TEXTURE6);
    glBindTexture(GL_TEXTURE_2D, slot->GetDepthTexture()->GetName());
    glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MIN_FILTER, GL_LINEAR);
    glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MAG_FILTER, GL_LINEAR);
    glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_WRAP_S, GL_CLAMP_TO_BORDER);
    glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_WRAP_T, GL_CLAMP_TO_BORDER);
    const GLfloat white[4] = {1, 1, 1, 1};
    glTexParameterfv(GL_TEXTURE_2D, GL_TEXTURE_BORDER_COLOR, white);
    glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_COMPARE_MODE, GL_COMPARE_REF_TO_TEXTURE);
    glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_COMPARE_FUNC, GL_LEQUAL);
    glTexParameteri(GL_TEXTURE_2D, GL_DEPTH_TEXTURE_MODE, GL_LUMINANCE);
    glTexEnvi(GL_TEXTURE_ENV, GL_TEXTURE_ENV_MODE, GL_MODULATE);
    const GLenum gens[4] = {GL_TEXTURE_GEN_S, GL_TEXTURE_GEN_T, GL_TEXTURE_GEN_R, GL_TEXTURE_GEN_Q};
    const GLenum coords[4] = {GL_S, GL_T, GL_R, GL_Q};
    for (int k = 0; k < 4; ++k) {
        glTexGeni(coords[k], GL_TEXTURE_GEN_MODE, GL_EYE_LINEAR);
        glEnable(gens[k]);
    }
    // Texture matrix: bias to 0..1, the light's projection, the light's view.
    glMatrixMode(GL_TEXTURE);
    glLoadIdentity();
    glTranslatef(0.5f, 0.5f, 0.5f);
    glScalef(0.5f, 0.5f, 0.5f);
    glMultMatrixf(shadowProjection[li]);
    glMultMatrixf(sm.lightMatrices[li]);
    glMatrixMode(GL_MODELVIEW);
    glEnable(GL_TEXTURE_2D);
    glActiveTexture(GL_TEXTURE0);
    shadowLookupBound = true;
}

void GLCanvas_cls::UnbindShadowLookup() {
    if (!shadowLookupBound) return;
    glActiveTexture(GL_TEXTURE6);
    glDisable(GL_TEXTURE_2D);
    for (GLenum g : {GL_TEXTURE_GEN_S, GL_TEXTURE_GEN_T, GL_TEXTURE_GEN_R, GL_TEXTURE_GEN_Q})
        glDisable(g);
    glMatrixMode(GL_TEXTURE);
    glLoadIdentity();
    glMatrixMode(GL_MODELVIEW);
    glBindTexture(GL_TEXTURE_2D, 0);
    glActiveTexture(GL_TEXTURE0);
    shadowLookupBound = false;
}

void GLCanvas_cls::DrawShadowMaps(int skipBase, int lightPassCount, int composite, int sampleCount) {
    ShadowMapCtrl_cls& sm = REQUIRE_GLOBAL(gShadowMapCtrl);
    if (sm.mFixShadowMap.GetInt() != 0) return;
    sm.lightCount = lightPassCount - skipBase;
    sm.rendering = 1;
    const int perLight = std::min(sampleCount, kShadowSamples);
    const double t = REQUIRE_GLOBAL(gTimeCtrl).GetCurrentTime(false);
    for (int i = 0; i < sm.lightCount && i < kShadowLights; ++i) {
        SceneObj_cls* light = gSceneObjCtrl->mRoot.FindShadowLight(i);
        if (!light) continue;
        const long type = SettingInt(*light, "Type=");
        const int side = BufferSideOfIndex(static_cast<long>(sm.mBufferSizeIdx.GetInt()));
        for (int k = 0; k < perLight; ++k) {
            // Slots are kept from frame to frame; MakeFBO re-creates one only
            // when its size changed.
            std::unique_ptr<GLFrameBuffer>& slot = shadowSlots[static_cast<size_t>(i * kShadowSamples + k)];
            if (!slot) slot = std::make_unique<GLFrameBuffer>(side, side, nullptr, "");
            GLFrameBuffer* target = slot.get();
            target->SetRequestedSize(side, side);
            target->SetRequestedBits(8);
            if (side <= 0 || !target->MakeFBO(true, true) || !target->GetDepthTexture()) {
                // Every sample of the light has the same size: none of its
                // maps can be made, and the light shines unshadowed.
                for (int r = 0; r < kShadowSamples; ++r)
                    shadowSlots[static_cast<size_t>(i * kShadowSamples + r)].reset();
                wxLogMessage("Shadow map of light \"%s\" could not be made (size %d); it casts no shadow.",
                             light->GetName(), side);
                break;
            }
            const bool ortho = type == 0;
            BeginPassTarget(*target, "Black", ortho, sm.mOrthoMapSize.GetDouble(), 90.0,
                            sm.mClipMin.GetDouble(), sm.mClipMax.GetDouble(), 0, true);
            sm.perspective[i] = ortho ? 0 : 1;
            sm.cubeMap[i] = 0;
            float projection[16];
            glGetFloatv(GL_PROJECTION_MATRIX, projection);
            sm.projElement10[i] = projection[10];
            sm.projElement14[i] = projection[14];
            std::copy(projection, projection + 16, shadowProjection[i]);
            Matrix44d_cls m = light->GetWorldMatrix(t);
            const double permutation[16] = {0, 1, 0, 0, 0, 0, 1, 0, 1, 0, 0, 0, 0, 0, 0, 1};
            Matrix44d_cls a(permutation);
            m.MultiplyInto(a); // a := A x M
            Matrix44d_cls lightView;
            InvertMatrix(a, lightView);
            glMatrixMode(GL_MODELVIEW);
            LoadMatrix(lightView);
            float lightMatrix[16];
            glGetFloatv(GL_MODELVIEW_MATRIX, lightMatrix);
            std::copy(lightMatrix, lightMatrix + 16, sm.lightMatrices[i]);
            float inverse[16];
            for (int e = 0; e < 16; ++e)
                inverse[e] = static_cast<float>(a.m[e]);
            if (gShaderLibrary) gShaderLibrary->CaptureProjection();
            // Depth offset keeps lit surfaces from shadowing themselves.
            glEnable(GL_POLYGON_OFFSET_FILL);
            glPolygonOffset(2.0f, 4.0f);
            passViewState.position[0] = m.At(3, 0);
            passViewState.position[1] = m.At(3, 1);
            passViewState.position[2] = m.At(3, 2);
            DrawGridAndObjects(k, composite, lightMatrix, inverse, ortho, false);
            glDisable(GL_POLYGON_OFFSET_FILL);
            target->End();
        }
    }
    sm.rendering = 0;
}

// ---------------------------------------------------------------------------

void GLCanvas_cls::DrawFrame() {
    frameWatch.Start();
    ShadowMapCtrl_cls& sm = REQUIRE_GLOBAL(gShadowMapCtrl);
    EnsembleCtrl& ensemble = REQUIRE_GLOBAL(gEnsembleCtrl);
    MotionBlurCtrl& blur = REQUIRE_GLOBAL(gMotionBlurCtrl);
    LightPassState& passes = REQUIRE_GLOBAL(gLightPassState);
    TimeCtrl& time = REQUIRE_GLOBAL(gTimeCtrl);
    FilterCtrl* filters = gFilterCtrl;

    // Frame set-up.
    const bool depthFilter =
        filters && (filters->HasValidFilter("FocalBlur_cls") || filters->HasValidFilter("SSAO_cls") ||
                    filters->HasValidFilter("FilterDepth_cls"));
    int bufferSize = BufferSideOfIndex(settings.bufSizeIdx);
    if (bufferSize <= 0) bufferSize = BufferSideOfIndex(2);
    const int wideType = settings.wideCameraType;
    const double viewAngle = GetViewAngle();
    const double passAngle = wideType == 0 ? std::min(viewAngle, 120.0) : viewAngle;
    const bool ensembleOn = ensemble.mUseEnsemble.GetInt() != 0;
    const bool halfEnsemble = ensembleOn && ensemble.mEnsembleHalf.GetInt() != 0;
    if (halfEnsemble) bufferSize /= 2;
    const int scale = halfEnsemble ? 2 : 1;

    Prepare(*renderOut, bufferSize, bufferSize, renderOut->GetRequestedBits(), true, false);
    if (depthFilter) {
        depthTarget->SetRequestedSize(bufferSize, bufferSize);
        depthTarget->SetRequestedBits(8);
    }
    double nearDist = 0.01, farDist = 1000.0;
    AppHooks::PreferenceText("GLDepthMin=", "0.01").ToCDouble(&nearDist);
    AppHooks::PreferenceText("GLDepthMax=", "1000").ToCDouble(&farDist);

    World_cls* world = ActiveWorld();
    const float worldFactor = world ? world->GetEnsembleFactor(time.GetCurrentTime(false)) : 1.0f;
    const int samples =
        FrameSampleCount(ensembleOn, static_cast<long>(ensemble.mSampleNum.GetInt()), worldFactor);
    const bool blurOn = blur.UseMotionBlur();
    const int subFrames = blurOn ? blur.GetBlurQuality() : 1;
    const bool useShadowMap = sm.mUseShadowMap.GetInt() != 0;
    int lightPassCount = 1;
    int skipBase = 0;
    if (useShadowMap) {
        const int shadowLights = gSceneObjCtrl->mRoot.CountValidLights(true);
        lightPassCount = shadowLights + 1;
        skipBase = gSceneObjCtrl->mRoot.CountValidLights(false) == shadowLights ? 1 : 0;
    }
    const bool shadowPasses = useShadowMap && lightPassCount >= 2;
    LightPassCount = lightPassCount;
    if (!ensembleOn) ensemble.accumulationTarget.reset();
    if (!blurOn) motionBlurTarget.reset();
    if (!shadowPasses) passes.target.reset();

    const std::array<float, 3> frustumInfo = GetFrustumInfo();
    orthographic = wideType == 1;
    if (orthographic) {
        const double dx = viewState.position[0] - pivotState.position[0];
        const double dy = viewState.position[1] - pivotState.position[1];
        const double dz = viewState.position[2] - pivotState.position[2];
        orthoHalfSize = std::sqrt(dx * dx + dy * dy + dz * dz) * viewAngle * kPi / 180.0;
        nearDist = -farDist;
    }
    passes.active = shadowPasses;

    GLFrameBuffer& k0 = *renderOut;
    if (needsRender) {
        for (int m = 0; m < subFrames; ++m) {
            blur.mSampleIndex = m;
            LoadViewFromSettings();
            glMatrixMode(GL_MODELVIEW);
            glLoadIdentity();
            viewState.frame.Orthonormalize();
            ApplyViewMatrix(viewState.position, viewState.frame);
            float viewMatrix[16];
            glGetFloatv(GL_MODELVIEW_MATRIX, viewMatrix);
            if (shadowPasses)
                DrawShadowMaps(skipBase, lightPassCount, 0, samples);
            else
                sm.currentLight = -1;

            const int depthPasses = depthFilter ? 2 : 1;
            for (int d = 0; d < depthPasses; ++d) {
                GLFrameBuffer& target = d == 0 ? k0 : *depthTarget;
                const int passSamples = d == 0 ? samples : 1;
                const int end = d == 0 ? lightPassCount : 1;
                const int start = d == 0 ? skipBase : 0;
                const bool lightSwitch = d == 0 && shadowPasses;
                const bool ensembleSwitch = d == 0 && ensembleOn;
                for (int l = start; l < end; ++l) {
                    if (lightSwitch && l == start) {
                        if (!passes.target)
                            passes.target = std::make_unique<GLFrameBuffer>(16, 16, nullptr, "");
                        Prepare(*passes.target, target.GetRequestedWidth() * scale, target.GetRequestedHeight() * scale,
                                16, true, false);
                    }
                    passes.firstPass = start;
                    passes.currentPass = l;
                    const wxString colour = l == start ? "GLBG" : "Black";
                    for (int s = 0; s < passSamples; ++s) {
                        if (lightSwitch) {
                            sm.currentLight = l - 1;
                            if (l >= 1) BindShadowLookup(l - 1, s);
                        }
                        if (ensembleSwitch && s == 0) {
                            if (!ensemble.accumulationTarget)
                                ensemble.accumulationTarget =
                                    std::make_unique<GLFrameBuffer>(16, 16, nullptr, "");
                            Prepare(*ensemble.accumulationTarget, target.GetRequestedWidth() * scale,
                                    target.GetRequestedHeight() * scale, 16, true, false);
                        }
                        ensemble.sampleIndex = s;
                        BeginPassTarget(target, colour, orthographic, orthoHalfSize, passAngle, nearDist,
                                        farDist, s, d == 1);
                        PassCoord coord{0, 0, m, 0, l, s};
                        DrawScenePass(wideType, coord, passSamples, viewMatrix);
                        target.End();
                        UnbindShadowLookup();
                        if (ensembleSwitch)
                            AddInto(*ensemble.accumulationTarget, target,
                                    1.0f / static_cast<float>(passSamples), s == 0);
                    }
                    if (ensembleSwitch) ResolveInto(target, *ensemble.accumulationTarget);
                    ensemble.sampleIndex = 0;
                    if (lightSwitch) AddInto(*passes.target, target, 1.0f, l == start);
                }
                if (lightSwitch) ResolveInto(target, *passes.target);
                passes.firstPass = passes.currentPass = 0;
            }
            sm.currentLight = -1;
            if (blurOn) {
                if (!motionBlurTarget)
                    motionBlurTarget = std::make_unique<GLFrameBuffer>(16, 16, nullptr, "");
                if (m == 0)
                    Prepare(*motionBlurTarget, k0.GetRequestedWidth(), k0.GetRequestedHeight(), 16, true, false);
                AddInto(*motionBlurTarget, k0, 1.0f / static_cast<float>(subFrames), m == 0);
            }
        }
        if (blurOn && motionBlurTarget) ResolveInto(k0, *motionBlurTarget);
        blur.mSampleIndex = 0;
    }
    passes.active = false;

    finalOutput = &k0;
    if (filters) {
        ViewState view = viewState;
        GLFrameBuffer* filtered =
            filters->RenderFilters(&k0, frustumInfo.data(), view, GetViewCamera(),
                                   depthFilter ? depthTarget.get() : nullptr, settings.displayNavigator, 0);
        if (filtered) finalOutput = filtered;
    }
    Present(finalOutput);
    needsRender = false;
}

void GLCanvas_cls::Present(GLFrameBuffer* image) {
    const wxSize client = GetClientSize();
    glBindFramebuffer(GL_FRAMEBUFFER, 0);
    glViewport(0, 0, client.x, client.y);
    ClearWithThemeColour("MaskBG");
    if (image && image->GetName() != 0) {
        glPushAttrib(GL_ALL_ATTRIB_BITS);
        glDisable(GL_LIGHTING);
        glDisable(GL_BLEND);
        image->DrawFitted(client.x, client.y, client.x >= client.y ? 0 : 1, 0);
        glPopAttrib();
    }
    SwapBuffers();
}
