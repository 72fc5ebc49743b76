// Key marks of a channel's timeline row, drawn into real bitmaps and read back.
#include <utility>
#include <vector>

#include <gtest/gtest.h>

#include <wx/bitmap.h>
#include <wx/dcmemory.h>
#include <wx/image.h>

#include "common/globalsfixture.h"
#include "panel/clsiconset.h"
#include "param/clsparamgroup.h"
#include "timeline/clskeydraw.h"
#include "timeline/clstlpanelgeom.h"

namespace {

class DrawKeysTest : public testutil::GlobalsFixture {
protected:
    void SetUp() override {
        GlobalsFixture::SetUp();
        wxArrayString dims;
        dims.Add("x");
        dims.Add("y");
        group = std::make_unique<ParamGroup>("Position", dims);
        x = &group->mDims[0];
        x->mTimeDepend.SetValue("1");
        // x(t) = 256 t + 6: exact pixel positions.
        geom.mWidth = kW;
        geom.mVisibleStart = 0;
        geom.mVisibleEnd = 1;
    }
    void SetKeys(std::vector<double> times) {
        std::vector<Key> keys;
        for (double t : times) {
            Key k;
            k.mTime = t;
            keys.push_back(k);
        }
        x->SetKeys(std::move(keys));
    }
    // Draws the row into a fresh target and returns it as an image.
    wxImage Draw(double dragOffset = 0) {
        wxBitmap target(kW + 20, 40);
        wxMemoryDC dc(target);
        dc.SetBackground(*wxBLACK_BRUSH);
        dc.Clear();
        rects.clear();
        indices.clear();
        DrawChannelKeys(*x, dc, geom, rowBitmap, dragOffset, 0, kTop, kW, kH, 0.25, 0.75, rects, indices);
        dc.SelectObject(wxNullBitmap);
        return target.ConvertToImage();
    }
    // The icon as it looks drawn over a plain background of the given colour.
    static wxImage IconOver(const char* name, int index, const wxColour& bg) {
        wxBitmap b(9, 9);
        wxMemoryDC dc(b);
        dc.SetBackground(wxBrush(bg));
        dc.Clear();
        dc.DrawBitmap(GetPCIcon(name, index), 0, 0, true);
        dc.SelectObject(wxNullBitmap);
        return b.ConvertToImage();
    }
    // The 9 x 9 area of the image at (left, top) equals the expected image.
    static bool SameArea(const wxImage& img, int left, int top, const wxImage& expected) {
        for (int j = 0; j < 9; ++j)
            for (int i = 0; i < 9; ++i)
                if (img.GetRed(left + i, top + j) != expected.GetRed(i, j) ||
                    img.GetGreen(left + i, top + j) != expected.GetGreen(i, j) ||
                    img.GetBlue(left + i, top + j) != expected.GetBlue(i, j))
                    return false;
        return true;
    }
    static bool Plain(const wxImage& img, int left, int top, int w, int h, const wxColour& c) {
        for (int j = 0; j < h; ++j)
            for (int i = 0; i < w; ++i)
                if (img.GetRed(left + i, top + j) != c.Red() ||
                    img.GetGreen(left + i, top + j) != c.Green() ||
                    img.GetBlue(left + i, top + j) != c.Blue())
                    return false;
        return true;
    }

    static constexpr int kW = 268, kH = 20, kTop = 10;
    const wxColour kRow{204, 196, 196};
    const wxColour kSpan{248, 240, 240};
    std::unique_ptr<ParamGroup> group;
    Param* x = nullptr;
    TLPanelGeom_cls geom;
    wxBitmap rowBitmap;
    std::vector<wxRect> rects;
    std::vector<int> indices;
};

TEST_F(DrawKeysTest, RowSpanMarksAndHitRectangles) {
    // x = 4 and x = W - 4 fall outside the row; 0 and 0.5 are drawn.
    SetKeys({-2.0 / 256, 0.0, 0.5, 258.0 / 256});
    x->SetKeySelected(2, true);
    x->EditKey(2, [](Key& k) {
        k.mType = KeyType_Hermite;
        k.mEase = 0;
    });
    const wxImage img = Draw();
    EXPECT_EQ(indices, (std::vector<int>{1, 2}));
    ASSERT_EQ(rects.size(), 2u);
    EXPECT_EQ(rects[0], wxRect(2, kTop + kH / 2 - 4, 9, 9));
    EXPECT_EQ(rects[1], wxRect(130, kTop + kH / 2 - 4, 9, 9));
    EXPECT_EQ(rowBitmap.GetWidth(), kW);
    EXPECT_EQ(rowBitmap.GetHeight(), kH);

    EXPECT_TRUE(Plain(img, 20, kTop, 40, kH, kRow));   // before the span
    EXPECT_TRUE(Plain(img, 80, kTop, 40, kH, kSpan));  // inside it (x 70 to 198)
    EXPECT_TRUE(Plain(img, 210, kTop, 40, kH, kRow));  // after it
    EXPECT_TRUE(Plain(img, 0, 0, kW, kTop, *wxBLACK)); // nothing outside the row
    EXPECT_TRUE(SameArea(img, 2, 16, IconOver("TL_LINEAR", 0, kRow)));
    EXPECT_TRUE(SameArea(img, 130, 16, IconOver("TL_HEMITE_EASE", 1, kSpan)));
    EXPECT_FALSE(SameArea(img, 130, 16, IconOver("TL_HEMITE_EASE", 0, kSpan)));

    // A constant channel draws no keys.
    x->mTimeDepend.SetValue("0");
    const wxImage constant = Draw();
    EXPECT_TRUE(indices.empty());
    EXPECT_TRUE(Plain(constant, 130, 16, 9, 9, kSpan));
}

TEST_F(DrawKeysTest, DraggedMarksAndExpressionValue) {
    SetKeys({0.25, 0.5});
    x->SetKeySelected(0, true);
    const int dragged = geom.TimeToX(0.35, 0);
    EXPECT_TRUE(Plain(Draw(0), dragged - 4, 16, 9, 9, kSpan));
    const wxImage img = Draw(0.1); // FrameMax 100: the selected key shows again at 0.35
    EXPECT_TRUE(SameArea(img, dragged - 4, 16, IconOver("TL_LINEAR", 0, kSpan)));
    EXPECT_EQ(indices, (std::vector<int>{0, 1})); // drag marks add no hit rectangles

    EXPECT_TRUE(Plain(img, 16, kTop, 40, 8, kRow)); // no expression: no text
    group->mUseExpr.SetValue("1");
    group->mExpression.SetValue("return x + 1.5, y");
    const wxImage withText = Draw();
    EXPECT_FALSE(Plain(withText, 16, kTop, 40, kH - 4, kRow));
}

} // namespace
