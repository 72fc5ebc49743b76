/*
 * Holds the mouse bindings as registered preference items and tests the current input against
 * them. Each action has a button item and a modifier item, looked up by key; MatchBinding needs
 * both to fit.
 */
#include "widgetctrl/clsmousepreference.h"

MousePreference::MousePreference() {
    RegisterItems();
}

void MousePreference::RegisterItems() {
    SetListName("MousePreference");
    ClearItems();
    const wxString tag = "PREFERENCE_MOUSE";
    // The key text links a member to the lookups by string below, so both sides must spell it
    // alike.
    AddItem(&mGyration, "GYRATION=", "0", tag);
    AddItem(&mGyrationMod, "GYRATION_MOD=", "0 0 0", tag);
    AddItem(&mGyrationInvert, "GYRATION_INVERT=", "0 ", tag);
    AddItem(&mZoom, "ZOOM=", "1", tag);
    AddItem(&mZoomMod, "ZOOM_MOD=", "0 0 0", tag);
    AddItem(&mZoomInvert, "ZOOM_INVERT=", "0", tag);
    AddItem(&mCenter, "CENTER=", "0", tag);
    AddItem(&mCenterMod, "CENTER_MOD=", "1 1 0", tag);
    AddItem(&mItem, "ITEM=", "0", tag);
    AddItem(&mItemMod, "ITEM_MOD=", "1 0 0", tag);
    // Read by its leading number: middle button, apart from "Move Item".
    AddItem(&mItemSnap, "ITEMSNAP=", "1 0 1", tag);
    AddItem(&mItemSnapMod, "ITEMSANP_MOD=", "1 0 1", tag);
    AddItem(&mMenu, "MENU=", "2", tag);
    AddItem(&mMenuMod, "MENU_MOD=", "0 0 0", tag);
    AddItem(&mHitTest, "HITTEST=", "2", tag);
    AddItem(&mHitTestMod, "HITTEST_MOD=", "1 0 0", tag);
    AddItem(&mHitTestAdd, "HITTEST_ADD=", "2", tag);
    AddItem(&mHitTestAddMod, "HITTEST_ADD_MOD=", "1 0 1", tag);
    AddItem(&mInertia, "INERTIA=", "0", tag);
    AddItem(&mInertiaMod, "INERTIA_MOD=", "0 1 0", tag);
    AddItem(&mMButtonEmulate, "MBUTTON_EMULATE=", "2", tag);
}

namespace {
// Index 3 stands for none: out-of-range values end there, as does a button key that is not found.
int ClampIndex(long long v) {
    return (v < 0 || v > 3) ? 3 : static_cast<int>(v);
}
} // namespace

int MousePreference::GetButton(const wxString& buttonKey) const {
    ConfItem* it = FindItemByKey(buttonKey);
    return it ? ClampIndex(it->GetInt()) : 3;
}

int MousePreference::GetEmulationModifier() const {
    return ClampIndex(mMButtonEmulate.GetInt());
}

// The match is exact: an extra modifier held fails just as a missing one does. Only the first
// three modifiers are compared, and absent stored flags count as not held.
bool MousePreference::MatchBinding(const wxString& buttonKey, const wxString& modKey, const bool mods[4],
                                   const bool buttons[4], bool excludeEmulation) const {
    int button = GetButton(buttonKey);
    if (button == 3 || !buttons[button]) return false;
    ConfItem* modItem = FindItemByKey(modKey);
    std::vector<bool> stored = modItem ? modItem->GetBoolVector() : std::vector<bool>();
    const int emu = GetEmulationModifier();
    for (int i = 0; i < 3; ++i) {
        bool expected = i < static_cast<int>(stored.size()) && stored[static_cast<size_t>(i)];
        // The emulation modifier must then be up, whatever is stored: with stored 1 0 1 and
        // emulation 2, the modifiers must be 1 0 0. Emulation 3 matches no position and changes
        // nothing.
        if (excludeEmulation && i == emu) expected = false;
        if (mods[i] != expected) return false;
    }
    return true;
}

bool MousePreference::MatchSnapBinding(const bool mods[4], const bool buttons[4]) const {
    return MatchBinding("ITEMSNAP=", "ITEMSANP_MOD=", mods, buttons, true);
}
