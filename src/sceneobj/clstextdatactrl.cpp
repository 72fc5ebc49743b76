/*
 * Keeps the named texts in list order and changes them through command lines. The undoable edits
 * only compose an undo and a redo line and hand both to the undo history; the redo line then
 * reaches ExecuteCommand, which alters the list, broadcasts the change and asks for a refresh.
 * WriteProject writes the same "New" lines, so loading a project and redoing an edit take one
 * path. Names are not forced to be unique: FindByName and "Delete" take the first match, settings
 * blocks the last.
 */
#include "sceneobj/clstextdatactrl.h"

#include <wx/log.h>

#include "core/clsapphooks.h"
#include "core/clslinesource.h"
#include "core/clsrequire.h"
#include "core/clstokenizer.h"
#include "core/clsundohistory.h"
#include "sceneobj/clssceneobjctrl.h"
#include "sceneobj/clstextdata.h"

namespace {

const char* const kBlockRefresh =
    "OUTLINER::CONSOLE::VIEW3D::PROPERTY_OBJECT::PROPERTY_MATERIAL::PROPERTY_MODIFIER::PROPERTY_DATAPROC";
const char* const kVerbRefresh = "OUTLINER::TIMELINE::CONSOLE::GRAPH::COLOR_CURVE::VIEW3D::PROPERTY_OBJECT::"
                                 "PROPERTY_MATERIAL::PROPERTY_MODIFIER::PROPERTY_DATAPROC";

void Broadcast(const wxString& name, const wxString& arg) {
    AppHooks::Broadcast(name, arg);
}

void PostRequest(const wxString& request) {
    AppHooks::PostRequest(request);
}

} // namespace

TextDataCtrl::TextDataCtrl() = default;

TextDataCtrl::~TextDataCtrl() {
    Clear();
}

void TextDataCtrl::Clear() {
    while (!mTexts.empty())
        mTexts.pop_back();
}

TextData* TextDataCtrl::FindByName(wxString name) const {
    for (const auto& t : mTexts)
        if (t->GetName() == name) return t.get();
    return nullptr;
}

wxString TextDataCtrl::MakeUniqueTextName(wxString name) const {
    // Relies on MakeUniqueName giving a different name each round; a name that is already free
    // comes back unchanged.
    while (FindByName(name))
        name = MakeUniqueName(name);
    return name;
}

void TextDataCtrl::RunUndoable(const wxString& undo, const wxString& redo) {
    REQUIRE_GLOBAL(gUndoHistory).RecordAndDo(undo, redo);
}

wxString TextDataCtrl::NewTextUndoable() {
    // The name is fixed before recording, so that undo deletes exactly the text that redo creates,
    // also when the pair is replayed later.
    const wxString name = MakeUniqueTextName("Text");
    RunUndoable("TextDataCtrl::Delete::" + name, "TextDataCtrl::New::" + name);
    return name;
}

void TextDataCtrl::DeleteTextUndoable(wxString name) {
    TextData* text = FindByName(name);
    if (!text) return;
    wxString block;
    text->WriteBlock(block);
    if (block.EndsWith("\n")) block.RemoveLast();
    REQUIRE_GLOBAL(gUndoHistory).OpenBlock("DeleteText");
    // Undo first appends an empty text with "New" and then fills it from the block written before
    // the deletion, so the block has to be taken while the text still exists.
    RunUndoable("TextDataCtrl::New::" + name + "\n" + block, "TextDataCtrl::Delete::" + name);
    REQUIRE_GLOBAL(gUndoHistory).CloseBlock("DeleteText");
}

void TextDataCtrl::RenameTextUndoable(wxString oldName, wxString newName) {
    // "::" separates the tokens of a command line: a text renamed to "a::b" would arrive in
    // RenameText as "a".
    if (newName == oldName || newName.Contains("::")) return;
    // A name must survive a save: an empty one would be replaced by a fresh
    // "Text" name when the project is read back, and a line break would
    // split the command line, so either would cut the text off its block.
    if (newName.empty() || newName.find_first_of("\r\n") != wxString::npos) {
        wxLogWarning("A text cannot be named \"%s\"", newName);
        return;
    }
    RunUndoable("TextDataCtrl::Rename::" + newName + "::To::" + oldName,
                "TextDataCtrl::Rename::" + oldName + "::To::" + newName);
}

bool TextDataCtrl::RenameText(wxString oldName, wxString rest) {
    TextData* text = FindByName(oldName);
    if (!text) return false;
    // For the line "Rename::A::To::B" the verb and "A" are already taken, so rest is "To::B" here
    // and the new name is the token after "To".
    TakeFirstToken(rest, "::"); // "To"
    const wxString newName = TakeFirstToken(rest, "::");
    if (newName.empty()) {
        wxLogWarning("Rename of text \"%s\" without a new name ignored", oldName);
        return false;
    }
    text->SetName(newName);
    Broadcast("RenameText", oldName + "::" + newName);
    return true;
}

bool TextDataCtrl::ExecuteCommand(LineSource& lines, wxString owner, wxString rest) {
    // Blocks go to the last text of their name: a project or an undo record
    // that re-creates a text appends it and then sends its block, which must
    // reach the new text even when an earlier text carries the same name.
    std::vector<TextData*> snapshot;
    snapshot.reserve(mTexts.size());
    for (const auto& t : mTexts)
        snapshot.push_back(t.get());
    for (auto it = snapshot.rbegin(); it != snapshot.rend(); ++it) {
        if (!(*it)->ReadBlockLine(lines, owner, rest)) continue;
        PostRequest(kBlockRefresh);
        Broadcast("ChangeText", (*it)->GetName());
        return true;
    }
    if (owner != "TextDataCtrl") return false;

    // From here the line counts as handled even when the verb is unknown or no text has the name;
    // only the refresh depends on done.
    wxString r = rest;
    const wxString verb = TakeFirstToken(r, "::");
    bool done = false;
    if (verb == "New") {
        const wxString name = TakeFirstToken(r, "::");
        mTexts.push_back(std::make_unique<TextData>(name, this));
        Broadcast("NewText", name);
        done = true;
    } else if (verb == "Delete") {
        const wxString name = TakeFirstToken(r, "::");
        for (auto it = mTexts.begin(); it != mTexts.end(); ++it) {
            if ((*it)->GetName() != name) continue;
            // Erasing invalidates the iterator, so the loop has to end here; of several texts with
            // this name only the first goes.
            mTexts.erase(it);
            Broadcast("DeleteText", name);
            done = true;
            break;
        }
    } else if (verb == "Rename") {
        const wxString oldName = TakeFirstToken(r, "::");
        done = RenameText(oldName, r);
    }
    if (done) PostRequest(kVerbRefresh);
    return true;
}

void TextDataCtrl::WriteProject(wxString& out) {
    for (const auto& t : mTexts) {
        // The "New" line must come before the block, because on reading only an existing text can
        // claim the block's lines.
        out << "TextDataCtrl::New::" << t->GetName() << "\n";
        t->WriteBlock(out);
    }
}
