#pragma once
#include <wx/glcanvas.h>

// Deletes the context SetGLContext made, while the display is still open; a
// context set from elsewhere stays with its owner.
void ReleaseSharedGLContext();

// Pixel-format test of the display: whether a canvas can be made at all.
class GLAttributeChooser {
public:
    // True when the display supports a double-buffered format with stencil,
    // trying 32-bit depth, then 24-bit depth, then no depth request.
    bool Choose();

private:
    wxGLAttributes attributes;
};

// The GUI library's GL canvas with the part of it that is visible inside its
// parent and the shared context.
class GLCanvasBase_cls : public wxGLCanvas {
public:
    GLCanvasBase_cls(wxWindow* parent, const wxGLAttributes& attributes, const wxString& name);
    ~GLCanvasBase_cls() override = default;

    // The one GL context of all canvases, so textures, buffers, programs and
    // meshes are valid in every 3D view. Made by the first SetGLContext and
    // kept for the program's life; a process that already has a compatible
    // context (one made elsewhere on the same display) may set it before the
    // first paint. Returns the previous one.
    static wxGLContext* GetSharedContext();
    static wxGLContext* SetSharedContext(wxGLContext* context);
    // Makes the shared context current on this canvas, creating it at the
    // first call; a failed switch is logged and drawing goes on.
    bool SetGLContext();
    // The size of the intersection of this canvas and its parent on screen.
    void UpdateVisibleSize();
    void OnSize(wxSizeEvent& event);

    int GetVisibleWidth() const { return visibleSize[0]; }
    int GetVisibleHeight() const { return visibleSize[1]; }

protected:
    wxWindow* parent = nullptr;
    int visibleSize[2] = {0, 0};
};
