#pragma once
#include "core/clsconflistcontainer.h"

// Mouse bindings: for each action the button and the exact modifier set that
// start it, the middle-button emulation modifier and two inversions.
class MousePreference : public ConfListContainer_cls {
public:
    MousePreference();
    void RegisterItems();

    // Button index of a binding (0 left, 1 middle, 2 right, 3 none); values
    // outside 0..3 count as none.
    int GetButton(const wxString& buttonKey) const;
    // Modifier index of the emulation (0 Shift, 1 Ctrl, 2 Alt, 3 none).
    int GetEmulationModifier() const;

    // Generic matcher: mods and buttons are four flags each (Shift, Ctrl, Alt,
    // spare / left, middle, right, spare). With excludeEmulation the modifier
    // chosen by the emulation is expected released.
    bool MatchBinding(const wxString& buttonKey, const wxString& modKey, const bool mods[4],
                      const bool buttons[4], bool excludeEmulation) const;
    bool MatchSnapBinding(const bool mods[4], const bool buttons[4]) const;

    ConfItem mGyration{ConfItemKind_Choice}, mGyrationMod{ConfItemKind_BoolVector},
        mGyrationInvert{ConfItemKind_Bool};
    ConfItem mZoom{ConfItemKind_Choice}, mZoomMod{ConfItemKind_BoolVector}, mZoomInvert{ConfItemKind_Bool};
    ConfItem mCenter{ConfItemKind_Choice}, mCenterMod{ConfItemKind_BoolVector};
    ConfItem mItem{ConfItemKind_Choice}, mItemMod{ConfItemKind_BoolVector};
    ConfItem mItemSnap{ConfItemKind_Choice}, mItemSnapMod{ConfItemKind_BoolVector};
    ConfItem mMenu{ConfItemKind_Choice}, mMenuMod{ConfItemKind_BoolVector};
    ConfItem mHitTest{ConfItemKind_Choice}, mHitTestMod{ConfItemKind_BoolVector};
    ConfItem mHitTestAdd{ConfItemKind_Choice}, mHitTestAddMod{ConfItemKind_BoolVector};
    ConfItem mInertia{ConfItemKind_Choice}, mInertiaMod{ConfItemKind_BoolVector};
    ConfItem mMButtonEmulate{ConfItemKind_Choice};
};

// The mouse bindings, owned by the program-wide objects.
inline MousePreference* gMousePreference = nullptr;
