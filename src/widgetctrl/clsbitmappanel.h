#pragma once
#include <cstdint>
#include <vector>

#include <wx/panel.h>

#include "core/clswatch.h"

class ColorCurve_cls;
class wxDC;

// The program's one owner-drawn button: an icon push button or multi-state
// toggle (each click advances the state and posts a button command carrying
// it), a flat text button when it has no icons, or a colour-curve swatch.
// Owners set the members directly after construction. A swatch watches its
// curve: once the curve is deleted it paints its background only, until its
// owner rebuilds it.
class BitmapPanel_cls : public wxPanel {
public:
    BitmapPanel_cls(wxWindow* parent, wxWindowID id, const wxPoint& pos = wxDefaultPosition,
                    const wxSize& size = wxDefaultSize);
    ~BitmapPanel_cls() override;

    void AddImageNames(const wxString& name, const wxString* pressedName = nullptr);
    void SetImageNames(const wxString& name, const wxString* pressedName = nullptr);
    void SetDisabledArt(wxString name) { mDisabledIcon = name; }
    void SetBackgroundColourIfChanged(wxColour colour);
    // The panel paints every pixel itself with these (see
    // Platform::SetDrawnBackground).
    bool SetBackgroundColour(const wxColour& colour) override;
    bool SetFont(const wxFont& font) override;

    void OnPaint(wxPaintEvent& event);
    void OnMouse(wxMouseEvent& event);
    void Draw(wxDC& dc);
    void DrawTextLook(wxDC& dc, int w, int h);
    void DrawColourStrip(wxDC& dc, int w, int h);

    // Makes the panel a swatch of the curve (not owned); null makes it a button again.
    void SetColorCurve(ColorCurve_cls* curve);
    // The curve the swatch shows, or null (none, or deleted since).
    ColorCurve_cls* GetColorCurve() const { return mColorCurve.get(); }
    bool IsSwatch() const { return mIsSwatch; }

    int32_t mStripMode = 0; // 0 opaque strip, 1 with alpha over a checker board
    uint8_t mSendsCommands = 0;
    uint8_t mBorder = 0;
    uint8_t mPressHighlight = 1;
    uint8_t mPressed = 0;
    uint8_t mHoverHighlight = 0;
    uint8_t mHovered = 0;
    int32_t mStateIndex = 0;
    wxSize mImageSize{-1, -1};
    wxSize mMargin{0, 0};
    wxSize mClientSize{0, 0};
    wxString mEventText;
    wxString mCaption;
    std::vector<wxString> mIconNames;
    std::vector<wxString> mPressedIconNames;
    wxString mDisabledIcon;

private:
    Watch<ColorCurve_cls> mColorCurve;
    bool mIsSwatch = false;
    wxDECLARE_EVENT_TABLE();
};

// The recurring toggle buttons of the editors; each is owned by its parent
// and sends commands.
BitmapPanel_cls* CreatePinButton(wxWindow* parent);
BitmapPanel_cls* CreateDropdownButton(wxWindow* parent, int id = -1);
BitmapPanel_cls* CreateShowButton(wxWindow* parent);
BitmapPanel_cls* CreateLinkButton(wxWindow* parent);
BitmapPanel_cls* CreateLockButton(wxWindow* parent, int id);
