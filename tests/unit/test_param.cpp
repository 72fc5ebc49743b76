// Keys and channels: evaluation, searches, key text and channel blocks.
#include <cmath>
#include <functional>
#include <limits>
#include <thread>
#include <utility>
#include <vector>

#include <gtest/gtest.h>

#include "common/logcapture.h"
#include "common/paramworld.h"
#include "core/clslinesource.h"
#include "param/clsparam.h"

namespace {

using testutil::ParamWorld;

struct K {
    double t, v;
    int type;
    double ease;
};

void SetKeys(Param& p, std::vector<K> keys) {
    std::vector<Key> list;
    for (const K& k : keys) {
        Key key;
        key.mTime = k.t;
        key.mValue = k.v;
        key.mType = k.type;
        key.mEase = k.ease;
        list.push_back(key);
    }
    p.SetKeys(std::move(list));
    p.mTimeDepend.SetValue("1");
}

// The block of a time-dependent channel holding the key lines (each ending
// in "\n"), with its count line.
wxString KeyBlock(const char* keys, bool extrapolate) {
    return wxString("TimeDepend=1\nLocked=0\nExtrapolate=") + (extrapolate ? "1" : "0") +
           "\nkeyNum=" + wxString::Format("%d", static_cast<int>(wxString(keys).Freq('\n'))) + "\n" + keys;
}

// Reads a channel block as the project reader hands it over: its first line
// already taken.
bool ReadKeyBlock(Param& p, const wxString& text) {
    LineSource src(text);
    wxString line;
    return src.ReadLine(line) && p.ReadBlock(src, line);
}

class ChannelEval : public ParamWorld {};

TEST_F(ChannelEval, NewChannelIsConstantZero) {
    Param p(nullptr, "x", 0);
    for (double t : {-1.0, 0.0, 0.3, 2.0})
        EXPECT_EQ(p.ValueAt(t), 0.0);
    SetKeys(p, {{0, 4, 1, 1}, {1, 10, 1, 1}});
    p.mTimeDepend.SetValue("0");
    EXPECT_EQ(p.ValueAt(0.5), 4.0); // not time-dependent: key 0 whatever keys it holds
    EXPECT_EQ(p.GetTangent(0), 0.0);
}

// Values worked out by hand for each kind of segment and for extrapolation.
TEST_F(ChannelEval, ValuesAtTableOfTimes) {
    struct Case {
        const char* what;
        std::vector<K> keys;
        bool extrapolate;
        double t;
        double expected;
    };
    const std::vector<K> linear = {{0, 0, 1, 1}, {1, 10, 1, 1}};
    const std::vector<K> step = {{0, 0, 0, 1}, {1, 10, 0, 1}};
    const std::vector<K> hill = {{0, 0, 2, 1}, {0.5, 1, 2, 1}, {1, 0, 2, 1}};
    const std::vector<K> eased = {{0, 0, 2, 1}, {0.5, 1, 2, 0.5}, {1, 3, 2, 1}};
    const std::vector<K> easeKey = {{0, 0, 2, 0}, {1, 1, 2, 0}};
    const std::vector<K> ramp = {{0, 0, 2, 1}, {0.5, 1, 2, 1}, {1, 2, 2, 1}};
    const std::vector<K> mixed = {{0, 2, 1, 1}, {0.5, 4, 2, 1}, {1, 0, 0, 1}};
    const Case cases[] = {
        {"linear mid", linear, false, 0.5, 5},
        {"linear quarter", linear, false, 0.25, 2.5},
        {"linear after, held", linear, false, 1.5, 10},
        {"linear before, held", linear, false, -0.5, 0},
        {"linear after, extrapolated", linear, true, 1.5, 15},
        {"linear before, extrapolated", linear, true, -0.5, -5},
        {"step holds", step, false, 0.5, 0},
        {"step within tolerance of next key", step, false, 0.9999995, 10},
        {"step before first key, extrapolation ignored", step, true, -0.5, 0},
        {"hermite hill quarter", hill, false, 0.25, 0.5},
        {"hermite hill on key", hill, false, 0.5, 1},
        {"hermite eased right segment", eased, false, 0.75, 2.046875},
        // Both tangents flat: smoothstep 3s^2 - 2s^3 at s = 0.25.
        {"hermite ease keys", easeKey, false, 0.25, 0.15625},
        // Inner tangent central 2 x ease 1, ends 0; on [0, 0.5]: m0 = 0, m1 = 1,
        // s = 0.5: s^2 (3 - 1) + s^3 (-2 + 1) = 0.375.
        {"hermite ramp first segment", ramp, false, 0.25, 0.375},
        // Extrapolated Hermite: last key's tangent is backward x ease: (2-1)/0.5 = 2.
        {"hermite ramp extrapolated", ramp, true, 1.25, 2.5},
        // Linear segment into a Hermite key: plain line.
        {"linear into hermite", mixed, false, 0.25, 3},
        // Hermite segment ending on a Step key (weight 0): m0 = 1 x (-2) x 0.5 = -1,
        // m1 = 0, s = 0.5: 4 - 0.5 + 0.25 (-12 + 2) + 0.125 (8 - 1) = 1.875.
        {"hermite into step", mixed, false, 0.75, 1.875},
    };
    for (const Case& c : cases) {
        Param p(nullptr, "x", 0);
        SetKeys(p, c.keys);
        p.mExtrapolate.SetValue(c.extrapolate ? "1" : "0");
        EXPECT_NEAR(p.ValueAt(c.t), c.expected, 1e-12) << c.what;
    }
}

TEST_F(ChannelEval, TangentsFollowTypeEaseAndExtrapolation) {
    Param p(nullptr, "x", 0);
    SetKeys(p, {{0, 0, 2, 1}, {0.5, 1, 2, 0.5}, {1, 3, 2, 1}});
    EXPECT_DOUBLE_EQ(p.GetTangent(0), 0.0);
    EXPECT_DOUBLE_EQ(p.GetTangent(1), 1.5);
    EXPECT_DOUBLE_EQ(p.GetTangent(2), 0.0);
    p.mExtrapolate.SetValue("1");
    EXPECT_DOUBLE_EQ(p.GetTangent(0), 2.0); // forward x ease
    EXPECT_DOUBLE_EQ(p.GetTangent(2), 4.0); // backward x ease
    SetKeys(p, {{0, 0, 1, 1}, {0.5, 1, 1, 1}, {1, 3, 0, 1}});
    p.mExtrapolate.SetValue("0");
    EXPECT_DOUBLE_EQ(p.GetTangent(0), 2.0); // a Linear first key is always forward
    EXPECT_DOUBLE_EQ(p.GetTangent(1), 4.0);
    EXPECT_DOUBLE_EQ(p.GetTangent(2), 0.0); // Step
}

TEST_F(ChannelEval, SearchesUseTheTimeTolerance) {
    Param p(nullptr, "x", 0);
    SetKeys(p, {{0, 0, 1, 1}, {0.25, 1, 1, 1}, {0.5, 2, 1, 1}, {0.75, 3, 1, 1}});
    EXPECT_EQ(p.FindSegment(0.5 - 5e-7), 2);
    EXPECT_EQ(p.FindSegment(0.5 - 2e-6), 1);
    EXPECT_EQ(p.FindSegment(-0.1), -1);
    EXPECT_TRUE(p.HasKeyAt(0.25 + 9e-7));
    EXPECT_FALSE(p.HasKeyAt(0.25 + 1.1e-6));
    EXPECT_EQ(p.FindKeyAt(0.75), 3);

    const double between = 0.6; // between keys 2 and 3
    EXPECT_EQ(p.GetAdjacentKeyIndex(+1, between), 3);
    EXPECT_EQ(p.GetAdjacentKeyIndex(-1, between), 2);
    EXPECT_EQ(p.GetAdjacentKeyIndex(+1, 0.5), 3);
    EXPECT_EQ(p.GetAdjacentKeyIndex(-1, 0.5), 1);
    EXPECT_EQ(p.GetAdjacentKeyIndex(+1, 0.9), 4);
    EXPECT_EQ(p.GetAdjacentKeyIndex(-1, 0.0), -1);
    gTimeCtrl->mFrameCurrent.SetValue("50"); // -1 means the current time: 0.5
    EXPECT_EQ(p.GetAdjacentKeyIndex(+1, -1), 3);
}

TEST_F(ChannelEval, PathsAndSettings) {
    Param p(nullptr, "x", 0);
    wxString path = "SceneObjCtrl::Obj::Box::Position";
    p.AppendNameToPath(path);
    EXPECT_EQ(path, "SceneObjCtrl::Obj::Box::Position::x");
    p.AppendNameToPath(path);
    EXPECT_EQ(path, "SceneObjCtrl::Obj::Box::Position::x");
    EXPECT_EQ(p.FindSetting("Name="), nullptr);
    EXPECT_EQ(p.FindSetting("Extrapolate="), &p.mExtrapolate);
}

TEST(KeyText, WriteAndReadFields) {
    Key k;
    k.mTime = 0.25;
    k.mSelected = true;
    k.mValue = 3.5;
    EXPECT_EQ(k.ToText(), "0.25::1::3.5::1::1");

    Key third;
    third.mTime = 1.0 / 3.0;
    const Key back = Key::FromText(third.ToText());
    EXPECT_EQ(third.ToText(), "0.333333::0::0::1::1");
    Param p(nullptr, "x", 0);
    p.SetKeys({back});
    EXPECT_TRUE(p.HasKeyAt(1.0 / 3.0));

    Key start;
    start.mType = KeyType_Step;
    start.mEase = 0.5;
    const Key partial = Key::FromText("0.5::0::2", start);
    EXPECT_EQ(partial.mTime, 0.5);
    EXPECT_FALSE(partial.mSelected);
    EXPECT_EQ(partial.mValue, 2);
    EXPECT_EQ(partial.mType, KeyType_Step);
    EXPECT_EQ(partial.mEase, 0.5);

    const Key odd = Key::FromText("2x::7::abc::2::0");
    EXPECT_EQ(odd.mTime, 2.0);
    EXPECT_TRUE(odd.mSelected);
    EXPECT_EQ(odd.mValue, 0.0); // not a number: not stored
    EXPECT_EQ(odd.mType, KeyType_Hermite);
    EXPECT_EQ(odd.mEase, 0.0);

    // Non-finite numbers are never stored as key fields.
    const Key nan = Key::FromText("nan::0::inf::1::nan", start);
    EXPECT_EQ(nan.mTime, 0.0);
    EXPECT_EQ(nan.mValue, 0.0);
    EXPECT_EQ(nan.mEase, 0.5);

    Key f;
    EXPECT_TRUE(f.SetField("SetEaseFactor", "0"));
    EXPECT_EQ(f.mEase, 0.0);
    EXPECT_TRUE(f.SetField("SetX", "nan"));
    EXPECT_EQ(f.mTime, 0.0);
    EXPECT_TRUE(f.SetField("SetX", "0.7"));
    EXPECT_EQ(f.mTime, 0.7);
    EXPECT_FALSE(f.SetField("SetY", "1"));
}

class ChannelBlock : public ParamWorld {};

TEST_F(ChannelBlock, WriteAndReadBack) {
    Param p(nullptr, "x", 0);
    wxString out;
    p.WriteBlock(out);
    EXPECT_EQ(out, "Name=x\nTimeDepend=0\nLocked=0\nExtrapolate=0\nkeyNum=1\n0::0::0::1::1\n");

    SetKeys(p, {{0.1, -3, 0, 1}, {0.5, 1, 2, 0}});
    p.SetKeySelected(1, true);
    p.mLocked.SetValue("1");
    out.clear();
    p.WriteBlock(out);

    Param q(nullptr, "x", 0);
    LineSource src(out);
    wxString line;
    ASSERT_TRUE(src.ReadLine(line)); // the Name= line is the group's
    ASSERT_TRUE(src.ReadLine(line));
    EXPECT_TRUE(q.ReadBlock(src, line));
    wxString again;
    q.WriteBlock(again);
    EXPECT_EQ(again, out);
    EXPECT_EQ(q.EditCount(), 1);
}

// Keys are read into time order, and keys at one time (within the tolerance)
// merge into the one that comes later in the text, each with a log record;
// no tangent or value of the result is NaN.
TEST_F(ChannelBlock, KeysReadInTimeOrderWithoutDuplicates) {
    struct Case {
        const char* what;
        const char* keys;                  // key lines
        std::vector<double> times, values; // expected keys
        const char* log;                   // part of a record, or null for none
    };
    const Case cases[] = {
        {"in order", "0::0::1::2::1\n0.5::0::2::2::1\n1::0::3::2::1\n", {0, 0.5, 1}, {1, 2, 3}, nullptr},
        {"reversed", "1::0::3::2::1\n0.5::0::2::2::1\n0::0::1::2::1\n", {0, 0.5, 1}, {1, 2, 3}, "time order"},
        {"same time twice: the later wins",
         "0::0::1::2::1\n0.5::0::2::2::1\n0.5::0::9::2::1\n1::0::3::2::1\n",
         {0, 0.5, 1},
         {1, 9, 3},
         "the later one in the text is kept"},
        {"within the tolerance, smaller time later",
         "0.5::0::2::2::1\n0.4999995::0::7::2::1\n1::0::3::2::1\n",
         {0.4999995, 1},
         {7, 3},
         "the later one in the text is kept"},
        {"unsorted with duplicates",
         "1::0::3::1::1\n0::0::1::1::1\n1::0::4::1::1\n0::0::5::1::1\n",
         {0, 1},
         {5, 4},
         "time order"},
        {"all at one time", "0.3::0::1::2::1\n0.3::0::2::2::1\n0.3::0::3::2::1\n", {0.3}, {3}, "2 keys"},
    };
    for (const Case& c : cases) {
        Param p(nullptr, "x", 0);
        testutil::LogCapture log;
        EXPECT_TRUE(ReadKeyBlock(p, KeyBlock(c.keys, true))) << c.what;
        ASSERT_EQ(p.KeyCount(), static_cast<int>(c.times.size())) << c.what;
        for (size_t i = 0; i < c.times.size(); ++i) {
            EXPECT_EQ(p.GetKey(i).mTime, c.times[i]) << c.what << " key " << i;
            EXPECT_EQ(p.GetKey(i).mValue, c.values[i]) << c.what << " key " << i;
        }
        if (c.log) {
            EXPECT_TRUE(log.Contains(c.log)) << c.what;
        } else {
            EXPECT_TRUE(log.messages.empty()) << c.what;
        }
        for (int k = 0; k < p.KeyCount(); ++k)
            EXPECT_TRUE(std::isfinite(p.GetTangent(k))) << c.what << " tangent " << k;
        for (double t : {-0.5, 0.0, 0.25, 0.4999995, 0.5, 0.75, 1.0, 1.5})
            EXPECT_TRUE(std::isfinite(p.ValueAt(t))) << c.what << " at " << t;
    }
}

// Extreme finite keys from text, from a key table and from commands: every
// value and tangent stays finite between and beyond the keys, and each
// channel says once that it clamped its keys.
TEST_F(ChannelBlock, ExtremeFiniteKeysEvaluateFinite) {
    struct Case {
        const char* what;
        const char* keys; // key lines: time::selected::value::type::ease
        bool extrapolate;
    };
    const Case cases[] = {
        {"ease 1e308 on an inner Hermite key", "0::0::0::2::1\n0.5::0::1::2::1e308\n1::0::3::2::1\n", false},
        {"ease -1e308, extrapolated", "0::0::0::2::-1e308\n0.5::0::1::2::-1e308\n1::0::3::2::-1e308\n", true},
        {"key times -1e308 and 1e308", "-1e308::0::0::2::1\n0.5::0::1::2::1\n1e308::0::2::2::1\n", true},
        {"key values -1e308 and 1e308", "0::0::-1e308::2::1\n0.5::0::1e308::2::1\n1::0::-1e308::2::1\n",
         true},
        {"everything extreme at once",
         "-1e308::0::1e308::2::1e308\n0.5::0::-1e308::2::1e308\n1e308::0::1e308::2::1e308\n", true},
        {"extreme linear keys", "-1e308::0::-1e308::1::1\n1e308::0::1e308::1::1\n", true},
    };
    auto expectFinite = [](const Param& p, const char* what) {
        for (int k = 0; k < p.KeyCount(); ++k)
            EXPECT_TRUE(std::isfinite(p.GetTangent(k))) << what << " tangent " << k;
        for (int i = -40; i <= 40; ++i) {
            const double t = i / 20.0;
            ASSERT_TRUE(std::isfinite(p.ValueAt(t))) << what << " at " << t;
        }
        for (double t : {-1e9, 0.2500001, 0.7499999, 1e9})
            ASSERT_TRUE(std::isfinite(p.ValueAt(t))) << what << " at " << t;
    };
    for (const Case& c : cases) {
        Param p(nullptr, "x", 0);
        const wxString text = KeyBlock(c.keys, c.extrapolate);
        testutil::LogCapture log;
        EXPECT_TRUE(ReadKeyBlock(p, text)) << c.what;
        expectFinite(p, c.what);
        p.CacheTangents();
        expectFinite(p, c.what);
        p.ClearTangentCache();
        // Changing a key by command and reading the block again add no record.
        EXPECT_TRUE(p.ExecuteCommand("Key", "0::SetValue::1e308"));
        EXPECT_TRUE(p.ExecuteCommand("InsertKey", "1::0.25::0::-1e308::2::1e308"));
        expectFinite(p, c.what);
        EXPECT_TRUE(ReadKeyBlock(p, text));
        EXPECT_EQ(log.Count("is clamped"), 1) << c.what;
        EXPECT_EQ(log.messages.size(), 1u) << c.what;
    }
    // A key table (the loader's way in) is bounded the same way.
    Param p(nullptr, "y", 0);
    testutil::LogCapture log;
    SetKeys(p, {{-1e308, 1e308, 2, 1e308}, {0.5, -1e308, 2, 1e308}, {1e308, 1e308, 2, 1e308}});
    expectFinite(p, "key table");
    EXPECT_EQ(log.Count("is clamped"), 1);
    EXPECT_EQ(p.GetKey(0).mTime, -Param::kKeyTimeLimit);
    EXPECT_EQ(p.GetKey(1).mValue, -Param::kKeyValueLimit);
    EXPECT_EQ(p.GetKey(2).mEase, Param::kKeyEaseLimit);
}

// Keys at one time that edits leave behind give flat tangents, not NaN.
TEST_F(ChannelEval, ZeroSpanTangentsAreFlat) {
    Param p(nullptr, "x", 0);
    p.mExtrapolate.SetValue("1");
    for (int type : {0, 1, 2, 3}) {
        SetKeys(p, {{0.5, 1, type, 1}, {0.5, 2, type, 1}, {0.5, 4, type, 1}});
        for (int k = 0; k < 3; ++k)
            EXPECT_EQ(p.GetTangent(k), 0.0) << "type " << type << " key " << k;
        for (double t : {0.0, 0.5, 1.0})
            EXPECT_TRUE(std::isfinite(p.ValueAt(t))) << "type " << type << " at " << t;
    }
}

// Flag settings are read from a cached integer that follows every way the
// setting changes: a setter, a command line and a block read.
TEST_F(ChannelEval, FlagSettingsFollowEveryChange) {
    Param p(nullptr, "x", 0);
    SetKeys(p, {{0, 0, 1, 1}, {1, 10, 1, 1}});
    EXPECT_EQ(p.ValueAt(0.5), 5.0);
    EXPECT_EQ(p.ValueAt(2.0), 10.0);
    p.mExtrapolate.SetValue("1");
    EXPECT_EQ(p.ValueAt(2.0), 20.0);
    EXPECT_TRUE(p.ExecuteCommand("Extrapolate=0", ""));
    EXPECT_EQ(p.ValueAt(2.0), 10.0);
    EXPECT_TRUE(p.ExecuteCommand("TimeDepend=0", ""));
    EXPECT_EQ(p.ValueAt(0.5), 0.0);
    LineSource src("TimeDepend=1\nLocked=0\nExtrapolate=1\n");
    wxString line;
    ASSERT_TRUE(src.ReadLine(line));
    EXPECT_TRUE(p.ReadBlock(src, line));
    EXPECT_EQ(p.ValueAt(2.0), 20.0);
    const Param copy(p);
    EXPECT_EQ(copy.ValueAt(2.0), 20.0);
    p.mTimeDepend.SetInt(0);
    EXPECT_EQ(p.ValueAt(0.5), 0.0);
    EXPECT_EQ(copy.ValueAt(0.5), 5.0);
}

// The binary search gives what a walk over every key gives, at and between
// keys, within and just beyond the tolerance, outside both ends and for NaN.
TEST_F(ChannelEval, SegmentSearchMatchesAWalkOverTheKeys) {
    Param p(nullptr, "x", 0);
    std::vector<K> keys;
    for (int i = 0; i < 37; ++i)
        keys.push_back({i / 36.0, static_cast<double>(i % 5), i % 3, 0.5});
    SetKeys(p, keys);
    auto walk = [&p](double t) {
        int walked = 0;
        for (const Key& k : p.GetKeys()) {
            if (!(t >= k.mTime - Param::kTimeTolerance)) break;
            ++walked;
        }
        return walked - 1;
    };
    std::vector<double> times = {-1.0, 2.0, std::numeric_limits<double>::quiet_NaN()};
    for (const Key& k : p.GetKeys())
        for (double d : {-2e-6, -9e-7, 0.0, 9e-7, 2e-6, 0.01})
            times.push_back(k.mTime + d);
    for (double t : times) {
        EXPECT_EQ(p.FindSegment(t), walk(t)) << t;
        const int a = walk(t);
        if (p.HasKeyAt(t) && a >= 0) {
            EXPECT_EQ(p.ValueAt(t), p.GetKey(a).mValue) << t;
        }
    }
}

// The first evaluation after a change of the keys or of "Extrapolate="
// computes the key tangents once; every such change must make the next
// evaluation see it, exactly as a channel built afresh evaluates.
TEST_F(ChannelEval, TangentTableFollowsEveryKeyAndFlagChange) {
    const std::vector<K> start = {
        {0, 0, 2, 1}, {0.25, 4, 2, 0.5}, {0.5, -2, 2, 1}, {0.75, 3, 2, 1}, {1, 1, 2, 1}};
    struct Case {
        const char* name;
        std::function<void(Param&)> edit;
    };
    const Case cases[] = {
        {"SetField value", [](Param& p) { EXPECT_TRUE(p.ExecuteCommand("Key", "2::SetValue::7")); }},
        {"SetField ease", [](Param& p) { EXPECT_TRUE(p.ExecuteCommand("Key", "1::SetEaseFactor::0")); }},
        {"InsertKey", [](Param& p) { EXPECT_TRUE(p.ExecuteCommand("InsertKey", "2::0.4::0::9::2::1")); }},
        {"DeleteKey", [](Param& p) { EXPECT_TRUE(p.ExecuteCommand("DeleteKey", "2")); }},
        {"EditKey", [](Param& p) { p.EditKey(3, [](Key& k) { k.mValue = -8; }); }},
        {"EditKey time", [](Param& p) { p.EditKey(1, [](Key& k) { k.mTime = 0.6; }); }},
        {"MirrorKeys", [](Param& p) { p.MirrorKeys(); }},
        {"CacheTangents", [](Param& p) { p.CacheTangents(); }},
        {"CacheTangents then ClearTangentCache",
         [](Param& p) {
             p.CacheTangents();
             (void)p.ValueAt(0.3);
             p.ClearTangentCache();
             p.EditKey(3, [](Key& k) { k.mValue = -8; });
         }},
        {"Extrapolate on", [](Param& p) { EXPECT_TRUE(p.ExecuteCommand("Extrapolate=1", "")); }},
        {"Extrapolate on then off",
         [](Param& p) {
             p.mExtrapolate.SetValue("1");
             for (double t = -0.2; t <= 1.2; t += 0.1)
                 (void)p.ValueAt(t);
             p.mExtrapolate.SetValue("0");
         }},
        {"ReadBlock",
         [](Param& p) {
             LineSource src(
                 "TimeDepend=1\nLocked=0\nExtrapolate=0\nkeyNum=4\n0::0::1::2::1\n0.3::0::5::2::1\n"
                 "0.6::0::0::2::1\n1::0::2::2::1\n");
             wxString line;
             ASSERT_TRUE(src.ReadLine(line));
             EXPECT_TRUE(p.ReadBlock(src, line));
         }},
    };
    for (const Case& c : cases) {
        Param p(nullptr, "x", 0);
        SetKeys(p, start);
        for (double t = 0; t <= 1.0; t += 0.05)
            (void)p.ValueAt(t); // fills the table for the old keys
        c.edit(p);
        Param fresh(nullptr, "x", 0);
        fresh.SetKeys(p.GetKeys());
        fresh.mTimeDepend.SetValue("1");
        fresh.mExtrapolate.SetValue(p.mExtrapolate.mValue);
        for (double t = -0.19; t < 1.2; t += 0.02)
            EXPECT_DOUBLE_EQ(p.ValueAt(t), fresh.ValueAt(t)) << c.name << " at " << t;
    }
}

// A channel whose keys were moved into another evaluates as one without keys,
// not from the table it filled for them.
TEST_F(ChannelEval, MovedFromChannelDropsItsTable) {
    Param p(nullptr, "x", 0);
    SetKeys(p, {{0, 2, 1, 1}, {1, 10, 1, 1}});
    EXPECT_EQ(p.ValueAt(0.5), 6.0);
    const Param moved(std::move(p));
    EXPECT_EQ(moved.ValueAt(0.5), 6.0);
    EXPECT_EQ(p.KeyCount(), 0);
    for (double t : {-1.0, 0.0, 0.5, 1.0, 2.0})
        EXPECT_EQ(p.ValueAt(t), 0.0) << t;
}

// Several threads evaluating one channel right after a change agree with one
// thread's values: whichever of them fills the table, none reads it half made.
TEST_F(ChannelEval, ConcurrentFirstEvaluationsAgree) {
    std::vector<K> keys;
    for (int i = 0; i < 200; ++i)
        keys.push_back({i / 199.0, std::sin(i * 0.3), 2, 1});
    Param p(nullptr, "x", 0);
    SetKeys(p, keys);
    std::vector<double> expected;
    for (int i = 0; i < 1000; ++i)
        expected.push_back(p.ValueAt(i / 999.0));
    p.EditKey(100, [](Key& k) { k.mValue = 5; });
    Param fresh(nullptr, "x", 0);
    fresh.SetKeys(p.GetKeys());
    fresh.mTimeDepend.SetValue("1");
    std::vector<std::vector<double>> got(4);
    std::vector<std::thread> threads;
    for (auto& out : got)
        threads.emplace_back([&p, &out] {
            for (int i = 0; i < 1000; ++i)
                out.push_back(p.ValueAt(i / 999.0));
        });
    for (std::thread& t : threads)
        t.join();
    for (const auto& out : got)
        for (int i = 0; i < 1000; ++i)
            ASSERT_DOUBLE_EQ(out[static_cast<size_t>(i)], fresh.ValueAt(i / 999.0)) << i;
}

TEST_F(ChannelBlock, MissingLinesAndBadCounts) {
    struct Case {
        const char* what;
        const char* text; // lines after the Name= line
        int keys;
        const char* leftover;
        bool locked;
    };
    const Case cases[] = {
        {"missing Locked=", "TimeDepend=1\nExtrapolate=1\nkeyNum=2\n0::0::1::1::1\n1::0::2::1::1\nName=y\n",
         2, "", false},
        {"missing keyNum= keeps the keys", "TimeDepend=1\nLocked=1\nExtrapolate=0\nName=y\n", 1, "Name=y",
         true},
        {"keyNum= beyond the block stops at its end",
         "TimeDepend=1\nLocked=0\nExtrapolate=0\nkeyNum=5\n0::0::1::1::1\nReadParamGroup::End\nMore::x\n", 1,
         "ReadParamGroup::End", false},
        {"keyNum= beyond the text",
         "TimeDepend=1\nLocked=0\nExtrapolate=0\nkeyNum=1000000000\n0.5::0::1::1::1\n", 1, "", false},
        {"negative keyNum= leaves the keys", "TimeDepend=1\nLocked=0\nExtrapolate=0\nkeyNum=-3\n", 1, "",
         false},
        {"keyNum=0 keeps one key", "TimeDepend=1\nLocked=0\nExtrapolate=0\nkeyNum=0\n", 1, "", false},
    };
    for (const Case& c : cases) {
        Param p(nullptr, "x", 0);
        LineSource src(c.text);
        wxString line, leftover;
        ASSERT_TRUE(src.ReadLine(line));
        EXPECT_TRUE(p.ReadBlock(src, line, &leftover)) << c.what;
        EXPECT_EQ(p.KeyCount(), c.keys) << c.what;
        EXPECT_EQ(leftover, c.leftover) << c.what;
        EXPECT_EQ(p.mLocked.GetInt() != 0, c.locked) << c.what;
        EXPECT_TRUE(p.IsTimeDependent()) << c.what;
    }
    // A line that is no part of a channel block is not consumed.
    Param p(nullptr, "x", 0);
    LineSource src("Name=y\n");
    wxString line, leftover;
    src.ReadLine(line);
    EXPECT_FALSE(p.ReadBlock(src, line, &leftover));
}

TEST_F(ChannelBlock, KeyCountLineReplacesKeys) {
    Param p(nullptr, "x", 0);
    SetKeys(p, {{0, 1, 1, 1}, {0.5, 2, 1, 1}, {1, 3, 1, 1}});
    LineSource src("keyNum=2\n0.9::0::7::0::1\n0.2::1::8::2::0\n");
    wxString line;
    src.ReadLine(line);
    EXPECT_TRUE(p.ReadBlock(src, line));
    ASSERT_EQ(p.KeyCount(), 2);
    EXPECT_EQ(p.GetKey(0).mTime, 0.2); // put in time order
    EXPECT_EQ(p.GetKey(0).mValue, 8);
    EXPECT_TRUE(p.GetKey(0).mSelected);
    EXPECT_FALSE(p.GetKey(0).mCurrent);
    EXPECT_EQ(p.GetKey(1).mTime, 0.9);
}

} // namespace
