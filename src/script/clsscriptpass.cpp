/*
 * Keeps the open passes of a thread as a stack linked through mOuter and turns what each pass
 * counted into at most one log line. The constructor makes its pass current, NoteStopped and
 * NoteSkipped count while it is open, and the destructor restores the outer pass before it
 * compares its record with the thread's last one.
 */
#include "script/clsscriptpass.h"

#include <wx/log.h>

namespace {
thread_local ScriptPass* tCurrentPass = nullptr;
// The last record written on this thread: a scene that stops the same way
// in every frame is told once.
thread_local wxString tLastRecord;
} // namespace

ScriptPass::ScriptPass(long long instructions)
    : mBudget(instructions), mInstructions(instructions), mOuter(tCurrentPass) {
    tCurrentPass = this;
}

ScriptPass::~ScriptPass() {
    tCurrentPass = mOuter;
    const wxString record = Record();
    wxString& last = tLastRecord;
    if (record.empty()) {
        last.clear();
        return;
    }
    if (record == last) return;
    last = record;
    wxLogError("%s", record);
}

ScriptPass* ScriptPass::Current() {
    return tCurrentPass;
}

void ScriptPass::NoteStopped(const wxString& who, const wxString& message) {
    // The first stop alone gives the record its name and message; later ones just raise the count.
    if (mStopped++ == 0) {
        mFirstStopped = who;
        mFirstMessage = message;
    }
}

void ScriptPass::NoteSkipped() {
    ++mSkipped;
}

wxString ScriptPass::Record() const {
    if (mStopped == 0 && mSkipped == 0) return wxString();
    wxString text = wxString::Format("The expressions of one frame spent their shared budget of %lld million "
                                     "instructions",
                                     mInstructions / 1000000);
    if (mStopped > 0) text << wxString::Format(": \"%s\" was stopped (%s)", mFirstStopped, mFirstMessage);
    // The script named above is left out: 3 stopped and 4 skipped give "6 more".
    const int others = mStopped - 1 + mSkipped;
    if (others > 0) text << wxString::Format(", and %d more were stopped or not run", others);
    text << "; they keep their keyed values in this frame";
    return text;
}
