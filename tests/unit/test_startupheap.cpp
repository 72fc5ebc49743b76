// The heap that start-up fills: grown once, advised for huge pages, and the
// place large blocks come from. The reserve changes the allocator's settings
// for the rest of a process and depends on how full its heap already is, so
// each case runs in a fresh run of this binary, as main() calls it.
#include <gtest/gtest.h>

#include <unistd.h>

#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <fstream>
#include <string>

#include "common/mappingflags.h"
#include "platform/clsplatform.h"

namespace {

#if defined(__has_feature)
#if __has_feature(address_sanitizer) || __has_feature(thread_sanitizer)
#define MORVALEN_SANITIZED_ALLOCATOR 1
#endif
#endif
#if defined(__SANITIZE_ADDRESS__) || defined(__SANITIZE_THREAD__)
#define MORVALEN_SANITIZED_ALLOCATOR 1
#endif

#ifndef MORVALEN_SANITIZED_ALLOCATOR
bool AdvisedForHugePages(const void* p) {
    return testutil::MappingFlags(p).find(" hg") != std::string::npos;
}

// Whether an address lies in the process's break heap ("[heap]" in /proc/self/maps).
bool InBreakHeap(const void* p) {
    std::ifstream maps("/proc/self/maps");
    const uintptr_t a = reinterpret_cast<uintptr_t>(p);
    std::string line;
    while (std::getline(maps, line)) {
        unsigned long long lo = 0, hi = 0;
        if (std::sscanf(line.c_str(), "%llx-%llx ", &lo, &hi) == 2 && a >= lo && a < hi)
            return line.find("[heap]") != std::string::npos;
    }
    return false;
}
#endif

constexpr const char* kProbeSwitch = "MORVALEN_STARTUP_HEAP_PROBE";

// Runs this binary again with only `test` and the probe switch on; the
// failure text comes back, empty when the probe passed.
std::string InFreshProcess(const std::string& test) {
    char self[4096] = {};
    if (readlink("/proc/self/exe", self, sizeof self - 1) <= 0) return "cannot find this binary";
    const std::string command =
        std::string(kProbeSwitch) + "=1 '" + self + "' --gtest_filter=" + test + " 2>&1";
    FILE* pipe = popen(command.c_str(), "r");
    if (!pipe) return "could not start " + command;
    std::string output;
    char buf[512];
    while (std::fgets(buf, sizeof buf, pipe))
        output += buf;
    const int status = pclose(pipe);
    if (status == 0 && output.find("[  PASSED  ] 1 test") != std::string::npos) return "";
    return output;
}

// The probes do their work only when started that way.
#define SKIP_UNLESS_PROBE()                                                                                  \
    if (!std::getenv(kProbeSwitch)) GTEST_SKIP() << "run by the StartupHeap tests in a fresh process"

std::string GrowsOnceAdvisedForHugePagesAndServesLargeBlocks() {
    constexpr size_t kMiB = size_t(1) << 20;
#ifdef MORVALEN_SANITIZED_ALLOCATOR
    // The sanitizer's allocator has no heap to grow: nothing is advised.
    return Platform::ReserveStartupHeap(24 * kMiB) == 0 ? ""
                                                        : "a sanitizer's allocator reported a grown heap";
#else
    char* const before = static_cast<char*>(sbrk(0));
    const size_t got = Platform::ReserveStartupHeap(24 * kMiB);
    char* const after = static_cast<char*>(sbrk(0));
    if (got < 12 * kMiB) return "reserved only " + std::to_string(got) + " bytes";
    if (static_cast<size_t>(after - before) != got) return "the break moved by other than what was reported";
    if (!AdvisedForHugePages(after - 1)) return "the grown heap is not advised for huge pages";
    // Frame-sized blocks (8 MiB render targets) come from the heap, not
    // from fresh mappings of the system's, and freeing them hands nothing
    // back. (This process's heap may have free room below the grown range
    // that takes the first of them; a program's start has none.)
    char* const blocks[2] = {static_cast<char*>(std::malloc(8 * kMiB)),
                             static_cast<char*>(std::malloc(8 * kMiB))};
    if (!blocks[0] || !blocks[1]) return "no block";
    const bool inHeap = InBreakHeap(blocks[0]) && InBreakHeap(blocks[1] + 8 * kMiB - 1);
    std::free(blocks[1]);
    std::free(blocks[0]);
    if (!inHeap) return "an 8 MiB block came from outside the heap";
    if (sbrk(0) != after) return "freeing the blocks trimmed the heap";
    // A block above the allocator's limit still goes to the system.
    char* const huge = static_cast<char*>(std::malloc(40 * kMiB));
    if (!huge) return "no 40 MiB block";
    const bool outside = !InBreakHeap(huge);
    std::free(huge);
    if (!outside) return "a 40 MiB block came from the heap";
    if (sbrk(0) != after) return "the break moved for a block above the limit";
    return "";
#endif
}

std::string NothingIsReservedForNoBytesOrMoreThanTheHeapKeeps() {
    char* const before = static_cast<char*>(sbrk(0));
    if (Platform::ReserveStartupHeap(0) != 0) return "reserved for zero bytes";
    // The free end is kept up to 64 MiB; a larger reserve would be trimmed at once.
    if (Platform::ReserveStartupHeap(size_t(64) << 20) != 0) return "reserved 64 MiB";
    if (sbrk(0) != before) return "the heap grew";
    return "";
}

TEST(StartupHeapProbe, GrowsOnce) {
    SKIP_UNLESS_PROBE();
    EXPECT_EQ(GrowsOnceAdvisedForHugePagesAndServesLargeBlocks(), "");
}

TEST(StartupHeapProbe, RefusesSizes) {
    SKIP_UNLESS_PROBE();
    EXPECT_EQ(NothingIsReservedForNoBytesOrMoreThanTheHeapKeeps(), "");
}

TEST(StartupHeap, GrowsOnceAdvisedForHugePagesAndServesLargeBlocks) {
    EXPECT_EQ(InFreshProcess("StartupHeapProbe.GrowsOnce"), "");
}

TEST(StartupHeap, NothingIsReservedForNoBytesOrMoreThanTheHeapKeeps) {
    EXPECT_EQ(InFreshProcess("StartupHeapProbe.RefusesSizes"), "");
}

} // namespace
