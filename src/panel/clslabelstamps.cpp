/*
 * Caches text extents and ready-drawn label bitmaps for one font at a time. Measure and Draw both
 * go through Find, which measures a new text on a small private DC; Draw then looks for a stamp
 * with the same two colours and makes one if there is none.
 */
#include "panel/clslabelstamps.h"

#include <wx/dc.h>

LabelStamps_cls::LabelStamps_cls() {
    mMeasureDC.SelectObject(mMeasureBitmap);
}

LabelStamps_cls::~LabelStamps_cls() {
    mMeasureDC.SelectObject(wxNullBitmap);
}

LabelStamps_cls::Label& LabelStamps_cls::Find(const wxString& text, const wxFont& font) {
    // Another font measures and draws differently: every label is stale.
    if (!(font == mFont)) {
        mLabels.clear();
        mFont = font;
        if (font.IsOk()) mMeasureDC.SetFont(font);
    }
    auto it = mLabels.find(text);
    if (it != mLabels.end()) return it->second;
    // A full store is emptied whole, so a Label reference is good only until the next Find.
    if (mLabels.size() >= kMaxLabels) mLabels.clear();
    Label& label = mLabels[text];
    label.size = mMeasureDC.GetTextExtent(text);
    return label;
}

wxSize LabelStamps_cls::Measure(const wxString& text, const wxFont& font) {
    return Find(text, font).size;
}

wxSize LabelStamps_cls::Draw(wxDC& dc, const wxString& text, int x, int y, const wxFont& font,
                             const wxColour& fore, const wxColour& back) {
    Label& label = Find(text, font);
    // Empty text has no width, and a bitmap of that size cannot be made.
    if (label.size.x <= 0 || label.size.y <= 0) return label.size;
    for (const Stamp& stamp : label.stamps)
        if (stamp.fore == fore && stamp.back == back) {
            dc.DrawBitmap(stamp.bitmap, x, y, false);
            return label.size;
        }
    if (label.stamps.size() >= kMaxStampsPerLabel) label.stamps.clear();
    Stamp stamp{fore, back, wxBitmap(label.size.x, label.size.y)};
    {
        // The inner scope ends this DC, which releases the bitmap before it is drawn and stored.
        wxMemoryDC mdc(stamp.bitmap);
        mdc.SetBackground(wxBrush(back));
        mdc.Clear();
        if (font.IsOk()) mdc.SetFont(font);
        mdc.SetTextForeground(fore);
        mdc.DrawText(text, 0, 0);
    }
    dc.DrawBitmap(stamp.bitmap, x, y, false);
    label.stamps.push_back(std::move(stamp));
    return label.size;
}
