#pragma once
// The one place that opens VDB files: the float grid of a name, with every
// library failure turned into a log record.
#include <openvdb/openvdb.h>

#include <wx/string.h>

class VolumeVdb {
public:
    // The float grid named gridName (the last of that name), fully loaded;
    // null, with a log record, when the file cannot be read or holds no float
    // grid of that name. Callable on any thread.
    static openvdb::FloatGrid::Ptr ReadFloatGrid(const wxString& path, const wxString& gridName);
};
