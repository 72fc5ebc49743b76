#include "glcanvas/clsglcanvas.h"

#include <GL/freeglut.h>
#include <openvdb/openvdb.h>

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <vector>

#include <wx/dcclient.h>
#include <wx/log.h>

#include "core/clsapphooks.h"
#include "core/clsgamma.h"
#include "core/clsmatrix44d.h"
#include "core/clsprogramstate.h"
#include "core/clsrequire.h"
#include "filter/clsfilterctrl.h"
#include "mygl/clsfilterpassrunner.h"
#include "mygl/clsimagesavering.h"
#include "filter/clsrenderoutputsettings.h"
#include "glsl/clsshaderlibrary.h"
#include "mygl/clsbuiltinmeshes.h"
#include "mygl/clsensemblectrl.h"
#include "mygl/clsglextention.h"
#include "mygl/clsglinfo.h"
#include "mygl/clsgltexture.h"
#include "mygl/clsgllayerstartup.h"
#include "mygl/clsjittertable.h"
#include "mygl/clslinemesh.h"
#include "param/clsmotionblurctrl.h"
#include "mygl/clsmotionblurtarget.h"
#include "mygl/clsshadowmapctrl.h"
#include "mygl/clsshadowvolumectrl.h"
#include "mygl/clswidecamera.h"
#include "param/clscolorprovider.h"
#include "platform/clsplatform.h"
#include "param/clstimectrl.h"
#include "sceneobj/clsdrawpass.h"
#include "sceneobj/clslightpassstate.h"
#include "sceneobj/clssceneobj.h"
#include "sceneobj/clssceneobjctrl.h"
#include "sceneobj/object/clscamera.h"

bool GLInitialised = false;
bool SeparateBlendAvailable = true;

namespace {

constexpr double kPi = 3.14159;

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

// Adds a light pass into the light-pass sum in linear light.
void AddLightPass(GLFrameBuffer& sum, GLFrameBuffer& pass, bool first) {
    AccumulationStep step;
    step.gamma = kLinearGamma;
    step.byAlpha = true;
    step.separateAlpha = SeparateBlendAvailable;
    AddToAccumulation(sum, pass, first, step);
}

// Where a shadow volume counts (non-zero stencil) the light of the pass does
// not reach: the pass adds nothing there. Only surfaces are darkened: the
// open far ends of the volumes must not mark the empty background.
void BlackOutStencilledPixels() {
    glPushAttrib(GL_ALL_ATTRIB_BITS);
    glEnable(GL_DEPTH_TEST);
    glDepthFunc(GL_GREATER);
    glDepthMask(GL_FALSE);
    glDisable(GL_LIGHTING);
    glDisable(GL_TEXTURE_2D);
    glDisable(GL_BLEND);
    glMatrixMode(GL_PROJECTION);
    glPushMatrix();
    glLoadIdentity();
    glMatrixMode(GL_MODELVIEW);
    glPushMatrix();
    glLoadIdentity();
    glColor4f(0.0f, 0.0f, 0.0f, 1.0f);
    // At the far plane: the depth test passes wherever something was drawn.
    glBegin(GL_QUADS);
    glVertex3f(-1.0f, -1.0f, 1.0f);
    glVertex3f(1.0f, -1.0f, 1.0f);
    glVertex3f(1.0f, 1.0f, 1.0f);
    glVertex3f(-1.0f, 1.0f, 1.0f);
    glEnd();
    glPopMatrix();
    glMatrixMode(GL_PROJECTION);
    glPopMatrix();
    glMatrixMode(GL_MODELVIEW);
    glPopAttrib();
}

void LoadMatrix(const Matrix44d_cls& m) {
    glLoadMatrixd(m.m);
}

} // namespace

int FrameSampleCount(const EnsembleCtrl& ensemble) {
    return std::min(ensemble.GetSampleCount(), kMaxFrameSamples);
}

void ClearWithThemeColour(const wxString& colourName) {
    const ColorProvider& colours = REQUIRE_GLOBAL(gColorProvider);
    std::vector<float> c = colours.GetColourRGBA(colourName, true);
    if (c.size() < 4) c.assign({0.0f, 0.0f, 0.0f, 1.0f});
    float fog[4];
    if (colourName == "GLBG" && WorldFogBackground(fog)) c.assign(fog, fog + 3);
    c.resize(4);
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
    if (GetSharedContext() && IsShownOnScreen()) SetGLContext();
    if (Platform::HasCurrentGLContext()) ReleaseGLObjects();
}

void GLCanvas_cls::ReleaseGLObjects() {
    overlayButton.Release();
    navigatorLayer.reset();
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
    Bind(wxEVT_PAINT, &GLCanvas_cls::OnPaint, this);
    BindInput();
    std::printf("Initialized\n");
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
    MakeOverlayIcon();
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
    AppHooks::ShowProgress(100, true);
    if (AbortRequested.load()) AppHooks::ShowStatusText("Aborted", 4);
    painting = false;
}

// The side-panel icon: three white bars on a transparent ground.
void GLCanvas_cls::MakeOverlayIcon() {
    constexpr int kSide = 32;
    std::vector<unsigned char> pixels(kSide * kSide * 4, 0);
    for (int y = 0; y < kSide; ++y)
        for (int x = 6; x < kSide - 6; ++x) {
            const int band = (y - 7) % 8;
            if (y < 7 || y >= kSide - 6 || band > 2) continue;
            unsigned char* p = &pixels[static_cast<size_t>(y * kSide + x) * 4];
            p[0] = p[1] = p[2] = p[3] = 255;
        }
    GLuint name = 0;
    glGenTextures(1, &name);
    glBindTexture(GL_TEXTURE_2D, name);
    glPixelStorei(GL_UNPACK_ALIGNMENT, 4);
    glTexImage2D(GL_TEXTURE_2D, 0, GL_RGBA, kSide, kSide, 0, GL_RGBA, GL_UNSIGNED_BYTE, pixels.data());
    glBindTexture(GL_TEXTURE_2D, 0);
    overlayButton.SetTexture(name);
    overlayButton.width = overlayButton.height = kSide;
}

// ---------------------------------------------------------------------------

Camera_cls* GLCanvas_cls::GetViewCamera() const {
    if (!gSceneObjCtrl || settings.camera.empty()) return nullptr;
    SceneObj_cls* found = gSceneObjCtrl->mRoot.FindByName(settings.camera);
    if (!found || !found->HasRole(SceneObjRole_Camera)) return nullptr;
    return reinterpret_cast<Camera_cls*>(found);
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

void GLCanvas_cls::SetupPassView(const PassCoord* coord) {
    passViewState = viewState;
    passNextViewState = nextViewState;
    // A bound camera places its own eyes and turns them for focal blur;
    // then the stereo pair of the view and the wide camera's part.
    if (coord) ApplyCameraEye(*coord);
    if (passStereoMode != 0 && !GetBoundCamera()) {
        // The eyes sit half the eye distance left and right of the view.
        const double shift = (passEye == 0 ? -0.5 : 0.5) * settings.eyeDistance;
        for (ViewState* state : {&passViewState, &passNextViewState})
            for (int k = 0; k < 3; ++k)
                state->position[k] += shift * state->frame.right[k];
    }
    for (ViewState* state : {&passViewState, &passNextViewState})
        WideCamera::SetPartCamera(state->frame, passPart, passWideType, 0.0);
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
    const bool guides = DrawsGuides();
    if (!picking) {
        const std::vector<float> grid = REQUIRE_GLOBAL(gColorProvider).GetColourRGBA("GLGrid", false);
        if (settings.pivot && guides && firstPass && !shadowRender && gAxisCrossLines) {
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
    pass.guide = settings.dispGuideObj && guides && firstPass && !shadowRender;
    pass.gizmo = settings.dispLightCam && guides && firstPass && !shadowRender;
    pass.data = settings.displayData;
    pass.lightCounter = &lightCounter;
    pass.sampleIndex = sample;
    pass.compositePass = composite;
    pass.viewMatrix = viewMatrix;
    pass.inverseModelview = inverseModelview;
    pass.orthographic = ortho;
    // A pick reads the name of the surface under the pointer: objects draw
    // their real surfaces, not their cheap outlines; data stays hidden.
    pass.picking = false;
    if (picking) pass.data = false;
    pass.lightPass = passes.currentPass;
    REQUIRE_GLOBAL(gSceneObjCtrl).GLDraw(pass, passViewState, passNextViewState, pickTable);
    CheckGLError("END OBJECT DRAW");
}

void GLCanvas_cls::DrawScenePass(int, PassCoord& coord, int samples, const float viewMatrix[16],
                                 bool shadowVolumes) {
    if (AbortRequested.load()) {
        // Ends the sample loop: the rest of an aborted frame draws nothing.
        coord.sample = samples;
        return;
    }
    SetupPassView(&coord);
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
    {
        // EXR saves turn stored depth into distance with these terms.
        float projection[16];
        glGetFloatv(GL_PROJECTION_MATRIX, projection);
        ImageSaveRing& ring = REQUIRE_GLOBAL(gImageSaveRing);
        ring.projTerm10 = projection[10];
        ring.projTerm14 = projection[14];
    }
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
    if (shadowVolumes && coord.lightPass != 0) DrawShadowVolumes(coord, viewMatrix, inverseModelview);
    DrawCameraFrame(coord);
}

void GLCanvas_cls::DrawShadowVolumes(const PassCoord& coord, const float viewMatrix[16],
                                     const float* inverseModelview) {
    ShadowVolumeCtrl& sv = REQUIRE_GLOBAL(gShadowVolumeCtrl);
    glClearStencil(0);
    glClear(GL_STENCIL_BUFFER_BIT);
    glEnable(GL_STENCIL_TEST);
    glStencilMask(0xFF);
    sv.volumePass = 1;
    glDisable(GL_CULL_FACE);
    glDepthMask(GL_FALSE);
    glStencilFunc(GL_ALWAYS, 0, 0xFF);
    glStencilOp(GL_KEEP, GL_KEEP, GL_KEEP);
    glColorMask(GL_FALSE, GL_FALSE, GL_FALSE, GL_FALSE);
    glDisable(GL_BLEND);
    // Objects count their volumes into the stencil buffer in this draw.
    DrawGridAndObjects(coord.sample, coord.composite, viewMatrix, inverseModelview, orthographic, false);
    sv.volumePass = 2;
    glDepthMask(GL_TRUE);
    glColorMask(GL_TRUE, GL_TRUE, GL_TRUE, GL_TRUE);
    glStencilOp(GL_KEEP, GL_KEEP, GL_KEEP);
    glStencilFunc(GL_NOTEQUAL, 0, 0xFF);
    BlackOutStencilledPixels();
    sv.volumePass = 0;
    glStencilFunc(GL_ALWAYS, 0, 0xFF);
    glDisable(GL_STENCIL_TEST);
    glClear(GL_STENCIL_BUFFER_BIT);
}

// Binds the depth map of the light for the sample on unit 6 with a depth
// comparison, so that fixed-function drawing is darkened where the light's
// view is blocked.
void GLCanvas_cls::BindShadowLookup(int light, int sample) {
    ShadowMapCtrl_cls& sm = REQUIRE_GLOBAL(gShadowMapCtrl);
    const int li = std::min(light, ShadowMapCtrl_cls::kMaxLights - 1);
    const GLTexture_cls* slot = sm.slots[li][sample % ShadowMapCtrl_cls::kMaxSamples].get();
    if (!slot || slot->GetName() == 0) {
        // Without a map the light shines unshadowed.
        sm.currentLight = -1;
        return;
    }
    glActiveTexture(GL_TEXTURE6);
    glBindTexture(GL_TEXTURE_2D, slot->GetName());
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
    sm.ClearShadowTextures();
    sm.lightCount = lightPassCount - skipBase;
    sm.rendering = 1;
    // The maps are drawn unshadowed: no program reads a slot while it is made.
    sm.currentLight = -1;
    const int perLight = std::min(sampleCount, static_cast<int>(ShadowMapCtrl_cls::kMaxSamples));
    const double t = REQUIRE_GLOBAL(gTimeCtrl).GetCurrentTime(false);
    const int side = BufferSideOfIndex(static_cast<long>(sm.mBufferSizeIdx.GetInt()));
    for (int i = 0; i < sm.lightCount && i < ShadowMapCtrl_cls::kMaxLights; ++i) {
        SceneObj_cls* light = gSceneObjCtrl->mRoot.FindShadowLight(i);
        if (!light) continue;
        const long type = SettingInt(*light, "Type=");
        const bool ortho = type == 0;
        const bool cube = !ortho && SettingInt(*light, "CubicMap=") != 0;
        const int faces = cube ? 6 : 1;
        const int faceSide = cube ? side / 2 : side;
        // The work target is kept from light to light and frame to frame;
        // MakeFBO re-creates it only when its size changed.
        if (!sm.shadowTarget) sm.shadowTarget = std::make_unique<GLFrameBuffer>(side, side, nullptr, "");
        GLFrameBuffer* target = sm.shadowTarget.get();
        target->SetRequestedSize(faceSide, faceSide);
        target->SetRequestedBits(8);
        if (faceSide <= 0 || !target->MakeFBO(true, true) || !target->GetDepthTexture()) {
            // Its slots stay empty, and the light shines unshadowed.
            wxLogMessage("Shadow map of light \"%s\" could not be made (size %d); it casts no shadow.",
                         light->GetName(), side);
            continue;
        }
        double soft = 0.0;
        if (const ConfItem* item = light->FindItem("SoftSize=")) soft = item->GetDouble();
        if (ortho) soft = std::min(soft, 0.5);
        for (int k = 0; k < perLight && !AbortRequested.load(); ++k) {
            const int g = k % JitterTable::kSize;
            float offset[3] = {0.0f, 0.0f, 0.0f};
            if (gJitterTable) {
                const float r = static_cast<float>(soft);
                offset[0] = (gJitterTable->x[g] - 0.5f) * r;
                offset[1] = (gJitterTable->y[g] - 0.5f) * r;
                offset[2] = (gJitterTable->z[g] - 0.5f) * r;
            }
            for (int face = 0; face < faces; ++face) {
                BeginPassTarget(*target, "Black", ortho, sm.mOrthoMapSize.GetDouble(), 90.0,
                                sm.mClipMin.GetDouble(), sm.mClipMax.GetDouble(), 0, true);
                sm.perspective[i] = ortho ? 0 : 1;
                sm.cubeMap[i] = cube ? 1 : 0;
                float projection[16];
                glGetFloatv(GL_PROJECTION_MATRIX, projection);
                sm.projElement10[i] = projection[10];
                sm.projElement14[i] = projection[14];
                std::copy(projection, projection + 16, shadowProjection[i]);
                Matrix44d_cls m = light->GetWorldMatrix(t);
                for (int c = 0; c < 3; ++c)
                    m.At(3, c) += offset[c];
                // Each cube face turns the light's axis onto its own direction.
                Matrix44d_cls turn;
                constexpr double kQuarter = 1.570795;
                if (face == 1) turn.RotateZ(kQuarter);
                if (face == 2) turn.RotateZ(-kQuarter);
                if (face == 3) turn.RotateY(-kQuarter);
                if (face == 4) turn.RotateY(kQuarter);
                if (face == 5) turn.RotateZ(3.14159);
                if (ortho) {
                    turn.RotateX(offset[0] * 0.25);
                    turn.RotateY(offset[1] * 0.25);
                    turn.RotateZ(offset[2] * 0.25);
                }
                m.MultiplyInto(turn); // turn := R x M
                const double permutation[16] = {0, 1, 0, 0, 0, 0, 1, 0, 1, 0, 0, 0, 0, 0, 0, 1};
                Matrix44d_cls a(permutation);
                turn.MultiplyInto(a); // a := A x R x M
                Matrix44d_cls lightView;
                InvertMatrix(a, lightView);
                glMatrixMode(GL_MODELVIEW);
                LoadMatrix(lightView);
                float lightMatrix[16];
                glGetFloatv(GL_MODELVIEW_MATRIX, lightMatrix);
                if (face == 0) std::copy(lightMatrix, lightMatrix + 16, sm.lightMatrices[i]);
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
                if (face == 0 || !sm.slots[i][k]) sm.slots[i][k] = std::make_unique<GLTexture_cls>();
                CopyDepthToShadowSlot(*sm.slots[i][k], *target, cube, face);
            }
        }
    }
    sm.rendering = 0;
}

// ---------------------------------------------------------------------------

void GLCanvas_cls::DrawFrame() {
    frameWatch.Start();
    ShadowMapCtrl_cls& sm = REQUIRE_GLOBAL(gShadowMapCtrl);
    ShadowVolumeCtrl& sv = REQUIRE_GLOBAL(gShadowVolumeCtrl);
    EnsembleCtrl& ensemble = REQUIRE_GLOBAL(gEnsembleCtrl);
    MotionBlurCtrl& blur = REQUIRE_GLOBAL(gMotionBlurCtrl);
    LightPassState& passes = REQUIRE_GLOBAL(gLightPassState);
    FilterCtrl* filters = gFilterCtrl;

    // Frame set-up.
    const bool depthFilter =
        filters && (filters->HasValidFilter("FocalBlur_cls") || filters->HasValidFilter("SSAO_cls") ||
                    filters->HasValidFilter("FilterDepth_cls"));
    int bufferSize = BufferSideOfIndex(settings.bufSizeIdx);
    const int wideType = FrameWideType();
    const double viewAngle = GetViewAngle();
    const double passAngle = WideCamera::PartAngle(wideType, viewAngle);
    const int partCount = WideCamera::PartCount(wideType);
    int partSize = FramePartSize();
    const bool ensembleOn = ensemble.mUseEnsemble.GetInt() != 0;
    const bool halfEnsemble = ensembleOn && ensemble.mEnsembleHalf.GetInt() != 0;
    if (halfEnsemble && partCount == 1) bufferSize /= 2;
    if (halfEnsemble && partCount > 1) partSize /= 2;
    const int scale = halfEnsemble ? 2 : 1;

    Prepare(*renderOut, bufferSize, bufferSize, renderOut->GetRequestedBits(), true, false);
    if (depthFilter) {
        depthTarget->SetRequestedSize(bufferSize, bufferSize);
        depthTarget->SetRequestedBits(8);
    }
    double nearDist = 0.01, farDist = 1000.0;
    if (!FrameClipRange(nearDist, farDist)) {
        AppHooks::PreferenceText("GLDepthMin=", "0.01").ToCDouble(&nearDist);
        AppHooks::PreferenceText("GLDepthMax=", "1000").ToCDouble(&farDist);
    }

    const int samples = FrameSampleCount(ensemble);
    const bool blurOn = blur.UseMotionBlur();
    const int subFrames = blurOn ? blur.GetBlurQuality() : 1;
    // Shadow maps win; volumes are used only while maps are off.
    const bool useShadowMap = sm.mUseShadowMap.GetInt() != 0;
    const bool useShadowVolume = !useShadowMap && sv.mUseShadowVolume.GetInt() != 0;
    int lightPassCount = 1;
    int skipBase = 0;
    if (useShadowMap || useShadowVolume) {
        const int shadowLights = gSceneObjCtrl->mRoot.CountValidLights(true);
        lightPassCount = shadowLights + 1;
        skipBase = gSceneObjCtrl->mRoot.CountValidLights(false) == shadowLights ? 1 : 0;
    }
    const bool shadowMapPasses = useShadowMap && lightPassCount >= 2;
    const bool shadowVolumePasses = useShadowVolume && lightPassCount >= 2;
    const bool lightPasses = shadowMapPasses || shadowVolumePasses;
    REQUIRE_GLOBAL(gLightPassState).passCount = lightPassCount;
    if (!ensembleOn) ensemble.accumulationTarget.reset();
    if (!blurOn) blur.accumulation.reset();
    if (!shadowMapPasses) sm.shadowTarget.reset();

    const std::array<float, 3> frustumInfo = GetFrustumInfo();
    orthographic = wideType == 1;
    if (orthographic) {
        if (!FrameOrthoHalfSize(orthoHalfSize)) {
            const double dx = viewState.position[0] - pivotState.position[0];
            const double dy = viewState.position[1] - pivotState.position[1];
            const double dz = viewState.position[2] - pivotState.position[2];
            orthoHalfSize = std::sqrt(dx * dx + dy * dy + dz * dz) * viewAngle * kPi / 180.0;
        }
        nearDist = -farDist;
    }
    passes.active = lightPasses;
    framePassAngle = passAngle;
    frameNear = nearDist;
    frameFar = farDist;

    const int stereoMode = FrameStereoMode();
    const int eyeCount = stereoMode != 0 ? 2 : 1;
    const RenderOutputSettings* output = gRenderOutputSettings;
    const bool separateFiles = output && output->mStereoOutput.GetInt() == 1;
    // "LINE BY LINE" and "QUAD BUFFERING" compose no single image: their
    // eyes are captured one by one.
    const int captureCount = eyeCount == 2 && (separateFiles || stereoMode == 3 || stereoMode == 7) ? 2 : 1;
    std::unique_ptr<GLFrameBuffer> captures[2];
    TimeCtrl& time = REQUIRE_GLOBAL(gTimeCtrl);
    if (time.mOutputMode && IsOutputView()) {
        // A saved frame is always drawn for the time it is numbered by: a
        // paint that comes before the run's refresh request would otherwise
        // save the picture of the frame shown before the run.
        needsRender = true;
        for (int c = 0; c < captureCount; ++c) {
            captures[c] = std::make_unique<GLFrameBuffer>(bufferSize, bufferSize, this, "");
            Prepare(*captures[c], bufferSize, bufferSize, 8, true, false);
        }
        time.mFrameDrawn = true;
    }
    WideCamera* wide = partCount > 1 ? &REQUIRE_GLOBAL(gWideCamera) : nullptr;
    if (wide) {
        wide->partSize = partSize;
        for (int k = 0; k < partCount; ++k)
            wide->PartTarget(k, partSize);
    }
    if (eyeCount == 2)
        for (auto& buffer : stereoBuffers)
            Prepare(*buffer, bufferSize, bufferSize, renderOut->GetRequestedBits(), true, false);
    // "Image" interpolation renders the two neighbouring data frames and
    // blends them by the fraction the data objects publish.
    const int compositeCount =
        time.mInterpolateComposite.GetInt() != 0 &&
                (AppHooks::PreferenceInt("ImageInterpTimeRemap=", 1) != 0 || time.GetSubFrameCurrent() != 0)
            ? 2
            : 1;
    if (compositeCount == 2)
        Prepare(*compositeTarget, bufferSize, bufferSize, renderOut->GetRequestedBits(), true, false);
    time.mCompositeFraction = 0.0;
    passStereoMode = stereoMode;
    passWideType = wideType;
    // A camera never draws its own gizmo into its own view.
    Camera_cls* bound = GetBoundCamera();
    if (bound) bound->mViewThrough = 1;

    for (int eye = 0; eye < eyeCount; ++eye) {
        passEye = eye;
        GLFrameBuffer& k0 = eyeCount == 2 ? *stereoBuffers[eye] : *renderOut;
        for (int j = 0; needsRender && j < compositeCount; ++j) {
            for (int m = 0; m < subFrames; ++m) {
                if (blurOn && m == 0) {
                    Prepare(MotionBlurTarget(blur), k0.GetRequestedWidth(), k0.GetRequestedHeight(),
                            k0.GetRequestedBits(), true, false);
                }
                blur.mSampleIndex = m;
                LoadViewFromSettings();
                LoadViewFromCamera();
                glMatrixMode(GL_MODELVIEW);
                glLoadIdentity();
                viewState.frame.Orthonormalize();
                ApplyViewMatrix(viewState.position, viewState.frame);
                float viewMatrix[16];
                glGetFloatv(GL_MODELVIEW_MATRIX, viewMatrix);
                if (shadowMapPasses)
                    DrawShadowMaps(skipBase, lightPassCount, j, samples);
                else
                    sm.currentLight = -1;

                for (int part = 0; part < partCount; ++part) {
                    passPart = part;
                    const int depthPasses = depthFilter ? 2 : 1;
                    for (int d = 0; d < depthPasses; ++d) {
                        GLFrameBuffer& target = d == 1 ? *depthTarget : wide ? *wide->GetPart(part) : k0;
                        const int passSamples = d == 0 ? samples : 1;
                        const int end = d == 0 ? lightPassCount : 1;
                        const int start = d == 0 ? skipBase : 0;
                        const bool lightSwitch = d == 0 && lightPasses;
                        const bool mapSwitch = d == 0 && shadowMapPasses;
                        const bool volumeSwitch = d == 0 && shadowVolumePasses;
                        const bool ensembleSwitch = d == 0 && ensembleOn;
                        for (int l = start; l < end; ++l) {
                            if (lightSwitch && l == start) {
                                if (!passes.target)
                                    passes.target = std::make_unique<GLFrameBuffer>(16, 16, nullptr, "");
                                Prepare(*passes.target, target.GetRequestedWidth() * scale,
                                        target.GetRequestedHeight() * scale, 16, true, false);
                            }
                            passes.firstPass = start;
                            passes.currentPass = l;
                            const wxString colour = l == start ? "GLBG" : "Black";
                            for (int s = 0; s < passSamples; ++s) {
                                if (mapSwitch) {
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
                                BeginPassTarget(target, colour, orthographic, orthoHalfSize, passAngle,
                                                nearDist, farDist, s, d == 1);
                                if (wideType == 3) {
                                    // Each part holds three quarters of its view in each direction.
                                    const int t = partSize / 3;
                                    const int origins[3][2] = {{0, -t}, {-t, -t}, {-t, 0}};
                                    glViewport(origins[part][0], origins[part][1], 4 * t, 4 * t);
                                }
                                PassCoord coord{eye, j, m, part, l, s};
                                DrawScenePass(wideType, coord, passSamples, viewMatrix, volumeSwitch);
                                target.End();
                                UnbindShadowLookup();
                                if (coord.sample >= passSamples) break; // aborted
                                if (partCount != 1 || end != 1 || passSamples != 1)
                                    ReportPassProgress(coord, partCount, end, passSamples);
                                AppHooks::PollAbortClick();
                                if (ensembleSwitch) ensemble.AccumulateSample(target, passSamples, s);
                            }
                            if (ensembleSwitch && !AbortRequested.load()) ensemble.Resolve(target);
                            if (lightSwitch && !AbortRequested.load())
                                AddLightPass(*passes.target, target, l == start);
                        }
                        if (lightSwitch && !AbortRequested.load())
                            ResolveAccumulation(*passes.target, target, kRestoreGamma);
                        passes.firstPass = passes.currentPass = 0;
                    }
                }
                passPart = 0;
                if (wide) ComposeWideParts(*wide, k0, wideType, viewAngle);
                sm.currentLight = -1;
                if (blurOn) AddMotionBlurSubFrame(blur, k0, subFrames);
            }
            if (blurOn) ResolveMotionBlur(blur, k0);
            blur.mSampleIndex = 0;
            if (compositeCount == 2) BlendComposite(j, k0, static_cast<float>(time.mCompositeFraction));
        }
        if (eyeCount == 2) {
            filteredEyes[eye] = &k0;
            if (filters) {
                ViewState view = viewState;
                GLFrameBuffer* filtered = FilterPassRunner::RenderFilters(
                    *filters, &k0, frustumInfo.data(), view, GetViewCamera(),
                    depthFilter ? depthTarget.get() : nullptr, settings.displayNavigator, eye);
                if (filtered) filteredEyes[eye] = filtered;
            }
        }
    }
    passes.active = false;
    if (bound) bound->mViewThrough = 0;
    passEye = 0;

    if (eyeCount == 2) {
        stereoOutput = std::make_unique<GLFrameBuffer>(bufferSize, bufferSize, this, "");
        Prepare(*stereoOutput, bufferSize, bufferSize, 8, true, false);
        ComposeStereo(filteredEyes, *stereoOutput, stereoMode);
        finalOutput = stereoOutput.get();
    } else {
        finalOutput = renderOut.get();
        if (filters) {
            ViewState view = viewState;
            GLFrameBuffer* filtered = FilterPassRunner::RenderFilters(
                *filters, renderOut.get(), frustumInfo.data(), view, GetViewCamera(),
                depthFilter ? depthTarget.get() : nullptr, settings.displayNavigator, 0);
            if (filtered) finalOutput = filtered;
        }
    }
    needsRender = false;
    OutputStage(eyeCount, stereoMode, wideType, captureCount, captures);
}

void GLCanvas_cls::BlendComposite(int composite, GLFrameBuffer& k0, float fraction) {
    const int side = k0.GetWidth();
    GLFrameBuffer& kept = *compositeTarget;
    GLFrameBuffer& target = composite == 0 ? kept : k0;
    if (!target.Begin(composite == 0)) {
        target.End();
        return;
    }
    glPushAttrib(GL_ALL_ATTRIB_BITS);
    glDisable(GL_LIGHTING);
    glDisable(GL_DEPTH_TEST);
    glEnable(GL_TEXTURE_2D);
    if (composite == 0) {
        // The first render is kept as it is.
        glDisable(GL_BLEND);
        glColor4f(1.0f, 1.0f, 1.0f, 1.0f);
        k0.DrawQuad(side, side, side, side, 0, 0, true, 0.0f, 0.0f, GL_REPLACE);
    } else {
        // The first render weighted 1 - f over the second.
        glEnable(GL_BLEND);
        if (SeparateBlendAvailable && glBlendFuncSeparate)
            glBlendFuncSeparate(GL_SRC_ALPHA, GL_ONE_MINUS_SRC_ALPHA, GL_ONE, GL_ONE_MINUS_SRC_ALPHA);
        else
            glBlendFunc(GL_SRC_ALPHA, GL_ONE_MINUS_SRC_ALPHA);
        glColor4f(1.0f, 1.0f, 1.0f, 1.0f - std::clamp(fraction, 0.0f, 1.0f));
        kept.DrawQuad(side, side, side, side, 0, 0, true, 0.0f, 0.0f, GL_MODULATE);
    }
    glPopAttrib();
    target.End();
}

void ReportPassProgress(const PassCoord& coord, int parts, int lightPasses, int samples) {
    const int64_t done =
        static_cast<int64_t>(samples) * (lightPasses * coord.part + coord.lightPass) + coord.sample;
    const int64_t all = static_cast<int64_t>(parts) * lightPasses * samples;
    const int percent = all > 0 ? static_cast<int>(done * 100 / all) : 100;
    AppHooks::ShowProgress(percent, false,
                           wxString::Format("st=%d:comp=%d:SB=%d:en=%d:fbo=%d", coord.eye, coord.composite,
                                            coord.lightPass, coord.sample, coord.part));
}

void GLCanvas_cls::ComposeWideParts(WideCamera& wide, GLFrameBuffer& k0, int wideType, double viewAngle) {
    k0.MakeFBO(true, false);
    if (!k0.Begin(true)) {
        k0.End();
        return;
    }
    glClearColor(0.0f, 0.0f, 0.0f, 0.0f);
    glClear(GL_COLOR_BUFFER_BIT | GL_DEPTH_BUFFER_BIT | GL_STENCIL_BUFFER_BIT);
    glPushAttrib(GL_ALL_ATTRIB_BITS);
    glMatrixMode(GL_PROJECTION);
    glPushMatrix();
    glMatrixMode(GL_MODELVIEW);
    glPushMatrix();
    wide.outputHeight = k0.GetHeight();
    switch (wideType) {
    case 2:
        wide.ComposeFisheye(viewAngle, k0.GetWidth(), k0.GetHeight(), 4);
        break;
    case 3:
        wide.ComposeFisheye(viewAngle, k0.GetWidth(), k0.GetHeight(), 3);
        break;
    case 4:
        wide.ComposeDualFisheye(k0.GetWidth(), k0.GetHeight());
        break;
    case 5:
        wide.ComposeSphericalFisheye(k0.GetWidth(), k0.GetHeight());
        break;
    default:
        wide.ComposeEquirectangular(k0.GetWidth(), k0.GetHeight());
        break;
    }
    glMatrixMode(GL_PROJECTION);
    glPopMatrix();
    glMatrixMode(GL_MODELVIEW);
    glPopMatrix();
    glPopAttrib();
    k0.End();
}

void GLCanvas_cls::DrawOverlays(int width, int height) {
    constexpr int kNavigatorShown = 96;
    if (settings.displayNavigator) {
        DrawNavigatorLayer(navigatorLayer, viewState);
        glViewport(0, 0, width, height);
        navigatorLayer->DrawQuad(width, height, kNavigatorShown, kNavigatorShown, 0, 0, false, 0.0f, 0.0f,
                                 GL_MODULATE);
    }
    if (settings.loupe && pickTable.target) {
        // The magnified spot, beside the navigator at the bottom.
        const int vw = visibleSize[0] > 0 ? static_cast<int>(visibleSize[0]) : width;
        const int vh = visibleSize[1] > 0 ? static_cast<int>(visibleSize[1]) : height;
        glViewport(0, 0, vw, vh);
        pickTable.target->DrawQuad(vw, vh, PickNameTable::kTargetSize, PickNameTable::kTargetSize, 64, 4,
                                   false, 0.0f, 0.0f, GL_REPLACE);
        glViewport(0, 0, width, height);
    }
    if (settings.showSideButton) {
        PushPixelOrtho(width, height);
        overlayButton.windowWidth = width;
        overlayButton.windowHeight = height;
        overlayButton.Draw();
        glPopMatrix();
        glMatrixMode(GL_PROJECTION);
        glPopMatrix();
        glMatrixMode(GL_MODELVIEW);
    }
}

SceneObj_cls* GLCanvas_cls::PickAt(double tx, double ty) {
    // The last frame's view: a camera-bound view looks through its camera.
    viewState.frame.Orthonormalize();
    passViewState = viewState;
    passNextViewState = nextViewState;
    const int64_t name = pickTable.Pick(viewState, GetViewAngle(), tx, ty, [this] {
        float viewMatrix[16];
        glGetFloatv(GL_MODELVIEW_MATRIX, viewMatrix);
        DrawGridAndObjects(0, 0, viewMatrix, nullptr, false, true);
    });
    return pickTable.ObjectAt(name);
}
