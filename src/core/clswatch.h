#pragma once
// A window's handle to scene data that the window does not own (see
// core/clswatchable.h): it answers the object while the object lives and null
// once it is destroyed, so a holder that outlives its data draws and does
// nothing instead of reading freed memory. Comparing with a pointer compares
// identities: a gone object equals no pointer, not even a new object that was
// given the same address.
//
// T must derive from Watchable; the type may be incomplete where a watch is
// only declared, copied or read.
#include <utility>

#include "core/clswatchable.h"

template <class T> class Watch {
public:
    Watch() = default;
    // Implicit, so that a holder's handle is set as its pointer was.
    Watch(T* target) : mTarget(target) {
        if (target) mLife = static_cast<const Watchable*>(target)->HoldLife();
    }
    Watch(const Watch& other) : mTarget(other.mTarget), mLife(other.mLife) {
        if (mLife) mLife->Hold();
    }
    Watch(Watch&& other) noexcept : mTarget(other.mTarget), mLife(other.mLife) {
        other.mTarget = nullptr;
        other.mLife = nullptr;
    }
    Watch& operator=(Watch other) noexcept {
        std::swap(mTarget, other.mTarget);
        std::swap(mLife, other.mLife);
        return *this;
    }
    ~Watch() {
        if (mLife) mLife->Release();
    }

    // The object, or null when none was set or it is gone.
    T* get() const { return mLife && mLife->IsAlive() ? mTarget : nullptr; }
    T* operator->() const { return get(); }
    T& operator*() const { return *get(); }
    explicit operator bool() const { return get() != nullptr; }
    // Whether an object was set, living or gone since.
    bool WasSet() const { return mLife != nullptr; }
    void reset() { *this = Watch(); }

    friend bool operator==(const Watch& a, const T* b) { return a.get() == b; }
    friend bool operator!=(const Watch& a, const T* b) { return a.get() != b; }
    friend bool operator==(const T* a, const Watch& b) { return a == b.get(); }
    friend bool operator!=(const T* a, const Watch& b) { return a != b.get(); }

private:
    T* mTarget = nullptr;
    Watchable::Life* mLife = nullptr;
};
