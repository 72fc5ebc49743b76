/*
 * Paints the keys of one timeline row and reports where they landed. DrawChannelKeys fills an
 * off-screen bitmap with the row's background and time span, adds an expression's current value,
 * drag previews and key marks, then copies it to the target; ChannelKeyRects yields the same
 * rectangles without drawing. Both narrow the keys to those in sight by binary search, which needs
 * them in time order, and use the same edge test, so rectangles and marks agree.
 */
#include "timeline/clskeydraw.h"

#include <algorithm>
#include <cmath>
#include <vector>

#include <wx/bitmap.h>
#include <wx/brush.h>
#include <wx/dc.h>
#include <wx/dcmemory.h>
#include <wx/gdicmn.h>
#include <wx/pen.h>

#include "core/clsnumtext.h"
#include "core/clsrequire.h"
#include "param/clscolorprovider.h"
#include "panel/clsiconset.h"
#include "param/clskey.h"
#include "param/clsparam.h"
#include "param/clsparamgroup.h"
#include "param/clstimectrl.h"
#include "timeline/clstlpanelgeom.h"

void DrawTimelineRowSpan(const TimelineRowColors& colors, wxDC& dc, const TLPanelGeom_cls& geom, int x0,
                         int h, double ta, double tb) {
    dc.SetBackground(wxBrush(colors.mBackground));
    dc.SetPen(*wxTRANSPARENT_PEN);
    dc.Clear();
    dc.SetBrush(wxBrush(colors.mSpan, wxBRUSHSTYLE_SOLID));
    const int xa = geom.TimeToX(ta, x0);
    const int xb = geom.TimeToX(tb, x0);
    dc.DrawRectangle(xa, 0, xb - xa, h);
}

namespace {
bool DrawMarkAt(wxDC& dc, const TLPanelGeom_cls& geom, int x0, int h, double t, const wxBitmap& mark,
                int* xOut) {
    const int x = geom.TimeToX(t, x0);
    // A 9-pixel mark centred on x has to fit: at mWidth 200, x runs from 5 to 195. Otherwise
    // nothing is drawn and xOut stays untouched.
    if (x < 5 || x + 4 >= geom.mWidth) return false;
    dc.DrawBitmap(mark, x - 4, h / 2 - 4, true);
    if (xOut) *xOut = x;
    return true;
}

// The few mark bitmaps of one row, looked up once each: a row draws many
// marks of the same few kinds.
class MarkIcons {
public:
    const wxBitmap& Get(const char* name, int index) {
        // Names are compared as pointers, which works since they are literals; equal text at
        // another address just gets a second entry. The stored bitmap pointers need the icons to
        // outlive this object.
        for (const Entry& e : mEntries)
            if (e.name == name && e.index == index) return *e.bitmap;
        const wxBitmap& bitmap = GetPCIcon(name, index);
        mEntries.push_back({name, index, &bitmap});
        return bitmap;
    }
    const wxBitmap& Of(const Key& key) { return Get(key.MarkIconName(), key.mSelected ? 1 : 0); }

private:
    struct Entry {
        const char* name; // a literal
        int index;
        const wxBitmap* bitmap;
    };
    std::vector<Entry> mEntries;
};

void DrawDragMark(const Key& key, wxDC& dc, const TLPanelGeom_cls& geom, int x0, int h, double offset,
                  const wxBitmap& mark) {
    const double frameMax = REQUIRE_GLOBAL(gTimeCtrl).GetFrameMax();
    // Snaps the target to a whole frame: with frameMax 100, a key at 0.25 and offset 0.107 goes to
    // 0.36. A result on the key's own place, or a non-finite one from frameMax 0, draws nothing.
    const double dragged = std::floor(frameMax * (offset + key.mTime) + 0.5) / frameMax;
    if (!std::isfinite(dragged) || (key.mTime - 1e-6 < dragged && dragged < key.mTime + 1e-6)) return;
    DrawMarkAt(dc, geom, x0, h, dragged, mark, nullptr);
}
} // namespace

bool DrawKeyMark(const Key& key, wxDC& dc, const TLPanelGeom_cls& geom, int x0, int h, int* x) {
    return DrawMarkAt(dc, geom, x0, h, key.mTime, GetPCIcon(key.MarkIconName(), key.mSelected ? 1 : 0), x);
}

void DrawKeyDragMark(const Key& key, wxDC& dc, const TLPanelGeom_cls& geom, int x0, int h, double offset) {
    DrawDragMark(key, dc, geom, x0, h, offset, GetPCIcon(key.MarkIconName(), 0));
}

namespace {
struct KeyWindow {
    size_t first;
    size_t end;
};
// Keys are in time order: only those within the visible range (and a mark's
// width beyond it) are looked at, however many the channel has.
KeyWindow KeysInSight(const std::vector<Key>& keys, const TLPanelGeom_cls& geom, int x0) {
    const double span = geom.mVisibleEnd - geom.mVisibleStart;
    const int width = geom.DrawableWidth(x0);
    // Sixteen pixels' worth of time: a span of 1 over 800 pixels gives 0.02. Without a drawable
    // width the whole span is used and nothing is divided by zero.
    const double pad = width > 0 ? span * 16.0 / width : span;
    const auto byTime = [](const Key& k, double t) { return k.mTime < t; };
    const auto from = std::lower_bound(keys.begin(), keys.end(), geom.mVisibleStart - pad, byTime);
    const auto to = std::upper_bound(from, keys.end(), geom.mVisibleEnd + pad,
                                     [](double t, const Key& k) { return t < k.mTime; });
    return {static_cast<size_t>(from - keys.begin()), static_cast<size_t>(to - keys.begin())};
}
} // namespace

// Appends without clearing; rects and indices grow in step, and the indices count in GetKeys().
// The rectangles are in the target's coordinates, hence the added y.
void ChannelKeyRects(const Param& channel, const TLPanelGeom_cls& geom, int x0, int y, int h,
                     std::vector<wxRect>& rects, std::vector<int>& indices) {
    if (!channel.IsTimeDependent()) return;
    const std::vector<Key>& keys = channel.GetKeys();
    const KeyWindow window = KeysInSight(keys, geom, x0);
    for (size_t i = window.first; i < window.end; ++i) {
        const int x = geom.TimeToX(keys[i].mTime, x0);
        if (x < 5 || x + 4 >= geom.mWidth) continue; // as DrawKeyMark
        rects.emplace_back(x - 4, y + h / 2 - 4, 9, 9);
        indices.push_back(static_cast<int>(i));
    }
}

void DrawChannelKeys(Param& channel, wxDC& target, const TLPanelGeom_cls& geom, wxBitmap& rowBitmap,
                     double dragOffset, int x0, int y, int w, int h, double ta, double tb,
                     std::vector<wxRect>& rects, std::vector<int>& indices) {
    if (w <= 0 || h <= 0) return;
    // The caller's bitmap is reused while the size stays the same, and has to be replaced before
    // wxMemoryDC selects it.
    if (!rowBitmap.IsOk() || rowBitmap.GetWidth() != w || rowBitmap.GetHeight() != h) rowBitmap.Create(w, h);
    wxMemoryDC mdc(rowBitmap);
    mdc.SetFont(target.GetFont());
    DrawTimelineRowSpan(channel.mColors, mdc, geom, x0, h, ta, tb);

    if (channel.mOwner && channel.mOwner->mUseExpr.GetInt() != 0) {
        const double t = REQUIRE_GLOBAL(gTimeCtrl).GetCurrentTime(false);
        const std::vector<double> values = channel.mOwner->Evaluate(t, true);
        if (channel.mDimIndex >= 0 && static_cast<size_t>(channel.mDimIndex) < values.size()) {
            mdc.SetTextForeground(REQUIRE_GLOBAL(gColorProvider).GetColour("TextWeak"));
            const float v = static_cast<float>(values[static_cast<size_t>(channel.mDimIndex)]);
            mdc.DrawText(wxString(NumText::FormatF(v)), x0 + 16, 0);
        }
    }
    if (channel.IsTimeDependent()) {
        MarkIcons marks;
        // Goes through every selected key, since one out of sight may be dragged into view.
        // Previews come before the key marks, which cover them.
        if (dragOffset != 0.0)
            for (const Key& k : channel.GetKeys())
                if (k.mSelected)
                    DrawDragMark(k, mdc, geom, x0, h, dragOffset, marks.Get(k.MarkIconName(), 0));
        const std::vector<Key>& keys = channel.GetKeys();
        const KeyWindow window = KeysInSight(keys, geom, x0);
        for (size_t i = window.first; i < window.end; ++i) {
            int x = 0;
            if (!DrawMarkAt(mdc, geom, x0, h, keys[i].mTime, marks.Of(keys[i]), &x)) continue;
            // The same rectangle as ChannelKeyRects gives; a mark that was not drawn gets none.
            rects.emplace_back(x - 4, y + h / 2 - 4, 9, 9);
            indices.push_back(static_cast<int>(i));
        }
    }
    // Leaves the target left of x0 untouched. Source and target share the same x, so the recorded
    // rectangles fit the target.
    target.Blit(x0, y, w - x0, h, &mdc, x0, 0);
}
