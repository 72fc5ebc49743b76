#pragma once
#include <vector>

#include <wx/colour.h>
#include <wx/string.h>

#include "core/clsconflistcontainer.h"

class wxDC;
class wxWindow;

// The named theme colours of every panel, control and GL drawing routine. An
// ordinary settings list, so it is saved in project text, read back from it
// and edited with undo like any other settings block.
class ColorProvider : public ConfListContainer_cls {
public:
    ColorProvider();

    // "Null" gives the invalid colour, "Black" black; any other name is an
    // item key without its "="; unknown names give grey.
    wxColour GetColour(const wxString& name) const;
    // Red, green, blue in 0..1, then 1.0 when withAlpha.
    std::vector<float> GetColourRGBA(const wxString& name, bool withAlpha) const;
    void SetGLColour(const wxString& name) const;
    void SetBackground(wxWindow* window, const wxString& name) const;
    // For panels, which are painted from the colour alone
    // (Platform::SetDrawnBackground).
    void SetPanelBackground(wxWindow* window, const wxString& name) const;
    void SetBrush(wxDC& dc, const wxString& name) const;
    void SetTextColour(wxDC& dc, bool selected) const;
    // New value text for the named item, recorded as one undo step.
    void SetColourText(const wxString& name, const wxString& text);

    ConfItem* FindColourItem(const wxString& name) const;

    ConfItem mGuideObject{ConfItemKind_IntVector};
    ConfItem mActive{ConfItemKind_IntVector};
    ConfItem mSelected{ConfItemKind_IntVector};
    ConfItem mTextActive{ConfItemKind_IntVector};
    ConfItem mTextSelected{ConfItemKind_IntVector};
    ConfItem mText{ConfItemKind_IntVector};
    ConfItem mTextWeak{ConfItemKind_IntVector};
    ConfItem mError{ConfItemKind_IntVector};
    ConfItem mWarning{ConfItemKind_IntVector};
    ConfItem mBasePanel{ConfItemKind_IntVector};
    ConfItem mEditPanel{ConfItemKind_IntVector};
    ConfItem mBarPanel{ConfItemKind_IntVector};
    ConfItem mTextPanel{ConfItemKind_IntVector};
    ConfItem mGLBG{ConfItemKind_IntVector};
    ConfItem mMaskBG{ConfItemKind_IntVector};
    ConfItem mGLGrid{ConfItemKind_IntVector};
    ConfItem mClrX{ConfItemKind_IntVector};
    ConfItem mClrY{ConfItemKind_IntVector};
    ConfItem mClrZ{ConfItemKind_IntVector};
    ConfItem mGLBGAlphaType{ConfItemKind_Choice};
};

// a·(1 − t) + b·t per channel, opaque; t above 1 first brightens b by t.
wxColour MixColour(const wxColour& a, const wxColour& b, double t);

// The theme colours, owned by the program-wide objects.
inline ColorProvider* gColorProvider = nullptr;
