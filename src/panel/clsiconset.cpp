/*
 * Loads each icon of the family table once, at construction, and afterwards only looks bitmaps up.
 * The table drives both halves: its order fixes where a family's bitmaps sit in one flat vector,
 * and its short names are what a lookup compares. FamilyStart does the index arithmetic for the
 * constructor and for Get, so storing and reading agree. GetPCIcon forwards to the shared set,
 * which has to be assigned before the first icon is asked for.
 */
#include "panel/clsiconset.h"

#include <cstdio>

#include <wx/artprov.h>

#include "core/clsrequire.h"
#include "widgetctrl/clsuifonts.h"

namespace {

struct Family {
    const char* artId; // for the "TL_" families: the id without its "_N"/"_P"/"_D"
    double fraction;   // 0 for the natural cell size
    const char* name;
};

// The order matters: the first kSizedFamilies entries are stored per text-size level, the
// remaining kVariantFamilies per variant. Adding an entry to either part means raising the
// matching constant as well.
const Family kFamilies[] = {
    {"wxART_OPEN", 0.6, "GROUP_OPEN"},
    {"wxART_CLOSE", 0.6, "GROUP_CLOSE"},
    {"wxART_EYE_P", 0.8, "EYE_P"},
    {"wxART_EYE_N", 0.8, "EYE_N"},
    {"wxART_LINK_P", 0.8, "LINK"},
    {"wxART_LINK_N", 0.8, "UNLINK"},
    {"wxART_TIME_P", 0.8, "TIME_P"},
    {"wxART_TIME_N", 0.8, "TIME_N"},
    {"wxART_LEFT_P", 0.8, "LEFT_P"},
    {"wxART_RIGHT_P", 0.8, "RIGHT_P"},
    {"wxART_LEFT_N", 0.8, "LEFT_N"},
    {"wxART_RIGHT_N", 0.8, "RIGHT_N"},
    {"wxART_CHECK", 0.8, "CHECK"},
    {"wxART_UNCHECK", 0.8, "UNCHECK"},
    {"wxART_KILROY_P", 0.8, "KILROY_P"},
    {"wxART_KILROY_N", 0.8, "KILROY_N"},
    {"wxART_EXPRESSION_P", 0.8, "EXPRESSION_P"},
    {"wxART_EXPRESSION_N", 0.8, "EXPRESSION_N"},
    {"wxART_EXPRESSION_E", 0.8, "EXPRESSION_E"},
    {"wxART_TEXT_BTN_P", 0.8, "TEXT_BTN_P"},
    {"wxART_TEXT_BTN_N", 0.8, "TEXT_BTN_N"},
    {"wxART_ARROW", 0.8, "ARROW"},
    {"wxART_TLICON_LINEAR", 0.0, "TL_LINEAR"},
    {"wxART_TLICON_STEP", 0.0, "TL_STEP"},
    {"wxART_TLICON_HERMITE_EASE", 0.0, "TL_HEMITE_EASE"},
    {"wxART_TLICON_HERMITE_AUTO", 0.0, "TL_HEMITE_AUTO"},
};

// Sized families take 7 slots each and variant families 3, so family 3 starts at 21 and family 23
// at 22 * 7 + 1 * 3 = 157.
size_t FamilyStart(int family) {
    if (family < IconSet::kSizedFamilies) return static_cast<size_t>(family) * IconSet::kLevels;
    return static_cast<size_t>(IconSet::kSizedFamilies) * IconSet::kLevels +
           static_cast<size_t>(family - IconSet::kSizedFamilies) * IconSet::kVariants;
}

} // namespace

int IconSideForLevel(int level, double fraction) {
    int h = (level >= 0 && level < 7) ? UiRowHeight(level) : 0;
    if (h == 0) h = 20;
    // The cast truncates: a height of 18 at 0.8 gives 14.4 and so 14 pixels; the fallback of 20
    // gives 16.
    return static_cast<int>(h * fraction);
}

IconSet::IconSet() {
    mBitmaps.resize(static_cast<size_t>(kSizedFamilies) * kLevels +
                    static_cast<size_t>(kVariantFamilies) * kVariants);
    for (int level = 0; level < kLevels; ++level) {
        for (int f = 0; f < kSizedFamilies; ++f) {
            const int side = IconSideForLevel(level, kFamilies[f].fraction);
            mBitmaps[FamilyStart(f) + static_cast<size_t>(level)] =
                wxArtProvider::GetBitmap(kFamilies[f].artId, wxART_OTHER, wxSize(side, side));
        }
    }
    // The position here is the variant index Get expects: the first "TL_" family with "_D" lands
    // in slot 154 + 2 = 156.
    static const char* const kSuffix[kVariants] = {"_N", "_P", "_D"};
    for (int f = kSizedFamilies; f < kSizedFamilies + kVariantFamilies; ++f) {
        for (int v = 0; v < kVariants; ++v) {
            wxString id = wxString(kFamilies[f].artId) + kSuffix[v];
            mBitmaps[FamilyStart(f) + static_cast<size_t>(v)] =
                wxArtProvider::GetBitmap(id, wxART_OTHER, wxDefaultSize);
        }
    }
}

const wxBitmap& IconSet::Get(const wxString& name, int index) const {
    const int familyCount = kSizedFamilies + kVariantFamilies;
    for (int f = 0; f < familyCount; ++f) {
        if (name != kFamilies[f].name) continue;
        const int size = f < kSizedFamilies ? kLevels : kVariants;
        // Callers keep to the range; outside it the family's first bitmap.
        if (index < 0 || index >= size) index = 0;
        return mBitmaps[FamilyStart(f) + static_cast<size_t>(index)];
    }
    // An unknown name, including one in the wrong case, yields GROUP_OPEN at level 0, so a caller
    // has a reference in every case.
    return mBitmaps[0];
}

const wxBitmap& GetPCIcon(const wxString& name, int index) {
    // A diagnostic line on standard output, never shown to the user.
    std::printf("GetPCIcon %s %d\n", static_cast<const char*>(name.utf8_str()), index);
    return REQUIRE_GLOBAL(gIconSet).Get(name, index);
}
