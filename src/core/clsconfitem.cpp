/*
 * Keeps one setting as text and parses it afresh whenever a getter asks, so apart from string
 * lists the text is the only stored form. Reading runs from ReadLine to a reader chosen by kind,
 * which matches the key, decodes the rest of the line and, for the plain kinds, pulls the value
 * into its range. Writing splits by kind in the same way and escapes what it emits. The setters
 * meet in SetValue, which applies the range and raises the item's counter and the program-wide
 * one. Decoding depends on the text format of the calling thread, so a ConfTextFormatScope must be
 * in place before a text without the marker is read.
 */
#include "core/clsconfitem.h"

#include <algorithm>
#include <cmath>
#include <string>

#include <wx/filefn.h>
#include <wx/filename.h>
#include <wx/log.h>

#include "core/clsapphooks.h"
#include "core/clsconflistcontainer.h"
#include "core/clsconftextformat.h"
#include "core/clsnumtext.h"
#include "core/clsrequire.h"
#include "core/clsundohistory.h"

bool IsAsciiBlank(wxUniChar c) {
    return c == ' ' || c == '\t' || c == '\n' || c == '\v' || c == '\f' || c == '\r';
}

// Doubling the backslash is what makes the escaping reversible: otherwise a value holding a
// backslash followed by the letter n would come back as a line feed. Line feeds have to go because
// the readers work line by line.
wxString EscapeConfValue(const wxString& v) {
    wxString out;
    out.reserve(v.length());
    for (wxUniChar c : v) {
        if (c == '\\')
            out += "\\\\";
        else if (c == '\n')
            out += "\\n";
        else if (c == '\r')
            out += "\\r";
        else
            out += c;
    }
    return out;
}

// Scans left to right and consumes a known pair whole, so an escaped backslash followed by n gives
// a backslash and an n, not a line feed. A backslash at the very end, or before any other
// character, is copied as it is.
wxString UnescapeConfValue(const wxString& v) {
    wxString out;
    out.reserve(v.length());
    const size_t n = v.length();
    for (size_t i = 0; i < n; ++i) {
        wxUniChar c = v[i];
        if (c == '\\' && i + 1 < n) {
            wxUniChar d = v[i + 1];
            if (d == 'n') {
                out += '\n';
                ++i;
                continue;
            }
            if (d == 'r') {
                out += '\r';
                ++i;
                continue;
            }
            if (d == '\\') {
                out += '\\';
                ++i;
                continue;
            }
        }
        out += c;
    }
    return out;
}

namespace {
// A value as the line readers take it, in the reading format of the calling
// thread: fully unescaped in Morvalen's own texts; otherwise every backslash
// stays except in "\n", which becomes a line feed.
wxString ReadConfValue(const wxString& raw) {
    if (CurrentConfTextFormat() == ConfTextFormat::Escaped) return UnescapeConfValue(raw);
    wxString out = raw;
    out.Replace("\\n", "\n");
    return out;
}
} // namespace

std::atomic<uint64_t> ConfItem::sAnyChange{0};

ConfItem::ConfItem(ConfItemKind kind) : mKind(kind) {
    CountAnyChange();
}

ConfItem::~ConfItem() {
    CountAnyChange();
}

ConfItem::ConfItem(const wxString& key, const wxString& realVectorDefault) : mKind(ConfItemKind_RealVector) {
    CountAnyChange();
    SetRealVector(key, realVectorDefault);
}

ConfItem::ConfItem(const wxString& key, bool value) : mKind(ConfItemKind_Bool) {
    CountAnyChange();
    mKey = key;
    mValue = value ? "1" : "0";
}

// An empty value leaves the present text alone, so a fresh item given no default still reads
// "NONE".
void ConfItem::SetKeyAndValue(const wxString& key, const wxString& value) {
    CountAnyChange();
    mKey = key;
    if (!value.empty()) mValue = value;
}

void ConfItem::SetRealVector(const wxString& key, const wxString& def) {
    CountAnyChange();
    mKey = key;
    if (def.empty()) return;
    mValue = def;
    // One component more than there are blanks: "1 2 3" has two blanks and gives 3. The scan
    // starts at index 1, so a leading blank is not counted.
    int count = 1;
    for (size_t i = 1; i < def.length(); ++i)
        if (def[i] == ' ') ++count;
    mComponentCount = count;
}

namespace {
// Fields of the vector getters: the value cut at every single blank.
std::vector<std::string> SplitFields(const wxString& value) {
    // An empty text has no fields at all, yet two blanks in a row yield an empty field between
    // them: "1  2" becomes "1", "" and "2".
    std::vector<std::string> fields;
    if (value.empty()) return fields;
    std::string ascii = NumText::ToAscii(value);
    size_t start = 0;
    for (;;) {
        size_t p = ascii.find(' ', start);
        if (p == std::string::npos) {
            fields.push_back(ascii.substr(start));
            break;
        }
        fields.push_back(ascii.substr(start, p - start));
        start = p + 1;
    }
    return fields;
}
} // namespace

long long ConfItem::GetInt() const {
    const long long v = NumText::ParseLongLong(NumText::ToAscii(mValue).c_str());
    // Values written past the setters (a panel's text, a copied list) are
    // still answered within the range.
    return mHasRange ? std::clamp(v, mRangeMin, mRangeMax) : v;
}

// Raising max to at least min keeps std::clamp within its precondition; SetIntRange(5, 2) gives
// the range 5 to 5. The present value is checked at once, so the default should be in place before
// this call.
void ConfItem::SetIntRange(long long min, long long max) {
    mHasRange = true;
    mRangeMin = min;
    mRangeMax = std::max(min, max);
    KeepInRange();
}

void ConfItem::SetRealRange(double min, double max) {
    mHasRealRange = true;
    mRealMin = min;
    mRealMax = std::max(min, max);
    KeepInRange();
}

// The text is rewritten only when clamping changes the number, so a value within the range keeps
// the spelling it was given. If both ranges are set, the real one decides and the integer one is
// not looked at.
void ConfItem::KeepInRange() {
    // Many lists hold the same settings: the record names whose they are
    // where the list tells it.
    const auto whose = [this] {
        const wxString subject = mOwner ? mOwner->RangeRecordSubject() : wxString();
        return subject.empty() ? subject : subject + ": ";
    };
    if (mHasRealRange) {
        const double v = NumText::ParseDouble(NumText::ToAscii(mValue).c_str());
        // NaN is tested first because its comparisons are all false and std::clamp would hand it
        // back unchanged. It also never equals the kept value, so the early return below is not
        // taken and the minimum is stored.
        const double kept = std::isnan(v) ? mRealMin : std::clamp(v, mRealMin, mRealMax);
        if (kept == v) return;
        // Logged before the assignment below, since the message quotes the rejected text from
        // mValue.
        wxLogWarning("%s%s%s is outside the range %s to %s; %s is used", whose(), mKey, mValue,
                     wxString(NumText::FormatG(mRealMin)), wxString(NumText::FormatG(mRealMax)),
                     wxString(NumText::FormatG(kept)));
        mValue = wxString(NumText::FormatG(kept));
        return;
    }
    if (!mHasRange) return;
    const std::string text = NumText::ToAscii(mValue);
    const long long v = NumText::ParseLongLong(text.c_str());
    const long long kept = std::clamp(v, mRangeMin, mRangeMax);
    if (kept == v) return;
    wxLogWarning("%s%s%s is outside the range %lld to %lld; %lld is used", whose(), mKey, mValue, mRangeMin,
                 mRangeMax, kept);
    mValue = wxString::Format("%lld", kept);
}

double ConfItem::GetDouble() const {
    const double v = NumText::ParseDouble(NumText::ToAscii(mValue).c_str());
    if (!mHasRealRange) return v;
    return std::isnan(v) ? mRealMin : std::clamp(v, mRealMin, mRealMax);
}

std::vector<float> ConfItem::GetFloatVector() const {
    std::vector<float> out;
    for (const std::string& f : SplitFields(mValue))
        out.push_back(static_cast<float>(NumText::ParseDouble(f.c_str())));
    return out;
}

std::vector<int32_t> ConfItem::GetIntVector() const {
    std::vector<int32_t> out;
    for (const std::string& f : SplitFields(mValue))
        out.push_back(static_cast<int32_t>(NumText::ParseLong(f.c_str())));
    return out;
}

std::vector<bool> ConfItem::GetBoolVector() const {
    std::vector<bool> out;
    for (const std::string& f : SplitFields(mValue))
        out.push_back(NumText::ParseLong(f.c_str()) != 0);
    return out;
}

// Takes the first three fields as red, green and blue, with 1.0 as full strength, and ignores
// further ones. With fewer than three the answer is opaque black.
wxColour ConfItem::GetColour() const {
    std::vector<float> v = GetFloatVector();
    if (v.size() < 3) return wxColour(0, 0, 0, 255);
    // The scaled value is truncated and wraps to its low byte instead of saturating: 0.5 gives
    // 127.5 and then 127, while 2.0 gives 510 and then 254. Infinities and NaN are turned to 0
    // first, as converting them to an integer is undefined.
    auto channel = [](float f) -> unsigned char {
        double x = static_cast<double>(f) * 255.0;
        if (!std::isfinite(x)) return 0;
        x = std::fmod(std::trunc(x), 4294967296.0); // keep the low bits without overflow
        long long i = static_cast<long long>(x);
        return static_cast<unsigned char>(i & 0xFF);
    };
    return wxColour(channel(v[0]), channel(v[1]), channel(v[2]), 255);
}

// The range is applied before the counters move, so whoever reacts to a counter finds the final
// text. Both counters rise even if the new text equals the old one.
void ConfItem::SetValue(const wxString& v) {
    mValue = v;
    KeepInRange();
    ++mChangeCounter;
    CountAnyChange();
}

void ConfItem::SetInt(long long v) {
    SetValue(wxString::Format("%lld", v));
}

void ConfItem::SetDouble(double v) {
    SetValue(wxString(NumText::FormatG(v)));
}

// Fields are joined by exactly one blank because SplitFields cuts at every blank. An empty vector
// is stored as an empty text, which reads back as no fields.
void ConfItem::SetFloatVector(std::vector<float> v) {
    wxString s;
    for (size_t i = 0; i < v.size(); ++i) {
        if (i) s += " ";
        s += wxString(NumText::FormatF(v[i]));
    }
    SetValue(s);
}

namespace {
// The start of every line reader: strip leading blanks, match the key.
bool MatchKey(const wxString& line, const wxString& key, wxString& rest) {
    // The key carries its own "=", so "Size=" does not match a line starting with "SizeMax=". Only
    // blanks before the key are dropped; those after the "=" stay part of the value.
    size_t b = 0;
    while (b < line.length() && IsAsciiBlank(line[b]))
        ++b;
    if (line.compare(b, key.length(), key) != 0 || line.length() - b < key.length()) return false;
    rest = line.substr(b + key.length());
    return true;
}
} // namespace

// True means that the line carried this item's key and was taken. The numeric, choice and vector
// kinds share the plain reader.
bool ConfItem::ReadLine(const wxString& line) {
    switch (mKind) {
    case ConfItemKind_Text:
        return ReadTextLine(line);
    case ConfItemKind_StringList:
        return ReadListLine(line);
    default:
        return ReadPlainLine(line);
    }
}

bool ConfItem::ReadPlainLine(const wxString& line) {
    wxString rest;
    if (!MatchKey(line, mKey, rest)) return false;
    mValue = ReadConfValue(rest);
    KeepInRange();
    ++mChangeCounter;
    CountAnyChange();
    return true;
}

// The markers of "no file" are no paths.
static bool IsNoFileMarker(const wxString& value) {
    return value.empty() || value == "NONE" || value == "None";
}

bool ConfItem::ReadTextLine(const wxString& line) {
    wxString rest;
    if (!MatchKey(line, mKey, rest)) return false;
    // A path in a text without the marker is taken as it stands.
    const bool raw = mFilePath && CurrentConfTextFormat() == ConfTextFormat::Plain;
    // Decoding a path from a plain text would damage it: in "C:\new" the backslash and n would
    // become a line feed.
    mValue = raw ? rest : ReadConfValue(rest);
    // A relative path is taken against the folder current while it is read
    // (a project's own folder) and kept absolute from then on.
    if (mFilePath && !IsNoFileMarker(mValue)) {
        wxFileName fn(mValue);
        // If the path cannot be made absolute, the text stays as read. A path that is already
        // absolute is not reformatted.
        if (fn.IsRelative() && fn.MakeAbsolute()) mValue = fn.GetFullPath();
    }
    ++mChangeCounter;
    CountAnyChange();
    return true;
}

bool ConfItem::ReadListLine(const wxString& line) {
    if (!mStringList) return false;
    wxString rest;
    if (!MatchKey(line, mKey, rest)) return false;
    // Cleared only after the key has matched, so lines meant for other items leave the list alone.
    mStringList->clear();
    const bool escaped = CurrentConfTextFormat() == ConfTextFormat::Escaped;
    // Without the marker the line feeds are restored before the split, with
    // it each piece is unescaped on its own.
    if (!escaped) rest = ReadConfValue(rest);
    auto piece = [escaped](const wxString& p) { return escaped ? UnescapeConfValue(p) : p; };
    // "a::##::b" gives two entries. An empty piece between two separators is kept, but an empty
    // tail adds nothing, so a line with only the key leaves an empty list.
    const wxString sep = "::##::";
    size_t start = 0;
    for (;;) {
        size_t p = rest.find(sep, start);
        if (p == wxString::npos) {
            wxString last = rest.substr(start);
            if (!last.empty()) mStringList->Add(piece(last));
            break;
        }
        mStringList->Add(piece(rest.substr(start, p - start)));
        start = p + sep.length();
    }
    CountAnyChange();
    return true;
}

void ConfItem::WriteLine(wxString& out) {
    switch (mKind) {
    case ConfItemKind_Text:
        WriteTextLine(out);
        break;
    case ConfItemKind_StringList:
        WriteListLine(out);
        break;
    default:
        WritePlainLine(out);
        break;
    }
}

void ConfItem::WritePlainLine(wxString& out) const {
    // No separator is written here because the "=" is already the end of mKey.
    out << mKey << EscapeConfValue(mValue) << "\n";
}

void ConfItem::WriteTextLine(wxString& out) {
    // This value suppresses the whole line, so a later read of the block leaves the item's value
    // untouched.
    if (mValue == "!!SKIP!!") return;
    if (mFilePath && !IsNoFileMarker(mValue)) {
        // Only the written text is made relative: the value keeps resolving
        // the same way after the current folder changes (a save elsewhere).
        const bool relative = AppHooks::PreferenceInt("RelativePath=", 0) != 0;
        wxFileName fn(mValue);
        // Starts as the stored path, which is what gets written if the conversion below fails, for
        // instance when the current folder is on another Windows drive.
        wxString written = mValue;
        if (relative) {
            fn.Normalize(wxPATH_NORM_DOTS | wxPATH_NORM_ABSOLUTE | wxPATH_NORM_TILDE);
            if (fn.MakeRelativeTo(wxGetCwd())) written = fn.GetFullPath();
        } else if (fn.Normalize(wxPATH_NORM_DOTS | wxPATH_NORM_ABSOLUTE | wxPATH_NORM_TILDE)) {
            written = fn.GetFullPath();
        }
        out << mKey << EscapeConfValue(written) << "\n";
        return;
    }
    out << mKey << EscapeConfValue(mValue) << "\n";
}

// Each entry is escaped before joining, matching the reader, which splits first and then unescapes
// each piece. Without a list not even the key is written.
void ConfItem::WriteListLine(wxString& out) const {
    if (!mStringList) return;
    out << mKey;
    for (size_t i = 0; i < mStringList->size(); ++i) {
        if (i) out << "::##::";
        out << EscapeConfValue((*mStringList)[i]);
    }
    out << "\n";
}

// Wraps this single item in a block under its owner's name, the form that list reading expects.
// Unlike the list's own WriteBlock, it puts no line feed after the end line.
void ConfItem::WriteBlock(wxString& out) {
    out << "ConfItemList::Begin::" << (mOwner ? mOwner->GetListName() : wxString()) << "\n";
    WriteLine(out);
    out << "ConfItemList::End";
}

// The undo text must be taken before SetValue and the redo text after it. The redo text therefore
// holds the value as KeepInRange left it, not necessarily the one passed in.
void ConfItem::SetValueUndoable(wxString newValue) {
    wxString undo, redo;
    WriteBlock(undo);
    SetValue(newValue);
    WriteBlock(redo);
    UndoHistory_cls& history = REQUIRE_GLOBAL(gUndoHistory);
    history.Record(undo, redo);
    history.Redo();
}
