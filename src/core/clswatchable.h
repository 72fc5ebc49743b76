#pragma once
// Scene data that windows point at (settings items, parameter groups and
// channels, attributes, scene objects) carries this mix-in, so that a swatch,
// row, section or editor can hold a Watch of it (core/clswatch.h) instead of a
// raw pointer: the watch reads null from the moment the data is destroyed,
// whatever deleted it (a click, an undo, a script, a reload).
//
// The shared record is made on the first watch only; data nobody watches pays
// one null pointer. Watches are made, read and dropped on the main thread;
// the record's count is atomic so that data copied or destroyed on a worker
// (evaluation copies, which nobody watches) stays sound.
#include <atomic>

class Watchable {
public:
    // What a watched object and its watches share: whether the object still
    // lives, and how many hold the record (the object while it lives, and
    // each watch).
    class Life {
    public:
        explicit constexpr Life(bool alive) : mAlive(alive) {}
        bool IsAlive() const { return mAlive.load(std::memory_order_acquire); }
        void Hold() { mHolders.fetch_add(1, std::memory_order_relaxed); }
        // Deletes the record with its last holder.
        void Release();
        // The object is gone; only the object itself says so.
        void End() { mAlive.store(false, std::memory_order_release); }

    private:
        std::atomic<int> mHolders{1};
        std::atomic<bool> mAlive{true};
    };

    Watchable() = default;
    // A copy is an object of its own: the watches stay on the original.
    Watchable(const Watchable&) noexcept {}
    Watchable& operator=(const Watchable&) noexcept { return *this; }

    // The record of this object with one more holder, made on first use; the
    // caller releases it.
    Life* HoldLife() const;

protected:
    // Ends the object's life early: every watch, also one made from here on,
    // reads null. For a destructor that does work in which the object must
    // already count as gone (it notifies windows, which may look at it).
    void EndWatches() noexcept;
    // Not virtual: an object is never deleted through this base.
    ~Watchable();

private:
    mutable Life* mLife = nullptr;
};
