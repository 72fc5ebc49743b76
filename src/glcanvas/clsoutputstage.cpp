// The output half of a frame: stereo composition, capture for saving,
// presentation on the window, overlays, statistics and the hand-over to the
// save ring.
#include <GL/freeglut.h>
#include <GL/glu.h>

#include <algorithm>
#include <cstdio>

#include <wx/log.h>
#include <wx/utils.h>

#include "core/clsapphooks.h"
#include "core/clschoicevalues.h"
#include "core/clsprogramstate.h"
#include "core/clsrequire.h"
#include "filter/clsrenderoutputsettings.h"
#include "glcanvas/clsframerenderer.h"
#include "glcanvas/clsglcanvas.h"
#include "glcanvas/clsoutputstage.h"
#include "glsl/clsshaderlibrary.h"
#include "mygl/clsglextention.h"
#include "mygl/clsimagesavering.h"
#include "mygl/clspicknametable.h"
#include "param/clstimectrl.h"
#include "sceneobj/clssceneobj.h"
#include "sceneobj/clssceneobjctrl.h"
#include "sceneobj/object/clscamera.h"

namespace {

// Names the targets that outlive a frame. IsKeptImage relies on this list, so a new long-lived
// target that reaches the frame's image pointers has to be recognised there, or ReleaseFrameImage
// deletes it.
bool IsPersistentName(const wxString& name) {
    return name == "mpCFBORenderOut" || name == "mpCFBOforNavigatorLayer" || name == "mpCStereoBuffer0" ||
           name == "mpCStereoBuffer1";
}

// One eye over the whole output with a colour mask, for the anaglyph modes.
void DrawMaskedEye(GLFrameBuffer& eye, int side, GLboolean r, GLboolean g, GLboolean b) {
    // The mask lets each eye write its own colour channels, so the second eye does not wipe out
    // the first. It stays set on return, and ComposeStereo opens it again after both eyes.
    glColorMask(r, g, b, GL_TRUE);
    glColor4f(1.0f, 1.0f, 1.0f, 1.0f);
    eye.DrawQuad(side, side, side, side, 0, 0, true, 0.0f, 0.0f, GL_DECAL);
}

// An object without the key reads as 0, the same as a switched-off flag or an empty size.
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
    ScreenOverlay(const wxSize& client, bool yDown) {
        // Saves the viewport, enable flags and current matrix mode. The matrix stacks are not
        // covered by it, so both matrices are pushed separately below.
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
    ~ScreenOverlay() {
        // Pops the modelview matrix first, which relies on the code in between leaving
        // GL_MODELVIEW current. The attributes go last, as they also restore the matrix mode found
        // on entry.
        glPopMatrix();
        glMatrixMode(GL_PROJECTION);
        glPopMatrix();
        glMatrixMode(GL_MODELVIEW);
        glPopAttrib();
    }
    ScreenOverlay(const ScreenOverlay&) = delete;
    ScreenOverlay& operator=(const ScreenOverlay&) = delete;
};

// Each glutBitmapCharacter moves the raster position on, so it is set only at the start of a line.
// The colour is latched by glRasterPos, so callers must set it beforehand. The step follows the
// overlay's y direction: from 22 with step 24 the second line is at 46, lower on the screen when y
// points down and higher when it points up.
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

// Draws the frame's images into the capture slots with the same fit the screen uses. With a count
// of 2 each slot takes its own eye; otherwise the one slot takes the first source. Slots or
// sources that are missing are passed over.
void CaptureFrameImages(GLFrameBuffer* const sources[2], std::unique_ptr<GLFrameBuffer> slots[2], int fit,
                        int count) {
    for (int i = 0; i < count && i < 2; ++i) {
        GLFrameBuffer* target = slots[i].get();
        GLFrameBuffer* source = sources[count == 2 ? i : 0];
        if (!target || !source) continue;
        // End is called after a failed Begin as well, and the other slot is still tried.
        if (!target->Begin(true)) {
            target->End();
            continue;
        }
        ClearWithThemeColour("GLBG");
        glPushAttrib(GL_ALL_ATTRIB_BITS);
        glDisable(GL_LIGHTING);
        glDisable(GL_DEPTH_TEST);
        glEnable(GL_BLEND);
        // Blends over the GLBG colour just cleared, which therefore shows through wherever the
        // image is transparent.
        glBlendFunc(GL_SRC_ALPHA, GL_ONE_MINUS_SRC_ALPHA);
        ShaderLibrary* shaders = gShaderLibrary;
        // The shader library is optional; without it the image is drawn by the fixed pipeline.
        if (shaders) shaders->UseClampAlpha();
        glColor4f(1.0f, 1.0f, 1.0f, 1.0f);
        source->DrawFitted(target->GetWidth(), target->GetHeight(), fit, 0);
        if (shaders) shaders->Unbind();
        glPopAttrib();
        target->End();
    }
}

OutputStage_cls::OutputStage_cls(GLCanvas_cls& owner) : canvas(owner) {}

OutputStage_cls::~OutputStage_cls() = default;

// Creates a texture, so the GL context must be current.
void OutputStage_cls::CreateTargets() {
    MakeOverlayIcon();
}

void OutputStage_cls::Release() {
    overlayButton.Release();
    navigatorLayer.reset();
}

bool OutputStage_cls::IsOutputView() const {
    const int active = AppHooks::GetActiveViewId();
    // Without an application there is one view, and it is the output view.
    if (active == -1) return true;
    // The active id may belong to the canvas itself or to the window that holds it, so both are
    // compared.
    return canvas.GetId() == active || (canvas.GetParent() && canvas.GetParent()->GetId() == active);
}

// Combines two eye images into one square output according to the stereo mode. DrawManipulatorOver
// calls it again after drawing into the eyes, so it has to start from a clean target each time.
void OutputStage_cls::ComposeStereo(GLFrameBuffer* eyes[2], GLFrameBuffer& output, int stereoMode) {
    if (!output.Begin(true)) {
        output.End();
        return;
    }
    // Transparent black is the starting point, and remains the result when an eye is missing or
    // the mode draws nothing here.
    glClearColor(0.0f, 0.0f, 0.0f, 0.0f);
    glClear(GL_COLOR_BUFFER_BIT | GL_DEPTH_BUFFER_BIT | GL_STENCIL_BUFFER_BIT);
    const int side = output.GetWidth();
    if (eyes[0] && eyes[1]) {
        if (stereoMode == EyeType_RedCyan || stereoMode == EyeType_YellowBlue) {
            glPushAttrib(GL_ALL_ATTRIB_BITS);
            // The anaglyph modes start from opaque black, so channels an eye leaves dark stay
            // black instead of transparent.
            glClearColor(0.0f, 0.0f, 0.0f, 1.0f);
            glClear(GL_COLOR_BUFFER_BIT);
            glEnable(GL_BLEND);
            glBlendFunc(GL_SRC_ALPHA, GL_ONE_MINUS_SRC_ALPHA);
            glDisable(GL_LIGHTING);
            glDisable(GL_DEPTH_TEST);
            if (stereoMode == EyeType_RedCyan) {
                // The first eye fills red, the second green and blue.
                DrawMaskedEye(*eyes[0], side, GL_TRUE, GL_FALSE, GL_FALSE);
                DrawMaskedEye(*eyes[1], side, GL_FALSE, GL_TRUE, GL_TRUE);
            } else {
                // The first eye fills red and green, which together make yellow, and the second
                // fills blue.
                DrawMaskedEye(*eyes[0], side, GL_TRUE, GL_TRUE, GL_FALSE);
                DrawMaskedEye(*eyes[1], side, GL_FALSE, GL_FALSE, GL_TRUE);
            }
            // Undoes the mask left by DrawMaskedEye.
            glColorMask(GL_TRUE, GL_TRUE, GL_TRUE, GL_TRUE);
            glPopAttrib();
        } else if (stereoMode == EyeType_SideBySide) {
            glPushAttrib(GL_ALL_ATTRIB_BITS);
            glDisable(GL_LIGHTING);
            glDisable(GL_DEPTH_TEST);
            // Each eye is squeezed to half the width: an output 2048 wide shows the first from 0
            // and the second from 1024, both 1024 wide and full height.
            eyes[0]->DrawQuad(side, side, side / 2, side, 0, 0, false, 0.0f, 0.0f, GL_MODULATE);
            eyes[1]->DrawQuad(side, side, side / 2, side, side / 2, 0, false, 0.0f, 0.0f, GL_MODULATE);
            glPopAttrib();
        }
        // "LINE BY LINE" and "QUAD BUFFERING" leave the output transparent:
        // the screen interlaces the eyes itself, and saving takes each eye.
    }
    output.End();
}

std::array<int32_t, 2> OutputStage_cls::GetOutputImageSize() const {
    // A view camera with its overwrite flag set decides the image size; otherwise the render
    // output settings do. Both saving paths ask here, so separate eyes and scanline pairs come out
    // at the same size.
    if (const Camera_cls* camera = canvas.GetViewCamera()) {
        const SceneObj_cls& object = *camera;
        if (ItemInt(object, "OverwriteGeometry=") != 0)
            return {static_cast<int32_t>(ItemInt(object, "Width=")),
                    static_cast<int32_t>(ItemInt(object, "Height="))};
    }
    const RenderOutputSettings& output = REQUIRE_GLOBAL(gRenderOutputSettings);
    return {static_cast<int32_t>(output.mWidth.GetInt()), static_cast<int32_t>(output.mHeight.GetInt())};
}

// The variant goes into the file name: 0 for a single image, 1 and 2 for the two eyes. The name
// also depends on the current sub-frame, so this must run before time moves on.
bool OutputStage_cls::SaveCapture(GLFrameBuffer& capture, int variant) {
    RenderOutputSettings& output = REQUIRE_GLOBAL(gRenderOutputSettings);
    const wxString name = output.GetFileSequence().GetFileName(
        REQUIRE_GLOBAL(gTimeCtrl).GetCurrentSubFrameIndex(), variant, wxString());
    const std::array<int32_t, 2> size = GetOutputImageSize();
    return REQUIRE_GLOBAL(gImageSaveRing)
        .SaveFrame(capture, size[0], size[1], name, output.mImageAlpha.GetInt() != 0);
}

void OutputStage_cls::SaveFrameHook(int captureCount, std::unique_ptr<GLFrameBuffer> captures[2],
                                    int stereoMode, int stereoOutput) {
    // No first capture means that this frame was not meant for saving.
    if (!captures[0]) return;
    TimeCtrl& time = REQUIRE_GLOBAL(gTimeCtrl);
    if (time.mFrameDataPending) {
        // Some data of this frame's time was not ready: saving it would keep
        // a picture the user did not set up. The run waits for the frame,
        // which is drawn again once the data is there.
        captures[0].reset();
        captures[1].reset();
        time.mFrameDrawn = false;
        return;
    }
    // One capture holds the finished picture. Two are saved as separate files, except for
    // line-by-line stereo with composed output, where the ring joins them into a single interlaced
    // image.
    if (captureCount == 1) {
        SaveCapture(*captures[0], 0);
    } else if (stereoMode != EyeType_LineByLine || stereoOutput != StereoOutput_Composed) {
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
    // The captures belong to this one frame and are freed once the ring has been called.
    captures[0].reset();
    captures[1].reset();
    // The pending-data path returns before this line, so a single-frame run goes on until its
    // frame has been handed over for saving.
    if (time.mSingleFrameOutput) time.StopPlay();
}

void OutputStage_cls::ReleaseFrameImage(const FrameResult& frame, GLFrameBuffer* image) {
    if (!image || IsKeptImage(frame, image)) return;
    // Unnamed images the filter stack returns belong to the frame.
    delete image;
}

void OutputStage_cls::PresentOutput(const FrameResult& frame, int fit) {
    GLFrameBuffer* const* filteredEyes = frame.filteredEyes;
    GLFrameBuffer* finalOutput = frame.finalOutput;
    const wxSize client = canvas.GetClientSize();
    const int cw = client.x, ch = client.y;
    // Until the visible height has been computed, the client height stands in for it.
    const int vh = canvas.GetVisibleHeight() > 0 ? canvas.GetVisibleHeight() : ch;
    // The frame was rendered into off-screen targets; from here on the window itself is drawn to.
    glBindFramebuffer(GL_FRAMEBUFFER, 0);
    glViewport(0, 0, cw, ch);
    ClearWithThemeColour("MaskBG");
    glPushAttrib(GL_ALL_ATTRIB_BITS);
    glDisable(GL_LIGHTING);
    glDisable(GL_DEPTH_TEST);
    if (frame.eyeCount == 2 && frame.stereoMode == EyeType_LineByLine && filteredEyes[0] && filteredEyes[1]) {
        // Half the difference between client and visible height: 1000 and 900 give a shift of 50.
        // Both eyes use it, so their rows line up.
        const int shift = (ch - vh) / 2;
        // The first eye covers all rows; the second then replaces every other one through the
        // stencil.
        filteredEyes[0]->DrawFitted(cw, ch, fit, shift);
        glEnable(GL_STENCIL_TEST);
        PushPixelOrtho(cw, ch);
        glClearStencil(0);
        glClear(GL_STENCIL_BUFFER_BIT);
        // Writes 1 wherever a line is drawn, while colour and depth are masked off, so the lines
        // mark the stencil and leave the picture untouched.
        glStencilFunc(GL_ALWAYS, 1, 0xFF);
        glStencilOp(GL_REPLACE, GL_REPLACE, GL_REPLACE);
        glColorMask(GL_FALSE, GL_FALSE, GL_FALSE, GL_FALSE);
        glDepthMask(GL_FALSE);
        glLineWidth(1.0f);
        glBegin(GL_LINES);
        // The half pixel puts each line on the centre of its row, so that rows 0, 2, 4 and so on
        // are marked without spilling into their neighbours.
        for (int y = 0; y < ch; y += 2) {
            glVertex2f(0.0f, y + 0.5f);
            glVertex2f(static_cast<float>(cw), y + 0.5f);
        }
        glEnd();
        glColorMask(GL_TRUE, GL_TRUE, GL_TRUE, GL_TRUE);
        glDepthMask(GL_TRUE);
        // From here the stencil is only tested; drawing the second eye must not alter the marks.
        glStencilOp(GL_KEEP, GL_KEEP, GL_KEEP);
        // Takes off the two matrices PushPixelOrtho put on, ending in modelview mode as the
        // drawing below expects.
        glPopMatrix();
        glMatrixMode(GL_PROJECTION);
        glPopMatrix();
        glMatrixMode(GL_MODELVIEW);
        // Lets the second eye through on the marked rows alone.
        glStencilFunc(GL_EQUAL, 1, 0xFF);
        filteredEyes[1]->DrawFitted(cw, ch, fit, shift);
        glDisable(GL_STENCIL_TEST);
    } else if (finalOutput && finalOutput->GetName() != 0) {
        // The image is square. With fit 0 its side is the client width: at 1600 by 900 it is drawn
        // 1600 high from y -350, cutting 350 pixels off top and bottom. Otherwise its side is the
        // height: at 800 by 1200 it starts at x -200. The last term takes account of a visible
        // area lower than the client area.
        if (fit == 0)
            finalOutput->DrawQuad(cw, ch, cw, cw, 0, -(cw - ch) / 2 - (ch - vh) / 2, false, 0.0f, 0.0f,
                                  GL_MODULATE);
        else
            finalOutput->DrawQuad(cw, ch, ch, ch, (cw - ch) / 2, -(ch - vh) / 2, false, 0.0f, 0.0f,
                                  GL_MODULATE);
    }
    glPopAttrib();
}

// An image counts as kept when the renderer holds it, when it is the frame's stereo output, or
// when its name is on the persistent list. The pointer must not be null, as its name is read;
// callers check that first.
bool OutputStage_cls::IsKeptImage(const FrameResult& frame, const GLFrameBuffer* image) const {
    return canvas.Renderer().IsKeptTarget(image) || image == frame.stereoOutput.get() ||
           IsPersistentName(image->GetTargetName());
}

// Gives back an image that may be drawn on: the image itself when it belongs to the frame,
// otherwise a copy. The copy is a raw pointer the caller must store in the frame, where
// ReleaseFrameImage later deletes it. Null means that the copy could not be made.
GLFrameBuffer* OutputStage_cls::OverlayImage(const FrameResult& frame, GLFrameBuffer* image) {
    if (!image || !IsKeptImage(frame, image)) return image;
    // A kept target is shown again by frames that do not render the scene:
    // an overlay drawn into it would stay there, at its old place.
    auto copy = std::make_unique<GLFrameBuffer>(image->GetWidth(), image->GetHeight(), &canvas, "");
    copy->SetRequestedSize(image->GetWidth(), image->GetHeight());
    copy->SetRequestedBits(8);
    if (!copy->MakeFBO(true, false) || !copy->Begin(true)) {
        copy->End();
        return nullptr;
    }
    glPushAttrib(GL_ALL_ATTRIB_BITS);
    glDisable(GL_LIGHTING);
    glDisable(GL_DEPTH_TEST);
    // Blending off and GL_REPLACE carry the pixels over unchanged, transparent parts included.
    glDisable(GL_BLEND);
    glColor4f(1.0f, 1.0f, 1.0f, 1.0f);
    image->DrawQuad(image->GetWidth(), image->GetHeight(), image->GetWidth(), image->GetHeight(), 0, 0, true,
                    0.0f, 0.0f, GL_REPLACE);
    glPopAttrib();
    copy->End();
    return copy.release();
}

void OutputStage_cls::DrawManipulatorOver(FrameResult& frame) {
    Manipulator_cls& manipulator = canvas.Manipulator();
    // Comes before the early return, so the manipulator is told of a new frame even when it is not
    // shown.
    manipulator.BeginFrame();
    SceneObj_cls* active = REQUIRE_GLOBAL(gSceneObjCtrl).GetActiveObject();
    if (!manipulator.Shows(active)) return;
    GLFrameBuffer** filteredEyes = frame.filteredEyes;
    // In stereo the manipulator goes into each eye, because the combined picture can no longer
    // take it at the right depth. The output is then composed again from the new eyes.
    if (frame.eyeCount == 2 && filteredEyes[0] && filteredEyes[1] && frame.stereoOutput) {
        for (int e = 0; e < 2; ++e) {
            GLFrameBuffer* image = OverlayImage(frame, filteredEyes[e]);
            // If no copy could be made, this eye keeps its image and is shown without the
            // manipulator.
            if (!image) continue;
            filteredEyes[e] = image;
            manipulator.Draw(*image, active, frame.passAngle, frame.nearDist, frame.farDist);
        }
        ComposeStereo(filteredEyes, *frame.stereoOutput, frame.stereoMode);
        frame.finalOutput = frame.stereoOutput.get();
    } else if (frame.eyeCount == 1 && frame.finalOutput) {
        if (GLFrameBuffer* image = OverlayImage(frame, frame.finalOutput)) {
            frame.finalOutput = image;
            manipulator.Draw(*image, active, frame.passAngle, frame.nearDist, frame.farDist);
        }
    }
}

// Finishes a rendered frame: captures, manipulator, window, overlays, swap, saving. The order is
// binding: captures come before the manipulator so that it stays out of saved files, and the image
// pointers are released only after the window has been drawn.
void OutputStage_cls::Run(FrameResult& frame) {
    const wxSize client = canvas.GetClientSize();
    const int vw = canvas.GetVisibleWidth() > 0 ? canvas.GetVisibleWidth() : client.x;
    const int vh = canvas.GetVisibleHeight() > 0 ? canvas.GetVisibleHeight() : client.y;
    // Fit 0 spreads the square image over the width and 1 over the height, whichever is longer:
    // 1600 by 900 gives 0. The fisheye types take the opposite, here 1, so the square is 900 high
    // and its circle is not cut.
    int fit = vw < vh ? 1 : 0;
    // Circular images stay whole.
    if (frame.wideType == CameraType_Fisheye4 || frame.wideType == CameraType_Fisheye3 ||
        frame.wideType == CameraType_SphericalFisheye)
        fit = 1 - fit;
    GLFrameBuffer** filteredEyes = frame.filteredEyes;
    if (frame.captures[0]) {
        GLFrameBuffer* const sources[2] = {frame.captureCount == 2 ? filteredEyes[0] : frame.finalOutput,
                                           frame.captureCount == 2 ? filteredEyes[1] : nullptr};
        CaptureFrameImages(sources, frame.captures, fit, frame.captureCount);
    }
    // The manipulator goes on the screen's image only, after the captures.
    DrawManipulatorOver(frame);
    PresentOutput(frame, fit);
    if (frame.eyeCount == 2) {
        ReleaseFrameImage(frame, filteredEyes[0]);
        // Both eyes may point to the same image, which must be deleted only once.
        if (filteredEyes[1] != filteredEyes[0]) ReleaseFrameImage(frame, filteredEyes[1]);
    }
    // The final output may be one of the eyes, already dealt with above.
    if (frame.finalOutput != filteredEyes[0] && frame.finalOutput != filteredEyes[1])
        ReleaseFrameImage(frame, frame.finalOutput);
    // The pointers may refer to deleted images by now, so they are cleared before anyone can use
    // them again.
    filteredEyes[0] = filteredEyes[1] = nullptr;
    frame.finalOutput = nullptr;
    // Freed after the releases, because IsKeptImage compares against this pointer to keep
    // ReleaseFrameImage from deleting it a second time.
    frame.stereoOutput.reset();
    GLCheckError_cls::CheckGLError("PAINT END");
    // Must come before DrawOverlays, which shows the magnifier image made here.
    RenderMagnifierAndPick();
    const wxSize shown = canvas.GetClientSize();
    DrawOverlays(shown.x, shown.y);
    GLCheckError_cls::CheckGLError("DRAW ON SCREEN");
    DrawFrameStatistics();
    DrawDragValueText();
    glFlush();
    canvas.SwapBuffers();
    const RenderOutputSettings* output = gRenderOutputSettings;
    // Saving reads the captures and not the window, so it can wait until the picture has been
    // shown. Without output settings the composed form is assumed.
    SaveFrameHook(frame.captureCount, frame.captures, frame.stereoMode,
                  output ? static_cast<int>(output->mStereoOutput.GetInt()) : StereoOutput_Composed);
}

void OutputStage_cls::WindowToImage(int x, int y, double& tx, double& ty) const {
    const wxSize client = canvas.GetClientSize();
    // At least 1, so that a window without size does not divide by zero.
    const double vw = std::max(1, canvas.GetVisibleWidth() > 0 ? canvas.GetVisibleWidth() : client.x);
    const double vh = std::max(1, canvas.GetVisibleHeight() > 0 ? canvas.GetVisibleHeight() : client.y);
    // Window pixels become -1 to 1 with y turned to point up. In a 1600 by 800 view the point
    // (1200, 0) gives 0.5 and 1; with an aspect of 2 it lands at tx 0.75 and ty 0.75, since the
    // view shows only the middle half of the square's height.
    const double nx = (2.0 * x - vw) / vw, ny = (vh - 2.0 * y) / vh;
    const double a = vw / vh;
    // The square image is fitted across the longer side of the view.
    tx = nx * 0.5 * std::min(1.0, a) + 0.5;
    ty = ny * 0.5 * (a < 1.0 ? 1.0 : 1.0 / a) + 0.5;
}

void OutputStage_cls::RenderMagnifierAndPick() {
    Navigator_cls& navigator = canvas.Navigator();
    // A frame with a pick request performs the pick and leaves the magnifier image as it was.
    if (navigator.PickRequested()) {
        navigator.ProcessPickRequest();
        return;
    }
    if (!canvas.Settings().loupe) return;
    double tx = 0.5, ty = 0.5;
    WindowToImage(navigator.Mouse().x, navigator.Mouse().y, tx, ty);
    canvas.Renderer().RenderMagnifier(tx, ty);
}

void OutputStage_cls::DrawFrameStatistics() {
    // The time since the previous call, so it covers the whole span between two frames and not
    // just the drawing.
    const long ms = statisticsWatch.Time();
    statisticsWatch.Start();
    frameTimes[frameTimeSlot] = static_cast<int32_t>(ms);
    // The last ten times are kept in a ring, the slot going from 9 back to 0.
    frameTimeSlot = frameTimeSlot >= 9 ? 0 : frameTimeSlot + 1;
    float sum = 0.0f;
    for (int32_t t : frameTimes)
        sum += static_cast<float>(t);
    // Ten frames over their total in milliseconds: a sum of 200 gives 50 fps. A sum of 0 shows 0
    // instead of dividing by it.
    const float fps = sum > 0.0f ? 10.0f / sum * 1000.0f : 0.0f;
    const int vw = std::max(1, canvas.GetVisibleWidth());
    const int vh = std::max(1, canvas.GetVisibleHeight());
    const wxPoint mouse = canvas.ScreenToClient(wxGetMousePosition());
    // The same -1 to 1 range as in WindowToImage, for the pointer's current position.
    const double nx = (2.0 * mouse.x - vw) / vw;
    const double ny = (vh - 2.0 * mouse.y) / vh;
    char head[64];
    std::snprintf(head, sizeof head, ":%ldms:%.2ffps::DebugInfo::", ms, static_cast<double>(fps));
    char tail[96];
    std::snprintf(tail, sizeof tail, "::%f::%f", nx, ny);
    // Only the short head and tail use fixed buffers; the debug text may be of any length.
    const std::string line = head + std::string(GetDebugInfoText().utf8_string()) + tail;
    // y down from the top of the client area.
    const ScreenOverlay overlay(canvas.GetClientSize(), true);
    glColor3f(1.0f, 1.0f, 1.0f);
    DrawBitmapText(line.c_str(), 5, 22, 24);
    const wxString& entry = canvas.Navigator().NumericEntryText();
    // The typed entry appears 15 pixels below the statistics line while it is being edited.
    if (!entry.empty()) DrawBitmapText(entry.utf8_str().data(), 5, 37, 24);
}

void OutputStage_cls::DrawDragValueText() {
    const wxString text = canvas.Manipulator().DragValueText();
    if (text.empty()) return;
    // y up from the bottom of the client area: further lines go up.
    const ScreenOverlay overlay(canvas.GetClientSize(), false);
    glColor3f(1.0f, 1.0f, 1.0f);
    // The first line sits 10 pixels above the bottom edge, a second one at 34.
    DrawBitmapText(text.utf8_str().data(), 5, 10, 24);
}

void OutputStage_cls::DrawOverlays(int width, int height) {
    constexpr int kNavigatorShown = 96;
    const CanvasViewSettings& settings = canvas.Settings();
    if (settings.displayNavigator) {
        DrawNavigatorLayer(navigatorLayer, canvas.Renderer().View());
        // Sets the window's viewport again, whatever the drawing of the navigator layer has left
        // behind.
        glViewport(0, 0, width, height);
        navigatorLayer->DrawQuad(width, height, kNavigatorShown, kNavigatorShown, 0, 0, false, 0.0f, 0.0f,
                                 GL_MODULATE);
    }
    GLFrameBuffer* magnifier = canvas.Renderer().GetMagnifierImage();
    // The loupe can be on before a magnifier image exists, so both are checked.
    if (settings.loupe && magnifier) {
        // The magnified spot, beside the navigator at the bottom.
        const int vw = canvas.GetVisibleWidth() > 0 ? canvas.GetVisibleWidth() : width;
        const int vh = canvas.GetVisibleHeight() > 0 ? canvas.GetVisibleHeight() : height;
        glViewport(0, 0, vw, vh);
        magnifier->DrawQuad(vw, vh, PickNameTable::kTargetSize, PickNameTable::kTargetSize, 64, 4, false,
                            0.0f, 0.0f, GL_REPLACE);
        // The magnifier used the visible size; the side button needs the full client area again.
        glViewport(0, 0, width, height);
    }
    if (settings.showSideButton) {
        PushPixelOrtho(width, height);
        // The button draws with the same window size the mouse handlers use for their hit test, so
        // the picture and the clickable area agree.
        overlayButton.windowWidth = width;
        overlayButton.windowHeight = height;
        overlayButton.Draw();
        glPopMatrix();
        glMatrixMode(GL_PROJECTION);
        glPopMatrix();
        glMatrixMode(GL_MODELVIEW);
    }
}

// The side-panel icon: three white bars on a transparent ground.
void OutputStage_cls::MakeOverlayIcon() {
    constexpr int kSide = 32;
    // Zero bytes make each pixel transparent until a bar covers it.
    std::vector<unsigned char> pixels(kSide * kSide * 4, 0);
    for (int y = 0; y < kSide; ++y)
        for (int x = 6; x < kSide - 6; ++x) {
            // The bars repeat every 8 rows from row 7 and are 3 high: rows 7 to 9, 15 to 17 and 23
            // to 25. The test for y below 7 is needed because the remainder is negative there and
            // would pass as part of a bar.
            const int band = (y - 7) % 8;
            if (y < 7 || y >= kSide - 6 || band > 2) continue;
            unsigned char* p = &pixels[static_cast<size_t>(y * kSide + x) * 4];
            p[0] = p[1] = p[2] = p[3] = 255;
        }
    GLuint name = 0;
    glGenTextures(1, &name);
    glBindTexture(GL_TEXTURE_2D, name);
    // Rows of 32 RGBA pixels are 128 bytes, a multiple of 4. The alignment is set here because
    // other uploads may have changed it.
    glPixelStorei(GL_UNPACK_ALIGNMENT, 4);
    glTexImage2D(GL_TEXTURE_2D, 0, GL_RGBA, kSide, kSide, 0, GL_RGBA, GL_UNSIGNED_BYTE, pixels.data());
    glBindTexture(GL_TEXTURE_2D, 0);
    // The button holds the texture name from here on, and Release tells it to let go.
    overlayButton.SetTexture(name);
    overlayButton.width = overlayButton.height = kSide;
}

// ---------------------------------------------------------------------------
