#pragma once
// Arrays of particle frames and snapshots kept after they are freed, so that
// the next step or frame of equal or smaller size takes pages that are
// already mapped instead of faulting in fresh ones. Safe to use from any
// thread.
//
// Memory: every block the pool makes is charged to the memory account from
// before it is made until it is deleted, whether it is handed out or kept
// idle, so particle steps, link arrays and frames count as what they hold.
// A block the account refuses is not made (Take gives null). Idle blocks are
// given back when a charge anywhere would be refused, and stay within the
// room the memory limit leaves free (the holder of the limit sets it with
// SetIdleLimit at every check); a fresh allocation takes its size from that
// room until the next check. A block handed out for a smaller array holds
// more than its user asked for (SlackBytes tells how much): a step counts
// its arrays by their blocks (BlockBytes), as the account charges them.
#include <cstddef>
#include <cstdint>
#include <memory>
#include <new>
#include <utility>

#include "core/clsmemoryaccount.h"

class ParticleArrayPool {
public:
    // An array of n elements: a kept block of this element type holding at
    // least n and at most twice as many, else a new one (null when memory is
    // short). The elements hold no defined values.
    template <class T> static std::unique_ptr<T[]> Take(int64_t n, bool* fresh = nullptr) {
        if (n < 0) n = 0;
        if (static_cast<uint64_t>(n) > SIZE_MAX / sizeof(T)) return nullptr;
        const size_t bytes = static_cast<size_t>(n) * sizeof(T);
        if (void* kept = TakeKept(TypeKey<T>(), bytes)) {
            if (fresh) *fresh = false;
            return std::unique_ptr<T[]>(static_cast<T*>(kept));
        }
        MakeRoom(bytes);
        if (fresh) *fresh = true;
        MemoryAccount::Charge charge;
        if (!charge.Add(static_cast<int64_t>(bytes))) return nullptr;
        std::unique_ptr<T[]> made(new (std::nothrow) T[static_cast<size_t>(n)]);
        if (made) Lend(made.get(), bytes, std::move(charge));
        return made;
    }
    // Takes the array back (p becomes null). Arrays the pool did not hand
    // out are deleted.
    template <class T> static void Give(std::unique_ptr<T[]>& p) {
        if (!p) return;
        MemoryAccount::Charge charge;
        if (Keep(p.get(), TypeKey<T>(), &DeleteArray<T>, charge))
            p.release();
        else
            p.reset();
        // What a deleted block held goes back once it is gone.
        charge.Reset();
    }
    // Gives p for n elements: kept when its block already fits n (see Take),
    // else exchanged for one that does. False when memory is short (p null).
    template <class T> static bool Fit(std::unique_ptr<T[]>& p, int64_t n) {
        if (n < 0) n = 0;
        if (p && Refit(p.get(), static_cast<size_t>(n) * sizeof(T))) return true;
        Give(p);
        p = Take<T>(n);
        return p != nullptr;
    }

    // The most bytes kept idle; blocks beyond it go back to the system now.
    // Fresh arrays made afterwards lower it by their size.
    static void SetIdleLimit(int64_t bytes);
    static int64_t IdleLimit();
    static int64_t IdleBytes();
    static int64_t SlackBytes();
    // Every idle block back to the system.
    static void ReleaseIdle();
    // Arrays handed out from kept blocks since the start.
    static int64_t ReuseCount();
    // Bytes the block of an array handed out holds in the account (0 for
    // null or an array the pool did not make).
    static int64_t BlockBytes(const void* p);
    // Every byte of the pool's blocks, handed out or idle: what it holds in
    // the account.
    static int64_t ChargedBytes();

private:
    using Deleter = void (*)(void*);
    template <class T> static const void* TypeKey() {
        static const char key = 0;
        return &key;
    }
    template <class T> static void DeleteArray(void* p) { delete[] static_cast<T*>(p); }

    static void* TakeKept(const void* type, size_t bytes);
    static void MakeRoom(size_t bytes);
    static void Lend(void* p, size_t bytes, MemoryAccount::Charge charge);
    // The account's reclaimer: idle blocks, oldest first, until `bytes` went.
    static int64_t Reclaim(int64_t bytes);
    // Keeps a block handed out; false (its charge in `dropped`) when the
    // caller is to delete it.
    static bool Keep(void* p, const void* type, Deleter del, MemoryAccount::Charge& dropped);
    static bool Refit(void* p, size_t bytes);
};
