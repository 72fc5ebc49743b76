/*
 * Turns one chosen path into a pattern with a number field, builds the name of a sequence index
 * from it and counts the consecutive files that exist. A path has to be set first, since naming
 * and counting read the pattern, first number and step left by it. The count is in units of the
 * step in force at that moment, so a changed mStep calls for a new CalcMaxOffset. A digit count of
 * -1 marks a single file, whose pattern is its whole name.
 */
#include "core/clsfilesequence.h"

#include <wx/filefn.h>
#include <wx/log.h>

#include "core/clsapphooks.h"
#include "core/clsnumtext.h"
#include "core/clstokenizer.h"
#include "platform/clsplatform.h"

FileSequence_cls::FileSequence_cls() = default;
FileSequence_cls::~FileSequence_cls() = default;

void FileSequence_cls::SetFileName(wxString path, int32_t firstIndex) {
    mStep = 1;
    mPath = path;
    if (path.empty()) return;
    mEnabled = true;
    int32_t width = 0;
    if (FindExplicitField(path, 0, width) != wxString::npos) {
        mDigitCount = width;
        // Paths keep this platform's separators as they are.
        mPattern = path;
        wxString name = path.AfterLast(wxFILE_SEP_PATH);
        mSuffix = name.Contains(".") ? "." + name.AfterLast('.') : wxString();
        mFirstIndex = firstIndex;
        return;
    }
    DetectNumbering(firstIndex);
}

void FileSequence_cls::DetectNumbering(int32_t firstIndex) {
    int32_t width = 0;
    if (FindExplicitField(mPath, 0, width) != wxString::npos) {
        mDigitCount = width;
        mPattern = mPath;
        mFirstIndex = firstIndex;
        return;
    }
    if (mPath.Contains("%d")) {
        mDigitCount = 0;
        mPattern = mPath;
        mFirstIndex = firstIndex;
        return;
    }
    wxString run;
    // A stem too long to search leaves the pattern and numbering as they were.
    if (!SplitTrailingNumber(run)) return;
    if (run.empty()) {
        mFirstIndex = 0;
        mDigitCount = -1;
        mPattern = mPath;
        return;
    }
    // The digits set the start and firstIndex is ignored: 'snap_0012.dat' gives first number 12,
    // width 4 and pattern 'snap_%04d.dat'. The run has at most nine digits, so it fits 32 bits.
    mFirstIndex = static_cast<int32_t>(NumText::ParseLong(run.utf8_str().data()));
    mDigitCount = static_cast<int32_t>(run.length());
    mPattern = mPrefix + wxString::Format("%%0%dd", mDigitCount) + mSuffix;
}

wxString FileSequence_cls::GetFileName(int32_t index, int32_t variant, wxString script) {
    // Widened before multiplying, so that index times step cannot overflow 32 bits. With first
    // number 12 and step 5, index 3 gives 27.
    int64_t n = int64_t(index) * mStep + mFirstIndex;
    if (!script.empty()) RunIndexScript(script, index, n);

    if (variant != 1 && variant != 2) {
        if (mDigitCount < 0) return mPattern;
        return FillNumberFields(mPattern, &n, 1);
    }
    const wxString letter = variant == 1 ? "L" : "R";
    size_t length = 0;
    int32_t width = 0;
    size_t field = FindNumberField(mPattern, 0, length, width);
    // The letter goes directly before the number: 'snap_%04d.dat' at 15 gives 'snap_L0015.dat'.
    // Otherwise it goes before the last extension, as in 'a/imgL.dat'.
    if (CountOccurrences(mPattern, "%") == 1 && field != wxString::npos)
        return mPattern.Left(field) + letter + FormatNumber(n, width) + mPattern.Mid(field + length);
    size_t sep = mPattern.find_last_of(wxFILE_SEP_PATH);
    wxString folder = sep == wxString::npos ? wxString() : mPattern.Left(sep);
    wxString name = sep == wxString::npos ? mPattern : mPattern.Mid(sep + 1);
    wxString ext;
    if (name.Contains(".")) {
        ext = "." + name.AfterLast('.');
        name = name.BeforeLast('.');
    }
    // In the root folder `folder` is empty, so the separator is put back by hand.
    if (sep == 0) return wxString(wxFILE_SEP_PATH) + name + letter + ext;
    return Platform::JoinPath(folder, name + letter + ext);
}

wxString FileSequence_cls::ApplyReplacePath(wxString name) {
    if (CanOpenForReading(name)) {
        mPathReplaced = false;
        return name;
    }
    const wxString from = AppHooks::PreferenceText("ReplacePathFrom=");
    // Replacing an empty text would have no meaning.
    if (!from.empty()) name.Replace(from, AppHooks::PreferenceText("ReplacePathTo="), true);
    // Tells of the latest call only, and is set even when the text to replace does not occur in
    // the name.
    mPathReplaced = true;
    return name;
}

bool FileSequence_cls::CalcMaxOffset() {
    if (mDigitCount == -1) {
        mFileCount = 1;
        // A single file that does not open still returns true; only mEnabled tells of it.
        if (!CanOpenForReading(ApplyReplacePath(GetFileName(0, 0, wxString())))) mEnabled = false;
        return true;
    }
    mFileCount = 0;
    wxString first = ApplyReplacePath(GetFileName(0, 0, wxString()));
    // The first file must open under its own name; a gzip twin counts only for later ones.
    if (!CanOpenForReading(first)) {
        ReportOpenFailed("FileSequence_cls::CalcMaxOffset", first);
        mEnabled = false;
        return false;
    }
    mFileCount = GallopCount(
        [this](int32_t k) { return ExistsOrGzTwin(ApplyReplacePath(GetFileName(k, 0, wxString()))); });
    return true;
}
