/*
 * Checks how a settings block is parsed and written back by the preference object, and how mouse
 * bindings held as text values are compared with pressed buttons and modifier keys. Each test
 * builds its own object, so the constructor's defaults are the starting state and nothing carries
 * over. In the binding tests two key names choose the stored values, and two arrays of four flags
 * give the input: shift, ctrl, alt and a fourth, then left, middle, right and a fourth.
 */
#include <gtest/gtest.h>

#include "widgetctrl/clsmousepreference.h"
#include "app/clspreference.h"
#include "core/clslinesource.h"

namespace {

TEST(Preference, StaticBufferKeyWithoutEqualsSign) {
    Preference_cls pref;
    EXPECT_EQ(pref.GetItems().size(), 19u);
    // The digits follow the key directly, so the value must be split off by the length of the key
    // and not by looking for a separator.
    LineSource src("ParticleStaticBuffer12000\nConfItemList::End\n");
    EXPECT_TRUE(pref.ReadBlock(src, "Begin::Preference"));
    EXPECT_EQ(pref.mParticleStaticBuffer.GetInt(), 12000);
    // Not a path item: "RelativePath=" leaves it alone.
    pref.mRelativePath.SetValue("1");
    wxString out;
    pref.WriteBlock(out);
    EXPECT_NE(out.Find("\nReplacePathFrom=C:\n"), wxNOT_FOUND);
    pref.RefreshWindow("ALL"); // no window yet: nothing happens
}

struct MouseCase {
    const char* what;
    bool shift, ctrl, alt;
    bool left, middle, right;
    const char* buttonKey;
    const char* modKey;
    bool exclude;
    bool expected;
};

// Modifiers must agree exactly: shift+alt+right fails HITTEST, which needs shift alone, and
// matches HITTEST_ADD, so one gesture does not trigger both.
TEST(MousePreference, DefaultBindingsMatchExactly) {
    MousePreference mp;
    const MouseCase cases[] = {
        {"left drag rotates", 0, 0, 0, 1, 0, 0, "GYRATION=", "GYRATION_MOD=", true, true},
        {"middle drag zooms", 0, 0, 0, 0, 1, 0, "ZOOM=", "ZOOM_MOD=", false, true},
        {"shift+ctrl+left moves centre", 1, 1, 0, 1, 0, 0, "CENTER=", "CENTER_MOD=", true, true},
        {"shift+left moves item", 1, 0, 0, 1, 0, 0, "ITEM=", "ITEM_MOD=", true, true},
        {"ctrl+left is inertia", 0, 1, 0, 1, 0, 0, "INERTIA=", "INERTIA_MOD=", true, true},
        {"ctrl+left is not gyration", 0, 1, 0, 1, 0, 0, "GYRATION=", "GYRATION_MOD=", true, false},
        {"shift+right selects", 1, 0, 0, 0, 0, 1, "HITTEST=", "HITTEST_MOD=", false, true},
        {"shift+alt+right does not select", 1, 0, 1, 0, 0, 1, "HITTEST=", "HITTEST_MOD=", false, false},
        {"shift+alt+right adds", 1, 0, 1, 0, 0, 1, "HITTEST_ADD=", "HITTEST_ADD_MOD=", false, true},
        {"right is the menu", 0, 0, 0, 0, 0, 1, "MENU=", "MENU_MOD=", false, true},
    };
    for (const auto& c : cases) {
        bool mods[4] = {c.shift, c.ctrl, c.alt, false};
        bool buttons[4] = {c.left, c.middle, c.right, false};
        EXPECT_EQ(mp.MatchBinding(c.buttonKey, c.modKey, mods, buttons, c.exclude), c.expected) << c.what;
    }
    // "Move with Snap": shift+middle; the emulation's Alt is expected released.
    bool snapMods[4] = {true, false, false, false};
    bool middle[4] = {false, true, false, false};
    EXPECT_TRUE(mp.MatchSnapBinding(snapMods, middle));
    bool left[4] = {true, false, false, false};
    EXPECT_FALSE(mp.MatchSnapBinding(snapMods, left));
}

TEST(MousePreference, UnassignedAndOutOfRangeButtonsNeverMatch) {
    MousePreference mp;
    bool mods[4] = {false, false, false, false};
    // With every flag set, a false result can only come from the stored value. Used as a plain
    // index, "3" would hit the set fourth flag, and "7" and "-1" would leave the array.
    bool all[4] = {true, true, true, true};
    for (const char* v : {"3", "7", "-1"}) {
        mp.mZoom.SetValue(v);
        EXPECT_FALSE(mp.MatchBinding("ZOOM=", "ZOOM_MOD=", mods, all, false)) << v;
    }
    mp.mZoom.SetValue("1");
    mp.mZoomMod.SetValue("0"); // missing flags count as released
    bool middle[4] = {false, true, false, false};
    EXPECT_TRUE(mp.MatchBinding("ZOOM=", "ZOOM_MOD=", mods, middle, false));
    mp.mMButtonEmulate.SetValue("3");
    EXPECT_EQ(mp.GetEmulationModifier(), 3);
}

} // namespace
