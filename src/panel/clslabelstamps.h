#pragma once
// Row labels drawn once and then stamped. Drawing and measuring text costs
// many times what copying a small bitmap does, and a list panel draws the
// same few labels on every paint. A stamp is the text drawn over its ground
// colour, so it is stamped only onto ground of that colour; the panel gives
// the colour it filled there. Kept by text, colours and font; bounded.
#include <cstddef>
#include <unordered_map>
#include <vector>

#include <wx/bitmap.h>
#include <wx/colour.h>
#include <wx/dcmemory.h>
#include <wx/font.h>
#include <wx/gdicmn.h>
#include <wx/hashmap.h>
#include <wx/string.h>

class wxDC;

class LabelStamps_cls {
public:
    LabelStamps_cls();
    ~LabelStamps_cls();
    LabelStamps_cls(const LabelStamps_cls&) = delete;
    LabelStamps_cls& operator=(const LabelStamps_cls&) = delete;

    // The text's extent in the font, as a DC with that font measures it.
    wxSize Measure(const wxString& text, const wxFont& font);
    // Draws the text at (x, y) in `fore` onto ground of colour `back`, as
    // DrawText does there; returns the extent.
    wxSize Draw(wxDC& dc, const wxString& text, int x, int y, const wxFont& font, const wxColour& fore,
                const wxColour& back);

    // Labels kept before the store starts afresh.
    static constexpr size_t kMaxLabels = 4096;
    static constexpr size_t kMaxStampsPerLabel = 8;

private:
    struct Stamp {
        wxColour fore;
        wxColour back;
        wxBitmap bitmap;
    };
    struct Label {
        wxSize size;
        std::vector<Stamp> stamps;
    };
    Label& Find(const wxString& text, const wxFont& font);

    std::unordered_map<wxString, Label, wxStringHash, wxStringEqual> mLabels;
    wxFont mFont;
    wxBitmap mMeasureBitmap{8, 8};
    wxMemoryDC mMeasureDC;
};
