#pragma once
// The program's hand-backs of freed memory to the system during one test,
// noted in place of the system's own with what the memory account held at
// each. Hand-backs happen on the main thread.
#include <cstdint>
#include <vector>

#include "core/clsmemoryaccount.h"

namespace testutil {

class HandBacks {
public:
    HandBacks() {
        Held().clear();
        MemoryAccount::SetHandBackForTesting(&Note);
    }
    ~HandBacks() { MemoryAccount::SetHandBackForTesting(nullptr); }
    HandBacks(const HandBacks&) = delete;
    HandBacks& operator=(const HandBacks&) = delete;

    int Count() const { return static_cast<int>(Held().size()); }
    // What the account held at each, in order.
    const std::vector<int64_t>& HeldAt() const { return Held(); }

private:
    static std::vector<int64_t>& Held() {
        static std::vector<int64_t> held;
        return held;
    }
    static void Note() { Held().push_back(MemoryAccount::HeldBytes()); }
};

} // namespace testutil
