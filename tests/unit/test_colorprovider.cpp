// Theme colours: lookup rules, the settings block in project text, undoable
// colour edits, and colour mixing.
#include <algorithm>
#include <iterator>

#include <gtest/gtest.h>

#include "common/globalsfixture.h"
#include "core/clsundohistory.h"
#include "fileio/clsprojectreader.h"
#include "param/clscolorprovider.h"

namespace {

// One expected item: its key including the "=", its default as text, and the refresh tag that is
// queued when its value is restored. An empty tag stands for no request.
struct Row {
    const char* key;
    const char* def;
    const char* tag;
};

// The order is part of what is checked, since items are compared by index. The last row must stay
// the alpha type, the one choice among the colours.
const Row kThemeTable[] = {
    {"GuideObject=", "51 179 51", ""},
    {"Active=", "242 196 9", ""},
    {"Selected=", "0 128 255", ""},
    {"TextActive=", "250 236 188", ""},
    {"TextSelected=", "209 226 242", ""},
    {"Text=", "0 0 0", ""},
    {"TextWeak=", "128 128 128", ""},
    {"Error=", "255 128 128", ""},
    {"Warning=", "255 255 192", ""},
    {"BasePanel=", "216 216 216", ""},
    {"EditPanel=", "196 196 196", ""},
    {"BarPanel=", "240 240 240", ""},
    {"TextPanel=", "255 255 255", ""},
    {"GLBG=", "0 0 51", "VIEW3D::PROPERTY_RENDER"},
    {"MaskBG=", "0 0 0", "VIEW3D::PROPERTY_RENDER"},
    {"GLGrid=", "128 128 128", ""},
    {"ClrX=", "255 244 244", ""},
    {"ClrY=", "244 255 244", ""},
    {"ClrZ=", "244 244 255", ""},
    {"GLBGAlphaType=", "0", "VIEW3D::PROPERTY_RENDER"},
};

class ColorProviderTest : public testutil::GlobalsFixture {};

TEST_F(ColorProviderTest, ListHoldsTheThemeTableInOrder) {
    ASSERT_NE(gColorProvider, nullptr);
    EXPECT_EQ(gColorProvider->GetListName(), "ColorProvider");
    const auto& items = gColorProvider->GetItems();
    // The two lists are walked with one index, so a difference in length has to end the test
    // before the loop.
    ASSERT_EQ(items.size(), std::size(kThemeTable));
    for (size_t i = 0; i < items.size(); ++i) {
        SCOPED_TRACE(kThemeTable[i].key);
        EXPECT_EQ(items[i]->mKey, kThemeTable[i].key);
        EXPECT_EQ(items[i]->mValue, kThemeTable[i].def);
        EXPECT_EQ(items[i]->mRefreshTag, kThemeTable[i].tag);
        EXPECT_EQ(items[i]->mKind, i + 1 == items.size() ? ConfItemKind_Choice : ConfItemKind_IntVector);
    }
}

TEST_F(ColorProviderTest, LookupRules) {
    ColorProvider& cp = *gColorProvider;
    // "Null" and an unknown name are different cases. "Null" gives an invalid colour, which reads
    // as opaque black in RGBA form, while an unknown name gives a valid mid grey.
    EXPECT_FALSE(cp.GetColour("Null").IsOk());
    EXPECT_EQ(cp.GetColourRGBA("Null", true), (std::vector<float>{0.f, 0.f, 0.f, 1.f}));
    // "Black" does not consult the list, even when an item would say otherwise.
    EXPECT_EQ(cp.GetColour("Black"), wxColour(0, 0, 0));
    EXPECT_EQ(cp.GetColour("GLBG"), wxColour(0, 0, 51, 255));
    // Lookup is case-sensitive, so this is an unknown name and gets the grey, not the background
    // colour.
    EXPECT_EQ(cp.GetColour("glbg"), wxColour(128, 128, 128, 255));
    EXPECT_EQ(cp.GetColour("NoSuchColour"), wxColour(128, 128, 128, 255));
    // Names match whole keys only: a prefix, a longer name or the key with
    // its "=" are no colour names.
    EXPECT_EQ(cp.FindColourItem("Text"), &cp.mText);
    EXPECT_EQ(cp.FindColourItem("TextWeak"), &cp.mTextWeak);
    for (const char* name : {"Tex", "TextWeakX", "Text=", ""})
        EXPECT_EQ(cp.FindColourItem(name), nullptr) << name;
    // The flag decides whether alpha is appended, so callers get three or four floats. Channels
    // are divided by 255.
    EXPECT_EQ(cp.GetColourRGBA("TextPanel", false), (std::vector<float>{1.f, 1.f, 1.f}));
    std::vector<float> sel = cp.GetColourRGBA("Selected", true);
    ASSERT_EQ(sel.size(), 4u);
    EXPECT_FLOAT_EQ(sel[1], 128.0f / 255.0f);
    // Numbers above 255 wrap instead of being clamped: 300 - 256 = 44.
    cp.FindColourItem("Error")->SetValue("300 0 0");
    EXPECT_EQ(cp.GetColour("Error").Red(), 44);
    // Fewer than three numbers: missing channels read as 0.
    cp.FindColourItem("Error")->SetValue("7");
    EXPECT_EQ(cp.GetColour("Error"), wxColour(7, 0, 0));
}

TEST_F(ColorProviderTest, BlockWrittenAndReadBackRestoresEveryColour) {
    ColorProvider& cp = *gColorProvider;
    int n = 0;
    // Gives each colour a text of its own, so values that changed places would be noticed. Item 7,
    // for example, gets "7 248 3", as 7 * 37 = 259 and 259 % 256 = 3. The choice item gets "1",
    // which differs from its default "0".
    for (ConfItem* it : cp.GetItems()) {
        if (it->mKind == ConfItemKind_Choice)
            it->SetValue("1");
        else
            it->SetValue(wxString::Format("%d %d %d", n, 255 - n, (n * 37) % 256));
        ++n;
    }
    wxString block;
    ProjectReader_cls::GetWriter(ProjectOwner_ColorProvider)(block);
    EXPECT_TRUE(block.StartsWith("ConfItemList::Begin::ColorProvider\n"));
    EXPECT_TRUE(block.EndsWith("ConfItemList::End\n"));

    // The texts are copied because the items are destroyed with the provider. From then on cp
    // refers to a deleted object, so the code below goes through gColorProvider.
    std::vector<wxString> written;
    for (ConfItem* it : cp.GetItems())
        written.push_back(it->mValue);
    // Back to the defaults, then the project text replaces them.
    DeleteGlobalObjects();
    CreateGlobalObjects();
    EXPECT_EQ(gColorProvider->GetColour("GLBG"), wxColour(0, 0, 51));
    // Drops whatever was queued while the globals were created, so the count below covers the read
    // alone.
    controller->mRequestQueue.clear();
    ProjectReader_cls::ParseText(block);
    for (size_t i = 0; i < written.size(); ++i)
        EXPECT_EQ(gColorProvider->GetItems()[i]->mValue, written[i]);
    // Three items carry this tag and all three changed, but the request is queued once.
    ASSERT_EQ(controller->mRequestQueue.size(), 1u);
    EXPECT_EQ(controller->mRequestQueue[0], "VIEW3D::PROPERTY_RENDER");
}

TEST_F(ColorProviderTest, ColourEditIsUndoneAndQueuesItsRefreshTag) {
    ColorProvider& cp = *gColorProvider;
    // The name is given without the "=" that the item's key has.
    cp.SetColourText("MaskBG", "10 20 30");
    EXPECT_EQ(cp.GetColour("MaskBG"), wxColour(10, 20, 30));
    ASSERT_EQ(gUndoHistory->GetCount(), 1);
    EXPECT_EQ(gUndoHistory->GetCursor(), 1);
    // The edit itself posts nothing; its callers refresh.
    EXPECT_TRUE(controller->mRequestQueue.empty());

    gUndoHistory->Undo();
    EXPECT_EQ(cp.FindColourItem("MaskBG")->mValue, "0 0 0");
    // Only the presence of the tag is checked, so undo may queue other requests as well. Unlike
    // the edit itself, undo has no caller that refreshes afterwards.
    EXPECT_NE(std::find(controller->mRequestQueue.begin(), controller->mRequestQueue.end(),
                        wxString("VIEW3D::PROPERTY_RENDER")),
              controller->mRequestQueue.end());
    gUndoHistory->Redo();
    EXPECT_EQ(cp.FindColourItem("MaskBG")->mValue, "10 20 30");
}

TEST_F(ColorProviderTest, UnchangedOrUnknownColourRecordsNothing) {
    ColorProvider& cp = *gColorProvider;
    const int before = cp.mGLBG.mChangeCounter;
    // Setting the value it already has still raises the change counter, but leaves no undo step.
    // The counter is therefore no proof that a colour differs.
    cp.SetColourText("GLBG", "0 0 51");
    EXPECT_EQ(cp.mGLBG.mChangeCounter, before + 1);
    EXPECT_EQ(gUndoHistory->GetCount(), 0);
    // For an unknown name even the stamp stays the same, so the call touched no item.
    const wxString stamp = cp.GetChangeStamp();
    cp.SetColourText("NoSuchColour", "1 2 3");
    EXPECT_EQ(cp.GetChangeStamp(), stamp);
    EXPECT_EQ(gUndoHistory->GetCount(), 0);
}

TEST(MixColour, Table) {
    // The factor t runs from a at 0 towards b at 1 and may go beyond. At 1.5 green goes from 0
    // past 100 to 150, while red ends at 0 instead of turning negative. Fractions are cut: in the
    // last row red is 216 * 0.8 = 172.8 and becomes 172.
    struct Case {
        wxColour a, b;
        double t;
        wxColour want;
    } cases[] = {
        {wxColour(200, 0, 0), wxColour(0, 100, 0), 0.5, wxColour(100, 50, 0)},
        {wxColour(200, 0, 0), wxColour(0, 100, 0), 1.5, wxColour(0, 150, 0)},
        {wxColour(10, 20, 30), wxColour(250, 250, 250), 0.0, wxColour(10, 20, 30)},
        {wxColour(0, 0, 0), wxColour(200, 200, 200), 2.0, wxColour(255, 255, 255)}, // capped
        {wxColour(216, 216, 216), wxColour(0, 128, 255), 0.2, wxColour(172, 198, 223)},
    };
    for (const Case& c : cases) {
        wxColour got = MixColour(c.a, c.b, c.t);
        EXPECT_EQ(got, c.want) << c.t;
        // The mixed colour is opaque in every row, including those where t lies outside 0..1.
        EXPECT_EQ(got.Alpha(), 255);
    }
}

} // namespace
