#pragma once
#include <wx/string.h>

#include "param/clsattribute.h"

// The text settings of a text object: font, typed text or external file,
// tracking, and the key-framed "Scale" with its text mirror.
class TextProp_cls : public Attribute_cls {
public:
    TextProp_cls(const wxString& ownerName, const wxString& className);
    ~TextProp_cls() override;

    AttributeFamily GetFamily() const override { return AttributeFamily::ParamSet; }
    // The text object writes it in its own class block.
    bool IsWrittenByObject() const override { return true; }

    ConfItem mScale{ConfItemKind_Real};
    ConfItem mPath{ConfItemKind_Text};
    ConfItem mText{ConfItemKind_Text};
    ConfItem mFontDesc{ConfItemKind_Text};
    ConfItem mExternal{ConfItemKind_Bool};
    ConfItem mTracking{ConfItemKind_Bool};
};

// The font description the text settings and the custom grid start with.
wxString DefaultFontDesc();
