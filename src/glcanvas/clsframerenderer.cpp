/*
 * Draws a canvas's frame as a walk over planned passes. DrawFrame fills one FrameContext from the
 * settings and global controllers, shapes a PassPlan from it, and hands the steps to the Begin,
 * Draw and End methods, which pass data on through the context's target pointers. Images build up
 * from the inside out: samples into a light pass, light passes into a part, parts into an eye,
 * then motion blur, composite blending, filters and output. The controllers' current light, sample
 * and pass numbers are shared state that scene objects may read while drawing, so they are set
 * before drawing and put back afterwards. CreateTargets has to run before the first frame.
 */
#include "glcanvas/clsframerenderer.h"

#include <algorithm>
#include <cmath>
#include <vector>

#include "core/clsapphooks.h"
#include "core/clschoicevalues.h"
#include "core/clsgamma.h"
#include "core/clsprogramstate.h"
#include "core/clsrequire.h"
#include "filter/clsfilterctrl.h"
#include "filter/clsrenderoutputsettings.h"
#include "glcanvas/clsglcanvas.h"
#include "glcanvas/clsoutputstage.h"
#include "mygl/clsensemblectrl.h"
#include "mygl/clsfilterpassrunner.h"
#include "mygl/clsglextention.h"
#include "mygl/clsimagesavering.h"
#include "mygl/clsmotionblurtarget.h"
#include "mygl/clsshadowmapctrl.h"
#include "mygl/clsshadowvolumectrl.h"
#include "mygl/clswidecamera.h"
#include "param/clscolorprovider.h"
#include "param/clsmotionblurctrl.h"
#include "param/clstimectrl.h"
#include "sceneobj/clslightpassstate.h"
#include "script/clsscriptpass.h"
#include "sceneobj/clssceneobj.h"
#include "sceneobj/clssceneobjctrl.h"
#include "sceneobj/object/clscamera.h"

namespace {

// Only turns the view angle into radians for the orthographic half size, where five decimals are
// enough.
constexpr double kPi = 3.14159;

// Sizes the target and makes it; false when it cannot be drawn into.
bool Prepare(GLFrameBuffer& target, int width, int height, int bits, bool alpha, bool depthTexture) {
    // Size and bit depth are requests that MakeFBO acts on, so both have to be set before it is
    // called.
    target.SetRequestedSize(width, height);
    target.SetRequestedBits(bits);
    return target.MakeFBO(alpha, depthTexture);
}

// Adds a light pass into the light-pass sum in linear light.
void AddLightPass(GLFrameBuffer& sum, GLFrameBuffer& pass, bool first) {
    // The sum is kept linear because light adds up linearly; EndPart brings the gamma back once
    // the last pass is in.
    AccumulationStep step;
    step.gamma = kLinearGamma;
    step.byAlpha = true;
    step.separateAlpha = SeparateBlendAvailable;
    AddToAccumulation(sum, pass, first, step);
}

} // namespace

// A count of 5000 gives 4096. SetUpFrame takes its loop count from here, so the plan and the
// progress figures agree on the capped value.
int FrameSampleCount(const EnsembleCtrl& ensemble) {
    return std::min(ensemble.GetSampleCount(), kMaxFrameSamples);
}

// The alpha comes from the background setting for whichever colour is named, so "Black" also
// clears to alpha 0 when the background is transparent. The light passes after the first rely on
// this clear as well.
void ClearWithThemeColour(const wxString& colourName) {
    const ColorProvider& colours = REQUIRE_GLOBAL(gColorProvider);
    std::vector<float> c = colours.GetColourRGBA(colourName, true);
    // A colour with missing components becomes opaque black, so the indexing below stays in range.
    if (c.size() < 4) c.assign({0.0f, 0.0f, 0.0f, 1.0f});
    float fog[4];
    // The fog replaces the colour with three components only; the resize below restores the fourth
    // before the alpha is written.
    if (colourName == "GLBG" && WorldFogBackground(fog)) c.assign(fog, fog + 3);
    c.resize(4);
    c[3] = colours.mGLBGAlphaType.GetInt() == BackgroundAlpha_Transparent ? 0.0f : 1.0f;
    glClearColor(c[0], c[1], c[2], c[3]);
    glClearStencil(0);
    glClear(GL_COLOR_BUFFER_BIT | GL_DEPTH_BUFFER_BIT | GL_STENCIL_BUFFER_BIT);
}

// Counts samples inside light passes inside parts. With 2 parts, 3 light passes and 4 samples,
// part 1, light pass 2, sample 1 gives 4 * (3 * 1 + 2) + 1 = 21 of 24, shown as 87 percent. Eyes,
// composites and motion-blur sub-frames are left out of the sum, so the percentage starts over for
// each of them; the text shows the eye and composite numbers instead.
void ReportPassProgress(const PassCoord& coord, int parts, int lightPasses, int samples) {
    const int64_t done =
        static_cast<int64_t>(samples) * (lightPasses * coord.part + coord.lightPass) + coord.sample;
    // Widened to 64 bits before multiplying, since the product of three counts, and the
    // hundredfold of it below, can outgrow an int.
    const int64_t all = static_cast<int64_t>(parts) * lightPasses * samples;
    const int percent = all > 0 ? static_cast<int>(done * 100 / all) : 100;
    AppHooks::ShowProgress(percent, false,
                           wxString::Format("st=%d:comp=%d:SB=%d:en=%d:fbo=%d", coord.eye, coord.composite,
                                            coord.lightPass, coord.sample, coord.part));
}

// What one frame is drawn with, and where the walk of its plan stands.
struct FrameRenderer_cls::FrameContext {
    // Looks up the controllers a frame needs once, at its start. The filter controller is left out
    // because a frame can be drawn without it; users of that pointer test it for null.
    FrameContext()
        : sm(REQUIRE_GLOBAL(gShadowMapCtrl)), sv(REQUIRE_GLOBAL(gShadowVolumeCtrl)),
          ensemble(REQUIRE_GLOBAL(gEnsembleCtrl)), blur(REQUIRE_GLOBAL(gMotionBlurCtrl)),
          passes(REQUIRE_GLOBAL(gLightPassState)), time(REQUIRE_GLOBAL(gTimeCtrl)) {}

    ShadowMapCtrl_cls& sm;
    ShadowVolumeCtrl& sv;
    EnsembleCtrl& ensemble;
    MotionBlurCtrl& blur;
    LightPassState& passes;
    TimeCtrl& time;
    FilterCtrl* filters = nullptr;
    // A filter reads depth: each part also draws a depth pass.
    bool depthFilter = false;
    // Side in pixels of the square eye image, already halved when a half-size ensemble draws a
    // single part.
    int bufferSize = 0;
    int wideType = CameraType_Perspective;
    double viewAngle = 30.0, passAngle = 30.0;
    // For the wide cameras one eye image is stitched from partCount square renders of side
    // partSize; other views have one part drawn straight into the eye's target.
    int partCount = 1, partSize = 0;
    bool ensembleOn = false;
    // 2 when the ensemble draws at half size and sums at full size.
    int scale = 1;
    double nearDist = 0.01, farDist = 1000.0;
    int samples = 1;
    bool blurOn = false;
    int subFrames = 1;
    // Pass 0 has no shadow light, and pass n belongs to shadow light n - 1. A skipBase of 1 starts
    // at pass 1, when no light is left for pass 0.
    int lightPassCount = 1, skipBase = 0;
    bool shadowMapPasses = false, shadowVolumePasses = false, lightPasses = false;
    std::array<float, 3> frustumInfo = {0.0f, 0.0f, 0.0f};
    int compositeCount = 1;
    // Null unless the frame has several parts; BeginLightPass and EndSubFrame use that as their
    // test for a wide camera.
    WideCamera* wide = nullptr;
    // Null when the view looks through no camera.
    Camera_cls* bound = nullptr;
    FrameResult result;
    // The eye's target, the part's target and the sub-frame's view matrix.
    GLFrameBuffer* k0 = nullptr;
    // Chosen by BeginLightPass and valid until the next one: the depth target, a wide-camera part
    // or k0 itself.
    GLFrameBuffer* target = nullptr;
    float viewMatrix[16] = {};
};

FrameRenderer_cls::FrameRenderer_cls(GLCanvas_cls& owner) : canvas(owner) {}

FrameRenderer_cls::~FrameRenderer_cls() = default;

// The small sides are placeholders: SetUpFrame requests the real size for each frame that uses the
// target. The pointers must exist by then, because it dereferences them without a test.
void FrameRenderer_cls::CreateTargets() {
    renderOut = std::make_unique<GLFrameBuffer>(2048, 2048, &canvas, "mpCFBORenderOut");
    depthTarget = std::make_unique<GLFrameBuffer>(16, 16, &canvas, "");
    stereoBuffers[0] = std::make_unique<GLFrameBuffer>(16, 16, &canvas, "mpCStereoBuffer0");
    stereoBuffers[1] = std::make_unique<GLFrameBuffer>(16, 16, &canvas, "mpCStereoBuffer1");
    compositeTarget = std::make_unique<GLFrameBuffer>(16, 16, &canvas, "");
}

// Compares pointers only. The depth and composite targets give false, although they too live as
// long as this object.
bool FrameRenderer_cls::IsKeptTarget(const GLFrameBuffer* image) const {
    return image == renderOut.get() || image == stereoBuffers[0].get() || image == stereoBuffers[1].get();
}

Camera_cls* FrameRenderer_cls::GetViewCamera() const {
    if (canvas.Settings().camera.empty()) return nullptr;
    SceneObj_cls* found = REQUIRE_GLOBAL(gSceneObjCtrl).mRoot.FindByName(canvas.Settings().camera);
    // Another kind of object can carry the configured name, so the role is tested before the
    // pointer is treated as a camera.
    if (!found || !found->HasRole(SceneObjRole_Camera)) return nullptr;
    return reinterpret_cast<Camera_cls*>(found);
}

// Overwrites the position, the three directions and the pivot, so whatever navigation or a camera
// left in viewState is lost. That is why BeginSubFrame calls it before LoadViewFromCamera.
void FrameRenderer_cls::LoadViewFromSettings() {
    for (int k = 0; k < 3; ++k) {
        viewState.position[k] = canvas.Settings().viewPos[k];
        viewState.frame.target[k] = canvas.Settings().dirTgt[k];
        viewState.frame.top[k] = canvas.Settings().dirTop[k];
        viewState.frame.right[k] = canvas.Settings().dirRgt[k];
    }
    double pivot[3] = {canvas.Settings().pivotPos[0], canvas.Settings().pivotPos[1],
                       canvas.Settings().pivotPos[2]};
    // A named pivot object replaces the stored pivot position with its own position at the current
    // time. If no object has that name, the stored position stays in use.
    if (!canvas.Settings().pivotObject.empty() && gSceneObjCtrl) {
        if (SceneObj_cls* o = REQUIRE_GLOBAL(gSceneObjCtrl).mRoot.FindByName(canvas.Settings().pivotObject))
            o->GetWorldPosition(REQUIRE_GLOBAL(gTimeCtrl).GetCurrentTime(false), pivot);
    }
    for (int k = 0; k < 3; ++k) {
        pivotState.position[k] = pivot[k];
        viewState.pivot[k] = static_cast<float>(pivot[k]);
    }
    pivotState.frame = viewState.frame;
    // Needs the position, frame and pivot filled in above, so it cannot move further up.
    viewState.LookAtPivot();
    // Copied last, so that the next-step view starts equal to the finished current one.
    nextViewState = viewState;
}

void FrameRenderer_cls::DrawFrame() {
    frameWatch.Start();
    // The expressions of every object in this frame share one budget: many
    // that loop end the frame as soon as one would.
    ScriptPass scripts;
    FrameContext frame;
    // The plan is shaped from the counts and switches set here, so this has to come first.
    SetUpFrame(frame);
    PassPlan plan(PlanShape(frame));
    FramePass pass;
    while (plan.Next(pass)) {
        // Samples are taken out of RunPass because their result decides whether the rest of the
        // light pass is skipped.
        if (pass.step != PassStep::Sample) {
            RunPass(frame, pass);
        } else if (!DrawSample(frame, pass)) {
            // An aborted sample ends the samples of its light pass; the
            // passes after it see the abort and draw nothing.
            plan.SkipSamples();
        }
    }
}

void FrameRenderer_cls::SetUpFrame(FrameContext& frame) {
    const CanvasViewSettings& settings = canvas.Settings();
    ShadowMapCtrl_cls& sm = frame.sm;
    EnsembleCtrl& ensemble = frame.ensemble;
    MotionBlurCtrl& blur = frame.blur;
    FilterCtrl* filters = gFilterCtrl;
    frame.filters = filters;
    frame.depthFilter = filters && filters->HasValidDepthFilter();
    frame.bufferSize = BufferSideOfIndex(settings.bufSizeIdx);
    frame.wideType = FrameWideType();
    frame.viewAngle = GetViewAngle();
    frame.passAngle = WideCamera::PartAngle(frame.wideType, frame.viewAngle);
    frame.partCount = WideCamera::PartCount(frame.wideType);
    frame.partSize = FramePartSize();
    frame.ensembleOn = ensemble.mUseEnsemble.GetInt() != 0;
    const bool halfEnsemble = frame.ensembleOn && ensemble.mEnsembleHalf.GetInt() != 0;
    // With half-size ensembles only the image the samples are drawn into shrinks. A single part
    // draws into the eye image, so a side of 2048 becomes 1024 and is summed at 1024 * 2 = 2048.
    // With several parts the parts shrink and the eye image they are stitched into keeps its full
    // side.
    if (halfEnsemble && frame.partCount == 1) frame.bufferSize /= 2;
    if (halfEnsemble && frame.partCount > 1) frame.partSize /= 2;
    frame.scale = halfEnsemble ? 2 : 1;
    const int bufferSize = frame.bufferSize;

    Prepare(*renderOut, bufferSize, bufferSize, renderOut->GetRequestedBits(), true, false);
    // Only the size and depth are requested here; unlike the colour targets it is not made at this
    // point.
    if (frame.depthFilter) {
        depthTarget->SetRequestedSize(bufferSize, bufferSize);
        depthTarget->SetRequestedBits(8);
    }
    // A camera that supplies a clip range wins; otherwise the preferences decide, with 0.01 and
    // 1000 as their defaults.
    if (!FrameClipRange(frame.nearDist, frame.farDist)) {
        AppHooks::PreferenceText("GLDepthMin=", "0.01").ToCDouble(&frame.nearDist);
        AppHooks::PreferenceText("GLDepthMax=", "1000").ToCDouble(&frame.farDist);
    }

    frame.samples = FrameSampleCount(ensemble);
    frame.blurOn = blur.UseMotionBlur();
    frame.subFrames = frame.blurOn ? blur.GetBlurQuality() : 1;
    // Shadow maps win; volumes are used only while maps are off.
    const bool useShadowMap = sm.mUseShadowMap.GetInt() != 0;
    const bool useShadowVolume = !useShadowMap && frame.sv.mUseShadowVolume.GetInt() != 0;
    if (useShadowMap || useShadowVolume) {
        // One pass for each shadow light plus pass 0 for the remaining lights. Three valid lights,
        // two of them casting shadows, give 3 passes from pass 0. If all three cast shadows there
        // are 4, and skipBase 1 leaves passes 1 to 3, because pass 0 would have no light to add.
        const int shadowLights = REQUIRE_GLOBAL(gSceneObjCtrl).mRoot.CountValidLights(true);
        frame.lightPassCount = shadowLights + 1;
        frame.skipBase = REQUIRE_GLOBAL(gSceneObjCtrl).mRoot.CountValidLights(false) == shadowLights ? 1 : 0;
    }
    // Fewer than two passes means no shadow light, so the frame is drawn without splitting its
    // lights.
    frame.shadowMapPasses = useShadowMap && frame.lightPassCount >= 2;
    frame.shadowVolumePasses = useShadowVolume && frame.lightPassCount >= 2;
    frame.lightPasses = frame.shadowMapPasses || frame.shadowVolumePasses;
    frame.passes.passCount = frame.lightPassCount;
    // Targets of features that are switched off are released so they do not hold graphics memory
    // between frames. DrawSample makes the ensemble's again when it is needed.
    if (!frame.ensembleOn) ensemble.accumulationTarget.reset();
    if (!frame.blurOn) blur.accumulation.reset();
    if (!frame.shadowMapPasses) sm.shadowTarget.reset();

    frame.frustumInfo = GetFrustumInfo();
    orthographic = frame.wideType == CameraType_Orthographic;
    if (orthographic) {
        if (!FrameOrthoHalfSize(orthoHalfSize)) {
            const double dx = viewState.position[0] - pivotState.position[0];
            const double dy = viewState.position[1] - pivotState.position[1];
            const double dz = viewState.position[2] - pivotState.position[2];
            // Distance from eye to pivot times the view angle in radians, so moving the eye away
            // zooms out although the projection has no perspective. An eye at (12, -16, 10) with
            // the pivot at the origin is about 22.36 away; at 30 degrees this gives about 11.71.
            orthoHalfSize = std::sqrt(dx * dx + dy * dy + dz * dz) * frame.viewAngle * kPi / 180.0;
        }
        // A range that is symmetrical about the eye, such as -1000 to 1000, keeps objects behind
        // the eye plane visible in a parallel projection.
        frame.nearDist = -frame.farDist;
    }
    // Stays set through the whole walk until FilterFrame clears it.
    frame.passes.active = frame.lightPasses;
    FrameResult& result = frame.result;
    result.passAngle = frame.passAngle;
    result.nearDist = frame.nearDist;
    result.farDist = frame.farDist;

    result.stereoMode = FrameStereoMode();
    result.eyeCount = result.stereoMode != EyeType_None ? 2 : 1;
    result.wideType = frame.wideType;
    const RenderOutputSettings* output = gRenderOutputSettings;
    const bool separateFiles = output && output->mStereoOutput.GetInt() == StereoOutput_SeparateFiles;
    // "LINE BY LINE" and "QUAD BUFFERING" compose no single image: their
    // eyes are captured one by one.
    result.captureCount = result.eyeCount == 2 && (separateFiles || result.stereoMode == EyeType_LineByLine ||
                                                   result.stereoMode == EyeType_QuadBuffering)
                              ? 2
                              : 1;
    TimeCtrl& time = frame.time;
    if (time.mOutputMode && canvas.Output().IsOutputView()) {
        // A saved frame is always drawn for the time it is numbered by: a
        // paint that comes before the run's refresh request would otherwise
        // save the picture of the frame shown before the run.
        canvas.SetNeedsRender(true);
        time.mFrameDataPending = false;
        // One 8-bit target for each image to be captured: two when the eyes are captured
        // separately, otherwise one.
        for (int c = 0; c < result.captureCount; ++c) {
            result.captures[c] = std::make_unique<GLFrameBuffer>(bufferSize, bufferSize, &canvas, "");
            Prepare(*result.captures[c], bufferSize, bufferSize, 8, true, false);
        }
        // The memory this frame's save reads back into is mapped while the
        // frame renders, not by the main thread at the save.
        RenderOutputSettings& settings = REQUIRE_GLOBAL(gRenderOutputSettings);
        REQUIRE_GLOBAL(gImageSaveRing)
            .PrepareFrame(
                bufferSize, bufferSize,
                settings.GetFileSequence().GetFileName(time.GetCurrentSubFrameIndex(), 0, wxString()),
                settings.mImageAlpha.GetInt() != 0);
        time.mFrameDrawn = true;
    }
    frame.wide = frame.partCount > 1 ? &REQUIRE_GLOBAL(gWideCamera) : nullptr;
    if (frame.wide) {
        frame.wide->partSize = frame.partSize;
        for (int k = 0; k < frame.partCount; ++k)
            frame.wide->PartTarget(k, frame.partSize);
    }
    if (result.eyeCount == 2)
        for (auto& buffer : stereoBuffers)
            Prepare(*buffer, bufferSize, bufferSize, renderOut->GetRequestedBits(), true, false);
    // "Image" interpolation renders the two neighbouring data frames and
    // blends them by the fraction the data objects publish.
    frame.compositeCount =
        time.mInterpolateComposite.GetInt() != 0 &&
                (AppHooks::PreferenceInt("ImageInterpTimeRemap=", 1) != 0 || time.GetSubFrameCurrent() != 0)
            ? 2
            : 1;
    if (frame.compositeCount == 2)
        Prepare(*compositeTarget, bufferSize, bufferSize, renderOut->GetRequestedBits(), true, false);
    // Cleared before the scene is drawn, so a fraction from an earlier frame cannot leak in. If
    // nothing publishes a new one, 0 gives the first render its full weight in BlendComposite.
    time.mCompositeFraction = 0.0;
    passStereoMode = result.stereoMode;
    passWideType = frame.wideType;
    // A camera never draws its own gizmo into its own view.
    frame.bound = GetBoundCamera();
    // FilterFrame takes this back, so the mark covers every scene pass of the frame.
    if (frame.bound) frame.bound->mViewThrough = 1;
}

// Call it after SetUpFrame, which can still request a render for a frame that is being saved;
// renderScene has to pick that up. The lightPasses count includes pass 0 even when firstLightPass
// skips it: two shadow lights with no others give 3 and 1, which is passes 1 and 2.
PassPlanShape FrameRenderer_cls::PlanShape(const FrameContext& frame) const {
    PassPlanShape shape;
    shape.eyes = frame.result.eyeCount;
    shape.composites = frame.compositeCount;
    shape.subFrames = frame.subFrames;
    shape.parts = frame.partCount;
    shape.firstLightPass = frame.skipBase;
    shape.lightPasses = frame.lightPassCount;
    shape.samples = frame.samples;
    shape.shadowMaps = frame.shadowMapPasses;
    shape.depthPass = frame.depthFilter;
    shape.renderScene = canvas.NeedsRender();
    return shape;
}

// Maps each plan step to its method. The sample case drops the abort result, so DrawFrame calls
// DrawSample itself.
void FrameRenderer_cls::RunPass(FrameContext& frame, const FramePass& pass) {
    switch (pass.step) {
    case PassStep::EyeBegin:
        BeginEye(frame, pass.coord);
        break;
    case PassStep::SubFrameBegin:
        BeginSubFrame(frame, pass.coord);
        break;
    case PassStep::ShadowMaps:
        DrawShadowMaps(frame.skipBase, frame.lightPassCount, pass.coord.composite, frame.samples);
        break;
    case PassStep::LightPassBegin:
        BeginLightPass(frame, pass);
        break;
    case PassStep::Sample:
        DrawSample(frame, pass);
        break;
    case PassStep::LightPassEnd:
        EndLightPass(frame, pass);
        break;
    case PassStep::PartEnd:
        EndPart(frame, pass);
        break;
    case PassStep::SubFrameEnd:
        EndSubFrame(frame);
        break;
    case PassStep::CompositeEnd:
        EndComposite(frame, pass.coord);
        break;
    case PassStep::EyeFilters:
        FilterEye(frame, pass.coord);
        break;
    case PassStep::Filters:
        FilterFrame(frame, frame.result);
        break;
    case PassStep::Output:
        canvas.Output().Run(frame.result);
        break;
    }
}

// A stereo eye goes into its own buffer, to be joined later by FilterFrame; a single eye is drawn
// straight into renderOut.
void FrameRenderer_cls::BeginEye(FrameContext& frame, const PassCoord& coord) {
    passEye = coord.eye;
    frame.k0 = frame.result.eyeCount == 2 ? stereoBuffers[coord.eye].get() : renderOut.get();
}

void FrameRenderer_cls::BeginSubFrame(FrameContext& frame, const PassCoord& coord) {
    GLFrameBuffer& k0 = *frame.k0;
    // Prepared at the first sub-frame only, since the following ones add to what it already holds.
    if (frame.blurOn && coord.subFrame == 0) {
        Prepare(MotionBlurTarget(frame.blur), k0.GetRequestedWidth(), k0.GetRequestedHeight(),
                k0.GetRequestedBits(), true, false);
    }
    // Set before the view is loaded and the scene is drawn, so that both see the same sub-frame.
    // EndComposite puts it back to 0.
    frame.blur.mSampleIndex = coord.subFrame;
    LoadViewFromSettings();
    LoadViewFromCamera();
    glMatrixMode(GL_MODELVIEW);
    glLoadIdentity();
    // The axes come from settings or a camera and need not be exactly perpendicular or of unit
    // length; the view matrix needs them to be.
    viewState.frame.Orthonormalize();
    ApplyViewMatrix(viewState.position, viewState.frame);
    // Read back from OpenGL once, so that all parts, light passes and samples of this sub-frame
    // share one base matrix.
    glGetFloatv(GL_MODELVIEW_MATRIX, frame.viewMatrix);
    // Without shadow maps no light looks one up.
    if (!frame.shadowMapPasses) frame.sm.currentLight = -1;
}

void FrameRenderer_cls::BeginLightPass(FrameContext& frame, const FramePass& pass) {
    const int part = pass.coord.part;
    passPart = part;
    // The depth pass comes first in this choice: even with a wide camera it goes into the depth
    // target, not into a colour part.
    frame.target = pass.depth ? depthTarget.get() : frame.wide ? frame.wide->GetPart(part) : frame.k0;
    LightPassState& passes = frame.passes;
    const bool lightSwitch = !pass.depth && frame.lightPasses;
    // The light sum is set up at the first light pass of a part and kept for the later ones. It
    // has 16 bits for the linear values, and full size under a half-size ensemble: a target of
    // 1024 gets a sum of 2048.
    if (lightSwitch && pass.coord.lightPass == pass.firstLightPass) {
        if (!passes.target) passes.target = std::make_unique<GLFrameBuffer>(16, 16, nullptr, "");
        Prepare(*passes.target, frame.target->GetRequestedWidth() * frame.scale,
                frame.target->GetRequestedHeight() * frame.scale, 16, true, false);
    }
    passes.firstPass = pass.firstLightPass;
    passes.currentPass = pass.coord.lightPass;
}

// Sets the light and sample numbers, draws one sample into the current target and adds it to the
// ensemble. The switches exclude the depth pass, which takes no part in shadows, ensemble or light
// sums.
bool FrameRenderer_cls::DrawSample(FrameContext& frame, const FramePass& pass) {
    GLFrameBuffer& target = *frame.target;
    const int l = pass.coord.lightPass, s = pass.coord.sample;
    const bool mapSwitch = !pass.depth && frame.shadowMapPasses;
    const bool volumeSwitch = !pass.depth && frame.shadowVolumePasses;
    const bool ensembleSwitch = !pass.depth && frame.ensembleOn;
    EnsembleCtrl& ensemble = frame.ensemble;
    if (mapSwitch) {
        // Pass 0 gives -1, meaning no shadow light, and pass 3 gives light 2. Only passes from 1
        // on have a map to bind.
        frame.sm.currentLight = l - 1;
        if (l >= 1) BindShadowLookup(l - 1, s);
    }
    // Prepared at the first sample of a light pass, so each light pass collects its own ensemble
    // before EndLightPass resolves it.
    if (ensembleSwitch && s == 0) {
        if (!ensemble.accumulationTarget)
            ensemble.accumulationTarget = std::make_unique<GLFrameBuffer>(16, 16, nullptr, "");
        Prepare(*ensemble.accumulationTarget, target.GetRequestedWidth() * frame.scale,
                target.GetRequestedHeight() * frame.scale, 16, true, false);
    }
    ensemble.sampleIndex = s;
    // Only the first light pass clears to the background colour. The others start from black,
    // otherwise the background would be added once per light.
    BeginPassTarget(target, l == pass.firstLightPass ? "GLBG" : "Black", orthographic, orthoHalfSize,
                    frame.passAngle, frame.nearDist, frame.farDist, s, pass.depth);
    if (frame.wideType == CameraType_Fisheye3) {
        // Each part holds three quarters of its view in each direction.
        const int t = frame.partSize / 3;
        // With a partSize of 1536, t is 512 and the viewport is 2048 square, of which the target
        // shows 1536 each way. The negative origins push a quarter outside: part 0 keeps the upper
        // left, part 1 the upper right and part 2 the lower right.
        const int origins[3][2] = {{0, -t}, {-t, -t}, {-t, 0}};
        const int part = pass.coord.part;
        glViewport(origins[part][0], origins[part][1], 4 * t, 4 * t);
    }
    // A copy, because DrawScenePass takes the position by reference and reports an abort by moving
    // the sample to the end. The plan's own pass stays as it was.
    PassCoord coord = pass.coord;
    DrawScenePass(coord, pass.samples, frame.viewMatrix, volumeSwitch);
    // The target is ended and the shadow lookup unbound before the abort test, so an aborted
    // sample leaves neither of them bound.
    target.End();
    UnbindShadowLookup();
    if (coord.sample >= pass.samples) return false; // aborted
    // A frame with one part, one light pass and one sample has no progress worth showing.
    if (frame.partCount != 1 || pass.lightPassEnd != 1 || pass.samples != 1)
        ReportPassProgress(coord, frame.partCount, pass.lightPassEnd, pass.samples);
    AppHooks::PollAbortClick();
    if (ensembleSwitch) ensemble.AccumulateSample(target, pass.samples, s);
    return true;
}

void FrameRenderer_cls::EndLightPass(FrameContext& frame, const FramePass& pass) {
    const bool ensembleSwitch = !pass.depth && frame.ensembleOn;
    const bool lightSwitch = !pass.depth && frame.lightPasses;
    // The ensemble is resolved into the target before the target joins the light sum; the other
    // way round, only the last sample would be added. Both are skipped after an abort, when the
    // sums are incomplete.
    if (ensembleSwitch && !AbortRequested.load()) frame.ensemble.Resolve(*frame.target);
    if (lightSwitch && !AbortRequested.load())
        AddLightPass(*frame.passes.target, *frame.target, pass.coord.lightPass == pass.firstLightPass);
}

// Turns the linear light sum back into the part's target with its gamma restored. The pass numbers
// return to 0 even after an abort, so later drawing does not inherit a light pass.
void FrameRenderer_cls::EndPart(FrameContext& frame, const FramePass& pass) {
    if (!pass.depth && frame.lightPasses && !AbortRequested.load())
        ResolveAccumulation(*frame.passes.target, *frame.target, kRestoreGamma);
    frame.passes.firstPass = frame.passes.currentPass = 0;
}

void FrameRenderer_cls::EndSubFrame(FrameContext& frame) {
    passPart = 0;
    // Parts are stitched before the motion-blur step, because that step adds up whole eye images
    // from k0.
    if (frame.wide) ComposeWideParts(*frame.wide, *frame.k0, frame.wideType, frame.viewAngle);
    frame.sm.currentLight = -1;
    if (frame.blurOn) AddMotionBlurSubFrame(frame.blur, *frame.k0, frame.subFrames);
}

void FrameRenderer_cls::EndComposite(FrameContext& frame, const PassCoord& coord) {
    // The blurred image has to be back in k0 before BlendComposite reads it; otherwise the blend
    // would work on the last sub-frame alone.
    if (frame.blurOn) ResolveMotionBlur(frame.blur, *frame.k0);
    frame.blur.mSampleIndex = 0;
    if (frame.compositeCount == 2)
        BlendComposite(coord.composite, *frame.k0, static_cast<float>(frame.time.mCompositeFraction));
}

// A saved image of 1920 by 1080 gives about 1.78, whatever the size of the window. The result is
// also 0 when either side is unknown, so callers have to treat 0 as no aspect.
float FrameRenderer_cls::ShownAspect(int wideType) const {
    if (wideType != CameraType_Perspective && wideType != CameraType_Orthographic) return 0.0f;
    int w = 0, h = 0;
    if (REQUIRE_GLOBAL(gTimeCtrl).mOutputMode && canvas.Output().IsOutputView()) {
        const std::array<int32_t, 2> size = canvas.Output().GetOutputImageSize();
        w = size[0], h = size[1];
    } else {
        const wxSize client = canvas.GetClientSize();
        // Width and height fall back to the client size separately when no visible size is set.
        w = canvas.GetVisibleWidth() > 0 ? canvas.GetVisibleWidth() : client.x;
        h = canvas.GetVisibleHeight() > 0 ? canvas.GetVisibleHeight() : client.y;
    }
    return w > 0 && h > 0 ? static_cast<float>(w) / static_cast<float>(h) : 0.0f;
}

void FrameRenderer_cls::FilterEye(FrameContext& frame, const PassCoord& coord) {
    GLFrameBuffer*& eye = frame.result.filteredEyes[coord.eye];
    // The unfiltered image is entered first, so the stereo composition has an eye to read when
    // there are no filters or they return nothing.
    eye = frame.k0;
    if (!frame.filters) return;
    // The filters get a copy of the view, so the navigated eye stays unchanged whatever they do
    // with it.
    ViewState view = viewState;
    GLFrameBuffer* filtered = FilterPassRunner::RenderFilters(
        *frame.filters, frame.k0, frame.frustumInfo.data(), view, GetViewCamera(),
        frame.depthFilter ? depthTarget.get() : nullptr, canvas.Settings().displayNavigator, coord.eye,
        ShownAspect(frame.wideType));
    if (filtered) eye = filtered;
}

// Ends the scene part of the frame by clearing the light-pass and view-through marks, then chooses
// the final image. Stereo eyes were already filtered one by one in FilterEye, so the joined image
// is not filtered again; a single eye is filtered here.
void FrameRenderer_cls::FilterFrame(FrameContext& frame, FrameResult& result) {
    frame.passes.active = false;
    if (frame.bound) frame.bound->mViewThrough = 0;
    passEye = 0;
    const int bufferSize = frame.bufferSize;
    if (result.eyeCount == 2) {
        result.stereoOutput = std::make_unique<GLFrameBuffer>(bufferSize, bufferSize, &canvas, "");
        Prepare(*result.stereoOutput, bufferSize, bufferSize, 8, true, false);
        canvas.Output().ComposeStereo(result.filteredEyes, *result.stereoOutput, result.stereoMode);
        // A plain pointer into the result, which owns the stereo image, so it is valid only as
        // long as the result keeps that image.
        result.finalOutput = result.stereoOutput.get();
    } else {
        result.finalOutput = renderOut.get();
        if (frame.filters) {
            ViewState view = viewState;
            GLFrameBuffer* filtered = FilterPassRunner::RenderFilters(
                *frame.filters, renderOut.get(), frame.frustumInfo.data(), view, GetViewCamera(),
                frame.depthFilter ? depthTarget.get() : nullptr, canvas.Settings().displayNavigator, 0,
                ShownAspect(frame.wideType));
            if (filtered) result.finalOutput = filtered;
        }
    }
    // Until a new render is requested, PlanShape tells the next plan that the scene needs no
    // drawing.
    canvas.SetNeedsRender(false);
}

// Runs once per composite: the first call copies k0 into the kept target, because the second
// render reuses k0, and the second call draws that copy over k0. A fraction of 0.25 gives 0.75 of
// the first render plus 0.25 of the second.
void FrameRenderer_cls::BlendComposite(int composite, GLFrameBuffer& k0, float fraction) {
    const int side = k0.GetWidth();
    GLFrameBuffer& kept = *compositeTarget;
    GLFrameBuffer& target = composite == 0 ? kept : k0;
    // End is called even when Begin fails, as in ComposeWideParts.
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
        // GL_REPLACE takes the texture's colour and alpha alone, so the copy does not depend on
        // the current colour.
        k0.DrawQuad(side, side, side, side, 0, 0, true, 0.0f, 0.0f, GL_REPLACE);
    } else {
        // The first render weighted 1 - f over the second.
        glEnable(GL_BLEND);
        // Separate factors keep opaque images opaque. At a weight of 0.75 the alpha becomes 0.75 +
        // 0.25 = 1, while the single function would give 0.75 * 0.75 + 0.25 = 0.8125.
        if (SeparateBlendAvailable && glBlendFuncSeparate)
            glBlendFuncSeparate(GL_SRC_ALPHA, GL_ONE_MINUS_SRC_ALPHA, GL_ONE, GL_ONE_MINUS_SRC_ALPHA);
        else
            glBlendFunc(GL_SRC_ALPHA, GL_ONE_MINUS_SRC_ALPHA);
        // GL_MODULATE below multiplies the image by this alpha, which is how the weight reaches
        // the blend. The clamp keeps it between 0 and 1 for a fraction outside that range.
        glColor4f(1.0f, 1.0f, 1.0f, 1.0f - std::clamp(fraction, 0.0f, 1.0f));
        kept.DrawQuad(side, side, side, side, 0, 0, true, 0.0f, 0.0f, GL_MODULATE);
    }
    glPopAttrib();
    target.End();
}

// Draws the finished parts into the eye target with the projection that suits the camera type.
// Both matrix stacks and the attributes are saved around it, so the compose calls may change them
// freely.
void FrameRenderer_cls::ComposeWideParts(WideCamera& wide, GLFrameBuffer& k0, int wideType,
                                         double viewAngle) {
    k0.MakeFBO(true, false);
    if (!k0.Begin(true)) {
        k0.End();
        return;
    }
    // Pixels that no part covers, such as those outside a fisheye circle, stay transparent black.
    glClearColor(0.0f, 0.0f, 0.0f, 0.0f);
    glClear(GL_COLOR_BUFFER_BIT | GL_DEPTH_BUFFER_BIT | GL_STENCIL_BUFFER_BIT);
    glPushAttrib(GL_ALL_ATTRIB_BITS);
    glMatrixMode(GL_PROJECTION);
    glPushMatrix();
    glMatrixMode(GL_MODELVIEW);
    glPushMatrix();
    wide.outputHeight = k0.GetHeight();
    switch (wideType) {
    case CameraType_Fisheye4:
        wide.ComposeFisheye(viewAngle, k0.GetWidth(), k0.GetHeight(), 4);
        break;
    case CameraType_Fisheye3:
        wide.ComposeFisheye(viewAngle, k0.GetWidth(), k0.GetHeight(), 3);
        break;
    case CameraType_DualFisheye:
        wide.ComposeDualFisheye(k0.GetWidth(), k0.GetHeight());
        break;
    case CameraType_SphericalFisheye:
        wide.ComposeSphericalFisheye(k0.GetWidth(), k0.GetHeight());
        break;
    // Any other type with several parts is composed as an equirectangular image.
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

SceneObj_cls* FrameRenderer_cls::PickAt(double tx, double ty) {
    // The last frame's view: a camera-bound view looks through its camera.
    viewState.frame.Orthonormalize();
    // The plain view serves as the pass eye, without the stereo or focal-blur offsets that
    // SetupPassView adds for a frame.
    passViewState = viewState;
    passNextViewState = nextViewState;
    // The callback runs once the pick table has set up its window, so the matrix is read inside
    // it. Objects are drawn in picking mode, and the name that comes back is turned into an object
    // by the same table.
    const int64_t name = pickTable.Pick(viewState, GetViewAngle(), tx, ty, [this] {
        float viewMatrix[16];
        glGetFloatv(GL_MODELVIEW_MATRIX, viewMatrix);
        DrawGridAndObjects(0, 0, viewMatrix, nullptr, false, true);
    });
    return pickTable.ObjectAt(name);
}

// Draws the same surroundings as PickAt, but as a visible image: picking is off and the result
// stays in the pick table's target. The view matrix can only be read after BeginRender has set it
// up, and EndRender has to close the render.
void FrameRenderer_cls::RenderMagnifier(double tx, double ty) {
    pickTable.BeginRender(viewState, GetViewAngle(), tx, ty, false);
    float viewMatrix[16];
    glGetFloatv(GL_MODELVIEW_MATRIX, viewMatrix);
    passViewState = viewState;
    passNextViewState = nextViewState;
    DrawGridAndObjects(0, 0, viewMatrix, nullptr, false, false);
    pickTable.EndRender();
}
