#pragma once
// Makes one step of every save fail through the platform layer's fault hook,
// for as long as it is alive.
#include "platform/clsplatform.h"

namespace testutil {

class SaveFault {
public:
    // The `nth` call of `step` (counting from 1) and every later one fail with `err`.
    SaveFault(Platform::FileStep step, int err, int nth = 1) {
        Current() = Plan{step, err, nth, 0};
        Platform::SetFileFaultHook(&Hook);
    }
    ~SaveFault() { Platform::SetFileFaultHook(nullptr); }
    SaveFault(const SaveFault&) = delete;
    SaveFault& operator=(const SaveFault&) = delete;

    // How often the failing step was reached.
    int Calls() const { return Current().calls; }

private:
    struct Plan {
        Platform::FileStep step = Platform::FileStep::Write;
        int err = 0;
        int nth = 1;
        int calls = 0;
    };
    static Plan& Current() {
        static Plan plan;
        return plan;
    }
    static int Hook(Platform::FileStep step) {
        Plan& p = Current();
        if (step != p.step) return 0;
        return ++p.calls >= p.nth ? p.err : 0;
    }
};

} // namespace testutil
