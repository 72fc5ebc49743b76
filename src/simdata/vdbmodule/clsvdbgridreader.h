#pragma once
// The reader of VDB files behind the volume module: the float grid of a name,
// read by our own code so that no size a damaged file declares is trusted.
// It lives in the module that alone links the VDB library; tests link it
// directly to compare its trees with the library's own reading.
#include <cstdio>
#include <string>

#include <openvdb/openvdb.h>

namespace VdbGridReader {

enum Result { Result_Read, Result_Damaged, Result_NoGrid, Result_NotFloat };

struct Outcome {
    Result result = Result_Damaged;
    openvdb::FloatGrid::Ptr grid; // set when read
    std::string error;            // what was wrong with a damaged file
};

// The first float grid named `name` of an open file, fully loaded. Without
// `withValues` only which voxels and tiles are active is read (every value is
// the background): enough for the grid's bounds, at a fraction of the
// reading. Never throws; callable on any thread once the library is set up.
Outcome ReadFloatGrid(std::FILE* file, const std::string& name, bool withValues);

} // namespace VdbGridReader
