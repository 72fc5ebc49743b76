#pragma once
// The memory this process may take. On a machine shared through containers or
// control groups the process's own limit can be far below the machine's
// physical memory, and only that limit keeps the system from ending the
// process; a bound taken from the machine alone would let a read run until
// then.

#include <cstdint>
#include <string>

namespace Platform {

// The smallest memory limit set on the process's control group and the groups
// above it (cgroup v2 "memory.max", cgroup v1 "memory.limit_in_bytes"), read
// from "/proc/self/cgroup", "/proc/self/mountinfo" and the groups' files
// under `root` ("/" for the system's own). -1 when no group sets one ("max"
// or v1's number for no limit, no such files, nothing that reads as a size),
// and for a hierarchy whose mount point does not hold the process's group
// (a group named with "..", outside its namespace's root).
int64_t ControlGroupMemoryLimitBytes(const std::string& root);

// The smaller of the machine's physical memory and the process's own limit
// (ControlGroupMemoryLimitBytes of the system); 0 when the system tells
// neither. Read once and kept: neither changes while the program runs.
int64_t UsableMemoryBytes();

// For tests: UsableMemoryBytes reads the control-group files under `root`
// instead of "/", read again at its next call; an empty root goes back to the
// system's files.
void SetSystemFilesRootForTesting(const std::string& root);

} // namespace Platform
