#pragma once
// A strip of icons of which exactly one is selected; a pick is posted to the
// parent as a combo-box command.
#include <cstdint>

#include <wx/arrstr.h>
#include <wx/panel.h>

class wxDC;

class IconSelector_cls : public wxPanel {
public:
    // The id is not used: the panel gets an automatic id.
    IconSelector_cls(wxWindow* parent, wxWindowID id, int selected, const wxArrayString& iconIds,
                     const wxPoint& pos = wxDefaultPosition, const wxSize& size = wxDefaultSize);

    void OnPaint(wxPaintEvent& event);
    void OnMouse(wxMouseEvent& event);
    void Draw(wxDC& dc);
    // The caption shown beside the strip.
    wxString CaptionText() const;
    // Selects the icon under x (a left press there); false beyond the last icon.
    bool PickAt(int x);
    // The icon under x, or -1.
    int IconAt(int x) const;
    // The tool tip names the icon under x (its caption); none beyond the icons.
    void ShowTipAt(int x);

    int32_t mIconWidth = 16;
    int32_t mIconHeight = 16;
    wxArrayString mIconIds;
    wxArrayString mCaptions;
    int32_t mSelected = 0;
    int32_t mIconCount = 0;
    int32_t mCaptionHeight = 14;
    int32_t mClientWidth = 0;
    int32_t mClientHeight = -1;

private:
    wxDECLARE_EVENT_TABLE();
};
