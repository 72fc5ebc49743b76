#pragma once
// One instruction budget for the stored scripts that one frame pass runs on
// a thread (the expressions of every object in a draw): scripts that loop
// spend the pass's budget once together, instead of each one a budget of
// its own. Scripts the pass can no longer run keep their fallback values;
// when the pass ends, one log record says which script was stopped and how
// many more were not run, and the same record is not written again for the
// passes after it until a pass ends without a stop.
//
// A pass belongs to the thread that opens it; passes nest (the innermost
// open one is the current one), and are closed in the reverse order.
#include <atomic>

#include <wx/string.h>

#include "script/clsluahost.h"

class ScriptPass {
public:
    explicit ScriptPass(long long instructions = kScriptInstructionBudget);
    ~ScriptPass();
    ScriptPass(const ScriptPass&) = delete;
    ScriptPass& operator=(const ScriptPass&) = delete;

    // The innermost pass open on the calling thread, or null.
    static ScriptPass* Current();

    // The shared budget, for LuaHost::BeginPass.
    std::atomic<long long>* Budget() { return &mBudget; }
    bool Spent() const { return mBudget.load(std::memory_order_relaxed) <= 0; }

    // A script (named by `who`) that the spent budget stopped, with its message.
    void NoteStopped(const wxString& who, const wxString& message);
    // A script that was not run because the budget was spent.
    void NoteSkipped();

    int StoppedCount() const { return mStopped; }
    int SkippedCount() const { return mSkipped; }
    // The record the pass writes when it ends; empty when nothing was stopped.
    wxString Record() const;

private:
    std::atomic<long long> mBudget;
    const long long mInstructions;
    ScriptPass* mOuter;
    wxString mFirstStopped;
    wxString mFirstMessage;
    int mStopped = 0;
    int mSkipped = 0;
};
