#pragma once
// VDB files for tests that do not link the VDB library: written by the
// fixture writer built beside the test programs (tests/vdbmodule), holding the
// grid of common/vdbpattern.h.
#include <cstdlib>
#include <string>

#include "platform/clsplatform.h"

namespace testutil {

// Writes the pattern grid to `path` in one of the writer's storages; false
// when the writer is missing or fails.
inline bool WritePatternVdb(const std::string& path, const std::string& storage) {
    const std::string writer =
        Platform::JoinPath(Platform::GetExecutableDir(), "vdbfixturewriter").utf8_string();
    const std::string command = "'" + writer + "' '" + path + "' " + storage;
    return std::system(command.c_str()) == 0;
}

} // namespace testutil
