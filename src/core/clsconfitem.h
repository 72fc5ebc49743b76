#pragma once
#include <atomic>
#include <cstdint>
#include <vector>

#include <wx/arrstr.h>
#include <wx/colour.h>
#include <wx/string.h>

#include "core/clswatchable.h"

class ConfListContainer_cls;

enum ConfItemKind : int32_t {
    ConfItemKind_Plain = 0,
    ConfItemKind_Text = 1,
    ConfItemKind_Int = 2,
    ConfItemKind_IntVector = 3,
    ConfItemKind_Choice = 4,
    ConfItemKind_Real = 5,
    ConfItemKind_RealVector = 6,
    ConfItemKind_Bool = 7,
    ConfItemKind_BoolVector = 8,
    ConfItemKind_StringList = 9,
};

// One settings value kept as text, written and read as one "Key=value" line.
// Rows of the windows hold it through a Watch.
class ConfItem : public Watchable {
public:
    explicit ConfItem(ConfItemKind kind = ConfItemKind_Plain);
    // RealVector item with key and default ("1 2 3").
    ConfItem(const wxString& key, const wxString& realVectorDefault);
    // Bool item with key and default.
    ConfItem(const wxString& key, bool value);
    virtual ~ConfItem();
    ConfItem(const ConfItem&) = delete;
    ConfItem& operator=(const ConfItem&) = delete;

    void SetKeyAndValue(const wxString& key, const wxString& value);
    void SetRealVector(const wxString& key, const wxString& def);

    // getters: parse the value text anew on every call
    long long GetInt() const;
    std::vector<float> GetFloatVector() const;
    std::vector<int32_t> GetIntVector() const;
    std::vector<bool> GetBoolVector() const;
    wxColour GetColour() const;
    double GetDouble() const;

    // setters: raise the change counter
    void SetValue(const wxString& v);
    void SetInt(long long v);
    void SetDouble(double v);
    void SetFloatVector(std::vector<float> v);

    bool ReadLine(const wxString& line);
    bool ReadTextLine(const wxString& line);
    bool ReadListLine(const wxString& line);
    bool ReadPlainLine(const wxString& line);

    void WriteLine(wxString& out); // by kind
    void WriteTextLine(wxString& out);
    void WriteListLine(wxString& out) const;
    void WritePlainLine(wxString& out) const;
    void WriteBlock(wxString& out);

    void SetValueUndoable(wxString newValue);

    // Counts every item made, changed through the setters and readers, or
    // destroyed, program-wide. Views that keep what they built from settings
    // (the rows of a list) rebuild when it moved; it says nothing about which
    // item changed.
    static uint64_t AnyChangeCount() { return sAnyChange.load(std::memory_order_relaxed); }
    static void CountAnyChange() { sAnyChange.fetch_add(1, std::memory_order_relaxed); }

    // An integer row that only makes sense within [min, max] (a count, a size,
    // a limit): a value read or set from any source is brought into it, with a
    // log record naming the row, and GetInt never answers outside it.
    void SetIntRange(long long min, long long max);
    bool HasIntRange() const { return mHasRange; }
    long long GetIntMin() const { return mRangeMin; }
    long long GetIntMax() const { return mRangeMax; }
    // The same for a real row (a span, a strength); an unreadable value
    // becomes the minimum.
    void SetRealRange(double min, double max);
    bool HasRealRange() const { return mHasRealRange; }
    double GetRealMin() const { return mRealMin; }
    double GetRealMax() const { return mRealMax; }

    // fields
    ConfListContainer_cls* mOwner = nullptr;
    wxString mKey = "NONE";
    wxString mValue = "NONE";
    wxString mRefreshTag;
    ConfItemKind mKind = ConfItemKind_Plain;
    int32_t mChangeCounter = 0;
    bool mFilePath = false;               // Text only
    int32_t mComponentCount = 0;          // RealVector only
    wxArrayString* mStringList = nullptr; // StringList only; not owned

    const wxString& GetKey() const { return mKey; }
    const wxString& GetValue() const { return mValue; }

private:
    void KeepInRange();

    bool mHasRange = false;
    long long mRangeMin = 0;
    long long mRangeMax = 0;
    bool mHasRealRange = false;
    double mRealMin = 0.0;
    double mRealMax = 0.0;
    static std::atomic<uint64_t> sAnyChange;
};

// Reversible escaping of values in settings lines: a value written and read
// back is the same text byte for byte (line feeds, carriage returns and
// backslashes included). Older files that hold a bare backslash followed by
// any other character read unchanged.
wxString EscapeConfValue(const wxString& v);
wxString UnescapeConfValue(const wxString& v);

// Blanks of the settings reader: space, tab, LF, VT, FF, CR.
bool IsAsciiBlank(wxUniChar c);
