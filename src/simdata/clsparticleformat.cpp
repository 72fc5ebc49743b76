/*
 * Turns particle field names into codes and sizes through two fixed tables, and holds the editable
 * description of a particle file built on those names. Lookups answer -1, empty text or 0 for what
 * a table lacks. The class binds three string lists to settings items, so that writing an item's
 * block writes its list. Inserts, deletes and whole-list edits meet in ReplaceList, moves in
 * SwapListFields; both write the block before and after the change and record the pair as one undo
 * step.
 */
#include "simdata/clsparticleformat.h"

#include "core/clsrequire.h"
#include "core/clsundohistory.h"

namespace {

struct BodyFieldInfo {
    const char* binaryName; // null: text only
    const char* textName;
    int32_t bytes;
    // XYZ is 3 tokens on 1 line, Dummyx3 is 3 tokens over 3 lines, so neither count can be derived
    // from the other.
    int32_t tokens;
    int32_t lines;
};

// The code is the row index, so the rows must keep the order of ParticleBodyField; a misplaced row
// would give a field another one's name and size.
const BodyFieldInfo kBodyFields[ParticleBodyField_Count] = {
    {"XYZ(float)", "XYZ", 12, 3, 1},
    {"VXVYVZ(float)", "VXVYVZ", 12, 3, 1},
    {"Type(int)", "Type", 4, 1, 1},
    {"Size(float)", "Size", 4, 1, 1},
    {"ID(int)", "ID", 4, 1, 1},
    {"ID(long long)", "ID(long long)", 8, 1, 1},
    {"Value0(float)", "Value0", 4, 1, 1},
    {"Value1(float)", "Value1", 4, 1, 1},
    {"Value2(float)", "Value2", 4, 1, 1},
    {"Dummy(4byte)", "Dummy", 4, 1, 1},
    {"Dummyx3(12byte)", "Dummyx3", 12, 3, 3},
    {"Dummyx10(40byte)", "Dummyx10", 40, 10, 10},
    {nullptr, "X", 0, 1, 1},
    {nullptr, "Y", 0, 1, 1},
    {nullptr, "Z", 0, 1, 1},
    {nullptr, "VX", 0, 1, 1},
    {nullptr, "VY", 0, 1, 1},
    {nullptr, "VZ", 0, 1, 1},
};

struct HeaderFieldInfo {
    const char* name;
    int32_t bytes;
    int32_t lines;
};

const HeaderFieldInfo kHeaderFields[ParticleHeaderField_Count] = {
    {"ParticleNumber", 4, 1}, {"Time", 4, 1}, {"Dummy", 4, 1}, {"Dummyx3", 12, 3}, {"Dummyx10", 40, 10},
};

// Guards the table index. It also turns away the -1 of a failed name lookup, so the size getters
// answer 0 for an unknown field.
bool ValidBody(int32_t code) {
    return code >= 0 && code < ParticleBodyField_Count;
}
bool ValidHeader(int32_t code) {
    return code >= 0 && code < ParticleHeaderField_Count;
}

} // namespace

wxString BodyFieldName(int32_t code, int32_t dataType) {
    if (!ValidBody(code)) return wxString();
    if (dataType == kParticleDataBinary) {
        const char* n = kBodyFields[code].binaryName;
        return n ? wxString(n) : wxString();
    }
    if (dataType == kParticleDataText) return wxString(kBodyFields[code].textName);
    return wxString();
}

// The match is exact, suffix and case included: "XYZ" is code 0 in text but -1 in binary, where
// the name is "XYZ(float)".
int32_t BodyFieldCode(const wxString& name, int32_t dataType) {
    if (dataType != kParticleDataBinary && dataType != kParticleDataText) return -1;
    // Binary stops at code 11. Codes 12 to 17 have empty binary names, so searching them too would
    // let an empty name match code 12.
    const int32_t last = dataType == kParticleDataBinary ? ParticleBodyField_Dummyx10 : ParticleBodyField_VZ;
    for (int32_t c = 0; c <= last; ++c)
        if (name == BodyFieldName(c, dataType)) return c;
    return -1;
}

int32_t HeaderFieldCode(const wxString& name) {
    for (int32_t c = 0; c < ParticleHeaderField_Count; ++c)
        if (name == kHeaderFields[c].name) return c;
    return -1;
}

wxString HeaderFieldName(int32_t code) {
    return ValidHeader(code) ? wxString(kHeaderFields[code].name) : wxString();
}
int32_t HeaderFieldBytes(int32_t code) {
    return ValidHeader(code) ? kHeaderFields[code].bytes : 0;
}
int32_t HeaderFieldLines(int32_t code) {
    return ValidHeader(code) ? kHeaderFields[code].lines : 0;
}
int32_t BodyFieldBytes(int32_t code) {
    return ValidBody(code) ? kBodyFields[code].bytes : 0;
}
int32_t BodyFieldTokens(int32_t code) {
    return ValidBody(code) ? kBodyFields[code].tokens : 0;
}
int32_t BodyFieldLines(int32_t code) {
    return ValidBody(code) ? kBodyFields[code].lines : 0;
}

ParticleFormat_cls::ParticleFormat_cls(Particle_cls* owner, const wxString& objectName) : mpOwner(owner) {
    const wxString tag = "PROPERTY_FORMAT";
    AddItem(&mDataType, "DataType=", "1", tag);
    AddItem(&mArrayDirection, "ArrayDirection=", "0", wxString());
    AddItem(&mPreSortByID, "PreSortByID=", "0", tag);
    AddItem(&mRemoveDupli, "RemoveDupli=", "0", tag);
    // The list items write their bound lists; their own value text is never written.
    AddItem(&mHeaderItem, "ParticleFormatHeader=", "Dummy", tag);
    AddItem(&mBodyBinaryItem, "ParticleFormatBodyBinary=", "Dummy", tag);
    AddItem(&mBodyAsciiItem, "ParticleFormatBodyAscii=", "Dummy", tag);

    // Both body lists start with the same three fields, each in its own table's spelling; the
    // binary ones make a record of 12 + 4 + 4 = 20 bytes.
    mHeaderList.Add("ParticleNumber");
    mHeaderList.Add("Time");
    mBodyBinaryList.Add("XYZ(float)");
    mBodyBinaryList.Add("Type(int)");
    mBodyBinaryList.Add("Size(float)");
    mBodyAsciiList.Add("XYZ");
    mBodyAsciiList.Add("Type");
    mBodyAsciiList.Add("Size");
    // Each item points at this object's own list, so an edit of the list shows in the item's next
    // block without binding it again.
    mHeaderItem.mStringList = &mHeaderList;
    mBodyBinaryItem.mStringList = &mBodyBinaryList;
    mBodyAsciiItem.mStringList = &mBodyAsciiList;

    SetOwnerName(objectName);
}

ParticleFormat_cls::~ParticleFormat_cls() = default;

void ParticleFormat_cls::SetOwnerName(const wxString& objectName) {
    SetListName("SceneObj::" + objectName + "::Format");
}

bool ParticleFormat_cls::MoveHeaderField(int row, const wxString& objectName, int delta) {
    return SwapListFields(mHeaderItem, mHeaderList, row, objectName, delta);
}

bool ParticleFormat_cls::MoveBodyField(int row, const wxString& objectName, int delta) {
    // Only the list of the chosen data type is edited; the other keeps its fields and order.
    if (mDataType.GetInt() == kParticleDataBinary)
        return SwapListFields(mBodyBinaryItem, mBodyBinaryList, row, objectName, delta);
    return SwapListFields(mBodyAsciiItem, mBodyAsciiList, row, objectName, delta);
}

// The list's block before and after the swap is the undo and redo text; the
// swap itself is already done, so the history cursor just moves past it.
bool ParticleFormat_cls::SwapListFields(ConfItem& item, wxArrayString& list, int row,
                                        const wxString& objectName, int delta) {
    const int size = static_cast<int>(list.size());
    const int other = row + delta;
    // With 3 fields, row 2 and delta -1 swap rows 2 and 1; row 2 and delta 1 reach 3 and are
    // refused before the name, counter or history is touched.
    if (delta == 0 || row < 0 || row >= size || other < 0 || other >= size) return false;
    // The blocks address the list by its object's current name.
    SetOwnerName(objectName);
    wxString undo, redo;
    // Has to come before the swap: the item writes from the live list, which afterwards holds the
    // new order.
    item.WriteBlock(undo);
    const wxString moved = list[static_cast<size_t>(row)];
    list[static_cast<size_t>(row)] = list[static_cast<size_t>(other)];
    list[static_cast<size_t>(other)] = moved;
    ++item.mChangeCounter;
    item.WriteBlock(redo);
    UndoHistory_cls& history = REQUIRE_GLOBAL(gUndoHistory);
    history.Record(undo, redo);
    history.AdvanceCursor();
    return true;
}

bool ParticleFormat_cls::ReplaceList(ConfItem& item, wxArrayString& list, const wxArrayString& entries,
                                     const wxString& objectName) {
    // Order counts, so the same names in another order are a change.
    if (entries == list) return false;
    // Set before the first block, so that undo and redo text carry the same list name.
    SetOwnerName(objectName);
    wxString undo, redo;
    item.WriteBlock(undo);
    list = entries;
    ++item.mChangeCounter;
    item.WriteBlock(redo);
    UndoHistory_cls& history = REQUIRE_GLOBAL(gUndoHistory);
    history.Record(undo, redo);
    history.AdvanceCursor();
    return true;
}

bool ParticleFormat_cls::InsertField(ConfItem& item, wxArrayString& list, int row, const wxString& first,
                                     const wxString& objectName) {
    // Works on a copy, so that ReplaceList still finds the old entries in the list, to compare
    // with and to write as undo text.
    wxArrayString entries = list;
    if (entries.empty()) {
        // The row is not looked at here, so any value, even -1, starts an empty list.
        entries.Add(first);
    } else {
        if (row < 0 || row >= static_cast<int>(entries.size())) return false;
        // The copy goes in before the row: ParticleNumber, Time with row 1 becomes ParticleNumber,
        // Time, Time.
        entries.Insert(entries[static_cast<size_t>(row)], static_cast<size_t>(row));
    }
    return ReplaceList(item, list, entries, objectName);
}

bool ParticleFormat_cls::DeleteField(ConfItem& item, wxArrayString& list, int row,
                                     const wxString& objectName) {
    // Refuses any row of an empty list. Deleting the only field left is allowed; InsertField can
    // then start the list again.
    if (row < 0 || row >= static_cast<int>(list.size())) return false;
    wxArrayString entries = list;
    entries.RemoveAt(static_cast<size_t>(row));
    return ReplaceList(item, list, entries, objectName);
}

bool ParticleFormat_cls::InsertHeaderField(int row, const wxString& objectName) {
    return InsertField(mHeaderItem, mHeaderList, row, "Time", objectName);
}

bool ParticleFormat_cls::DeleteHeaderField(int row, const wxString& objectName) {
    return DeleteField(mHeaderItem, mHeaderList, row, objectName);
}

// Names are stored as given, without a look in the field table; those it lacks are left out when
// ParticleFormatDesc_cls turns the list into codes.
bool ParticleFormat_cls::SetHeaderFields(const wxArrayString& names, const wxString& objectName) {
    return ReplaceList(mHeaderItem, mHeaderList, names, objectName);
}

// A data type other than binary counts as text here, whereas BodyHasField answers false when given
// neither. The result refers to the member itself, so later edits show through it.
const wxArrayString& ParticleFormat_cls::CurrentBodyList() const {
    return mDataType.GetInt() == kParticleDataBinary ? mBodyBinaryList : mBodyAsciiList;
}

bool ParticleFormat_cls::InsertBodyField(int row, const wxString& objectName) {
    if (mDataType.GetInt() == kParticleDataBinary)
        return InsertField(mBodyBinaryItem, mBodyBinaryList, row, "XYZ(float)", objectName);
    return InsertField(mBodyAsciiItem, mBodyAsciiList, row, "XYZ", objectName);
}

bool ParticleFormat_cls::DeleteBodyField(int row, const wxString& objectName) {
    if (mDataType.GetInt() == kParticleDataBinary)
        return DeleteField(mBodyBinaryItem, mBodyBinaryList, row, objectName);
    return DeleteField(mBodyAsciiItem, mBodyAsciiList, row, objectName);
}

bool ParticleFormat_cls::SetBodyFields(const wxArrayString& names, const wxString& objectName) {
    if (mDataType.GetInt() == kParticleDataBinary)
        return ReplaceList(mBodyBinaryItem, mBodyBinaryList, names, objectName);
    return ReplaceList(mBodyAsciiItem, mBodyAsciiList, names, objectName);
}

bool ParticleFormat_cls::BodyHasField(const wxString& name, int32_t dataType) const {
    if (dataType == kParticleDataBinary) return mBodyBinaryList.Index(name, true) != wxNOT_FOUND;
    if (dataType == kParticleDataText) return mBodyAsciiList.Index(name, true) != wxNOT_FOUND;
    return false;
}
