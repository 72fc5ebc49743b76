#include "core/clswatchable.h"

namespace {
// The record of every object that ended before anything watched it. It keeps
// its first holder for good, so it is never deleted.
Watchable::Life sEndedLife(false);
} // namespace

void Watchable::Life::Release() {
    if (mHolders.fetch_sub(1, std::memory_order_acq_rel) == 1) delete this;
}

Watchable::~Watchable() {
    if (!mLife) return;
    mLife->End();
    mLife->Release();
}

Watchable::Life* Watchable::HoldLife() const {
    if (!mLife) mLife = new Life(true);
    mLife->Hold();
    return mLife;
}

void Watchable::EndWatches() noexcept {
    if (mLife) {
        mLife->End();
        return;
    }
    mLife = &sEndedLife;
    mLife->Hold();
}
