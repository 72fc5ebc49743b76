/*
 * Groups settings items under a name, writes them as one block and offers each line of such a
 * block to the items when reading. Items that take a line contribute their refresh tags, which are
 * gathered without duplicates and posted as one request. Values pass between lists by key, either
 * copied directly or replayed as undo records. The working list holds bare pointers, so registered
 * items must outlive their use here, while items the list made itself are kept in a second, owning
 * vector. Lines that no item takes go to a log helper that reports each list and key once while a
 * read is going on.
 */
#include "core/clsconflistcontainer.h"

#include <set>

#include <wx/log.h>

#include "core/clsapphooks.h"
#include "core/clslinesource.h"
#include "core/clsloadreport.h"
#include "core/clsrequire.h"
#include "core/clsundohistory.h"

ConfListContainer_cls::~ConfListContainer_cls() = default;

void ConfListContainer_cls::AddItem(ConfItem* item, const wxString& key, const wxString& def,
                                    const wxString& refreshTag) {
    item->SetKeyAndValue(key, def);
    item->mRefreshTag = refreshTag;
    item->mOwner = this;
    mItems.push_back(item);
}

// "Size" and "Size=" find the same item, since stored keys end in "=". The first match wins, and
// null means that there is none.
ConfItem* ConfListContainer_cls::FindItem(wxString key) const {
    if (key.empty() || key.Last() != '=') key += "=";
    for (ConfItem* it : mItems)
        if (it->mKey == key) return it;
    return nullptr;
}

wxArrayString ConfListContainer_cls::GetKeys() const {
    wxArrayString keys;
    for (ConfItem* it : mItems)
        keys.Add(it->mKey);
    return keys;
}

// Two items with counters 3 and 0 give "::3::0". Comparing a kept stamp with a new one shows that
// a counter moved without comparing the values.
wxString ConfListContainer_cls::GetChangeStamp() const {
    wxString s;
    for (ConfItem* it : mItems)
        s << "::" << it->mChangeCounter;
    return s;
}

// Items without a counterpart keep their value. The counter is copied along with the text, so
// matching items contribute the same part to both change stamps. Range checks are bypassed here;
// the number getters clamp for themselves.
void ConfListContainer_cls::CopyValuesFrom(const ConfListContainer_cls& other) {
    for (ConfItem* it : mItems) {
        for (ConfItem* o : other.mItems) {
            if (o->mKey == it->mKey) {
                it->mValue = o->mValue;
                it->mChangeCounter = o->mChangeCounter;
                ConfItem::CountAnyChange();
                break;
            }
        }
    }
}

// Every differing item gets an undo record of its own. Both blocks carry this list's name, even
// though the redo line is written by the other list's item, so that replaying it reaches this
// list.
void ConfListContainer_cls::ApplyChangesFrom(const ConfListContainer_cls& other) {
    for (ConfItem* it : mItems) {
        ConfItem* o = nullptr;
        for (ConfItem* c : other.mItems)
            if (c->mKey == it->mKey) {
                o = c;
                break;
            }
        if (!o || o->mValue == it->mValue) continue;
        wxString undo, redo;
        undo << "ConfItemList::Begin::" << mListName << "\n";
        it->WriteLine(undo);
        undo << "ConfItemList::End";
        redo << "ConfItemList::Begin::" << mListName << "\n";
        o->WriteLine(redo);
        redo << "ConfItemList::End";
        UndoHistory_cls& history = REQUIRE_GLOBAL(gUndoHistory);
        history.Record(undo, redo);
        history.Step(+1);
    }
}

ConfItem& ConfListContainer_cls::AddOwnedItem(ConfItemKind kind, const wxString& key, const wxString& def,
                                              const wxString& refreshTag) {
    // Holding the item through a pointer keeps its address fixed when the vector grows, so the
    // entry in mItems and the returned reference stay valid.
    mOwnedItems.push_back(std::make_unique<ConfItem>(kind));
    ConfItem& item = *mOwnedItems.back();
    AddItem(&item, key, def, refreshTag);
    return item;
}

void ConfListContainer_cls::CopyFrom(const ConfListContainer_cls& other) {
    // The bare pointers are dropped before their owners, so mItems never refers to destroyed
    // items.
    mItems.clear();
    mOwnedItems.clear();
    for (ConfItem* o : other.mItems) {
        // The kind is carried over because it selects the reader and writer; a number outside the
        // known kinds falls back to the plain one.
        ConfItemKind kind = (o->mKind >= 1 && o->mKind <= 9) ? o->mKind : ConfItemKind_Plain;
        auto c = std::make_unique<ConfItem>(kind);
        c->mKey = o->mKey;
        c->mChangeCounter = o->mChangeCounter;
        mItems.push_back(c.get());
        mOwnedItems.push_back(std::move(c));
    }
    CopyValuesFrom(other);
}

void ConfListContainer_cls::WriteBlock(wxString& out) {
    out << "ConfItemList::Begin::" << mListName << "\n";
    for (ConfItem* it : mItems)
        it->WriteLine(out);
    out << "ConfItemList::End\n";
}

bool ConfListContainer_cls::ReadBlockLine(LineSource& lines, const wxString& owner, const wxString& rest) {
    if (owner != "ConfItemList") return false;
    return ReadBlock(lines, rest);
}

// A header naming another list returns false before any line is consumed, so the caller can still
// offer the block elsewhere. Once the name fits, the result is true even if the input ends before
// the end line.
bool ConfListContainer_cls::ReadBlock(LineSource& lines, const wxString& rest) {
    if (rest != "Begin::" + mListName) return false;
    wxString line;
    while (lines.ReadLine(line)) {
        if (line == "ConfItemList::End") break;
        if (!ReadLine(line)) ConfUnknownKeyLog::Note(mListName, line);
    }
    return true;
}

bool ConfListContainer_cls::ReadLine(wxString line) {
    if (line.StartsWith("--")) return false;
    bool taken = false;
    // The loop does not stop at the first taker: items sharing a key all receive the line.
    for (ConfItem* it : mItems) {
        if (!it->ReadLine(line)) continue;
        taken = true;
        if (it->mRefreshTag.empty()) continue;
        bool dup = false;
        for (const wxString& t : mPendingTags)
            if (t == it->mRefreshTag) {
                dup = true;
                break;
            }
        if (!dup) mPendingTags.push_back(it->mRefreshTag);
    }
    // Posting waits until all items have seen the line, so one line causes at most one request.
    if (taken && !mPendingTags.empty()) PostPendingTags();
    return taken;
}

void ConfListContainer_cls::PostPendingTags() {
    wxString joined;
    for (size_t i = 0; i < mPendingTags.size(); ++i) {
        if (i) joined << "::";
        joined << mPendingTags[i];
    }
    // Emptied before posting, so a line read from within the request would start with no leftover
    // tags.
    mPendingTags.clear();
    AppHooks::PostRequest(joined);
}

namespace {
// Settings lists are read on the main thread only; a worker never opens a log.
struct UnknownKeyState {
    // Counts nested reads; the remembered keys are forgotten only when the outermost one ends.
    int depth = 0;
    std::set<wxString> logged;
};
UnknownKeyState& UnknownKeys() {
    static UnknownKeyState state;
    return state;
}
} // namespace

ConfUnknownKeyLog::ConfUnknownKeyLog() {
    ++UnknownKeys().depth;
}

ConfUnknownKeyLog::~ConfUnknownKeyLog() {
    UnknownKeyState& s = UnknownKeys();
    if (--s.depth == 0) s.logged.clear();
}

void ConfUnknownKeyLog::Note(const wxString& listName, const wxString& line) {
    UnknownKeyState& s = UnknownKeys();
    if (s.depth == 0) return;
    const wxString trimmed = line.Strip(wxString::both);
    if (trimmed.empty() || trimmed.StartsWith("--")) return;
    // The key is the text up to its "=" (a line without one is all key).
    const int eq = trimmed.Find('=');
    const wxString key = eq == wxNOT_FOUND ? trimmed : trimmed.Left(static_cast<size_t>(eq) + 1);
    // The load report hears of every occurrence, while the set below limits the log message to the
    // first. For "Size=3" the key is "Size=", so different values count as the same unknown
    // setting.
    LoadReport::NoteUnknownSetting(listName, key);
    if (!s.logged.insert(listName + "\n" + key).second) return;
    wxLogMessage("Settings list %s has no item %s; its lines are skipped", listName, key);
}
