// Colour curves: the preset curves, the curve's text block and its readers,
// colour evaluation, snapping of moved colour keys and the undoable apply.
#include <cmath>
#include <memory>
#include <vector>

#include <gtest/gtest.h>

#include "common/logcapture.h"
#include "common/globalsfixture.h"
#include "common/testkinds.h"
#include "core/clsundohistory.h"
#include "param/clstimectrl.h"
#include "panel/clscolormappresets.h"
#include "sceneobj/clssceneobjctrl.h"
#include "sceneobj/object/clscolorcurve.h"

namespace {

// ---------------------------------------------------------------- presets

struct Stop {
    // A position along the curve and the three colours expected there, all in 0..1. No alpha is
    // listed, because the test expects alpha to equal the position.
    double pos, r, g, b;
};
// One preset as expected. Its stops must run in rising position, because the test treats each
// neighbouring pair as one segment.
struct PresetCase {
    const char* name;
    std::vector<Stop> stops;
};

// The stops as the colour-curve editor promises them to users.
const std::vector<PresetCase>& ExpectedPresets() {
    // Built on the first call and kept, so references to it stay valid. The order counts: case i
    // is compared with preset i, and the apply test further down relies on index 2 being "Black
    // White".
    static const std::vector<PresetCase> cases = {
        {"Red Yellow", {{0, 1, 0, 0}, {1, 1, 1, 0}}},
        {"Green Red", {{0, 0, 1, 0}, {1, 1, 0, 0}}},
        {"Black White", {{0, 0, 0, 0}, {1, 1, 1, 1}}},
        {"Cold Color", {{0, 0, 0, 1}, {1, 0, 1, 1}}},
        {"ModerateGray Color", {{0, 0.5, 0.5, 0.5}, {1, 0.75, 0.75, 0.75}}},
        {"Spectrum",
         {{0, 0.03, 0, 0.07},
          {0.167, 0.32, 0, 0.77},
          {0.333, 0, 0.31, 0.59},
          {0.5, 0, 0.78, 0},
          {0.666, 0.82, 0.56, 0},
          {0.833, 0.84, 0, 0},
          {1, 0.26, 0, 0}}},
        {"SpectrumRGB",
         {{0, 1, 0, 0}, {0.25, 0.5, 0, 0.5}, {0.5, 0, 0, 1}, {0.75, 0, 0.5, 0.5}, {1, 0, 1, 0}}},
        {"Incandescent",
         {{0, 0, 0, 0},
          {0.594, 0.73, 0, 0},
          {0.809, 1, 0.55, 0.2},
          {0.9, 0.97, 0.94, 0.07},
          {1, 0.97, 0.97, 0.83}}},
        {"ColdSteel", {{0, 1, 1, 1}, {0.645, 0.05, 0.02, 0.14}, {1, 0.36, 0.73, 0.76}}},
        {"Coldest Color", {{0, 0, 0, 1}, {0.5, 0, 1, 1}, {1, 1, 1, 1}}},
        {"Height Map", {{0, 0, 0, 1}, {0.02, 0, 1, 0}, {0.5, 0.66, 0.5, 0.15}, {1, 1, 1, 1}}},
        {"Skyline",
         {{0, 0, 0, 0},
          {0.365, 0.11, 0.06, 0.56},
          {0.75, 0.92, 0.04, 0.04},
          {0.864, 1, 0.53, 0},
          {0.896, 0.94, 0.93, 0.22},
          {0.934, 0.53, 0.39, 0.03},
          {1, 0, 0, 0}}},
    };
    return cases;
}

// Uses a ColorMapPresets of its own and no fixture, so the program-wide gColorMapPresets is not
// involved.
TEST(ColorMapPresetsTest, PresetsEvaluateToTheirStopsAndLinearlyBetween) {
    ColorMapPresets presets;
    const auto& cases = ExpectedPresets();
    // Must stop the test on a mismatch, because the loop below takes its preset index from this
    // table. With 12 presets the valid indices are 0 to 11, so -1 and 12 are the nearest ones
    // outside on either side.
    ASSERT_EQ(cases.size(), static_cast<size_t>(ColorMapPresets::kCount));
    EXPECT_EQ(presets.Get(-1), nullptr);
    EXPECT_EQ(presets.Get(12), nullptr);
    for (size_t i = 0; i < cases.size(); ++i) {
        const PresetCase& c = cases[i];
        ColorCurve_cls* curve = presets[static_cast<int>(i)];
        ASSERT_NE(curve, nullptr);
        SCOPED_TRACE(c.name);
        EXPECT_EQ(curve->GetName(), c.name);
        EXPECT_EQ(curve->GetDimNamesText(), "R,G,B,A");
        EXPECT_TRUE(curve->mSnap);
        // Every channel, alpha included, holds one key per stop, with no extra keys in between.
        for (const Param& dim : curve->mDims)
            EXPECT_EQ(dim.KeyCount(), static_cast<int>(c.stops.size()));
        auto expectAt = [&](double x, double r, double g, double b, double a) {
            const std::vector<double> v = curve->Evaluate(x, true);
            // The size is asserted before the four reads below. A failed assertion leaves only
            // this lambda, so the remaining positions are still checked.
            ASSERT_EQ(v.size(), 4u);
            EXPECT_NEAR(v[0], r, 1e-9) << "x=" << x;
            EXPECT_NEAR(v[1], g, 1e-9) << "x=" << x;
            EXPECT_NEAR(v[2], b, 1e-9) << "x=" << x;
            EXPECT_NEAR(v[3], a, 1e-9) << "x=" << x; // alpha equals the position
        };
        for (size_t k = 0; k < c.stops.size(); ++k) {
            const Stop& s = c.stops[k];
            expectAt(s.pos, s.r, s.g, s.b, s.pos);
            // The last stop starts no segment, and reading the stop after it would run past the
            // vector.
            if (k + 1 == c.stops.size()) break;
            // A quarter into each segment: the keys are linear.
            const Stop& n = c.stops[k + 1];
            // A quarter tells more than the middle would: a symmetric ease such as smoothstep also
            // gives 0.5 halfway, but about 0.156 here instead of 0.25. For the first segment of
            // "Incandescent", 0 to 0.594, the check falls at x = 0.1485 and expects red 0.25 *
            // 0.73 = 0.1825 and alpha 0.1485.
            const double f = 0.25;
            expectAt(s.pos + f * (n.pos - s.pos), s.r + f * (n.r - s.r), s.g + f * (n.g - s.g),
                     s.b + f * (n.b - s.b), s.pos + f * (n.pos - s.pos));
        }
    }
}

// Gives each test the program's globals plus the test object kinds, which the tests need for the
// TestBox holders they hang under the scene root.
class ColorCurveTest : public testutil::GlobalsFixture {
protected:
    void SetUp() override {
        GlobalsFixture::SetUp();
        kinds = std::make_unique<testkinds::Scope>();
    }
    void TearDown() override {
        // The holders and the curves attached to them belong to the scene root, so they go first,
        // while the globals and the test kinds are both still there. The kinds are released last.
        gSceneObjCtrl->mRoot.DeleteChildren();
        GlobalsFixture::TearDown();
        kinds.reset();
    }
    // A curve with keys of every type, a selected key, a keyed range and an expression text.
    static std::unique_ptr<ColorCurve_cls> MakeHeat(const wxString& name = "Heat") {
        auto curve = std::make_unique<ColorCurve_cls>(name, RGBAChannelNames());
        // Five numbers per key: the position, then R, G, B and A. The middle key is therefore at
        // 0.4 with red 1, green 0.25, blue 0 and alpha 0.8.
        const double stops[] = {0, 0, 0, 0.5, 0.2, 0.4, 1, 0.25, 0, 0.8, 1, 0.9, 0.7, 0.1, 1};
        curve->LoadKeyTable(3, stops);
        // Channels are indexed in R, G, B, A order, so this changes the green key at 0.4. The
        // types now differ between channels, and a block that kept one type per curve could not
        // reproduce them.
        curve->mDims[1].EditKey(1, [](Key& k) {
            k.mType = KeyType_Hermite;
            k.mEase = 0.5;
        });
        curve->mDims[2].EditKey(0, [](Key& k) { k.mType = KeyType_Step; });
        curve->mDims[0].SetKeySelected(2, true);
        curve->mExpression.SetValue("return R,G,B,A*0.5");
        // The rows stay five numbers wide although the range has only min and max; the last two
        // are padding. The range runs from -1..3 at position 0 to 0..5 at position 1, which is
        // where the 5.0 expected by the round-trip test comes from.
        const double range[] = {0, -1, 3, 0, 0, 1, 0, 5, 0, 0};
        curve->GetRangeGroup()->LoadKeyTable(2, range);
        return curve;
    }
    // The tests use this text as a picture of the curve's whole written state: equal blocks mean
    // that names, keys, selection, expression and range all agree.
    static wxString Block(ColorCurve_cls& c) {
        wxString s;
        c.WriteBlock(s);
        return s;
    }
    // Held by pointer so that SetUp and TearDown decide when the kinds exist, rather than the
    // fixture's constructor and destructor.
    std::unique_ptr<testkinds::Scope> kinds;
};

// A colour curve is an attribute and a channel group in one object. The two base references reach
// the same curve through either side.
TEST_F(ColorCurveTest, ConstructionSharesOneListAndNameBetweenBothParts) {
    ColorCurve_cls curve("Heat", RGBAChannelNames());
    Attribute_cls& attribute = curve;
    ParamGroup& channels = curve;
    EXPECT_EQ(attribute.GetClassName(), "ColorCurve_cls");
    EXPECT_EQ(curve.GetListName(), "SceneObj::Heat::ColorCurve");
    EXPECT_EQ(attribute.FindParamGroup("Heat"), &channels);
    // The group found by name is the curve's own base part, so casting it down must lead back to
    // the same object and not to a separate channel group.
    EXPECT_EQ(static_cast<ColorCurve_cls*>(attribute.FindParamGroup("Heat")), &curve);
    // Two groups can be found by name, "Heat" and "Range", yet the count is 1. Code that walks
    // groups by count must not expect both.
    ASSERT_EQ(attribute.GetGroupCount(), 1);
    ParamGroup* range = attribute.FindParamGroup("Range");
    ASSERT_EQ(range, curve.GetRangeGroup());
    EXPECT_EQ(range->GetDimNamesText(), "min,max");
    EXPECT_DOUBLE_EQ(range->Evaluate(0.5, true)[0], 0.0);
    EXPECT_DOUBLE_EQ(range->Evaluate(0.5, true)[1], 1.0);
    EXPECT_TRUE(channels.mSnap);
    EXPECT_FALSE(range->mSnap);
    // A curve that has just been built has no texture yet: id 0 and an empty signature.
    EXPECT_EQ(curve.GetTextureId(), 0u);
    EXPECT_TRUE(curve.GetTextureSignature().empty());
    EXPECT_EQ(curve.GetFamily(), AttributeFamily::ColorCurve);
}

TEST_F(ColorCurveTest, BlockReadIntoAFreshCurveIsWrittenIdentically) {
    auto heat = MakeHeat();
    const wxString text = Block(*heat);
    // The attribute part comes first and the channel part second, and each carries the settings
    // list under the same list name. A change to the settings in a block's text therefore has to
    // be made in both places.
    EXPECT_TRUE(text.StartsWith("ReadColorCurve::Heat::Begin\nReadAttribute::ColorCurve_cls::Heat::Begin\n"
                                "ConfItemList::Begin::SceneObj::Heat::ColorCurve\n"));
    EXPECT_NE(text.find("ReadAttribute::End\nReadParamGroup::Heat\nConfItemList::Begin::SceneObj::Heat::"
                        "ColorCurve\n"),
              wxString::npos);
    EXPECT_NE(text.find("ReadParamGroup::Range\n"), wxString::npos);
    EXPECT_TRUE(text.EndsWith("ReadParamGroup::End\nReadColorCurve::End\n"));

    ColorCurve_cls fresh("Heat", RGBAChannelNames());
    // Shows that the fresh curve differs beforehand, so the equality after reading is the work of
    // the read.
    EXPECT_NE(Block(fresh), text);
    fresh.ReadFromText(text, true);
    EXPECT_EQ(Block(fresh), text);
    EXPECT_EQ(fresh.mExpression.mValue, "return R,G,B,A*0.5");
    EXPECT_TRUE(fresh.mDims[0].GetKey(2).mSelected);
    EXPECT_DOUBLE_EQ(fresh.GetRangeGroup()->Evaluate(1.0, false)[1], 5.0);
    // The values are compared exactly, without a tolerance. The positions cover both ends and the
    // inside of both segments, which meet at 0.4.
    for (double x : {0.0, 0.3, 0.5, 0.77, 1.0})
        EXPECT_EQ(fresh.Evaluate(x, false), heat->Evaluate(x, false)) << x;
}

TEST_F(ColorCurveTest, NamesDecideWhichCurveTakesABlock) {
    auto heat = MakeHeat();
    const wxString text = Block(*heat);
    ColorCurve_cls other("Other", RGBAChannelNames());
    const wxString untouched = Block(other);

    // With the name required the block is refused and nothing is read.
    LineSource lines(text);
    // Takes the opening line off by hand, as ReadBlock expects: it gets the keyword and the
    // remainder separately and reads on from the following line. "ReadColorCurve::Heat::Begin"
    // splits into "ReadColorCurve" and "Heat::Begin".
    wxString line;
    lines.ReadLine(line);
    wxString rest = line;
    const wxString first = TakeFirstToken(rest, "::");
    EXPECT_FALSE(other.ReadBlock(lines, first, rest, true));
    EXPECT_EQ(Block(other), untouched);
    other.CopyFrom(*heat); // copies only between curves of one name
    EXPECT_EQ(Block(other), untouched);
    // Dropping the name requirement does not loosen the keyword: a material block is still
    // refused.
    EXPECT_FALSE(other.ReadBlock(lines, "ReadMaterial", "Begin", false));

    // Without it the curve takes the block's name and its channels.
    other.ReadFromText(text, false);
    EXPECT_EQ(other.GetName(), "Heat");
    EXPECT_EQ(other.Evaluate(0.3, false), heat->Evaluate(0.3, false));
    EXPECT_EQ(other.GetRangeGroup()->Evaluate(1.0, false), heat->GetRangeGroup()->Evaluate(1.0, false));

    // A block cut short is read to the end of the text, and what was there arrives.
    ColorCurve_cls cut("Heat", RGBAChannelNames());
    // Cutting here keeps the attribute part with the range, but drops the channel keys and the
    // closing line of the curve block.
    const size_t channelBlock = text.find("ReadParamGroup::Heat");
    cut.ReadFromText(text.Left(channelBlock), true);
    EXPECT_EQ(cut.GetRangeGroup()->Evaluate(1.0, false), heat->GetRangeGroup()->Evaluate(1.0, false));
    // Red is still the new curve's 0. Had the channels arrived, it would lie between Heat's keys
    // of 1 at 0.4 and 0.9 at 1.
    EXPECT_DOUBLE_EQ(cut.Evaluate(0.5, false)[0], 0.0);
}

// A name that would break the curve's own block is not taken from a text: a
// "Name=" holding "::" (or nothing) keeps the old name with one record, so
// the block written next reads back with every key.
TEST_F(ColorCurveTest, ANameThatWouldBreakTheBlockIsNotTakenFromText) {
    auto heat = MakeHeat();
    const wxString text = Block(*heat);
    const wxString settings = "ConfItemList::Begin::SceneObj::Heat::ColorCurve\nShy=0\nName=Heat\n";
    // If the written settings list changes its form, the test stops here instead of replacing
    // nothing and reading an unharmed block.
    ASSERT_NE(text.find(settings), wxString::npos);
    for (const char* bad : {"Heat::End", "A::B::Begin", ""}) {
        SCOPED_TRACE(bad);
        wxString hostile = text;
        // Both copies of the settings list, the attribute's and the channels'.
        EXPECT_EQ(hostile.Replace(settings, "ConfItemList::Begin::SceneObj::Heat::ColorCurve\nShy=0\nName=" +
                                                wxString(bad) + "\n"),
                  2u);
        ColorCurve_cls curve("Heat", RGBAChannelNames());
        testutil::LogCapture log;
        // The read still succeeds: only the name is turned down, and the keys in the same block
        // are taken. The block's opening line still says Heat; just the "Name=" lines were
        // altered.
        EXPECT_TRUE(curve.ReadFromText(hostile, false));
        EXPECT_EQ(curve.GetName(), "Heat");
        // The bad name stands in both settings lists, but it is reported once per read.
        EXPECT_EQ(log.Count("keeps its name"), 1);
        ColorCurve_cls again("Heat", RGBAChannelNames());
        // Reading with the name required proves that the block was written under "Heat" and can be
        // found again by that name.
        EXPECT_TRUE(again.ReadFromText(Block(curve), true));
        EXPECT_EQ(Block(again), Block(curve));
        EXPECT_EQ(again.Evaluate(0.3, false), heat->Evaluate(0.3, false));
    }
}

TEST_F(ColorCurveTest, SettingsLinesMarkTheCurveForANewBake) {
    auto heat = MakeHeat();
    const wxString before = heat->GetRevisionText();
    // The text starts after the list's opening line, which is passed to ReadBlock as keyword and
    // remainder.
    LineSource lines("Shy=1\nConfItemList::End\n");
    EXPECT_TRUE(heat->ReadBlock(lines, "ConfItemList", "Begin::SceneObj::Heat::ColorCurve", true));
    EXPECT_NE(heat->GetRevisionText(), before);
    // An empty source is enough here, because the list name in the remainder already rules the
    // curve out.
    LineSource none;
    EXPECT_FALSE(heat->ReadBlock(none, "ConfItemList", "Begin::SceneObj::Other::ColorCurve", true));
}

TEST_F(ColorCurveTest, EvaluateColourClampsColoursAndOptionallyAlpha) {
    ColorCurve_cls curve("Heat", RGBAChannelNames());
    // Colours beyond 0..1 at both ends, alpha 1.4 and -0.5.
    const double stops[] = {0, -0.5, 0.5, 1.5, 1.4, 1, 0.2, 1.0, 0.999, -0.5};
    curve.LoadKeyTable(2, stops);
    double a = 0;
    wxColour c = curve.EvaluateColour(0.0, &a);
    // Channels are clamped to 0..1, scaled by 255 and cut, not rounded: -0.5 gives 0, 0.5 gives
    // 127 (from 127.5) and 1.5 gives 255. At the other end 0.999 gives 254, from 254.745.
    EXPECT_EQ(c, wxColour(0, 127, 255, 255));
    EXPECT_DOUBLE_EQ(a, 1.4);
    curve.EvaluateColour(0.0, &a, true);
    EXPECT_DOUBLE_EQ(a, 1.0);
    c = curve.EvaluateColour(1.0, &a, true);
    EXPECT_EQ(c, wxColour(51, 255, 254, 255));
    EXPECT_DOUBLE_EQ(a, 0.0);
    // The flag governs only the upper limit. Without it 1.4 came through unchanged above, but -0.5
    // still becomes 0.
    curve.EvaluateColour(1.0, &a, false);
    EXPECT_DOUBLE_EQ(a, 0.0);
    // The curve's alpha is about 0.45 here, yet the returned colour is opaque. Alpha is handed
    // back only through the pointer.
    EXPECT_EQ(curve.EvaluateColour(0.5).Alpha(), 255);
}

// Key moves travel as command text, where times are written with six digits.
TEST_F(ColorCurveTest, MovedColourKeysSnapTo1024thsNotFrames) {
    auto* holder = gSceneObjCtrl->mRoot.AppendChild(
        std::make_unique<testkinds::TestBox>(&gSceneObjCtrl->mRoot, "Holder"));
    auto* curve = holder->AttachAttribute(std::make_unique<ColorCurve_cls>("Heat", RGBAChannelNames()));
    const double stops[] = {0, 0, 0, 0, 0, 0.25, 0.5, 0.5, 0.5, 0.5, 1, 1, 1, 1, 1};
    curve->LoadKeyTable(3, stops);
    ParamGroup* position = holder->FindParamGroup("Position", "");
    position->LoadKeyTable(3, stops);
    // Makes one frame 0.01 of the time range, a step that can be told apart from 1/1024.
    gTimeCtrl->SetFrameMax(100);

    // The time is an offset: 0.25 + 0.3001 = 0.5501 for both keys. On the curve that is 563.3
    // steps of 1/1024 and snaps to 563, about 0.549805. On Position it is 55.01 frames and snaps
    // to 55, which is 0.55. The path has to name the holder, the group and the channel, because
    // the move is carried out from its text.
    curve->mDims[0].MoveKey(1, 0.3001, 0.0, "SceneObjCtrl::Obj::Holder::Heat::R");
    position->mDims[0].MoveKey(1, 0.3001, 0.0, "SceneObjCtrl::Obj::Holder::Position::x");
    EXPECT_NEAR(curve->mDims[0].GetKey(1).mTime, 563.0 / 1024.0, 1e-6);
    EXPECT_DOUBLE_EQ(position->mDims[0].GetKey(1).mTime, 0.55);
}

TEST_F(ColorCurveTest, ApplyCurveIsOneUndoStepKeepsTheTargetRangeAndLeavesTheSource) {
    auto* holder = gSceneObjCtrl->mRoot.AppendChild(
        std::make_unique<testkinds::TestBox>(&gSceneObjCtrl->mRoot, "Holder"));
    auto* target = holder->AttachAttribute(std::make_unique<ColorCurve_cls>("Heat", RGBAChannelNames()));
    const double own[] = {0, 0.1, 0.2, 0.3, 0.4, 1, 0.6, 0.7, 0.8, 0.9};
    target->LoadKeyTable(2, own);
    const double range[] = {0, 2, 4, 0, 0};
    target->GetRangeGroup()->LoadKeyTable(1, range);
    const wxString before = Block(*target);

    // Index 2 refers to the program-wide presets, so a change to this curve would reach every
    // later user of it.
    ColorCurve_cls& source = *gColorMapPresets->Get(2); // "Black White"
    const wxString sourceBefore = Block(source);
    target->ApplyCurve(source, "SceneObjCtrl::Obj::Holder", false);

    // Colours of the source, opaque, in the target's range.
    for (double x : {0.0, 0.5, 1.0}) {
        // The preset's own alpha equals the position, 0.5 in the middle, so the 1.0 expected below
        // shows that applying replaces it.
        const std::vector<double> v = target->Evaluate(x, false);
        EXPECT_DOUBLE_EQ(v[0], x);
        EXPECT_DOUBLE_EQ(v[3], 1.0);
    }
    EXPECT_DOUBLE_EQ(target->GetRangeGroup()->Evaluate(0, false)[1], 4.0);
    EXPECT_EQ(target->GetName(), "Heat");
    // The source, a program-wide preset, is left exactly as it was.
    EXPECT_EQ(Block(source), sourceBefore);
    EXPECT_EQ(source.GetName(), "Black White");

    // A single Undo brings back the whole earlier block, so the channels were not recorded as
    // separate steps.
    gUndoHistory->Undo();
    EXPECT_EQ(Block(*target), before);
    gUndoHistory->Redo();
    // Green 0.5 is the preset's value. The target's own keys, 0.2 and 0.7, would give 0.45
    // halfway.
    EXPECT_DOUBLE_EQ(target->Evaluate(0.5, false)[1], 0.5);
}

TEST_F(ColorCurveTest, ApplyTextLoadsACurveOfAnotherName) {
    auto* holder = gSceneObjCtrl->mRoot.AppendChild(
        std::make_unique<testkinds::TestBox>(&gSceneObjCtrl->mRoot, "Holder"));
    auto* target = holder->AttachAttribute(std::make_unique<ColorCurve_cls>("Heat", RGBAChannelNames()));
    // This curve is not attached to anything; only its text takes part.
    auto cold = MakeHeat("Cold");
    const wxString text = Block(*cold);
    target->ApplyText(text, "SceneObjCtrl::Obj::Holder");
    EXPECT_EQ(target->GetName(), "Heat");
    // All four channels must match, so unlike the ApplyCurve call above, the source's alpha comes
    // along too.
    for (double x : {0.0, 0.3, 0.5, 1.0})
        EXPECT_EQ(target->Evaluate(x, false), cold->Evaluate(x, false)) << x;
    // The range stays the target's own.
    EXPECT_DOUBLE_EQ(target->GetRangeGroup()->Evaluate(1.0, false)[1], 1.0);
    // Undo returns the target to its state as a new curve, with red 0 at the end where Cold has
    // 0.9.
    gUndoHistory->Undo();
    EXPECT_DOUBLE_EQ(target->Evaluate(1.0, false)[0], 0.0);
}

TEST_F(ColorCurveTest, ApplyTextWithoutACurveBlockChangesAndRecordsNothing) {
    auto* holder = gSceneObjCtrl->mRoot.AppendChild(
        std::make_unique<testkinds::TestBox>(&gSceneObjCtrl->mRoot, "Holder"));
    auto* target = holder->AttachAttribute(MakeHeat());
    const wxString before = Block(*target);
    // Taken as a baseline, so the checks do not depend on whether the setup recorded steps of its
    // own.
    const int steps = gUndoHistory->GetCount();
    const char* texts[] = {
        "A plain sentence on the clipboard.",
        "ReadColorCurve",                                      // the word alone
        "ReadParamGroup::Heat\nName=R\nReadParamGroup::End\n", // a group block, no curve block
        "",
    };
    for (const char* text : texts) {
        SCOPED_TRACE(text);
        EXPECT_FALSE(target->ApplyText(text, "SceneObjCtrl::Obj::Holder"));
        EXPECT_EQ(Block(*target), before);
        EXPECT_EQ(gUndoHistory->GetCount(), steps);
    }
    // The counterpart to the refusals: the same target and path accept a proper block, so it was
    // the text that was turned down. Exactly one step is added.
    EXPECT_TRUE(target->ApplyText(Block(*MakeHeat("Cold")), "SceneObjCtrl::Obj::Holder"));
    EXPECT_EQ(gUndoHistory->GetCount(), steps + 1);
}

} // namespace
