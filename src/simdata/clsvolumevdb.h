#pragma once
// The one place that opens VDB files: the float grid of a name, read by our
// own code so that no size a damaged file declares is trusted, with every
// failure turned into one log record.
#include <openvdb/openvdb.h>

#include <wx/string.h>

class VolumeVdb {
public:
    // The float grid named gridName (the first of that name), fully loaded;
    // null, with a log record, when the file cannot be read or holds no float
    // grid of that name. Without `withValues` only which voxels and tiles are
    // active is read (every value is the background): enough for the grid's
    // bounds, at a fraction of the reading. Callable on any thread.
    static openvdb::FloatGrid::Ptr ReadFloatGrid(const wxString& path, const wxString& gridName,
                                                 bool withValues = true);
};
