/*
 * Keeps the ordered stack of scene filters and drives it by text lines. A user command works out a
 * pair of lines, one to undo and one to do, and hands them to the undo history; ReadLine takes
 * lines of that form, as well as those of a saved project, and ExecuteCommand turns them into
 * NewFilter, DeleteFilter and MoveFilter calls. The list owns the filters, while mSelected and
 * mAnnounced only point into it, so both must let go of a filter before it is destroyed. Write
 * produces the text that ReadLine reads back.
 */
#include "filter/clsfilterctrl.h"

#include <algorithm>
#include <cerrno>
#include <string>

#include "core/clsapphooks.h"
#include "core/clslinesource.h"
#include "core/clsloadreport.h"
#include "core/clsnumtext.h"
#include "core/clstokenizer.h"
#include "core/clsundohistory.h"
#include "core/clsrequire.h"
#include "filter/clsfilterbase.h"
#include "param/clsattribute.h"
#include "param/clsparamgroup.h"

#include <wx/clipbrd.h>
#include <wx/dataobj.h>
#include <wx/log.h>

namespace {

const char* const kRefresh = "VIEW3D::TIMELINE::PROPERTY_SCENE";

void PostRequest(const wxString& request) {
    AppHooks::PostRequest(request);
}

void Broadcast(const wxString& name, const wxString& arg) {
    AppHooks::Broadcast(name, arg);
}

// A whole decimal integer, nothing else.
bool ParseIndex(const wxString& text, long& value) {
    const std::string ascii = NumText::ToAscii(text);
    if (ascii.empty()) return false;
    char* end = nullptr;
    // Cleared first so that a stale error of an earlier call cannot make a good number fail the
    // check below.
    errno = 0;
    value = NumText::ParseLong(ascii.c_str(), &end);
    return errno == 0 && end && *end == '\0' && end != ascii.c_str();
}

// The next numbered form of a name: ".001" appended, or its three-digit
// suffix counted up.
wxString NextNumberedName(const wxString& name) {
    const int dot = name.Find('.', true);
    if (dot != wxNOT_FOUND) {
        const wxString suffix = name.Mid(static_cast<size_t>(dot) + 1);
        long n = 0;
        // Formatting the number back must give the same text, so "+12" is not taken for a suffix.
        // "Blur.009" becomes "Blur.010" and "Blur.999" becomes "Blur.1000"; "Blur.12" has too
        // short a suffix and becomes "Blur.12.001".
        if (suffix.length() == 3 && ParseIndex(suffix, n) && wxString::Format("%03ld", n) == suffix)
            return name.Left(static_cast<size_t>(dot) + 1) + wxString::Format("%03ld", n + 1);
    }
    return name + ".001";
}

} // namespace

FilterCtrl::FilterCtrl() {
    mSettings.SetListName("FilterCtrl");
    mSettings.AddItem(&mDummy, "DUMMY", "", "");
    mDummy.mValue.clear(); // the default is empty text
}

FilterCtrl::~FilterCtrl() {
    // No notifications while the program goes down.
    mAnnounced.clear();
    mSelected = nullptr;
    // Cleared directly and not through Clear(), because DeleteFilter broadcasts for each filter it
    // removes.
    mFilters.clear();
}

std::vector<FilterBase_cls*> FilterCtrl::GetValidFilters() const {
    std::vector<FilterBase_cls*> valid;
    for (const FilterPtr& f : mFilters)
        if (f->IsValid()) valid.push_back(f.get());
    return valid;
}

Attribute_cls* FilterCtrl::GetFilter(int index) const {
    if (index < 0 || index >= GetCount()) return nullptr;
    return mFilters[static_cast<size_t>(index)].get();
}

// The first match in list order wins. Unique names come from MakeUniqueName, which CommandNew
// applies before it records its step; NewFilter takes the name as given.
Attribute_cls* FilterCtrl::FindByName(const wxString& name) const {
    for (const auto& f : mFilters)
        if (f->GetName() == name) return f.get();
    return nullptr;
}

int FilterCtrl::IndexOf(const Attribute_cls* filter) const {
    for (size_t i = 0; i < mFilters.size(); ++i)
        if (mFilters[i].get() == filter) return static_cast<int>(i);
    return -1;
}

ParamGroup* FilterCtrl::FindParamGroup(wxString path) const {
    // TakeFirstToken cuts the token off its argument, so each optional prefix is tried on a copy
    // and the path advances only on a match. "Scene Filter::FilterCtrl::Glare::Width" is thus
    // reduced to "Glare::Width".
    wxString rest = path;
    if (TakeFirstToken(rest, "::") == "Scene Filter") path = rest;
    rest = path;
    if (TakeFirstToken(rest, "::") == "FilterCtrl") path = rest;
    Attribute_cls* filter = FindByName(TakeFirstToken(path, "::"));
    if (!filter) return nullptr;
    return filter->FindParamGroup(TakeFirstToken(path, "::"));
}

Param* FilterCtrl::FindParam(wxString path) const {
    wxString rest = path;
    const wxString head = TakeFirstToken(rest, "::");
    if (head == "Scene Filter" || head == "FilterCtrl") path = rest;
    // The next two tokens name the filter and the group; whatever then remains of the path is the
    // channel.
    Attribute_cls* filter = FindByName(TakeFirstToken(path, "::"));
    if (!filter) return nullptr;
    ParamGroup* group = filter->FindParamGroup(TakeFirstToken(path, "::"));
    if (!group) return nullptr;
    // A colour-curve-like filter repeats its group name before the channel.
    const wxString repeated = group->GetName() + "::";
    if (path.StartsWith(repeated)) path.Replace(repeated, "");
    return group->FindParam(path);
}

void FilterCtrl::SelectFilter(const wxString& name, bool refresh) {
    if (name.empty()) {
        mSelected = nullptr;
        mAnnounced.clear();
    } else {
        Attribute_cls* filter = FindByName(name);
        // Forgetting the announcements only when the selection changes keeps a repeated selection
        // of the same filter silent. A name no filter bears ends with nothing selected and no
        // broadcast.
        if (filter != mSelected) mAnnounced.clear();
        mSelected = filter;
        if (mSelected && std::find(mAnnounced.begin(), mAnnounced.end(), mSelected) == mAnnounced.end()) {
            mAnnounced.push_back(mSelected);
            Broadcast("SelectFilter", name);
        }
    }
    if (refresh) PostRequest("VIEW3D");
}

bool FilterCtrl::NewFilter(const wxString& className, const wxString& name) {
    std::unique_ptr<FilterBase_cls> filter = FilterFactory::Create(className, name);
    if (!filter) return false;
    mFilters.push_back(std::move(filter));
    // The filter has to be in the list by now, since SelectFilter looks it up by name.
    SelectFilter(name, false);
    Broadcast("FilterChange", "New");
    return true;
}

void FilterCtrl::DeleteFilter(Attribute_cls* filter) {
    // Only addresses are compared here, so a null pointer or a filter of another list returns
    // before anything is read through it.
    const int index = IndexOf(filter);
    if (index < 0) return;
    // Copied now because the erase below destroys the filter, and the broadcast still needs its
    // name.
    const wxString name = filter->GetName();
    if (mSelected == filter) {
        mSelected = nullptr;
        mAnnounced.clear();
    }
    mAnnounced.erase(std::remove(mAnnounced.begin(), mAnnounced.end(), filter), mAnnounced.end());
    mFilters.erase(mFilters.begin() + index);
    Broadcast("DeleteFilter", name);
}

bool FilterCtrl::MoveFilter(const wxString& name, wxString rest) {
    const int from = IndexOf(FindByName(name));
    if (from < 0) return false;
    TakeFirstToken(rest, "::"); // "To"
    long to = 0;
    if (!ParseIndex(TakeFirstToken(rest, "::"), to)) return false;
    const int count = GetCount();
    // Going before itself or before its direct follower leaves the order as it is, which still
    // counts as a handled command.
    if (to == from || to == from + 1) return true;
    FilterPtr moving = std::move(mFilters[static_cast<size_t>(from)]);
    mFilters.erase(mFilters.begin() + from);
    // The count was taken before the erase, so `to` is judged by the positions before the move. In
    // A B C D, moving B to 3 first leaves A C D, then inserts at 2 and gives A C B D, with B
    // before D as asked; moving B to 4 appends it.
    if (to < 0 || to >= count) {
        mFilters.push_back(std::move(moving));
    } else {
        // Before the element that stood at `to` before the move.
        const long at = to > from ? to - 1 : to;
        mFilters.insert(mFilters.begin() + at, std::move(moving));
    }
    return true;
}

void FilterCtrl::Clear() {
    mAnnounced.clear();
    mSelected = nullptr;
    // The selection is already empty, so each call only takes the front filter off the list and
    // broadcasts its name.
    while (!mFilters.empty())
        DeleteFilter(mFilters.front().get());
    mUnknownBlocks.clear();
    mFrameCache.reset();
}

wxString FilterCtrl::MakeUniqueName(const wxString& baseName) const {
    wxString candidate = baseName;
    // Repeats until a name is free: with "Blur" and "Blur.001" taken, "Blur" leads to "Blur.001"
    // and then to "Blur.002".
    while (FindByName(candidate))
        candidate = NextNumberedName(candidate);
    return candidate;
}

void FilterCtrl::CommandNew(const wxString& className, const wxString& baseName) {
    // Refused before anything is recorded, so an unknown class leaves no step in the undo history.
    if (!FilterFactory::IsRegistered(className)) return;
    // The final name is settled before recording, because the undo line must delete the very
    // filter that the other line creates.
    const wxString name = MakeUniqueName(baseName);
    REQUIRE_GLOBAL(gUndoHistory)
        .RecordAndDo("FilterCtrl::Delete::" + name, "FilterCtrl::New::" + className + "::" + name);
}

void FilterCtrl::CommandDelete(const wxString& name) {
    Attribute_cls* filter = FindByName(name);
    if (!filter) return;
    const int index = IndexOf(filter);
    // The settings are written to text while the filter still exists; the last step recorded below
    // deletes it.
    wxString block;
    filter->WriteBlock(block);
    block.Trim();
    const wxString className = filter->GetClassName();
    UndoHistory_cls& history = REQUIRE_GLOBAL(gUndoHistory);
    // The order of the steps relies on the block being undone last step first: New recreates the
    // filter at the end, the written block restores its settings, and Move puts it back in its
    // place. The first two steps do nothing in the forward direction.
    history.OpenBlock("FilterDelete");
    // The last filter needs no move, since New appends. For B in A B C the index is 1: New gives A
    // C B, and moving B to 1 restores A B C.
    if (index != GetCount() - 1)
        history.RecordAndDo(wxString::Format("FilterCtrl::Move::%s::To::%d", name, index),
                            "FilterCtrl::Skip");
    history.RecordAndDo("FilterCtrl::" + block, "FilterCtrl::Skip");
    history.RecordAndDo("FilterCtrl::New::" + className + "::" + name, "FilterCtrl::Delete::" + name);
    history.CloseBlock("FilterDelete");
}

void FilterCtrl::CommandMove(const wxString& name, int index) {
    const int n = IndexOf(FindByName(name));
    if (n < 0 || index == n || index == n + 1) return;
    // The target is a position to go before, counted with the filter already moved. Taking C in A
    // B C D to 0 gives C A B D, and going back needs 3, before D. Taking A to 2 gives B A C D, and
    // going back needs 0.
    const int back = index < n ? n + 1 : n;
    REQUIRE_GLOBAL(gUndoHistory)
        .RecordAndDo(wxString::Format("FilterCtrl::Move::%s::To::%d", name, back),
                     wxString::Format("FilterCtrl::Move::%s::To::%d", name, index));
}

void FilterCtrl::CommandSetValidity(const wxString& name, bool on) {
    Attribute_cls* filter = FindByName(name);
    ConfItem* validity = filter ? filter->FindItem("Validity=") : nullptr;
    // Compared as on or off, so switching on an item that already holds another non-zero value
    // records nothing.
    if (!validity || (validity->GetInt() != 0) == on) return;
    wxString before, after;
    validity->WriteBlock(before);
    // Changed at once so that the item's own writer produces the text of the new state; the two
    // texts then serve as the undo line and the line to do.
    validity->SetValue(on ? "1" : "0");
    ++validity->mChangeCounter;
    validity->WriteBlock(after);
    REQUIRE_GLOBAL(gUndoHistory).RecordAndDo(before, after);
}

bool FilterCtrl::HasSelectedKeys() const {
    for (const FilterPtr& f : mFilters)
        if (f->HasSelectedKey()) return true;
    return false;
}

void FilterCtrl::CopySelectedKeys() const {
    wxString keys;
    double offset = 1.0;
    for (const FilterPtr& f : mFilters)
        offset = std::min(offset, f->CopySelectedKeys(keys, "FilterCtrl"));
    if (!wxTheClipboard->Open()) return;
    // The clipboard takes ownership of the data object, so it is not deleted here.
    wxTheClipboard->SetData(new wxTextDataObject(
        "CopySelectedKeys::Offset::" + wxString(NumText::FormatG(offset)) + "\n" + keys));
    wxTheClipboard->Close();
}

void FilterCtrl::DeleteSelectedKeys() {
    UndoHistory_cls& history = REQUIRE_GLOBAL(gUndoHistory);
    // A single block around all filters keeps their deletions together in the undo history.
    history.OpenBlock("DeleteSelectedTLKey");
    for (const FilterPtr& f : mFilters)
        f->DeleteSelectedKeys("FilterCtrl");
    history.CloseBlock("DeleteSelectedTLKey");
}

void FilterCtrl::Write(wxString& out) {
    out << "FilterCtrl::Begin\n";
    mSettings.WriteBlock(out);
    for (const auto& f : mFilters) {
        // The New line comes before the attribute block because on reading the filter must exist
        // before it can take its block.
        out << "FilterCtrl::New::" << f->GetClassName() << "::" << f->GetName() << "\n";
        f->WriteBlock(out);
    }
    for (const wxString& block : mUnknownBlocks)
        out << block;
    out << "FilterCtrl::End\n";
}

bool FilterCtrl::ReadLine(LineSource& lines, const wxString& first, const wxString& rest) {
    // The order of the attempts matters: the list's own settings first, then the blocks of the
    // existing filters, and only then commands. An empty stored name clears the selection.
    if (mSettings.ReadBlockLine(lines, first, rest)) {
        SelectFilter(mDummy.GetValue(), true);
        return true;
    }
    for (const auto& f : mFilters) {
        if (!f->ReadBlock(lines, first, rest)) continue;
        PostRequest(kRefresh);
        return true;
    }
    if (first != "FilterCtrl") return false;
    // ExecuteCommand works on its own copy of `rest`, so after a failure the text is still whole
    // for the comparisons below.
    if (ExecuteCommand(lines, rest)) {
        PostRequest(kRefresh);
        return true;
    }
    // The frame of the list's block and the empty half of recorded steps:
    // known lines without effect, so a project read does not report them.
    return rest == "Begin" || rest == "End" || rest == "Skip" || rest.EndsWith("::Skip");
}

bool FilterCtrl::ExecuteCommand(LineSource& lines, wxString rest) {
    {
        // "filter::group::" and a command of that group or of one of its channels.
        wxString command = rest;
        // Tried on a copy, so a line that does not name an existing filter and one of its groups
        // goes on to the verbs with its text untouched.
        Attribute_cls* filter = FindByName(TakeFirstToken(command, "::"));
        ParamGroup* group = filter ? filter->FindParamGroup(TakeFirstToken(command, "::")) : nullptr;
        if (group) {
            const wxString word = TakeFirstToken(command, "::");
            return group->ExecuteCommand(word, command);
        }
    }
    const wxString verb = TakeFirstToken(rest, "::");
    if (verb == "New") {
        const wxString className = TakeFirstToken(rest, "::");
        const wxString name = TakeFirstToken(rest, "::");
        if (NewFilter(className, name)) return true;
        if (FilterFactory::IsRegistered(className)) return false;
        // A filter of a class this build does not have keeps its block for
        // the next save; a line without its block is a line not understood.
        wxString raw = "FilterCtrl::New::" + className + "::" + name + "\n";
        int count = 1;
        if (!Attribute_cls::TakeUnreadableBlock(lines, className, name, raw, count)) return false;
        // The kept text starts with its own New line, which is why Write puts it out without
        // adding one.
        mUnknownBlocks.push_back(raw);
        if (LoadReport::IsOpen())
            LoadReport::NoteUnknownKind("filter", className, count, true);
        else
            wxLogMessage("Filter class \"%s\" is not known in this build; its block is kept unchanged",
                         className);
        return true;
    }
    if (verb == "Delete") {
        Attribute_cls* filter = FindByName(TakeFirstToken(rest, "::"));
        if (!filter) return false;
        DeleteFilter(filter);
        return true;
    }
    if (verb == "Move") {
        const wxString name = TakeFirstToken(rest, "::");
        return MoveFilter(name, rest);
    }
    if (verb == "ReadAttribute") {
        TakeFirstToken(rest, "::"); // class: the filter of that name reads whatever it is
        const wxString name = TakeFirstToken(rest, "::");
        Attribute_cls* filter = FindByName(name);
        if (!filter) return false;
        // The result is not looked at: once the filter is found, the line counts as handled.
        filter->ReadBlock(lines, "ReadAttribute", filter->GetClassName() + "::" + name + "::Begin");
        return true;
    }
    return false;
}

bool FilterCtrl::HasValidFilter(const wxString& className) const {
    for (const FilterPtr& f : mFilters)
        if (f->IsValidClass(className)) return true;
    return false;
}

bool FilterCtrl::HasValidDepthFilter() const {
    for (const FilterPtr& f : mFilters)
        if (f->IsValid() && f->NeedsDepth()) return true;
    return false;
}
