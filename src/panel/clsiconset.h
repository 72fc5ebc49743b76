#pragma once
#include <vector>

#include <wx/bitmap.h>
#include <wx/string.h>

// The small icons of tree and timeline rows, already scaled for each of the
// seven text-size levels, handed out by a short name.
class IconSet {
public:
    IconSet();

    // Index: the text-size level 0..6 for the sized families, the variant
    // 0..2 ("_N", "_P", "_D") for the four "TL_" families.
    const wxBitmap& Get(const wxString& name, int index) const;

    static constexpr int kSizedFamilies = 22;
    static constexpr int kVariantFamilies = 4;
    static constexpr int kLevels = 7;
    static constexpr int kVariants = 3;

    std::vector<wxBitmap> mBitmaps; // families in storage order
};

// Side of the square row icons of a level: 60 % or 80 % of its row height
// (20 pixels when the height is not known).
int IconSideForLevel(int level, double fraction);

// The bitmap of the program-wide icon set.
const wxBitmap& GetPCIcon(const wxString& name, int index);

// Made on the main thread once the art provider is installed; owned by the
// program-wide objects.
inline IconSet* gIconSet = nullptr;
