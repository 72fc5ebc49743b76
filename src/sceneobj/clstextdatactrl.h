#pragma once
#include <memory>
#include <vector>

#include <wx/string.h>

class LineSource;
class TextData;

// The program-wide store of named texts (scripts and notes). Every change
// runs through its "TextDataCtrl::" command lines, so creating, deleting and
// renaming a text can be undone and a project replays the store.
class TextDataCtrl {
public:
    TextDataCtrl();
    ~TextDataCtrl();
    TextDataCtrl(const TextDataCtrl&) = delete;
    TextDataCtrl& operator=(const TextDataCtrl&) = delete;

    // Deletes every text, last first; nobody is told.
    void Clear();
    // The first text of that name in list order, or null.
    TextData* FindByName(wxString name) const;
    // The name itself, or its next numbered form that no text carries.
    wxString MakeUniqueTextName(wxString name) const;

    // Undoable edits: each records its pair in the undo history and runs it.
    wxString NewTextUndoable();
    void DeleteTextUndoable(wxString name);
    void RenameTextUndoable(wxString oldName, wxString newName);

    // Renames the text "oldName"; rest is "To::" and the new name.
    bool RenameText(wxString oldName, wxString rest);
    // Owner entry of the line dispatcher: the texts' settings blocks and
    // the lines of owner "TextDataCtrl".
    bool ExecuteCommand(LineSource& lines, wxString owner, wxString rest);
    // The store's part of a project file: each text's "New" line and its
    // settings block, in list order.
    void WriteProject(wxString& out);

    size_t GetCount() const { return mTexts.size(); }
    TextData* GetText(size_t index) const { return index < mTexts.size() ? mTexts[index].get() : nullptr; }

private:
    // Records the pair and runs the redo text.
    void RunUndoable(const wxString& undo, const wxString& redo);

    std::vector<std::unique_ptr<TextData>> mTexts;
};

// The named texts, owned by the program-wide objects.
inline TextDataCtrl* gTextDataCtrl = nullptr;
