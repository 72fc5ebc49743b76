// The floor of starting a window program with a 3D view: a frame with one GL
// canvas that clears and swaps when painted, nothing else. The start-up
// benchmark starts it in turn with the program.
#include <wx/app.h>
#include <wx/dcclient.h>
#include <wx/frame.h>
#include <wx/glcanvas.h>

#include <GL/gl.h>

namespace {

class Canvas : public wxGLCanvas {
public:
    Canvas(wxWindow* parent, const wxGLAttributes& attrs) : wxGLCanvas(parent, attrs) {
        Bind(wxEVT_PAINT, &Canvas::OnPaint, this);
    }

private:
    void OnPaint(wxPaintEvent&) {
        wxPaintDC dc(this);
        if (!mContext) {
            wxGLContextAttrs c;
            c.PlatformDefaults().CompatibilityProfile().EndList();
            mContext = new wxGLContext(this, nullptr, &c);
        }
        SetCurrent(*mContext);
        const wxSize size = GetClientSize();
        glViewport(0, 0, size.x, size.y);
        glClearColor(0.2f, 0.2f, 0.25f, 1.0f);
        glClear(GL_COLOR_BUFFER_BIT | GL_DEPTH_BUFFER_BIT);
        SwapBuffers();
    }
    wxGLContext* mContext = nullptr;

public:
    ~Canvas() override { delete mContext; }
};

class App : public wxApp {
public:
    bool OnInit() override {
        auto* frame = new wxFrame(nullptr, wxID_ANY, "GL frame", wxDefaultPosition, wxSize(1280, 800));
        wxGLAttributes a;
        a.PlatformDefaults().RGBA().DoubleBuffer().Depth(24).Stencil(8).EndList();
        new Canvas(frame, a);
        frame->Show();
        return true;
    }
};

} // namespace

wxIMPLEMENT_APP(App);
