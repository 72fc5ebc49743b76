#pragma once
#include <cstdint>

#include <wx/string.h>

// Interpolation of the segment that starts at a key.
enum KeyType : int32_t {
    KeyType_Step = 0,
    KeyType_Linear = 1,
    KeyType_Hermite = 2,
};

// One key of a channel, copied by value. Its text form (the "key text") is
// time::selected::value::type::ease.
struct Key {
    bool mSelected = false;
    bool mCurrent = false; // the key last picked in an editor
    double mTime = 0.0;    // normalised time
    double mValue = 0.0;
    double mEase = 1.0; // weight of a Hermite key's tangent
    int32_t mType = KeyType_Linear;
    double mTangent = 0.0; // meaningful only while the channel caches tangents

    // Fields missing from the text, or that do not begin with a number, keep
    // the values of `start`. Non-finite numbers are not taken either, so no
    // key ever gets a NaN time from text. The result is not current.
    static Key FromText(wxString text);
    static Key FromText(wxString text, const Key& start);
    // Appends the key text (no line feed).
    void WriteText(wxString& out) const;
    wxString ToText() const;

    // "SetValue", "SetX", "SetType" or "SetEaseFactor": sets that field from
    // the text (unchanged when the text does not begin with a number) and
    // returns true; any other word returns false and changes nothing.
    bool SetField(const wxString& word, const wxString& valueText);

    // The icon name of the key's mark.
    const char* MarkIconName() const;
};

// Number readers of key fields: true when the text begins with a finite
// number (leading blanks allowed); the number is read up to the first
// character that cannot continue it.
bool ParseKeyReal(const wxString& text, double& out);
bool ParseKeyInt(const wxString& text, long long& out);
