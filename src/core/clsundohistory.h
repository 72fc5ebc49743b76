#pragma once
#include <cstdint>
#include <functional>
#include <vector>

#include <wx/string.h>

class LineSource;

// The program-wide list of (undo text, redo text) pairs with a cursor. Undo and
// redo replay the stored text through the project dispatcher.
class UndoHistory_cls {
public:
    // Takes one replayed line (owner, rest) with the source for its block;
    // the project reader installs its dispatcher at start-up (main thread).
    using LineDispatcher =
        std::function<void(LineSource& lines, const wxString& owner, const wxString& rest)>;
    // Returns the previous dispatcher.
    static LineDispatcher SetLineDispatcher(LineDispatcher dispatcher);

    // What a step changes: the document, or only what is looked at (the
    // current frame, playing). Steps of the view are undone and redone like
    // any other, but never make the document differ from its file.
    enum class Changes { Document, ViewOnly };

    void Record(wxString undo, wxString redo, Changes changes = Changes::Document);
    void RecordAndDo(wxString undo, wxString redo, Changes changes = Changes::Document);
    void Step(int direction);
    void Redo() { Step(+1); }
    void Undo() { Step(-1); }
    void OpenBlock(const wxString& name);
    void CloseBlock(const wxString& name);
    void DumpRedoList(wxString& out, int window) const;
    void DumpUndoList(wxString& out, int window) const;
    // Empties both lists and puts the cursor at 0 (after a file is loaded).
    // Unsaved changes stay unsaved: only MarkSaved declares the document saved.
    void Clear();
    // The document now equals its file (after a save or a project load).
    void MarkSaved() { mSavedAt = mCurrent; }
    // Whether the document differs from its file: a step that changes the
    // document lies between the cursor and where it was at the last save or
    // load, or that state can no longer be reached.
    bool IsModified() const;
    // For callers that already made the change themselves.
    void AdvanceCursor() {
        if (mCurrent < static_cast<int32_t>(mRedo.size())) ++mCurrent;
    }

    int32_t GetCount() const { return static_cast<int32_t>(mRedo.size()); }
    // The cursor: the number of steps that undo can take back.
    int32_t GetCursor() const { return mCurrent; }
    // Blocks opened and not yet closed.
    int32_t GetBlockDepth() const { return mBlockDepth; }
    // The recorded texts, pair i at position i of both.
    const std::vector<wxString>& GetRedoTexts() const { return mRedo; }
    const std::vector<wxString>& GetUndoTexts() const { return mUndo; }

private:
    // Always of equal length, with 0 <= mCurrent <= their size.
    std::vector<wxString> mRedo;
    std::vector<wxString> mUndo;
    int32_t mCurrent = 0;
    int32_t mBlockDepth = 0;
    // The cursor at the last save or load; -1 once that state is gone (a new
    // step recorded after undoing past it, or the history cleared).
    int32_t mSavedAt = 0;
    // mDocumentSteps[i]: how many of the first i pairs change the document;
    // one entry more than there are pairs.
    std::vector<int32_t> mDocumentSteps{0};

    // Whether a pair between positions a and b (either order) changes the document.
    bool ChangesBetween(int32_t a, int32_t b) const;
    // Drops the pairs after the cursor.
    void DropAfterCursor();

    void Dump(const std::vector<wxString>& texts, wxString& out, int window) const;
};

// The program-wide undo history, owned by the program-wide objects.
inline UndoHistory_cls* gUndoHistory = nullptr;
