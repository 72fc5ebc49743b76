/*
 * Names and counts files numbered on two axes through one pattern, whose first field takes the
 * sequence number and whose second takes the slice. A path may spell out both fields, or one of
 * them while the digits ending the stem give the other; a lone field in the final pattern belongs
 * to the slices. Both counts probe names made by GetFileName, so they need a path set first and
 * hold for the steps in force when they ran. An index script remaps the sequence number alone, and
 * counting uses none.
 */
#include "core/clsfilesequencedual.h"

#include <wx/filefn.h>
#include <wx/log.h>

#include "core/clsnumtext.h"
#include "core/clstokenizer.h"

wxString FileSequenceDual_cls::NameOrPath(const wxString& name) const {
    // A pattern that names no file (more number fields than two axes) gives
    // an empty name: the path it came from is told instead.
    return name.empty() ? mPath : name;
}

FileSequenceDual_cls::FileSequenceDual_cls() = default;
FileSequenceDual_cls::~FileSequenceDual_cls() = default;

void FileSequenceDual_cls::Assign(const FileSequenceDual_cls& other) {
    if (this != &other) *this = other;
}

void FileSequenceDual_cls::SetFileName(wxString path) {
    mStep = 1;
    mStepZ = 1;
    mPath = path;
    if (path.empty()) return;
    mEnabled = true;
    // The fields are taken left to right, whatever their widths, so that the
    // first field always numbers the first axis.
    int32_t w1 = 0;
    size_t p = FindLeftmostField(path, 0, w1);
    if (p == wxString::npos) {
        DetectNumbering(-1, -1, -1);
        return;
    }
    int32_t w2 = 0;
    // An explicit field such as '%03d' is four characters long, so the search resumes right behind
    // it.
    if (FindLeftmostField(path, p + 4, w2) == wxString::npos) {
        DetectNumbering(static_cast<int32_t>(p), w1, 0);
        return;
    }
    mPattern = path;
    wxString name = path.AfterLast(wxFILE_SEP_PATH);
    mSuffix = name.Contains(".") ? "." + name.AfterLast('.') : wxString();
    mDigitCount = w1;
    mFirstIndex = 0;
    mDigitCountZ = w2;
    mFirstIndexZ = 0;
}

// The position only tells whether there is a field. With one, 't%03d_z0015.png' gives a first axis
// of width 3 from 0 and slices of width 4 from 15. Without one, 'img_0015.png' has slices only,
// and the first axis is marked single by -1.
void FileSequenceDual_cls::DetectNumbering(int32_t fieldPos, int32_t fieldWidth, int32_t fieldFirst) {
    const bool haveField = fieldPos >= 0;
    wxString run;
    if (!SplitTrailingNumber(run)) return;
    if (run.empty()) {
        // No digits end the stem, so an explicit field, if there is one, numbers the slices.
        mDigitCount = -1;
        mFirstIndex = 0;
        mDigitCountZ = haveField ? fieldWidth : -1;
        mFirstIndexZ = haveField ? fieldFirst : -1;
        mPattern = mPath;
        return;
    }
    mPattern = mPrefix + wxString::Format("%%0%dd", static_cast<int>(run.length())) + mSuffix;
    mDigitCount = haveField ? fieldWidth : -1;
    mFirstIndex = haveField ? fieldFirst : -1;
    mDigitCountZ = static_cast<int32_t>(run.length());
    mFirstIndexZ = static_cast<int32_t>(NumText::ParseLong(run.utf8_str().data()));
}

wxString FileSequenceDual_cls::GetFileName(int32_t index, int32_t slice, wxString script) {
    int64_t a = int64_t(index) * mStep + mFirstIndex;
    if (!script.empty()) RunIndexScript(script, index, a);
    int64_t b = int64_t(mFirstIndexZ) + int64_t(slice) * mStepZ;
    // With one percent sign the slice number fills the field and `a` goes unused. None, or more
    // than two, give an empty name, which no probe can open.
    switch (CountOccurrences(mPattern, "%")) {
    case 1:
        return FillNumberFields(mPattern, &b, 1);
    case 2: {
        const int64_t values[2] = {a, b};
        return FillNumberFields(mPattern, values, 2);
    }
    default:
        return wxString();
    }
}

bool FileSequenceDual_cls::CalcMaxOffsetDual() {
    // A single first-axis index needs no probing for its count; a file that does not open clears
    // mEnabled, yet the result is true.
    if (mDigitCount == -1) {
        mFileCount = 1;
        if (!CanOpenForReading(GetFileName(0, 0, wxString()))) mEnabled = false;
        return true;
    }
    mFileCount = 0;
    wxString first = GetFileName(0, 0, wxString());
    if (!CanOpenForReading(first)) {
        ReportOpenFailed("FileSequenceDual_cls::CalcMaxOffsetDual", NameOrPath(first));
        mEnabled = false;
        return false;
    }
    mFileCount = GallopCount([this](int32_t j) { return ExistsOrGzTwin(GetFileName(j, 0, wxString())); });
    return true;
}

// Stacks may differ in depth, so mFileCountZ holds only for the index last asked about.
bool FileSequenceDual_cls::CalcMaxOffsetZ(int32_t index) {
    wxString first = GetFileName(index, 0, wxString());
    if (mDigitCountZ == -1) {
        mFileCountZ = 1;
        if (!CanOpenForReading(first)) mEnabled = false;
        return true;
    }
    mFileCountZ = 0;
    if (!CanOpenForReading(first)) {
        ReportOpenFailed("FileSequenceDual_cls::CalcMaxOffsetZ", NameOrPath(first));
        mEnabled = false;
        return false;
    }
    mFileCountZ =
        GallopCount([this, index](int32_t j) { return ExistsOrGzTwin(GetFileName(index, j, wxString())); });
    return true;
}
