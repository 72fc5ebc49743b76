/*
 * Runs an OpenGL window canvas: it sets the window up, draws it on paint events and hands mouse
 * and key input to the navigator. Construction only prepares the window and binds handlers; GL
 * work waits for a paint, which makes the context current, starts the GL layer once for the
 * program and creates the render targets once per canvas. The paint then clears the window and
 * draws the frame, while the painting flag turns away a nested paint.
 */
#include "glcanvas/clsglcanvas.h"

#include <GL/freeglut.h>

#include <cstdio>

#include <wx/dcclient.h>
#include <wx/log.h>

#include "core/clsapphooks.h"
#include "core/clsprogramstate.h"
#include "core/clsusermessage.h"
#include "mygl/clsgllayerstartup.h"
#include "platform/clsplatform.h"

// Shared by the canvases of the program, and set before the start runs, so a failed start is not
// repeated.
bool GLInitialised = false;
bool SeparateBlendAvailable = true;

GLCanvas_cls::GLCanvas_cls(wxWindow* parentWindow, const wxGLAttributes& attributes, const wxString& name)
    : GLCanvasBase_cls(parentWindow, attributes, name) {
    Initialize();
}

GLCanvas_cls::~GLCanvas_cls() {
    // GL objects go with the context current; without it only the records.
    if (GetSharedContext() && IsShownOnScreen()) SetGLContext();
    if (Platform::HasCurrentGLContext()) output.Release();
}

wxGLAttributes GLCanvas_cls::DefaultAttributes() {
    wxGLAttributes a;
    a.PlatformDefaults().RGBA().DoubleBuffer().Depth(24).Stencil(8).EndList();
    return a;
}

void GLCanvas_cls::Initialize() {
    Platform::SetDrawnBackground(*this, *wxBLACK);
    // Tells wx that the paint handler covers the whole window, so it does not erase the background
    // first and cause flicker.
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
    return true;
}

bool GLCanvas_cls::CreateRenderTargets() {
    if (targetsReady) return false;
    renderer.CreateTargets();
    output.CreateTargets();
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
    // What the draw has to tell the user (a stopped script) waits until the
    // paint handler has returned: a modal box must not open inside it.
    UserMessage::HoldTells holdTells;
    painting = true;
    // The context must be current before the GL calls below. The paint DC is dropped unused: wx
    // wants one made in a paint handler, but GL does the drawing.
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

void GLCanvas_cls::BindInput() {
    for (const wxEventType type :
         {wxEVT_LEFT_DOWN, wxEVT_LEFT_UP, wxEVT_LEFT_DCLICK, wxEVT_MIDDLE_DOWN, wxEVT_MIDDLE_UP,
          wxEVT_MIDDLE_DCLICK, wxEVT_RIGHT_DOWN, wxEVT_RIGHT_UP, wxEVT_RIGHT_DCLICK, wxEVT_MOUSEWHEEL})
        Bind(wxEventTypeTag<wxMouseEvent>(type), &GLCanvas_cls::OnMouse, this);
    Bind(wxEVT_MOTION, &GLCanvas_cls::OnMotion, this);
    Bind(wxEVT_CHAR_HOOK, &GLCanvas_cls::OnCharHook, this);
}

void GLCanvas_cls::OnMouse(wxMouseEvent& event) {
    // Key events go to the focused window, so a click or wheel turn claims the focus first.
    if (FindFocus() != this) SetFocus();
    navigator.HandleMouse(event);
}

void GLCanvas_cls::OnMotion(wxMouseEvent& event) {
    navigator.HandleMotion(event);
}

void GLCanvas_cls::OnCharHook(wxKeyEvent& event) {
    navigator.HandleCharHook(event);
}
