/*
 * Shares one GL context among the canvases, tests the display for a usable pixel format, and
 * measures how much of a canvas shows inside its parent. The shared pointer and the ownership are
 * kept apart, so a context handed to SetSharedContext is used here but not deleted. SetGLContext
 * fills the pointer when it is null and must succeed before GL calls on that canvas.
 */
#include "glcanvas/clsglcanvasbase.h"

#include <memory>
#include <utility>

#include <wx/log.h>

namespace {
// Owner of the context this file made; the shared context may be another one.
std::unique_ptr<wxGLContext>& OwnedContext() {
    static std::unique_ptr<wxGLContext> context;
    return context;
}
wxGLContext* sSharedContext = nullptr;
} // namespace

void ReleaseSharedGLContext() {
    if (!OwnedContext()) return;
    // Cleared before the delete so that the pointer cannot dangle. A context set from elsewhere
    // stays in use.
    if (sSharedContext == OwnedContext().get()) sSharedContext = nullptr;
    OwnedContext().reset();
}

wxGLContext* GLCanvasBase_cls::GetSharedContext() {
    return sSharedContext;
}

wxGLContext* GLCanvasBase_cls::SetSharedContext(wxGLContext* context) {
    std::swap(sSharedContext, context);
    return context;
}

bool GLAttributeChooser::Choose() {
    const int depths[3] = {32, 24, 0};
    for (int depth : depths) {
        // Attributes pile up in the list, so each attempt starts from an empty one.
        attributes.Reset();
        attributes.PlatformDefaults().RGBA().Stencil(1).DoubleBuffer();
        if (depth > 0) attributes.Depth(depth);
        attributes.EndList();
        if (wxGLCanvas::IsDisplaySupported(attributes)) return true;
    }
    return false;
}

GLCanvasBase_cls::GLCanvasBase_cls(wxWindow* parentWindow, const wxGLAttributes& attributes,
                                   const wxString& name)
    : wxGLCanvas(parentWindow, attributes, wxID_ANY, wxDefaultPosition, wxDefaultSize,
                 wxFULL_REPAINT_ON_RESIZE, name),
      parent(parentWindow) {
    Bind(wxEVT_SIZE, &GLCanvasBase_cls::OnSize, this);
}

bool GLCanvasBase_cls::SetGLContext() {
    if (!sSharedContext) {
        wxGLContextAttrs contextAttributes;
        // The drawing code uses glPushAttrib, which a core profile no longer has.
        contextAttributes.PlatformDefaults().CompatibilityProfile().EndList();
        OwnedContext() = std::make_unique<wxGLContext>(this, nullptr, &contextAttributes);
        sSharedContext = OwnedContext().get();
    }
    if (sSharedContext->IsOK() && SetCurrent(*sSharedContext)) return true;
    wxLogMessage("GLCanvasBase_cls::SetGLContext: Set Current Failed\n");
    return false;
}

void GLCanvasBase_cls::UpdateVisibleSize() {
    // Both rectangles are in screen coordinates: a 400 wide canvas starting 100 inside a 300 wide
    // parent has a visible width of 200.
    const wxRect own(ClientToScreen(wxPoint(0, 0)), GetSize());
    wxRect outer = own;
    if (parent) outer = wxRect(parent->ClientToScreen(wxPoint(0, 0)), parent->GetSize());
    if (!own.Intersects(outer)) {
        visibleSize[0] = visibleSize[1] = 0;
        return;
    }
    const wxRect both = own.Intersect(outer);
    visibleSize[0] = both.GetWidth();
    visibleSize[1] = both.GetHeight();
}

void GLCanvasBase_cls::OnSize(wxSizeEvent& event) {
    if (IsShownOnScreen()) UpdateVisibleSize();
    event.Skip();
}
