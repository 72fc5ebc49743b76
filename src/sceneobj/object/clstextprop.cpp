/*
 * Registers the stored settings of a text object with their defaults (typed text "Text", no
 * external file, no tracking) and adds the key-framed "Scale" group.
 */
#include "sceneobj/object/clstextprop.h"

#include <wx/intl.h>

#include "param/clsparamgroup.h"

namespace {
const char* const kRefresh = "VIEW3D::PROPERTY_OBJECT";
}

wxString DefaultFontDesc() {
    // The face name goes through translation, so the default font can differ between interface
    // languages; 24 is the point size.
    return wxString::Format("%s 24", wxGetTranslation("Sans"));
}

TextProp_cls::TextProp_cls(const wxString& ownerName, const wxString&)
    : Attribute_cls("TextProp_cls", "TextProp") {
    AddItem(&mFontDesc, "TextFontDesc=", DefaultFontDesc(), kRefresh);
    AddItem(&mText, "TextText=", "Text", kRefresh);
    AddItem(&mExternal, "TextExternal=", "0", kRefresh);
    AddItem(&mPath, "TextPath=", "None", kRefresh);
    AddItem(&mTracking, "TextTracking=", "0", kRefresh);
    AddItem(&mScale, "TextScale=", "0.2", kRefresh);
    AddScalarParamGroup("Scale", "S", 0.1);
    SetPropPath("TextProp", ownerName);
}

TextProp_cls::~TextProp_cls() {
    ClearItems();
}
