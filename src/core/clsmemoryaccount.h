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
// The limit loaded data are held to at idle, in MB: the preference as given,
// 0 releasing them at every idle event, but never beyond LimitMB(). The
// preference is read here and in LimitBytes only.
int64_t DataLimitMB();
// What all charges hold now.
int64_t HeldBytes();
// What charges have given back since the program started (never falls):
// how much memory was freed, for handing it back to the system.
int64_t GivenBackBytes();
// Whether bytes more would still fit, without taking them.
bool Fits(int64_t bytes);
// The room left under the limit now (0 when the charges pass it).
int64_t RoomBytes();
// Every figure of memory a user reads is in MB of 1,048,576 bytes. What is
// held (the status bar's figures, a timeline row's, a record's "held") is
// truncated, so one count reads the same wherever it is shown; what is asked
// for is rounded up and the room left down, so that a refusal never reads as
// if it had fitted.
int64_t HeldMB(int64_t bytes);
int64_t NeededMB(int64_t bytes);

// The most one texture may take, in bytes: the preference
// "MemoryLimitTexMB=" ("Texture Limit(MB)"), read here only.
int64_t TextureLimitBytes();

// The text a refusal is told with: what was asked for against the room that
// was left, "<what> needs N MB, more than the R MB left of the memory limit of
// L MB (preference "MemoryLimitMB="; H MB held ...)", or, when it is more
// than the whole limit, "<what> needs N MB, more than the memory limit of L MB
// (preference "MemoryLimitMB=")". roomBytes is the room left when the request
// was refused; without it (negative), what is left now. The held figure says
// what it counts: with loadedBytes (what the loaded data hold, the status
// bar's first figure, at the same moment) "H MB held: D MB of data, as the
// status bar shows, and F MB of frames, textures and buffers made from them",
// without it "H MB held by data and the frames, textures and buffers made
// from them".
wxString RefusalText(const wxString& what, int64_t bytes, int64_t roomBytes = -1, int64_t loadedBytes = -1);
// The one record of data refused for memory, which is not shown: the
// refusal, and how to make room, "; it is not shown: raise "Memory
// Limit(MB)" ..." when it passes the whole limit, "; it is not shown until
// there is room: ..., or hide or delete other data objects" otherwise.
// loadedBytes as for RefusalText. Returns the record as logged.
wxString TellRefused(const wxString& what, int64_t bytes, int64_t loadedBytes = -1);

// Memory kept only to save work later (arrays kept for reuse) is given back
// before a charge is refused: each keeper registers once a function that
// frees up to `bytes` of it where it can and returns what it freed. They are
// called from any thread, never while a keeper itself takes a charge.
using Reclaimer = int64_t (*)(int64_t bytes);
void AddReclaimer(Reclaimer reclaim);
// For a keeper that ends (a test's): it is no longer asked.
void RemoveReclaimer(Reclaimer reclaim);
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

// Memory the program freed stays with the allocator for its next request;
// handing it back to the system costs a walk of the free blocks, and the
// pages handed back are faulted in and cleared again by the next request
// that takes them. So it is handed back where it will not be taken again at
// once, not while steps stream through:
// - HandBack: when playback or an output run ends, and when a project is
//   closed or opened (after its data went, with what keepers kept for reuse).
// - HandBackNearLimit, at each idle check: when the charges held more since
//   the last hand-back than the limit allows now (a lowered limit: what was
//   above it cannot be taken again), and, while no run streams, when the
//   account is near its limit (less than an eighth of it left) and the
//   charges have given back as much as the whole limit, and at least a GiB,
//   since the last hand-back. At the limit the steps that go make room for
//   the steps that come, which take their memory again; what stays free
//   beyond that (fragments of other sizes) leaves at most once per pass
//   through the limit. A run that streams (playback, an output or export
//   run) takes the memory its steps free again at once, and each hand-back
//   would cost it the pages its next steps fault in and clear again: its
//   end hands back instead.
// Both are called on the main thread.
void HandBack();
// True when it handed back; `streaming` while a run streams steps.
bool HandBackNearLimit(bool streaming);
// For tests: a function run in place of the system's hand-back, to see when
// it happens and what is held then; null puts the system's back.
void SetHandBackForTesting(void (*handBack)());

// The most all charges held at once since the last ResetPeak: what a
// reader or builder took at its worst, for checks that it stayed in bounds.
int64_t PeakBytes();
void ResetPeak();

// For tests: the limit in bytes whatever the preference says; a negative
// value goes back to the preference.
void SetLimitForTesting(int64_t bytes);

} // namespace MemoryAccount
