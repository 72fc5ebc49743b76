#pragma once
// One account of the memory the program's data takes, held against the
// preference "MemoryLimitMB=": loaded steps, read-ahead, built meshes of every
// object and draw slot, and buffers being filled. A reader or builder asks the
// account for the size a header states before it allocates, and holds the
// charge as long as it holds the memory; a refusal allocates nothing. Charges
// are taken and dropped from any thread.
//
// The account holds data only: the program's own files (projects, layouts,
// configure and recent lists, scripts, GL code) are read outside it, so data
// filling it never keep the user from opening, saving and closing.
//
// The limit: a preference beyond the machine's memory counts as the machine's
// memory, so a project cannot lift the bound past what is there; a preference
// of 0 keeps its meaning for the idle release of loaded steps but refuses at
// the machine's memory, never switching the refusals off. The machine's
// memory is what the process may take: the physical memory, or the process's
// own limit where that is smaller (a container or a control group).
#include <cstdint>

#include <wx/string.h>

namespace MemoryAccount {

// The limit refusals are held to, in bytes.
int64_t LimitBytes();
// The same in whole MB, as the log names it.
int64_t LimitMB();
// What all charges hold now.
int64_t HeldBytes();
// What charges have given back since the program started (never falls):
// how much memory was freed, for handing it back to the system.
int64_t GivenBackBytes();
// Whether bytes more would still fit, without taking them.
bool Fits(int64_t bytes);
// The room left under the limit now (0 when the charges pass it).
int64_t RoomBytes();
// The text a refusal is told with: what was asked for against the room that
// was left, "<what> needs N MB, more than the R MB left of the memory limit of
// L MB (preference "MemoryLimitMB="; H MB held)", or, when it is more than the
// whole limit, "<what> needs N MB, more than the memory limit of L MB
// (preference "MemoryLimitMB=")". roomBytes is the room left when the request
// was refused; without it (negative), what is left now.
wxString RefusalText(const wxString& what, int64_t bytes, int64_t roomBytes = -1);

// Memory kept only to save work later (arrays kept for reuse) is given back
// before a charge is refused: each keeper registers once a function that
// frees up to `bytes` of it where it can and returns what it freed. They are
// called from any thread, never while a keeper itself takes a charge.
using Reclaimer = int64_t (*)(int64_t bytes);
void AddReclaimer(Reclaimer reclaim);
// Asks the keepers for room: true when `bytes` fit afterwards.
bool MakeRoom(int64_t bytes);
// Asks every keeper to give back all it keeps for reuse (for a test that
// measures what it holds from a clean start).
void GiveBackKept();

// Bytes taken from the account, given back when the charge ends. Move-only.
class Charge {
public:
    Charge() = default;
    ~Charge() { Reset(); }
    Charge(Charge&& other) noexcept : mBytes(other.mBytes) { other.mBytes = 0; }
    Charge& operator=(Charge&& other) noexcept;
    Charge(const Charge&) = delete;
    Charge& operator=(const Charge&) = delete;

    // Takes bytes more when they fit under the limit, after memory kept for
    // reuse was given back if need be; on a refusal the charge is unchanged.
    // A negative or zero request always succeeds and takes nothing.
    bool Add(int64_t bytes);
    // Takes bytes more whatever the limit says: for memory that exists
    // already and is only being accounted for.
    void AddAnyway(int64_t bytes);
    // Gives back what is above bytes (a buffer that shrank).
    void ShrinkTo(int64_t bytes);
    void Reset();
    int64_t Bytes() const { return mBytes; }

private:
    int64_t mBytes = 0;
};

// The most all charges held at once since the last ResetPeak: what a
// reader or builder took at its worst, for checks that it stayed in bounds.
int64_t PeakBytes();
void ResetPeak();

// For tests: the limit in bytes whatever the preference says; a negative
// value goes back to the preference.
void SetLimitForTesting(int64_t bytes);

} // namespace MemoryAccount
