/*
 * Fills a splittable window's leaf with one GL canvas. A refresh word for the VIEW3D kind marks
 * the canvas for rendering before it is repainted; other words are ignored.
 */
#include "glcanvas/clsglcanvaspanel.h"

#include <wx/sizer.h>

#include "glcanvas/clsglcanvas.h"
#include "panel/clspanelkind.h"
#include "panel/clssplittablewindow.h"

GLCanvasPanel_cls::GLCanvasPanel_cls(SplittableWindow_cls* leaf) : wxPanelEX(leaf) {
    canvas = new GLCanvas_cls(this, GLCanvas_cls::DefaultAttributes());
    auto* sizer = new wxBoxSizer(wxVERTICAL);
    sizer->Add(canvas, 1, wxEXPAND);
    SetSizer(sizer);
}

void GLCanvasPanel_cls::OnRefreshWord(const wxString& word) {
    if (word != PanelKindKey(PanelKind_VIEW3D)) return;
    canvas->needsRender = true;
    canvas->Refresh(false);
}
