#pragma once
#include "panel/clswxpanelex.h"

class GLCanvas_cls;
class SplittableWindow_cls;

// The dockable 3D view: one canvas filling the panel, drawn again when the
// scene or the render settings post a refresh of the view.
class GLCanvasPanel_cls : public wxPanelEX {
public:
    explicit GLCanvasPanel_cls(SplittableWindow_cls* leaf);
    ~GLCanvasPanel_cls() override = default;

    GLCanvas_cls* GetCanvas() const { return canvas; }

protected:
    void OnRefreshWord(const wxString& word) override;

private:
    GLCanvas_cls* canvas = nullptr; // a child window, owned by the panel
};
