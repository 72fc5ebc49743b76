#pragma once
#include <wx/string.h>

#include "core/clsconfitem.h"
#include "core/clsconflistcontainer.h"

class TextDataCtrl;

// One named text of the program-wide text store. The settings list carries
// the text itself ("Text="); the name lives in an item outside the list, so
// it travels only in the store's command lines and in the list's name.
class TextData : public ConfListContainer_cls {
public:
    // An empty name takes the first free "Text" name of the store (the
    // program-wide one when none is given).
    explicit TextData(wxString name, const TextDataCtrl* store = nullptr);
    ~TextData() override = default;

    wxString GetName() const { return mName.GetValue(); }
    // Renames the text; its settings list follows the name.
    void SetName(wxString name);

    wxString GetText() const { return mText.GetValue(); }
    ConfItem* GetTextItem() { return &mText; }
    ConfItem* GetNameItem() { return &mName; }

private:
    ConfItem mName{ConfItemKind_Text};
    ConfItem mText{ConfItemKind_Text};
};
