// The output half of a frame: stereo composition, capture for saving,
// presentation on the window, statistics and the hand-over to the save ring.
#include <GL/freeglut.h>
#include <GL/glu.h>

#include <algorithm>
#include <cstdio>

#include <wx/log.h>
#include <wx/utils.h>

#include "core/clsapphooks.h"
#include "core/clsrequire.h"
#include "mygl/clsimagesavering.h"
#include "filter/clsrenderoutputsettings.h"
#include "glcanvas/clsglcanvas.h"
#include "glsl/clsshaderlibrary.h"
#include "param/clstimectrl.h"
#include "sceneobj/clssceneobj.h"
#include "sceneobj/clssceneobjctrl.h"
#include "sceneobj/object/clscamera.h"

namespace {

// Stereo modes as the "EyeType" enumeration numbers them.
constexpr int kLineByLine = 3, kRedCyan = 4, kYellowBlue = 5, kSideBySide = 6;

// Target names that mark an image as outliving the frame. ReleaseFrameImage leaves such an image
// alone and OverlayImage copies it, so a new long-lived target has to be listed here or it is
// deleted after its first showing.
bool IsPersistentName(const wxString& name) {
    return name == "mpCFBORenderOut" || name == "mpCFBOforNavigatorLayer" || name == "mpCStereoBuffer0" ||
           name == "mpCStereoBuffer1";
}

// One eye over the whole output with a colour mask, for the anaglyph modes.
void DrawMaskedEye(GLFrameBuffer& eye, int side, GLboolean r, GLboolean g, GLboolean b) {
    // The mask stays set on return. Alpha is written for both eyes, and ComposeStereo opens all
    // channels again after the second one.
    glColorMask(r, g, b, GL_TRUE);
    glColor4f(1.0f, 1.0f, 1.0f, 1.0f);
    eye.DrawQuad(side, side, side, side, 0, 0, true, 0.0f, 0.0f, GL_DECAL);
}

// A key the object does not have reads as 0, so the callers take a missing switch such as
// "StereoType=" as off.
long ItemInt(const SceneObj_cls& object, const char* key) {
    const ConfItem* item = object.FindItem(key);
    return item ? static_cast<long>(item->GetInt()) : 0;
}

// Text drawn over the finished picture in window pixels: lighting, depth and
// texturing off, both matrices replaced, and everything restored on leaving.
// With yDown the origin is the top-left corner of the client area, otherwise
// the bottom-left one.
class ScreenOverlay {
public:
    // The attribute stack does not hold the matrices themselves, so both are pushed separately.
    // The modelview matrix is left current, and drawing under the overlay has to keep it so for
    // the destructor.
    ScreenOverlay(const wxSize& client, bool yDown) {
        glPushAttrib(GL_ALL_ATTRIB_BITS);
        glDisable(GL_TEXTURE_2D);
        glDisable(GL_LIGHTING);
        glDisable(GL_DEPTH_TEST);
        glViewport(0, 0, client.x, client.y);
        glMatrixMode(GL_PROJECTION);
        glPushMatrix();
        glLoadIdentity();
        if (yDown)
            gluOrtho2D(0.0, client.x, client.y, 0.0);
        else
            gluOrtho2D(0.0, client.x, 0.0, client.y);
        glMatrixMode(GL_MODELVIEW);
        glPushMatrix();
        glLoadIdentity();
    }
    // Undoes the constructor in reverse: modelview first because it is current, then projection.
    // The attributes come last and bring back viewport, matrix mode and enables.
    ~ScreenOverlay() {
        glPopMatrix();
        glMatrixMode(GL_PROJECTION);
        glPopMatrix();
        glMatrixMode(GL_MODELVIEW);
        glPopAttrib();
    }
    // A copy would pop the matrix and attribute stacks a second time.
    ScreenOverlay(const ScreenOverlay&) = delete;
    ScreenOverlay& operator=(const ScreenOverlay&) = delete;
};

// The sign of the y axis decides where further lines go: with lineStep 24 and y 22 the second line
// sits at 46, lower under a y-down overlay and higher under a y-up one. Colour has to be set
// before the call, since glRasterPos latches the current one.
void DrawBitmapText(const char* text, int x, int y, int lineStep) {
    glRasterPos2i(x, y);
    int line = 0;
    for (const char* c = text; *c; ++c) {
        if (*c == '\n') {
            ++line;
            glRasterPos2i(x, y + line * lineStep);
            continue;
        }
        glutBitmapCharacter(GLUT_BITMAP_HELVETICA_12, *c);
    }
}

} // namespace

// Fills the capture slots from the finished images. With a count of 2 each slot takes its own eye;
// with 1 only the first slot is filled, from sources[0]. A slot or source that is null is skipped,
// and a target that cannot be begun keeps whatever it held.
void CaptureFrameImages(GLFrameBuffer* const sources[2], std::unique_ptr<GLFrameBuffer> slots[2], int fit,
                        int count) {
    for (int i = 0; i < count && i < 2; ++i) {
        GLFrameBuffer* target = slots[i].get();
        GLFrameBuffer* source = sources[count == 2 ? i : 0];
        if (!target || !source) continue;
        if (!target->Begin(true)) {
            target->End();
            continue;
        }
        // The theme colour stands behind the picture wherever the blended image is transparent or
        // does not reach.
        ClearWithThemeColour("GLBG");
        glPushAttrib(GL_ALL_ATTRIB_BITS);
        glDisable(GL_LIGHTING);
        glDisable(GL_DEPTH_TEST);
        glEnable(GL_BLEND);
        glBlendFunc(GL_SRC_ALPHA, GL_ONE_MINUS_SRC_ALPHA);
        ShaderLibrary* shaders = gShaderLibrary;
        if (shaders) shaders->UseClampAlpha();
        glColor4f(1.0f, 1.0f, 1.0f, 1.0f);
        source->DrawFitted(target->GetWidth(), target->GetHeight(), fit, 0);
        if (shaders) shaders->Unbind();
        glPopAttrib();
        target->End();
    }
}

// The view's own setting holds unless the view follows or is locked to a camera whose
// "StereoType=" is not 0; then that camera's "EyeType=" replaces it. Results outside 3 to 7 become
// 0, no stereo: an EyeType of 2 gives 0, one of 6 stays 6.
int GLCanvas_cls::FrameStereoMode() const {
    int mode = settings.stereoMode;
    if ((settings.follow || settings.lockToCamera)) {
        if (const Camera_cls* camera = GetViewCamera()) {
            const SceneObj_cls& object = *camera;
            if (ItemInt(object, "StereoType=") != 0) mode = static_cast<int>(ItemInt(object, "EyeType="));
        }
    }
    return mode >= kLineByLine && mode <= 7 ? mode : 0;
}

bool GLCanvas_cls::IsOutputView() const {
    const int active = AppHooks::GetActiveViewId();
    // Without an application there is one view, and it is the output view.
    if (active == -1) return true;
    // The active id may be that of the canvas itself or of the window holding it.
    return GetId() == active || (GetParent() && GetParent()->GetId() == active);
}

// Merges two eye images into one output that is treated as square, with its width as the side. If
// either eye is missing, the output stays cleared and transparent.
void GLCanvas_cls::ComposeStereo(GLFrameBuffer* eyes[2], GLFrameBuffer& output, int stereoMode) {
    if (!output.Begin(true)) {
        output.End();
        return;
    }
    glClearColor(0.0f, 0.0f, 0.0f, 0.0f);
    glClear(GL_COLOR_BUFFER_BIT | GL_DEPTH_BUFFER_BIT | GL_STENCIL_BUFFER_BIT);
    const int side = output.GetWidth();
    if (eyes[0] && eyes[1]) {
        if (stereoMode == kRedCyan || stereoMode == kYellowBlue) {
            glPushAttrib(GL_ALL_ATTRIB_BITS);
            // The anaglyph starts from opaque black instead of the transparent clear above,
            // because each eye writes only its own colour channels and blends with what is there.
            glClearColor(0.0f, 0.0f, 0.0f, 1.0f);
            glClear(GL_COLOR_BUFFER_BIT);
            glEnable(GL_BLEND);
            glBlendFunc(GL_SRC_ALPHA, GL_ONE_MINUS_SRC_ALPHA);
            glDisable(GL_LIGHTING);
            glDisable(GL_DEPTH_TEST);
            if (stereoMode == kRedCyan) {
                DrawMaskedEye(*eyes[0], side, GL_TRUE, GL_FALSE, GL_FALSE);
                DrawMaskedEye(*eyes[1], side, GL_FALSE, GL_TRUE, GL_TRUE);
            } else {
                DrawMaskedEye(*eyes[0], side, GL_TRUE, GL_TRUE, GL_FALSE);
                DrawMaskedEye(*eyes[1], side, GL_FALSE, GL_FALSE, GL_TRUE);
            }
            glColorMask(GL_TRUE, GL_TRUE, GL_TRUE, GL_TRUE);
            glPopAttrib();
        } else if (stereoMode == kSideBySide) {
            glPushAttrib(GL_ALL_ATTRIB_BITS);
            glDisable(GL_LIGHTING);
            glDisable(GL_DEPTH_TEST);
            // Each eye is squeezed to half the width at full height. With a side of 1024 the first
            // covers x 0 to 512 and the second starts at 512.
            eyes[0]->DrawQuad(side, side, side / 2, side, 0, 0, false, 0.0f, 0.0f, GL_MODULATE);
            eyes[1]->DrawQuad(side, side, side / 2, side, side / 2, 0, false, 0.0f, 0.0f, GL_MODULATE);
            glPopAttrib();
        }
        // "LINE BY LINE" and "QUAD BUFFERING" leave the output transparent:
        // the screen interlaces the eyes itself, and saving takes each eye.
    }
    output.End();
}

// A view camera with "OverwriteGeometry=" on decides the saved size, whether or not the view
// follows it; otherwise the render output settings do. The capture buffer's own size plays no
// part.
std::array<int32_t, 2> GLCanvas_cls::GetOutputImageSize() const {
    if (const Camera_cls* camera = GetViewCamera()) {
        const SceneObj_cls& object = *camera;
        if (ItemInt(object, "OverwriteGeometry=") != 0)
            return {static_cast<int32_t>(ItemInt(object, "Width=")),
                    static_cast<int32_t>(ItemInt(object, "Height="))};
    }
    const RenderOutputSettings& output = REQUIRE_GLOBAL(gRenderOutputSettings);
    return {static_cast<int32_t>(output.mWidth.GetInt()), static_cast<int32_t>(output.mHeight.GetInt())};
}

// The variant goes into the file name: SaveFrameHook passes 0 for a single picture, 1 for the
// first eye and 2 for the second, so a pair does not share one name.
bool GLCanvas_cls::SaveCapture(GLFrameBuffer& capture, int variant) {
    RenderOutputSettings& output = REQUIRE_GLOBAL(gRenderOutputSettings);
    const wxString name = output.GetFileSequence().GetFileName(
        REQUIRE_GLOBAL(gTimeCtrl).GetCurrentSubFrameIndex(), variant, wxString());
    const std::array<int32_t, 2> size = GetOutputImageSize();
    return REQUIRE_GLOBAL(gImageSaveRing)
        .SaveFrame(capture, size[0], size[1], name, output.mImageAlpha.GetInt() != 0);
}

// Hands the captures to the save ring. One capture gives one file. Two give a file per eye, except
// in line-by-line mode with a stereoOutput of 0, where both are woven into one picture under
// variant 0. Without a first capture nothing is saved and playback is not stopped.
void GLCanvas_cls::SaveFrameHook(int captureCount, std::unique_ptr<GLFrameBuffer> captures[2], int stereoMode,
                                 int stereoOutput) {
    if (!captures[0]) return;
    TimeCtrl& time = REQUIRE_GLOBAL(gTimeCtrl);
    if (captureCount == 1) {
        SaveCapture(*captures[0], 0);
    } else if (stereoMode != kLineByLine || stereoOutput != 0) {
        SaveCapture(*captures[0], 1);
        if (captures[1]) SaveCapture(*captures[1], 2);
    } else {
        RenderOutputSettings& output = REQUIRE_GLOBAL(gRenderOutputSettings);
        const wxString name =
            output.GetFileSequence().GetFileName(time.GetCurrentSubFrameIndex(), 0, wxString());
        GLFrameBuffer* pair[2] = {captures[0].get(), captures[1].get()};
        const std::array<int32_t, 2> size = GetOutputImageSize();
        REQUIRE_GLOBAL(gImageSaveRing).SaveStereoScanline(pair, size[0], size[1], name);
    }
    // Both slots belong to the caller and are empty from here on, so a capture is saved once.
    captures[0].reset();
    captures[1].reset();
    if (time.mSingleFrameOutput) time.StopPlay();
}

// Deletes an image that belongs to this frame alone. It compares against the members that own
// their targets, so it has to run while those still exist.
void GLCanvas_cls::ReleaseFrameImage(GLFrameBuffer* image) {
    if (!image || image == renderOut.get() || image == stereoOutput.get() ||
        image == stereoBuffers[0].get() || image == stereoBuffers[1].get() ||
        IsPersistentName(image->GetTargetName()))
        return;
    // Unnamed images the filter stack returns belong to the frame.
    delete image;
}

// Draws the result into the window's own framebuffer. Line-by-line stereo needs both filtered eyes
// and interlaces them through the stencil; otherwise the composed finalOutput is shown, and
// without one the window keeps just the mask colour.
void GLCanvas_cls::PresentOutput(int eyeCount, int stereoMode, int fit) {
    const wxSize client = GetClientSize();
    const int cw = client.x, ch = client.y;
    const int vh = visibleSize[1] > 0 ? static_cast<int>(visibleSize[1]) : ch;
    glBindFramebuffer(GL_FRAMEBUFFER, 0);
    glViewport(0, 0, cw, ch);
    ClearWithThemeColour("MaskBG");
    glPushAttrib(GL_ALL_ATTRIB_BITS);
    glDisable(GL_LIGHTING);
    glDisable(GL_DEPTH_TEST);
    if (eyeCount == 2 && stereoMode == kLineByLine && filteredEyes[0] && filteredEyes[1]) {
        const int shift = (ch - vh) / 2;
        filteredEyes[0]->DrawFitted(cw, ch, fit, shift);
        // Stencil operations take effect only while the test is enabled, so it goes on before the
        // rows are marked, not just before they are used.
        glEnable(GL_STENCIL_TEST);
        PushPixelOrtho(cw, ch);
        glClearStencil(0);
        glClear(GL_STENCIL_BUFFER_BIT);
        glStencilFunc(GL_ALWAYS, 1, 0xFF);
        glStencilOp(GL_REPLACE, GL_REPLACE, GL_REPLACE);
        // With colour and depth writes off, the lines change nothing but the stencil, and the
        // first eye already drawn stays intact.
        glColorMask(GL_FALSE, GL_FALSE, GL_FALSE, GL_FALSE);
        glDepthMask(GL_FALSE);
        glLineWidth(1.0f);
        glBegin(GL_LINES);
        // Marks every second row with 1. The half pixel puts each line on a row's centre: a height
        // of 5 marks rows 0, 2 and 4.
        for (int y = 0; y < ch; y += 2) {
            glVertex2f(0.0f, y + 0.5f);
            glVertex2f(static_cast<float>(cw), y + 0.5f);
        }
        glEnd();
        glColorMask(GL_TRUE, GL_TRUE, GL_TRUE, GL_TRUE);
        glDepthMask(GL_TRUE);
        glStencilOp(GL_KEEP, GL_KEEP, GL_KEEP);
        // Takes back the two matrices that PushPixelOrtho put in place.
        glPopMatrix();
        glMatrixMode(GL_PROJECTION);
        glPopMatrix();
        glMatrixMode(GL_MODELVIEW);
        // The second eye now replaces the first on the marked rows only.
        glStencilFunc(GL_EQUAL, 1, 0xFF);
        filteredEyes[1]->DrawFitted(cw, ch, fit, shift);
        glDisable(GL_STENCIL_TEST);
    } else if (finalOutput && finalOutput->GetName() != 0) {
        // With fit 0 the square is as wide as the window and centred on the visible height. For cw
        // 1000, ch 800 and vh 600 the offset is -100 - 100 = -200, so the middle lies at 500 - 200
        // = 300, half of vh. The other branch uses ch as the side: x offset 100, y offset -100,
        // middle again at 300.
        if (fit == 0)
            finalOutput->DrawQuad(cw, ch, cw, cw, 0, -(cw - ch) / 2 - (ch - vh) / 2, false, 0.0f, 0.0f,
                                  GL_MODULATE);
        else
            finalOutput->DrawQuad(cw, ch, ch, ch, (cw - ch) / 2, -(ch - vh) / 2, false, 0.0f, 0.0f,
                                  GL_MODULATE);
    }
    glPopAttrib();
}

// The image must not be null, since its target name is read. OverlayImage checks that first.
bool GLCanvas_cls::IsKeptImage(const GLFrameBuffer* image) const {
    return image == renderOut.get() || image == stereoOutput.get() || image == stereoBuffers[0].get() ||
           image == stereoBuffers[1].get() || IsPersistentName(image->GetTargetName());
}

// Gives an image that may be drawn over. A frame's own image comes back unchanged, a kept one as a
// new copy. Null means no image came in or the copy failed; OutputStage then goes on with what it
// had, without the manipulator.
GLFrameBuffer* GLCanvas_cls::OverlayImage(GLFrameBuffer* image) {
    if (!image || !IsKeptImage(image)) return image;
    // A kept target is shown again by frames that do not render the scene:
    // an overlay drawn into it would stay there, at its old place.
    auto copy = std::make_unique<GLFrameBuffer>(image->GetWidth(), image->GetHeight(), this, "");
    copy->SetRequestedSize(image->GetWidth(), image->GetHeight());
    copy->SetRequestedBits(8);
    if (!copy->MakeFBO(true, false) || !copy->Begin(true)) {
        copy->End();
        return nullptr;
    }
    glPushAttrib(GL_ALL_ATTRIB_BITS);
    glDisable(GL_LIGHTING);
    glDisable(GL_DEPTH_TEST);
    // Blending off together with GL_REPLACE carries colour and alpha over unchanged.
    glDisable(GL_BLEND);
    glColor4f(1.0f, 1.0f, 1.0f, 1.0f);
    image->DrawQuad(image->GetWidth(), image->GetHeight(), image->GetWidth(), image->GetHeight(), 0, 0, true,
                    0.0f, 0.0f, GL_REPLACE);
    glPopAttrib();
    copy->End();
    // Ownership leaves with the raw pointer. OutputStage stores it in filteredEyes or finalOutput
    // and passes it to ReleaseFrameImage after presenting.
    return copy.release();
}

// Ends a frame in a fixed order: captures, manipulator, presentation, release of images, overlays
// and text on the window, swap, save. Captures come before the manipulator so that saved pictures
// do not contain it.
void GLCanvas_cls::OutputStage(int eyeCount, int stereoMode, int wideType, int captureCount,
                               std::unique_ptr<GLFrameBuffer> captures[2]) {
    const int vw = visibleSize[0] > 0 ? static_cast<int>(visibleSize[0]) : GetClientSize().x;
    const int vh = visibleSize[1] > 0 ? static_cast<int>(visibleSize[1]) : GetClientSize().y;
    // 0 fits the square image across the width, 1 across the height. A visible area of 800 by 600
    // gives 0, and a circular type turns that into 1, so the circle is not cut at top and bottom.
    int fit = vw < vh ? 1 : 0;
    // Circular images stay whole.
    if (wideType == 2 || wideType == 3 || wideType == 5) fit = 1 - fit;
    if (captures[0]) {
        GLFrameBuffer* const sources[2] = {captureCount == 2 ? filteredEyes[0] : finalOutput,
                                           captureCount == 2 ? filteredEyes[1] : nullptr};
        CaptureFrameImages(sources, captures, fit, captureCount);
    }
    // The manipulator goes on the screen's image only, after the captures.
    manipulatorDrawn = false;
    SceneObj_cls* active = gSceneObjCtrl ? gSceneObjCtrl->GetActiveObject() : nullptr;
    if (ShowsManipulator(active)) {
        if (eyeCount == 2 && filteredEyes[0] && filteredEyes[1] && stereoOutput) {
            // The loop variable refers to the array entry itself, so the copy takes the eye's
            // place for composing, presenting and releasing.
            for (GLFrameBuffer*& eye : filteredEyes) {
                GLFrameBuffer* image = OverlayImage(eye);
                if (!image) continue;
                eye = image;
                DrawManipulator(*eye, active, framePassAngle, frameNear, frameFar);
            }
            // Composed once more now that the eyes carry the handles, so the merged picture shows
            // them too.
            ComposeStereo(filteredEyes, *stereoOutput, stereoMode);
            finalOutput = stereoOutput.get();
        } else if (eyeCount == 1 && finalOutput) {
            if (GLFrameBuffer* image = OverlayImage(finalOutput)) {
                finalOutput = image;
                DrawManipulator(*finalOutput, active, framePassAngle, frameNear, frameFar);
            }
        }
    }
    PresentOutput(eyeCount, stereoMode, fit);
    if (eyeCount == 2) {
        ReleaseFrameImage(filteredEyes[0]);
        // Both entries may hold the same pointer, which must not be deleted twice.
        if (filteredEyes[1] != filteredEyes[0]) ReleaseFrameImage(filteredEyes[1]);
    }
    if (finalOutput != filteredEyes[0] && finalOutput != filteredEyes[1]) ReleaseFrameImage(finalOutput);
    // Cleared so that no pointer to a deleted image is left for the next frame.
    filteredEyes[0] = filteredEyes[1] = nullptr;
    finalOutput = nullptr;
    // Reset only after the releases above: finalOutput may point at this target, and
    // ReleaseFrameImage recognises it by comparing with the live member.
    stereoOutput.reset();
    CheckGLError("PAINT END");
    RenderMagnifierAndPick();
    const wxSize client = GetClientSize();
    DrawOverlays(client.x, client.y);
    CheckGLError("DRAW ON SCREEN");
    DrawFrameStatistics();
    DrawDragValueText();
    glFlush();
    SwapBuffers();
    const RenderOutputSettings* output = gRenderOutputSettings;
    // The captures hold their own pixels, so saving can wait until after the swap and the release
    // of the frame's images.
    SaveFrameHook(captureCount, captures, stereoMode,
                  output ? static_cast<int>(output->mStereoOutput.GetInt()) : 0);
}

// Maps a window pixel to the square image, 0 to 1 with y up. In a view of 800 by 400 the right
// edge gives tx 1.0 and the top edge ty 0.5 / 2 + 0.5 = 0.75: the full width is visible but only
// the middle half of the height. The lower bound of 1 keeps an empty view from dividing by zero.
void GLCanvas_cls::WindowToImage(int x, int y, double& tx, double& ty) const {
    const wxSize client = GetClientSize();
    const double vw = std::max(1, visibleSize[0] > 0 ? static_cast<int>(visibleSize[0]) : client.x);
    const double vh = std::max(1, visibleSize[1] > 0 ? static_cast<int>(visibleSize[1]) : client.y);
    const double nx = (2.0 * x - vw) / vw, ny = (vh - 2.0 * y) / vh;
    const double a = vw / vh;
    // The square image is fitted across the longer side of the view.
    tx = nx * 0.5 * std::min(1.0, a) + 0.5;
    ty = ny * 0.5 * (a < 1.0 ? 1.0 : 1.0 / a) + 0.5;
}

void GLCanvas_cls::RenderMagnifierAndPick() {
    // A pending pick takes the place of the loupe for this frame.
    if (pickRequest) {
        ProcessPickRequest();
        return;
    }
    if (!settings.loupe) return;
    double tx = 0.5, ty = 0.5;
    WindowToImage(mouseState.x, mouseState.y, tx, ty);
    pickTable.BeginRender(viewState, GetViewAngle(), tx, ty, false);
    float viewMatrix[16];
    glGetFloatv(GL_MODELVIEW_MATRIX, viewMatrix);
    passViewState = viewState;
    passNextViewState = nextViewState;
    DrawGridAndObjects(0, 0, viewMatrix, nullptr, false, false);
    pickTable.EndRender();
}

void GLCanvas_cls::DrawFrameStatistics() {
    // Measured from the previous call, so it covers the whole time between two frames, waiting
    // included.
    const long ms = statisticsWatch.Time();
    statisticsWatch.Start();
    frameTimes[frameTimeSlot] = static_cast<int32_t>(ms);
    // The slot runs from 0 to 9 and wraps, overwriting the oldest time.
    frameTimeSlot = frameTimeSlot >= 9 ? 0 : frameTimeSlot + 1;
    float sum = 0.0f;
    for (int32_t t : frameTimes)
        sum += static_cast<float>(t);
    // Average over ten frames: ten times 20 ms sum to 200, and 10 / 200 * 1000 gives 50 fps. A sum
    // of 0 shows 0 instead of dividing by it.
    const float fps = sum > 0.0f ? 10.0f / sum * 1000.0f : 0.0f;
    const int vw = std::max(1, static_cast<int>(visibleSize[0]));
    const int vh = std::max(1, static_cast<int>(visibleSize[1]));
    const wxPoint mouse = ScreenToClient(wxGetMousePosition());
    const double nx = (2.0 * mouse.x - vw) / vw;
    const double ny = (vh - 2.0 * mouse.y) / vh;
    char line[160];
    std::snprintf(line, sizeof line, ":%ldms:%.2ffps::DebugInfo::::%f::%f", ms, static_cast<double>(fps), nx,
                  ny);
    // y down from the top of the client area.
    const ScreenOverlay overlay(GetClientSize(), true);
    glColor3f(1.0f, 1.0f, 1.0f);
    DrawBitmapText(line, 5, 22, 24);
    if (!numericEntryText.empty()) DrawBitmapText(numericEntryText.utf8_str().data(), 5, 37, 24);
}

// The text shown during a rotate or scale drag, empty when nothing is dragged. The scale values
// are the distances DrawManipulatorGuide measured, current before starting: 150 against 100 reads
// "150:100".
wxString GLCanvas_cls::DragValueText() {
    if (!ManipulatorDragging()) return wxString();
    char text[96] = "";
    const int mode = TransformMode();
    if (mode == 1)
        std::snprintf(text, sizeof text, "%gdeg", GetDragRotation(false));
    else if (mode == 2)
        std::snprintf(text, sizeof text, "%g:%g", dragDistance, dragStartDistance);
    return wxString::FromUTF8(text);
}

void GLCanvas_cls::DrawDragValueText() {
    const wxString text = DragValueText();
    if (text.empty()) return;
    // y up from the bottom of the client area: further lines go up.
    const ScreenOverlay overlay(GetClientSize(), false);
    glColor3f(1.0f, 1.0f, 1.0f);
    DrawBitmapText(text.utf8_str().data(), 5, 10, 24);
}
