#pragma once
// Drawing of channel rows and key marks in the timeline.
#include <vector>

#include "param/clstimelinerowcolors.h"

struct Key;
class Param;
class TLPanelGeom_cls;
class wxBitmap;
class wxDC;
class wxRect;

// Fills a timeline row (height h, time area from x0) with its background and
// the highlighted span from time ta to tb.
void DrawTimelineRowSpan(const TimelineRowColors& colors, wxDC& dc, const TLPanelGeom_cls& geom, int x0,
                         int h, double ta, double tb);

// Draws the key's mark (its picture tells the type) into a timeline row of
// height h whose time area starts at x0. False when the mark would fall
// outside the row; `x` receives the mark's centre.
bool DrawKeyMark(const Key& key, wxDC& dc, const TLPanelGeom_cls& geom, int x0, int h, int* x = nullptr);
// The mark of a selected key at its dragged time (whole frames), unselected.
void DrawKeyDragMark(const Key& key, wxDC& dc, const TLPanelGeom_cls& geom, int x0, int h, double offset);

// The hit rectangles (target coordinates) and indices DrawChannelKeys adds
// for a row at y of height h, without drawing: for rows out of sight.
void ChannelKeyRects(const Param& channel, const TLPanelGeom_cls& geom, int x0, int y, int h,
                     std::vector<wxRect>& rects, std::vector<int>& indices);

// Draws the channel's row of width w and height h at (x0, y) of the target
// through the row bitmap (re-created when its size differs): the row colours
// and span ta..tb, the expression value of the group, the dragged marks of
// selected keys (offset not 0) and every key's mark. Each mark drawn adds its
// 9 x 9 hit rectangle (target coordinates) and index.
void DrawChannelKeys(Param& channel, wxDC& target, const TLPanelGeom_cls& geom, wxBitmap& rowBitmap,
                     double dragOffset, int x0, int y, int w, int h, double ta, double tb,
                     std::vector<wxRect>& rects, std::vector<int>& indices);
