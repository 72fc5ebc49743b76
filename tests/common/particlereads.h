#pragma once
// Waiting for a particle series' read threads without a clock.
#include <chrono>
#include <cstdint>
#include <thread>

#include "simdata/clsparticlesequence.h"
#include "simdata/clssnapheader.h"

namespace testutil {

// Until no read runs and every requested record is handed back (a fixed
// number of passes at most): a reader counts itself out just before it
// hands its record back.
inline void WaitForParticleReads(ParticleSequence_cls& seq) {
    auto reading = [&seq] {
        if (seq.readsInFlight.load() > 0) return true;
        for (int32_t s = 0; s < seq.GetStepCount(); ++s) {
            const SnapHeader* snap = seq.PeekSnap(s);
            if (snap && snap->readRequested && !snap->IsLoaded()) return true;
        }
        return false;
    };
    for (int i = 0; i < 120000 && reading(); ++i)
        std::this_thread::sleep_for(std::chrono::milliseconds(1));
}

} // namespace testutil
