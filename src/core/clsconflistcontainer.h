#pragma once
#include <memory>
#include <vector>

#include <wx/arrstr.h>
#include <wx/string.h>

#include "core/clsconfitem.h"
#include "core/clswatchable.h"

class LineSource;

// While alive (one file being read), a settings line that its list does not
// take is logged once per list and key instead of being dropped silently.
class ConfUnknownKeyLog {
public:
    ConfUnknownKeyLog();
    ~ConfUnknownKeyLog();
    ConfUnknownKeyLog(const ConfUnknownKeyLog&) = delete;
    ConfUnknownKeyLog& operator=(const ConfUnknownKeyLog&) = delete;
    // Called for a line no item took; does nothing outside a read.
    static void Note(const wxString& listName, const wxString& line);
};

// A named list of settings items, written and read as one
// "ConfItemList::Begin::<name>" ... "ConfItemList::End" block. Being the one
// base that scene objects, attributes and parameter groups share, it makes
// them watchable by the windows that show them.
class ConfListContainer_cls : public Watchable {
public:
    ConfListContainer_cls() = default;
    virtual ~ConfListContainer_cls();
    ConfListContainer_cls(const ConfListContainer_cls&) = delete;
    ConfListContainer_cls& operator=(const ConfListContainer_cls&) = delete;

    void SetListName(wxString name) { mListName = name; }
    const wxString& GetListName() const { return mListName; }
    // Whose settings these are, for the record of a value brought into its
    // item's range ("Nested volume \"N\" of volume \"V\""); empty: the
    // record names the setting alone.
    virtual wxString RangeRecordSubject() const { return wxString(); }

    void AddItem(ConfItem* item, const wxString& key, const wxString& def, const wxString& refreshTag);
    // Adds an item the list itself owns (a list that is not the settings of
    // an object, such as a state copy).
    ConfItem& AddOwnedItem(ConfItemKind kind, const wxString& key, const wxString& def,
                           const wxString& refreshTag);
    ConfItem* FindItem(wxString key) const;
    ConfItem* FindItemByKey(wxString key) const { return FindItem(key); }
    wxArrayString GetKeys() const;
    wxString GetChangeStamp() const;

    void CopyValuesFrom(const ConfListContainer_cls& other);
    void ApplyChangesFrom(const ConfListContainer_cls& other);
    // Replaces the items by copies of the other list's items, which this
    // list owns (without an owner, so they post no refresh).
    void CopyFrom(const ConfListContainer_cls& other);

    void WriteBlock(wxString& out);
    bool ReadBlockLine(LineSource& lines, const wxString& owner, const wxString& rest);
    bool ReadBlock(LineSource& lines, const wxString& rest);
    bool ReadLine(wxString line);
    void PostPendingTags();

    const std::vector<ConfItem*>& GetItems() const { return mItems; }
    void ClearItems() { mItems.clear(); }

    wxString mListName;
    std::vector<ConfItem*> mItems;
    std::vector<wxString> mPendingTags;

private:
    // The items CopyFrom and AddOwnedItem made; registered items belong to
    // their object.
    std::vector<std::unique_ptr<ConfItem>> mOwnedItems;
};
