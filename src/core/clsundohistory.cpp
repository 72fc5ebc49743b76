#include "core/clsundohistory.h"

#include <utility>

#include "core/clsapphooks.h"
#include "core/clsconftextformat.h"
#include "core/clslinesource.h"
#include "core/clstokenizer.h"

namespace {
UndoHistory_cls::LineDispatcher gLineDispatcher;
} // namespace

UndoHistory_cls::LineDispatcher UndoHistory_cls::SetLineDispatcher(LineDispatcher dispatcher) {
    std::swap(gLineDispatcher, dispatcher);
    return dispatcher;
}

bool UndoHistory_cls::ChangesBetween(int32_t a, int32_t b) const {
    if (a > b) std::swap(a, b);
    return mDocumentSteps[static_cast<size_t>(b)] != mDocumentSteps[static_cast<size_t>(a)];
}

bool UndoHistory_cls::IsModified() const {
    return mSavedAt < 0 || ChangesBetween(mSavedAt, mCurrent);
}

void UndoHistory_cls::DropAfterCursor() {
    // The saved state goes with the dropped steps when it lay among them,
    // unless they only changed the view: then the cursor's state is it.
    if (mSavedAt > mCurrent) mSavedAt = ChangesBetween(mCurrent, mSavedAt) ? -1 : mCurrent;
    mRedo.resize(static_cast<size_t>(mCurrent));
    mUndo.resize(static_cast<size_t>(mCurrent));
    mDocumentSteps.resize(static_cast<size_t>(mCurrent) + 1);
}

void UndoHistory_cls::Record(wxString undo, wxString redo, Changes changes) {
    DropAfterCursor();
    mRedo.push_back(redo + "\n");
    mUndo.push_back(undo + "\n");
    mDocumentSteps.push_back(mDocumentSteps.back() + (changes == Changes::Document ? 1 : 0));
}

void UndoHistory_cls::RecordAndDo(wxString undo, wxString redo, Changes changes) {
    Record(undo, redo, changes);
    Step(+1);
}

void UndoHistory_cls::Clear() {
    mSavedAt = IsModified() ? -1 : 0;
    mRedo.clear();
    mUndo.clear();
    mDocumentSteps.assign(1, 0);
    mCurrent = 0;
    mBlockDepth = 0;
}

void UndoHistory_cls::Step(int d) {
    const int32_t count = GetCount();
    if ((d > 0 && mCurrent >= count) || (d < 0 && mCurrent <= 0)) return;
    // Undo records are the program's own texts, also when a step runs while a
    // hand-written file is being read.
    ConfTextFormatScope format(ConfTextFormat::Escaped);
    for (;;) {
        const wxString& text =
            d > 0 ? mRedo[static_cast<size_t>(mCurrent)] : mUndo[static_cast<size_t>(mCurrent - 1)];
        LineSource lines(text);
        wxString line;
        while (lines.ReadLine(line)) {
            wxString rest = line;
            wxString owner = TakeFirstToken(rest, "::");
            if (owner == "OpenBlock") {
                ++mBlockDepth;
                break;
            }
            if (owner == "CloseBlock") {
                --mBlockDepth;
                break;
            }
            // A tool that keeps a history without the project reader steps
            // over its texts; the program installs the dispatcher with the
            // history and removes it before the history goes.
            if (gLineDispatcher) gLineDispatcher(lines, owner, rest);
        }
        mCurrent += d;
        if (mBlockDepth <= 0) break;
        if (d > 0 ? mCurrent >= count : mCurrent <= 0) break;
    }
    // An unclosed block stepped to the end must not leave the depth raised.
    if (mBlockDepth < 0 || (d > 0 ? mCurrent >= count : mCurrent <= 0)) mBlockDepth = 0;
    AppHooks::PostRequest("CONSOLE");
}

void UndoHistory_cls::OpenBlock(const wxString& name) {
    wxString opener = "OpenBlock", closer = "CloseBlock";
    if (!name.empty()) {
        opener << "::" << name;
        closer << "::" << name;
    }
    // A block's bounds change nothing by themselves.
    Record(closer, opener, Changes::ViewOnly);
    ++mCurrent;
}

void UndoHistory_cls::CloseBlock(const wxString& name) {
    wxString opener = "OpenBlock", closer = "CloseBlock";
    if (!name.empty()) {
        opener << "::" << name;
        closer << "::" << name;
    }
    if (mCurrent > 0 && mRedo[static_cast<size_t>(mCurrent - 1)] == opener + "\n" &&
        mUndo[static_cast<size_t>(mCurrent - 1)] == closer + "\n" && mCurrent == GetCount()) {
        --mCurrent;
        DropAfterCursor();
        return;
    }
    Record(opener, closer, Changes::ViewOnly);
    ++mCurrent;
}

void UndoHistory_cls::Dump(const std::vector<wxString>& texts, wxString& out, int window) const {
    const int32_t count = static_cast<int32_t>(texts.size());
    for (int32_t i = 0; i < count; ++i) {
        if (i == mCurrent) out << "<-- mCurrent=" << mCurrent << "\n";
        bool shown = i >= count - window || (i >= mCurrent - window && i <= mCurrent + window);
        if (shown) out << texts[static_cast<size_t>(i)];
    }
    if (mCurrent >= count) out << "<-- mCurrent=" << mCurrent << "\n";
}

void UndoHistory_cls::DumpRedoList(wxString& out, int window) const {
    Dump(mRedo, out, window);
}
void UndoHistory_cls::DumpUndoList(wxString& out, int window) const {
    Dump(mUndo, out, window);
}
