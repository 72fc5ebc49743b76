// The scene passes of a frame: the pass target and its projection, the
// scene with grid and guides, shadow maps of the shadow-casting lights and
// the stencil count of shadow volumes.
#include <algorithm>
#include <vector>

#include <wx/log.h>

#include "core/clschoicevalues.h"
#include "core/clsmatrix44d.h"
#include "core/clsprogramstate.h"
#include "core/clsrequire.h"
#include "glcanvas/clsframerenderer.h"
#include "glcanvas/clsglcanvas.h"
#include "glsl/clsshaderlibrary.h"
#include "mygl/clsbuiltinmeshes.h"
#include "mygl/clsglextention.h"
#include "mygl/clsglinfo.h"
#include "mygl/clsgltexture.h"
#include "mygl/clsimagesavering.h"
#include "mygl/clsjittertable.h"
#include "mygl/clslinemesh.h"
#include "mygl/clsshadowmapctrl.h"
#include "mygl/clsshadowvolumectrl.h"
#include "mygl/clswidecamera.h"
#include "param/clscolorprovider.h"
#include "param/clstimectrl.h"
#include "sceneobj/clsdrawpass.h"
#include "sceneobj/clslightpassstate.h"
#include "sceneobj/clssceneobj.h"
#include "sceneobj/clssceneobjctrl.h"

namespace {

long SettingInt(const SceneObj_cls& object, const char* key) {
    const ConfItem* item = object.FindItem(key);
    return item ? static_cast<long>(item->GetInt()) : 0;
}

// Where a shadow volume counts (non-zero stencil) the light of the pass does
// not reach: the pass adds nothing there. Only surfaces are darkened: the
// open far ends of the volumes must not mark the empty background.
void BlackOutStencilledPixels() {
    // The attribute stack keeps the depth, colour and enable state, but not the matrices, which
    // are pushed on their own below. The stencil test is left as DrawShadowVolumes set it, and it
    // picks the pixels to blacken.
    glPushAttrib(GL_ALL_ATTRIB_BITS);
    glEnable(GL_DEPTH_TEST);
    // The quad lies at depth 1. A surface stored at 0.7 passes, as 1 > 0.7; background cleared to
    // 1 fails and keeps its colour.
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

// The order matters: fresh copies of the view, then the eye, then the turn to the wide camera's
// part, and last the modelview matrix built from the result. A null coord leaves out the camera's
// eye and blur.
void FrameRenderer_cls::SetupPassView(const PassCoord* coord) {
    passViewState = viewState;
    passNextViewState = nextViewState;
    // A bound camera places its own eyes and turns them for focal blur;
    // then the stereo pair of the view and the wide camera's part.
    if (coord) ApplyCameraEye(*coord);
    if (passStereoMode != EyeType_None && !GetBoundCamera()) {
        // The eyes sit half the eye distance left and right of the view.
        const double shift = (passEye == 0 ? -0.5 : 0.5) * canvas.Settings().eyeDistance;
        for (ViewState* state : {&passViewState, &passNextViewState})
            for (int k = 0; k < 3; ++k)
                state->position[k] += shift * state->frame.right[k];
    }
    // The part is turned after the eye shift, so the parts of one eye share a single eye point;
    // turned first, each would shift along its own right vector.
    for (ViewState* state : {&passViewState, &passNextViewState})
        WideCamera::SetPartCamera(state->frame, passPart, passWideType, 0.0);
    glMatrixMode(GL_MODELVIEW);
    glLoadIdentity();
    ApplyViewMatrix(passViewState.position, passViewState.frame);
}

// Sets the view without stereo shift, wide part, camera eye or blur by neutralising the pass
// members for one SetupPassView call. The members come back afterwards, but passViewState and the
// modelview matrix stay centred.
void FrameRenderer_cls::SetupCentredPassView() {
    const int saved[4] = {passStereoMode, passEye, passPart, passWideType};
    passStereoMode = EyeType_None;
    passEye = passPart = 0;
    passWideType = CameraType_Perspective;
    SetupPassView(nullptr);
    passStereoMode = saved[0];
    passEye = saved[1];
    passPart = saved[2];
    passWideType = saved[3];
}

// Binds and clears the target and loads the projection; it leaves an identity modelview current
// for the caller to fill. With an empty colour name only the stencil is cleared here. Ending the
// target is left to the caller.
void FrameRenderer_cls::BeginPassTarget(GLFrameBuffer& target, const wxString& colourName, bool ortho,
                                        double orthoHalf, double angle, double nearDist, double farDist,
                                        int sample, bool depthTexture) {
    target.MakeFBO(true, depthTexture);
    target.Begin(!colourName.empty());
    GLCheckError_cls::CheckGLError("BIND FBO");
    if (!colourName.empty())
        ClearWithThemeColour(colourName);
    else
        glClear(GL_STENCIL_BUFFER_BIT);
    GLCheckError_cls::CheckGLError("BEGIN END");
    glMatrixMode(GL_PROJECTION);
    glLoadIdentity();
    glMatrixMode(GL_MODELVIEW);
    glLoadIdentity();
    glEnable(GL_NORMALIZE);
    SetColourClamping(false);
    GLFrameBuffer& bound = canvas.currentTarget ? *canvas.currentTarget : target;
    glViewport(0, 0, bound.GetWidth(), bound.GetHeight());
    glMatrixMode(GL_PROJECTION);
    glLoadIdentity();
    // The orthographic volume is square and ignores sample; only the perspective frustum is
    // jittered.
    if (ortho)
        glOrtho(-orthoHalf, orthoHalf, -orthoHalf, orthoHalf, nearDist, farDist);
    else
        bound.SetJitteredFrustum(angle, nearDist, farDist, sample);
    glMatrixMode(GL_MODELVIEW);
}

// Shared by the scene pass, the shadow volume count and the shadow maps. It draws from
// passViewState, passNextViewState and the matrices already loaded, so callers set these up first.
void FrameRenderer_cls::DrawGridAndObjects(int sample, int composite, const float viewMatrix[16],
                                           const float* inverseModelview, bool ortho, bool picking) {
    glEnable(GL_DEPTH_TEST);
    glLineWidth(static_cast<float>(canvas.Settings().lineWidth));
    const LightPassState& passes = REQUIRE_GLOBAL(gLightPassState);
    // Grid, pivot cross, guides and gizmos belong to the first light pass only; otherwise each
    // further light would draw them again.
    const bool firstPass = passes.currentPass == passes.firstPass;
    const bool shadowRender = REQUIRE_GLOBAL(gShadowMapCtrl).rendering != 0;
    const bool guides = DrawsGuides();
    if (!picking) {
        const std::vector<float> grid = REQUIRE_GLOBAL(gColorProvider).GetColourRGBA("GLGrid", false);
        if (canvas.Settings().pivot && guides && firstPass && !shadowRender && gAxisCrossLines) {
            glDisable(GL_LIGHTING);
            glDisable(GL_TEXTURE_2D);
            glColor3f(grid[0], grid[1], grid[2]);
            glPushMatrix();
            glTranslated(pivotState.position[0], pivotState.position[1], pivotState.position[2]);
            REQUIRE_GLOBAL(gAxisCrossLines).Draw();
            glPopMatrix();
        }
        if (canvas.Settings().dispGrid && firstPass && !shadowRender) {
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
    const float noFog[3] = {0.0f, 0.0f, 0.0f};
    REQUIRE_GLOBAL(gShaderLibrary).SetFog(0, noFog);
    glDisable(GL_TEXTURE_2D);
    glEnable(GL_LIGHTING);
    GLint maxLights = REQUIRE_GLOBAL(gGLInfo).maxLights;
    if (maxLights <= 0) glGetIntegerv(GL_MAX_LIGHTS, &maxLights);
    // Switching the lights off first keeps those of an earlier draw from shining in this one;
    // light 0 is then the starting point of lightCounter.
    for (int l = 0; l < maxLights; ++l)
        glDisable(static_cast<GLenum>(GL_LIGHT0 + l));
    glEnable(GL_LIGHT0);
    int lightCounter = GL_LIGHT0;
    glLineWidth(static_cast<float>(2.0 * canvas.Settings().lineWidth));

    DrawPass pass;
    // Guides and gizmos are not solid: they cast no shadow.
    pass.guide = canvas.Settings().dispGuideObj && guides && firstPass && !shadowRender;
    pass.gizmo = canvas.Settings().dispLightCam && guides && firstPass && !shadowRender;
    pass.data = canvas.Settings().displayData;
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
    GLCheckError_cls::CheckGLError("END OBJECT DRAW");
}

// Expects the target and projection to be in place already; only the modelview is set here. coord
// is changeable because an abort moves its sample to the end.
void FrameRenderer_cls::DrawScenePass(PassCoord& coord, int samples, const float viewMatrix[16],
                                      bool shadowVolumes) {
    if (AbortRequested.load()) {
        // Ends the sample loop: the rest of an aborted frame draws nothing.
        coord.sample = samples;
        return;
    }
    SetupPassView(&coord);
    float modelview[16];
    // Read back from GL after SetupPassView, so eye, blur and part turns are included in the
    // inverse.
    glGetFloatv(GL_MODELVIEW_MATRIX, modelview);
    Matrix44d_cls view, inverse;
    for (int k = 0; k < 16; ++k)
        view.m[k] = modelview[k];
    InvertMatrix(view, inverse);
    float inverseModelview[16];
    for (int k = 0; k < 16; ++k)
        inverseModelview[k] = static_cast<float>(inverse.m[k]);
    std::copy(inverseModelview, inverseModelview + 16, REQUIRE_GLOBAL(gShadowMapCtrl).viewMatrixInverse);
    REQUIRE_GLOBAL(gShaderLibrary).CaptureProjection();
    {
        // EXR saves turn stored depth into distance with these terms.
        float projection[16];
        glGetFloatv(GL_PROJECTION_MATRIX, projection);
        ImageSaveRing& ring = REQUIRE_GLOBAL(gImageSaveRing);
        // For a plain perspective with near 1 and far 3 the terms are -(3 + 1) / (3 - 1) = -2 and
        // -2 x 3 x 1 / (3 - 1) = -3.
        ring.projTerm10 = projection[10];
        ring.projTerm14 = projection[14];
    }
    if (shadowLookupBound) {
        // World coordinates as texture coordinates: eye planes given under the
        // view matrix are carried back to the world by GL.
        glActiveTexture(GL_TEXTURE6);
        // GL multiplies eye planes by the inverse of the modelview current at the call, so this
        // has to follow SetupPassView and be repeated for each pass; identity planes then give
        // world coordinates.
        const GLfloat planes[4][4] = {{1, 0, 0, 0}, {0, 1, 0, 0}, {0, 0, 1, 0}, {0, 0, 0, 1}};
        const GLenum coords[4] = {GL_S, GL_T, GL_R, GL_Q};
        for (int k = 0; k < 4; ++k)
            glTexGenfv(coords[k], GL_EYE_PLANE, planes[k]);
        glActiveTexture(GL_TEXTURE0);
    }
    DrawGridAndObjects(coord.sample, coord.composite, viewMatrix, inverseModelview, orthographic, false);
    // The volumes come after the scene, because the blackout tests against the depth the scene
    // left. Light pass 0 gets none.
    if (shadowVolumes && coord.lightPass != 0) DrawShadowVolumes(coord, viewMatrix, inverseModelview);
    DrawCameraFrame(coord);
}

// The volumePass value marks the step being drawn: 1 while objects count their volumes, 2 while
// the counted pixels are blackened, and 0 again at the end.
void FrameRenderer_cls::DrawShadowVolumes(const PassCoord& coord, const float viewMatrix[16],
                                          const float* inverseModelview) {
    ShadowVolumeCtrl& sv = REQUIRE_GLOBAL(gShadowVolumeCtrl);
    glClearStencil(0);
    glClear(GL_STENCIL_BUFFER_BIT);
    glEnable(GL_STENCIL_TEST);
    glStencilMask(0xFF);
    sv.volumePass = 1;
    // Both the front and back faces of a volume have to reach the stencil buffer.
    glDisable(GL_CULL_FACE);
    // Colour and depth writes are off while counting, so the volumes leave the picture and its
    // depth as they were.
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
void FrameRenderer_cls::BindShadowLookup(int light, int sample) {
    ShadowMapCtrl_cls& sm = REQUIRE_GLOBAL(gShadowMapCtrl);
    // Lights beyond the last slot share it, and samples wrap round: sample kMaxSamples reads slot
    // 0 again, matching DrawShadowMaps, which fills no more than kMaxSamples slots per light.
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
    // Outside the map the border depth of 1 is read, so the comparison passes and the light is
    // unblocked there.
    glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_WRAP_S, GL_CLAMP_TO_BORDER);
    glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_WRAP_T, GL_CLAMP_TO_BORDER);
    const GLfloat white[4] = {1, 1, 1, 1};
    glTexParameterfv(GL_TEXTURE_2D, GL_TEXTURE_BORDER_COLOR, white);
    glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_COMPARE_MODE, GL_COMPARE_REF_TO_TEXTURE);
    // A fragment at light depth 0.4 against a stored 0.3 gives 0; at 0.3 or less it gives 1.
    // LUMINANCE spreads that over red, green and blue, and MODULATE multiplies it into the colour.
    glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_COMPARE_FUNC, GL_LEQUAL);
    glTexParameteri(GL_TEXTURE_2D, GL_DEPTH_TEXTURE_MODE, GL_LUMINANCE);
    glTexEnvi(GL_TEXTURE_ENV, GL_TEXTURE_ENV_MODE, GL_MODULATE);
    const GLenum gens[4] = {GL_TEXTURE_GEN_S, GL_TEXTURE_GEN_T, GL_TEXTURE_GEN_R, GL_TEXTURE_GEN_Q};
    const GLenum coords[4] = {GL_S, GL_T, GL_R, GL_Q};
    for (int k = 0; k < 4; ++k) {
        // The eye planes follow in DrawScenePass, once the view matrix of the pass is loaded.
        glTexGeni(coords[k], GL_TEXTURE_GEN_MODE, GL_EYE_LINEAR);
        glEnable(gens[k]);
    }
    // Texture matrix: bias to 0..1, the light's projection, the light's view.
    glMatrixMode(GL_TEXTURE);
    glLoadIdentity();
    // GL applies the matrix multiplied last first: light view, projection, then the bias, which
    // takes -1 to 0 and 1 to 1.
    glTranslatef(0.5f, 0.5f, 0.5f);
    glScalef(0.5f, 0.5f, 0.5f);
    glMultMatrixf(shadowProjection[li]);
    glMultMatrixf(sm.lightMatrices[li]);
    glMatrixMode(GL_MODELVIEW);
    glEnable(GL_TEXTURE_2D);
    glActiveTexture(GL_TEXTURE0);
    shadowLookupBound = true;
}

void FrameRenderer_cls::UnbindShadowLookup() {
    if (!shadowLookupBound) return;
    glActiveTexture(GL_TEXTURE6);
    glDisable(GL_TEXTURE_2D);
    for (GLenum g : {GL_TEXTURE_GEN_S, GL_TEXTURE_GEN_T, GL_TEXTURE_GEN_R, GL_TEXTURE_GEN_Q})
        glDisable(g);
    // Each texture unit has its own texture matrix, so the reset happens while unit 6 is still
    // active.
    glMatrixMode(GL_TEXTURE);
    glLoadIdentity();
    glMatrixMode(GL_MODELVIEW);
    glBindTexture(GL_TEXTURE_2D, 0);
    glActiveTexture(GL_TEXTURE0);
    shadowLookupBound = false;
}

// Draws a depth map per light, sample and cube face into one work target and copies each to its
// slot. With a fixed shadow map it returns at once and the old maps stay in use.
void FrameRenderer_cls::DrawShadowMaps(int skipBase, int lightPassCount, int composite, int sampleCount) {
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
        // A missing light is skipped without closing up, so slot i stays tied to light index i.
        SceneObj_cls* light = REQUIRE_GLOBAL(gSceneObjCtrl).mRoot.FindShadowLight(i);
        if (!light) continue;
        const long type = SettingInt(*light, "Type=");
        const bool ortho = type == LightType_Parallel;
        const bool cube = !ortho && SettingInt(*light, "CubicMap=") != 0;
        const int faces = cube ? 6 : 1;
        // A cube face has half the side: 2048 gives six faces of 1024.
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
            {
                const JitterTable& table = REQUIRE_GLOBAL(gJitterTable);
                const float r = static_cast<float>(soft);
                // Centres the table value on the light: with soft 2, a value of 0.75 gives (0.75 -
                // 0.5) x 2 = 0.5, and 0.5 gives no shift. With soft 0 the samples coincide.
                offset[0] = (table.x[g] - 0.5f) * r;
                offset[1] = (table.y[g] - 0.5f) * r;
                offset[2] = (table.z[g] - 0.5f) * r;
            }
            for (int face = 0; face < faces; ++face) {
                // At 90 degrees the six cube faces close up to cover the whole sphere.
                BeginPassTarget(*target, "Black", ortho, sm.mOrthoMapSize.GetDouble(), 90.0,
                                sm.mClipMin.GetDouble(), sm.mClipMax.GetDouble(), 0, true);
                sm.perspective[i] = ortho ? 0 : 1;
                sm.cubeMap[i] = cube ? 1 : 0;
                float projection[16];
                glGetFloatv(GL_PROJECTION_MATRIX, projection);
                sm.projElement10[i] = projection[10];
                sm.projElement14[i] = projection[14];
                std::copy(projection, projection + 16, shadowProjection[i]);
                // Read afresh for each face, so the offset is added once and not summed.
                Matrix44d_cls m = light->GetWorldMatrix(t);
                for (int c = 0; c < 3; ++c)
                    m.At(3, c) += offset[c];
                // Each cube face turns the light's axis onto its own direction.
                Matrix44d_cls turn;
                constexpr double kQuarter = 1.570795;
                // The light's axis is x, so face 0 needs no turn; 1 to 4 are quarter turns about z
                // and y, and 5 is the half turn to the back.
                if (face == 1) turn.RotateZ(kQuarter);
                if (face == 2) turn.RotateZ(-kQuarter);
                if (face == 3) turn.RotateY(-kQuarter);
                if (face == 4) turn.RotateY(kQuarter);
                if (face == 5) turn.RotateZ(3.14159);
                if (ortho) {
                    // Moving a parallel light does not change the direction of its rays, so it is
                    // also tilted: an offset of 0.2 turns it by 0.05 radians.
                    turn.RotateX(offset[0] * 0.25);
                    turn.RotateY(offset[1] * 0.25);
                    turn.RotateZ(offset[2] * 0.25);
                }
                m.MultiplyInto(turn); // turn := R x M
                // Reorders the axes so that the light's y, z and x become the view's x, y and z;
                // as GL looks along -z, the map looks along the light's -x.
                const double permutation[16] = {0, 1, 0, 0, 0, 0, 1, 0, 1, 0, 0, 0, 0, 0, 0, 1};
                Matrix44d_cls a(permutation);
                turn.MultiplyInto(a); // a := A x R x M
                Matrix44d_cls lightView;
                InvertMatrix(a, lightView);
                glMatrixMode(GL_MODELVIEW);
                LoadMatrix(lightView);
                float lightMatrix[16];
                glGetFloatv(GL_MODELVIEW_MATRIX, lightMatrix);
                // Only the matrix of face 0 is kept for the lookup.
                if (face == 0) std::copy(lightMatrix, lightMatrix + 16, sm.lightMatrices[i]);
                float inverse[16];
                for (int e = 0; e < 16; ++e)
                    inverse[e] = static_cast<float>(a.m[e]);
                REQUIRE_GLOBAL(gShaderLibrary).CaptureProjection();
                // Depth offset keeps lit surfaces from shadowing themselves.
                glEnable(GL_POLYGON_OFFSET_FILL);
                glPolygonOffset(2.0f, 4.0f);
                // Only the position is replaced; the frame stays from before. The next
                // SetupPassView overwrites this.
                passViewState.position[0] = m.At(3, 0);
                passViewState.position[1] = m.At(3, 1);
                passViewState.position[2] = m.At(3, 2);
                DrawGridAndObjects(k, composite, lightMatrix, inverse, ortho, false);
                glDisable(GL_POLYGON_OFFSET_FILL);
                target->End();
                // Face 0 starts a new texture, and faces 1 to 5 are copied into the same one.
                if (face == 0 || !sm.slots[i][k]) sm.slots[i][k] = std::make_unique<GLTexture_cls>();
                CopyDepthToShadowSlot(*sm.slots[i][k], *target, cube, face);
            }
        }
    }
    sm.rendering = 0;
}
