// The object's command language, its properties block and the undoable edits
// that produce its command texts.
#include <algorithm>
#include <cmath>

#include <wx/log.h>

#include "core/clslinesource.h"
#include "core/clsloadreport.h"
#include "core/clsrequire.h"
#include "core/clstokenizer.h"
#include "core/clsundohistory.h"
#include "param/clsattribute.h"
#include "param/clsmaterialkinds.h"
#include "param/clsmodifierfactory.h"
#include "param/clsparamgroup.h"
#include "param/clstimectrl.h"
#include "sceneobj/clssceneobj.h"

namespace {
// An edit is carried out by stepping onto the record just made, so doing it the first time and
// redoing it run the same text.
void RecordAndRun(const wxString& undo, const wxString& redo) {
    UndoHistory_cls& history = REQUIRE_GLOBAL(gUndoHistory);
    history.Record(undo, redo);
    history.Step(+1);
}

wxString TrimRight(wxString s) {
    while (!s.empty() && IsAsciiBlank(s.Last()))
        s.RemoveLast();
    return s;
}
} // namespace

// ---------------------------------------------------------------- command language

bool SceneObj_cls::ExecuteCommand(LineSource& lines, wxString word, wxString rest) {
    // The readers are asked in a fixed order and the first that takes the line ends the search:
    // settings, class block, attributes, data processors. Only then come parameter groups and the
    // verbs. The line source is passed on because a block may go on over the following lines.
    if (ReadBlockLine(lines, word, rest)) return true;
    if (ReadClassBlock(lines, word, rest)) return true;
    for (auto& a : mAttributes)
        if (a->ReadInObjectBlock(lines, word, rest)) return true;
    for (auto& d : mDataProcs)
        if (d->ReadBlock(lines, word, rest)) return true;

    // The lookup works on copies, so rest still holds the full path and has to be advanced again
    // below.
    if (ParamGroup* group = FindParamGroup(word, rest)) {
        // Both "group::param::..." and "attribute::group::param::..." arrive
        // at the parameter.
        word = TakeFirstToken(rest, "::");
        // For "Twist::Bend::x" the group is "Bend", so one more token is taken to reach "x". For
        // "Position::x" the token is already the parameter and stays.
        if (word == group->GetName()) word = TakeFirstToken(rest, "::");
        return group->ExecuteCommand(word, rest);
    }
    if (word == "New") {
        const wxString k = TakeFirstToken(rest, "::");
        // NewAttribute gets its own copy of rest, so if it refuses, the second call still sees
        // class and name. It runs only after a refusal.
        return NewAttribute(k, rest) || KeepUnknownAttribute(lines, k, rest);
    }
    if (word == "Delete") {
        const wxString k = TakeFirstToken(rest, "::");
        return RemoveAttribute(k, rest);
    }
    if (word == "Move") {
        const wxString k = TakeFirstToken(rest, "::");
        return MoveAttribute(k, rest);
    }
    if (word == "ReadParamGroup") {
        // With no path given, this finds the object's own groups, or an attribute's group that has
        // the attribute's name.
        ParamGroup* group = FindParamGroup(TakeFirstToken(rest, "::"), wxString());
        if (!group) return false;
        group->ReadBlockLines(lines);
        return true;
    }
    return false;
}

// Writes the object as commands that ExecuteCommand can read back. Each "New" line stands before
// the block of its entry, since the block needs an existing entry to read it. The closing line has
// no line break; WriteProject adds one.
void SceneObj_cls::WriteProperties(wxString& out) {
    out << "SceneObjCtrl::ReadProperties::" << GetName() << "\n";
    ConfListContainer_cls::WriteBlock(out);
    WriteClassBlock(out);
    for (auto& a : mAttributes) {
        // The object's own class writes these, so writing them here would store them twice.
        if (a->IsWrittenByObject()) continue;
        // Reading re-creates what the object lacks; for attributes the class
        // makes itself the "New" line changes nothing and the block updates.
        if (a->GetFamily() == AttributeFamily::ColorCurve)
            out << "New::ColorCurve::" << a->GetName() << "\n";
        else
            out << "New::Modifier::" << a->GetClassName() << "::" << a->GetName() << "\n";
        a->WriteInObjectBlock(out);
    }
    for (auto& d : mDataProcs) {
        out << "New::DataProc::" << d->GetClassName() << "::" << d->GetName() << "\n";
        d->WriteBlock(out);
    }
    // Each kept text starts with its own "New" line, so on loading it takes the same way through
    // KeepUnknownAttribute and survives further saves.
    for (const wxString& block : mUnknownBlocks)
        out << block;
    for (auto& g : mGroups)
        g->WriteBlock(out);
    out << "ReadProperties::End";
}

bool SceneObj_cls::KeepUnknownAttribute(LineSource& lines, const wxString& kind, wxString rest) {
    if (kind != "Modifier" && kind != "DataProc") return false;
    const wxString className = TakeFirstToken(rest, "::");
    const wxString name = TakeFirstToken(rest, "::");
    // A class this build has, refused for another reason, is not kept.
    if (ModifierFactory::FindFlags(className) || MaterialKindFactory::IsRegistered(className) ||
        className == "ColorCurve")
        return false;
    const wxString family = kind == "Modifier" ? "modifier" : "data processor";
    wxString raw;
    // The "New" line was already taken from the source, so it is rebuilt from its parts to make
    // the kept text complete. The line count therefore starts at 1.
    raw << "New::" << kind << "::" << className << "::" << name << "\n";
    int count = 1;
    // If no block can be taken, nothing is stored and the false result makes the command fail.
    if (!Attribute_cls::TakeUnreadableBlock(lines, className, name, raw, count)) {
        LoadReport::NoteUnknownKind(family, className, count, false);
        wxLogMessage("Object \"%s\": %s class \"%s\" is not known in this build", GetName(), family,
                     className);
        return false;
    }
    mUnknownBlocks.push_back(raw);
    LoadReport::NoteUnknownKind(family, className, count, true);
    // With a load report open, the note made above is enough; otherwise the log is told.
    if (!LoadReport::IsOpen())
        wxLogMessage("Object \"%s\": %s class \"%s\" is not known in this build; its block is kept unchanged",
                     GetName(), family, className);
    return true;
}

void SceneObj_cls::WriteClassBlock(wxString&) {}

bool SceneObj_cls::ReadClassBlock(LineSource&, const wxString&, const wxString&) {
    return false;
}

// Writes the object, then each child with its whole subtree followed by the line that links it.
// Both objects must exist when the link is read, so that line cannot come earlier.
void SceneObj_cls::WriteProject(wxString& out) {
    out << "SceneObjCtrl::New::" << GetClassName() << "::ANY::" << GetName() << "\n";
    WriteProperties(out);
    out << "\n";
    for (auto& c : mChildren) {
        c->WriteProject(out);
        out << "SceneObjCtrl::SetToChild::" << c->GetName() << "::To::" << GetName() << "\n";
    }
}

void SceneObj_cls::ScaleKeyTimes(double factor) {
    ParentObj_cls::ScaleKeyTimes(factor);
    const wxString path = GetCommandPath();
    for (auto& g : mGroups)
        g->ScaleKeyTimes(factor, path);
    // Data processors keep their key times.
    for (auto& a : mAttributes)
        a->ScaleKeyTimes(path, factor);
}

// ---------------------------------------------------------------- undoable edits

wxString SceneObj_cls::GetCommandPath() const {
    // Recorded texts hold the name the object has at that moment, not a pointer, so they also
    // reach an object re-created under that name.
    return "SceneObjCtrl::Obj::" + GetName();
}

wxString SceneObj_cls::GetParamGroupPath(const ParamGroup& group) const {
    return GetCommandPath() + "::" + group.GetName();
}

void SceneObj_cls::AddModifier(const wxString& className, const wxString& name) {
    // The name must be unique before recording, because the undo text deletes by name and would
    // otherwise hit an older entry.
    const wxString n = MakeUniqueAttributeName(name);
    const wxString p = GetCommandPath();
    RecordAndRun(p + "::Delete::Modifier::" + n, p + "::New::Modifier::" + className + "::" + n);
}

void SceneObj_cls::AddDataProc(const wxString& className, const wxString& name) {
    const wxString n = MakeUniqueAttributeName(name);
    const wxString p = GetCommandPath();
    RecordAndRun(p + "::Delete::DataProc::" + n, p + "::New::DataProc::" + className + "::" + n);
}

// Deletes an entry by three records in one undo block. Undo takes them last to first: re-create
// the entry, read back its settings, move it to its place. On redo only the third one deletes; the
// others run "Skip", which is none of the verbs of ExecuteCommand.
void SceneObj_cls::DeleteListEntry(Attribute_cls* entry, int position, int count, const wxString& kindWord,
                                   const wxString& blockName) {
    UndoHistory_cls& history = REQUIRE_GLOBAL(gUndoHistory);
    const wxString p = GetCommandPath();
    // Copied now, because running the last record destroys the entry.
    const wxString name = entry->GetName();
    const wxString className = entry->GetClassName();
    history.OpenBlock(blockName);
    // A re-created entry is appended, so only one that was not last needs the move. Deleting B
    // from A, B, C comes back as A, C, B, and the move to 1 puts it in front of C.
    if (position != count - 1)
        RecordAndRun(p + "::Move::" + kindWord + "::" + name + "::To::" + wxString::Format("%d", position),
                     p + "::Skip");
    // Has to be written while the entry still exists. The command path stands only before the
    // first line; the reader takes the others from the line source.
    wxString block;
    entry->WriteBlock(block);
    RecordAndRun(p + "::" + TrimRight(block), p + "::Skip");
    RecordAndRun(p + "::New::" + kindWord + "::" + className + "::" + name,
                 p + "::Delete::" + kindWord + "::" + name);
    history.CloseBlock(blockName);
}

void SceneObj_cls::DeleteModifier(const wxString& name) {
    Attribute_cls* modifier = FindAttributeByName(name, 0);
    if (!modifier) return;
    // Position and count refer to the whole attribute list, not to the modifiers alone, as the
    // "Move" command counts that way too.
    DeleteListEntry(modifier, IndexOfAttribute(modifier), GetAttributeCount(), "Modifier", "ModifierDelete");
}

void SceneObj_cls::DeleteDataProc(const wxString& name) {
    Attribute_cls* dataProc = FindDataProcByName(name);
    if (!dataProc) return;
    DeleteListEntry(dataProc, IndexOfDataProc(dataProc), GetDataProcCount(), "DataProc", "DProcDelete");
}

// Moves that would change nothing, or an entry that was not found (-1), leave no undo step.
void SceneObj_cls::MoveListEntry(int d, int a, const wxString& kindWord, const wxString& name) {
    if (d < 0 || a == d || a == d + 1) return;
    const wxString p = GetCommandPath() + "::Move::" + kindWord + "::" + name + "::To::";
    // After a move forwards in the list, the old follower still stands at d + 1; after a move
    // backwards it stands at d. Moving C from 2 to 0 in A, B, C, D gives C, A, B, D, and undo puts
    // it in front of index 3, D. Moving A from 0 to 3 gives B, C, A, D, undone with 0.
    RecordAndRun(p + wxString::Format("%d", a < d ? d + 1 : d), p + wxString::Format("%d", a));
}

void SceneObj_cls::MoveModifierTo(const wxString& name, int k) {
    Attribute_cls* modifier = FindAttributeByName(name, 0);
    if (!modifier) return;
    // k counts from the first modifier, while the command counts all attributes: with two other
    // attributes in front, k = 1 becomes 3.
    MoveListEntry(IndexOfAttribute(modifier), k + GetFirstModifierIndex(), "Modifier", name);
}

void SceneObj_cls::MoveDataProcTo(const wxString& name, int k) {
    Attribute_cls* dataProc = FindDataProcByName(name);
    if (!dataProc) return;
    MoveListEntry(IndexOfDataProc(dataProc), k, "DataProc", name);
}

void SceneObj_cls::SetListEntryEnabled(Attribute_cls* entry, bool on) {
    if (!entry) return;
    ConfItem* validity = entry->FindItem("Validity=");
    // An unchanged state returns here, so no empty step gets into the history.
    if (!validity || (validity->GetInt() != 0) == on) return;
    wxString before, after;
    // The item writes its own command text, so the old state must be written before the value
    // changes and the new one after. Running the redo text then sets the same value once more.
    validity->WriteBlock(before);
    validity->SetValue(on ? "1" : "0");
    validity->WriteBlock(after);
    RecordAndRun(before, after);
}

void SceneObj_cls::SetModifierEnabled(const wxString& name, bool on) {
    SetListEntryEnabled(FindAttributeByName(name, 0), on);
}

void SceneObj_cls::SetDataProcEnabled(const wxString& name, bool on) {
    SetListEntryEnabled(FindDataProcByName(name), on);
}

// Sets the first count dimensions of a group at the current time. Dimensions that already have the
// value are skipped unless force is set.
void SceneObj_cls::SetGroupValuesNow(const wxString& groupName, const std::vector<double>& values, bool force,
                                     int count) {
    ParamGroup* group = FindParamGroup(groupName, wxString());
    if (!group) return;
    const double t = REQUIRE_GLOBAL(gTimeCtrl).GetCurrentTime(false);
    // The smallest of the three limits wins. A negative count is raised to 0 first, since it would
    // turn into a huge number when made unsigned.
    const size_t n = std::min({static_cast<size_t>(std::max(count, 0)), values.size(), group->mDims.size()});
    for (size_t i = 0; i < n; ++i) {
        Param& dim = group->mDims[i];
        const double current = dim.ValueAt(t);
        // The tolerance absorbs rounding: a value of 5.0000005 counts as 5 and is left alone,
        // 5.00001 is set.
        if (!force && current > values[i] - 1e-6 && current < values[i] + 1e-6) continue;
        // The path uses the name as the caller gave it, so for "Mat1::Color" the attribute part is
        // kept; the group's own name would lose it.
        dim.SetValueAtTime(t, values[i], GetCommandPath() + "::" + groupName + "::" + dim.GetName(), -1, 1.0);
    }
}

void SceneObj_cls::OffsetGroupValuesNow(const wxString& groupName, const double offsets[3]) {
    ParamGroup* group = FindParamGroup(groupName, wxString());
    if (!group) return;
    const double t = REQUIRE_GLOBAL(gTimeCtrl).GetCurrentTime(false);
    // The offsets hold three numbers, so a fourth dimension is never touched.
    const int n = std::min(3, group->DimCount());
    std::vector<double> values;
    for (int j = 0; j < n; ++j)
        values.push_back(group->mDims[static_cast<size_t>(j)].ValueAt(t) + offsets[j]);
    // Runs without force, so an offset of 0 on one axis leaves that dimension as it is.
    SetGroupValuesNow(groupName, values, false, n);
}

// ---------------------------------------------------------------- key operations

void SceneObj_cls::DeselectKeysExcept(const wxString& path) {
    // Children get the full path, because it begins with an object name that each has to compare
    // with its own.
    for (auto& c : mChildren)
        c->DeselectKeysExcept(path);
    wxString rest = path;
    // If the path names another object, the groups and entries are still visited, but with an
    // empty path that spares none of their keys.
    if (TakeFirstToken(rest, "::") != GetName()) rest.clear();
    for (auto& g : mGroups)
        g->DeselectKeysExcept(rest);
    for (auto& a : mAttributes)
        a->DeselectKeysExcept(rest);
    for (auto& d : mDataProcs)
        d->DeselectKeysExcept(rest);
}

bool SceneObj_cls::HasSelectedKeys() {
    return FindGroupWithSelectedKeys() != nullptr;
}

// Returns the first hit, children before the object itself, so the answer covers the whole subtree
// and HasSelectedKeys does too.
ParamGroup* SceneObj_cls::FindGroupWithSelectedKeys() {
    for (auto& c : mChildren)
        if (ParamGroup* g = c->FindGroupWithSelectedKeys()) return g;
    for (auto& g : mGroups)
        if (g->HasSelectedKey()) return g.get();
    for (auto& a : mAttributes)
        if (ParamGroup* g = a->FindGroupWithSelectedKey()) return g;
    for (auto& d : mDataProcs)
        if (ParamGroup* g = d->FindGroupWithSelectedKey()) return g;
    return nullptr;
}

double SceneObj_cls::CopySelectedKeys(wxString& out) {
    // The start value is also the upper limit: with no selected key, or only keys later than 1.0,
    // the result is 1.0. Keys at 0.6 here and 0.25 in a child give 0.25.
    double earliest = 1.0;
    for (auto& c : mChildren)
        earliest = std::min(earliest, c->CopySelectedKeys(out));
    const wxString p = GetCommandPath();
    for (auto& g : mGroups)
        earliest = std::min(earliest, g->CopySelectedKeys(out, p));
    for (auto& a : mAttributes)
        earliest = std::min(earliest, a->CopySelectedKeys(out, p));
    for (auto& d : mDataProcs)
        earliest = std::min(earliest, d->CopySelectedKeys(out, p));
    return earliest;
}

void SceneObj_cls::DeleteSelectedKeys() {
    for (auto& c : mChildren)
        c->DeleteSelectedKeys();
    // The path names this object; each child makes its own in its own call.
    const wxString p = GetCommandPath();
    for (auto& g : mGroups)
        g->DeleteSelectedKeys(p);
    for (auto& a : mAttributes)
        a->DeleteSelectedKeys(p);
    for (auto& d : mDataProcs)
        d->DeleteSelectedKeys(p);
}

// Goes through the same parts as the copy and delete operations, children first, so one call
// reaches the selected keys of the whole subtree.
void SceneObj_cls::SetSelectedKeysType(int type, double ease) {
    for (auto& c : mChildren)
        c->SetSelectedKeysType(type, ease);
    const wxString p = GetCommandPath();
    for (auto& g : mGroups)
        g->SetSelectedKeysType(p, type, ease);
    for (auto& a : mAttributes)
        a->SetSelectedKeysType(p, type, ease);
    for (auto& d : mDataProcs)
        d->SetSelectedKeysType(p, type, ease);
}

// dt shifts the selected keys in time and dv shifts their values. Data processors take part here,
// although ScaleKeyTimes leaves them out.
void SceneObj_cls::MoveSelectedKeys(double dt, double dv) {
    for (auto& c : mChildren)
        c->MoveSelectedKeys(dt, dv);
    const wxString p = GetCommandPath();
    for (auto& g : mGroups)
        g->MoveSelectedKeys(dt, dv, p);
    for (auto& a : mAttributes)
        a->MoveSelectedKeys(p, dt, dv);
    for (auto& d : mDataProcs)
        d->MoveSelectedKeys(p, dt, dv);
}
