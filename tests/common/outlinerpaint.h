#pragma once
// The outliner's rows get their rectangles when the tree is drawn: a test
// that aims at a row draws the tree first, as a paint would.
#include <algorithm>

#include <wx/bitmap.h>
#include <wx/dcmemory.h>

#include "property/clsoutlinermain.h"

namespace testutil {

inline void PaintOutliner(OutlinerMain_cls* tree) {
    tree->Refresh(false);
    tree->Update();
    const wxSize size = tree->GetClientSize();
    wxBitmap bitmap(std::max(1, size.x), std::max(1, size.y));
    wxMemoryDC dc(bitmap);
    tree->DrawTree(dc);
    dc.SelectObject(wxNullBitmap);
}

} // namespace testutil
