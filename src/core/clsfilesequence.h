#pragma once
// A numbered file-name sequence ('snap_0000.dat', 'snap_0001.dat', ...): the
// pattern found from one chosen path or an explicit number field, the count of
// consecutive files, and the name of any sequence index, optionally remapped
// by an index script and labelled "L"/"R" for stereo pairs.
#include <cstdint>

#include "core/clsfsbase.h"

class FileSequence_cls : public FSBase_cls {
public:
    FileSequence_cls();
    ~FileSequence_cls() override;

    // Stores the path, resets the step to 1 and finds the numbering.
    void SetFileName(wxString path, int32_t firstIndex);
    // The pattern from an explicit field ('%04d', '%d') or from the digits at
    // the end of the file name's stem.
    void DetectNumbering(int32_t firstIndex);
    // Counts the consecutive data files (a file or its gzip twin); false when
    // the first file of a numbered sequence is missing.
    bool CalcMaxOffset();
    // The name of sequence index i; variant 0 none, 1 "L", 2 "R"; a non-empty
    // script remaps the number.
    wxString GetFileName(int32_t index, int32_t variant, wxString script);
    // The name, or the name with the preference folder swapped in when it
    // cannot be opened.
    wxString ApplyReplacePath(wxString name);

    bool mEnabled = true;
    bool mPathReplaced = false;
    int32_t mFirstIndex = -1;
    int32_t mStep = 1;
    int32_t mDigitCount = -1; // 0 for "%d", -1 for a single file
    int32_t mFileCount = -1;
};
