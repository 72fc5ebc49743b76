/*
 * Builds a named text whose settings list holds only the text itself, and keeps the list name
 * equal to "TextData::" plus the name on creation and rename.
 */
#include "sceneobj/clstextdata.h"

#include "sceneobj/clstextdatactrl.h"

TextData::TextData(wxString name, const TextDataCtrl* store) {
    if (name.empty()) {
        if (!store) store = gTextDataCtrl;
        name = store ? store->MakeUniqueTextName("Text") : wxString("Text");
    }
    mName.mKey = "Name=";
    mName.mValue = name;
    SetListName("TextData::" + name);
    AddItem(&mText, "Text=", "Input any text.", "");
}

void TextData::SetName(wxString name) {
    mName.SetValue(name);
    SetListName("TextData::" + name);
}
