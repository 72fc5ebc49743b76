#pragma once
// A file-name sequence numbered on two axes: the first axis is the sequence
// (time) index, the second the slice of an image stack ('t002_z0015.png').
#include <cstdint>

#include "core/clsfsbase.h"

class FileSequenceDual_cls : public FSBase_cls {
public:
    FileSequenceDual_cls();
    ~FileSequenceDual_cls() override;

    // Copies another naming whole (texts, flags, numbering); a step's read
    // works on such a copy.
    void Assign(const FileSequenceDual_cls& other);
    // Stores the path and finds the two numberings.
    void SetFileName(wxString path);
    // Numbering from the digits at the end of the file name's stem, given the
    // position (or -1), width and first number of an explicit field.
    void DetectNumbering(int32_t fieldPos, int32_t fieldWidth, int32_t fieldFirst);
    // Counts the files along the first axis (slice 0).
    bool CalcMaxOffsetDual();
    // Counts the slices of one first-axis index.
    bool CalcMaxOffsetZ(int32_t index);
    // The name of (index, slice); a non-empty script remaps the index's number.
    wxString GetFileName(int32_t index, int32_t slice, wxString script);

    bool mEnabled = true;
    bool mAxisOrder = true; // the pattern's first field belongs to the first axis
    int32_t mFirstIndex = -1;
    int32_t mFirstIndexZ = -1;
    int32_t mStep = 1;
    int32_t mStepZ = 1;
    int32_t mDigitCount = -1;
    int32_t mDigitCountZ = -1;
    int32_t mFileCount = -1;
    int32_t mFileCountZ = -1;

private:
    // A name for a report: the name, or the path when it names nothing.
    wxString NameOrPath(const wxString& name) const;
};
