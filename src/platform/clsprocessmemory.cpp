#include "platform/clsprocessmemory.h"

#include <atomic>
#include <cerrno>
#include <climits>
#include <cstdint>
#include <mutex>
#include <sstream>
#include <string>
#include <vector>

#include <unistd.h>

#include <wx/string.h>

#include "platform/clsfileaccess.h"
#include "platform/clsplatform.h"

namespace Platform {

namespace {

// A small text file of the system's; files under /proc and /sys tell no size,
// so they are read to their end. Empty when it cannot be read.
std::string ReadSmallFile(const std::string& path) {
    constexpr size_t kMost = 4u << 20;
    std::string text;
    FileRefusal refusal = FileRefusal::NotRefused;
    const int fd = OpenRegularFileForReading(wxString::FromUTF8(path), refusal);
    if (fd < 0) return text;
    char piece[4096];
    while (text.size() < kMost) {
        const ssize_t got = ::read(fd, piece, sizeof piece);
        if (got < 0 && errno == EINTR) continue;
        if (got <= 0) break;
        text.append(piece, static_cast<size_t>(got));
    }
    ::close(fd);
    return text;
}

std::vector<std::string> Split(const std::string& text, char by) {
    std::vector<std::string> parts;
    size_t start = 0;
    for (;;) {
        const size_t end = text.find(by, start);
        parts.push_back(text.substr(start, end == std::string::npos ? std::string::npos : end - start));
        if (end == std::string::npos) return parts;
        start = end + 1;
    }
}

// The mount table writes a blank, tab, line feed or backslash in a path as a
// backslash and three octal digits.
std::string Unescaped(const std::string& field) {
    std::string out;
    for (size_t i = 0; i < field.size(); ++i) {
        const auto octal = [&field](size_t k) {
            return k < field.size() && field[k] >= '0' && field[k] <= '7';
        };
        if (field[i] == '\\' && octal(i + 1) && octal(i + 2) && octal(i + 3)) {
            out += static_cast<char>((field[i + 1] - '0') * 64 + (field[i + 2] - '0') * 8 +
                                     (field[i + 3] - '0'));
            i += 3;
        } else {
            out += field[i];
        }
    }
    return out;
}

// A limit file's value: a whole number of bytes; "max" and anything else
// that is no size set none (-1).
int64_t LimitValue(const std::string& text) {
    size_t end = text.find_last_not_of(" \t\r\n");
    if (end == std::string::npos) return -1;
    int64_t value = 0;
    for (size_t i = 0; i <= end; ++i) {
        const char c = text[i];
        if (c < '0' || c > '9') return -1;
        if (value > (INT64_MAX - (c - '0')) / 10) return -1; // beyond any memory there is
        value = value * 10 + (c - '0');
    }
    // cgroup v1 writes "no limit" as the largest page count it keeps, in
    // bytes: near 2^63.
    if (value >= (int64_t(1) << 62)) return -1;
    return value > 0 ? value : -1;
}

struct Hierarchy {
    bool found = false;
    std::string mountRoot = "/"; // the part of the hierarchy mounted there
    std::string mountPoint;      // where it is mounted
    std::string group;           // the process's group in it
};

// The smallest limit in `file` of the group's folder and every folder above
// it up to the mount point: a group may not take more than any group it is in.
// -1 when the group is not below the mount point (a process outside its
// namespace's root is named with ".." steps; a group outside the part of the
// hierarchy mounted there): no folder there holds a limit of the group's.
int64_t SmallestLimitUpwards(const std::string& root, const Hierarchy& h, const char* file) {
    const std::string& group = h.group;
    // The group is named from the hierarchy's root; the mount may show only
    // a part of it (a container sees its own group as the root).
    size_t from = 0;
    if (h.mountRoot != "/") {
        const std::string& mounted = h.mountRoot;
        if (group.compare(0, mounted.size(), mounted) != 0 ||
            (group.size() != mounted.size() && group[mounted.size()] != '/'))
            return -1;
        from = mounted.size();
    }
    // The group's folder, built once; the walk upwards cuts it back a level
    // at a time instead of building every level anew.
    std::string folder = root;
    while (!folder.empty() && folder.back() == '/')
        folder.pop_back();
    folder += h.mountPoint;
    while (!folder.empty() && folder.back() == '/')
        folder.pop_back();
    const size_t top = folder.size();
    while (from < group.size()) {
        size_t end = group.find('/', from);
        if (end == std::string::npos) end = group.size();
        const size_t length = end - from;
        if (length == 2 && group.compare(from, 2, "..") == 0) return -1;
        if (length > 0 && !(length == 1 && group[from] == '.')) {
            folder += '/';
            folder.append(group, from, length);
        }
        from = end + 1;
    }
    const std::string leaf = std::string("/") + file;
    int64_t smallest = -1;
    for (;;) {
        const size_t level = folder.size();
        // The system opens no longer path; the levels above are shorter.
        if (level + leaf.size() < static_cast<size_t>(PATH_MAX)) {
            folder += leaf;
            const int64_t limit = LimitValue(ReadSmallFile(folder));
            if (limit > 0 && (smallest < 0 || limit < smallest)) smallest = limit;
            folder.resize(level);
        }
        if (level == top) break;
        folder.resize(folder.rfind('/', level - 1));
    }
    return smallest;
}

std::mutex gRootLock;
std::string gRoot;
std::atomic<int64_t> gUsable{-1};

} // namespace

int64_t ControlGroupMemoryLimitBytes(const std::string& root) {
    std::string prefix = root.empty() ? std::string("/") : root;
    while (prefix.size() > 1 && prefix.back() == '/')
        prefix.pop_back();
    const std::string at = prefix == "/" ? std::string() : prefix;
    // The process's groups: "0::<group>" in the unified hierarchy (v2), and
    // "<id>:<controllers>:<group>" for each of the older ones (v1).
    Hierarchy v2, v1;
    for (const std::string& line : Split(ReadSmallFile(at + "/proc/self/cgroup"), '\n')) {
        const size_t a = line.find(':');
        const size_t b = a == std::string::npos ? a : line.find(':', a + 1);
        if (b == std::string::npos) continue;
        const std::string controllers = line.substr(a + 1, b - a - 1);
        const std::string group = line.substr(b + 1);
        if (line.compare(0, a, "0") == 0 && controllers.empty()) {
            v2.found = true;
            v2.group = group;
        } else {
            for (const std::string& c : Split(controllers, ','))
                if (c == "memory") {
                    v1.found = true;
                    v1.group = group;
                }
        }
    }
    // Where the hierarchies are mounted: "<id> <parent> <dev> <root> <mount
    // point> <options> [optional fields] - <type> <source> <super options>".
    bool v2Mounted = false, v1Mounted = false;
    for (const std::string& line : Split(ReadSmallFile(at + "/proc/self/mountinfo"), '\n')) {
        const size_t dash = line.find(" - ");
        if (dash == std::string::npos) continue;
        std::vector<std::string> left, right;
        std::istringstream l(line.substr(0, dash)), r(line.substr(dash + 3));
        for (std::string f; l >> f;)
            left.push_back(f);
        for (std::string f; r >> f;)
            right.push_back(f);
        if (left.size() < 5 || right.empty()) continue;
        Hierarchy* h = nullptr;
        if (right[0] == "cgroup2" && !v2Mounted) {
            h = &v2;
            v2Mounted = true;
        } else if (right[0] == "cgroup" && right.size() >= 3 && !v1Mounted) {
            for (const std::string& option : Split(right[2], ','))
                if (option == "memory") {
                    h = &v1;
                    v1Mounted = true;
                }
        }
        if (!h) continue;
        h->mountRoot = Unescaped(left[3]);
        h->mountPoint = Unescaped(left[4]);
    }
    // Without a mount table, the places the system mounts them by default.
    if (!v2Mounted) v2.mountPoint = "/sys/fs/cgroup";
    if (!v1Mounted) v1.mountPoint = "/sys/fs/cgroup/memory";
    int64_t smallest = -1;
    const auto take = [&smallest](int64_t limit) {
        if (limit > 0 && (smallest < 0 || limit < smallest)) smallest = limit;
    };
    if (v2.found) take(SmallestLimitUpwards(at, v2, "memory.max"));
    if (v1.found) take(SmallestLimitUpwards(at, v1, "memory.limit_in_bytes"));
    return smallest;
}

int64_t UsableMemoryBytes() {
    const int64_t known = gUsable.load(std::memory_order_acquire);
    if (known >= 0) return known;
    std::lock_guard<std::mutex> lock(gRootLock);
    int64_t usable = gUsable.load(std::memory_order_relaxed);
    if (usable >= 0) return usable;
    const int64_t physical = PhysicalMemoryBytes();
    const int64_t own = ControlGroupMemoryLimitBytes(gRoot.empty() ? std::string("/") : gRoot);
    usable = physical > 0 ? physical : 0;
    if (own > 0 && (usable == 0 || own < usable)) usable = own;
    gUsable.store(usable, std::memory_order_release);
    return usable;
}

void SetSystemFilesRootForTesting(const std::string& root) {
    std::lock_guard<std::mutex> lock(gRootLock);
    gRoot = root;
    gUsable.store(-1, std::memory_order_release);
}

} // namespace Platform
