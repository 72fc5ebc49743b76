/*
 * Collects what a read could not take and words it for the log and the user. The static Note
 * functions write to the report gOpenReport points to, and do nothing when there is none. Log and
 * UserText read their own object's members, so a nested report stays empty and only the outer one
 * has something to tell.
 */
#include "core/clsloadreport.h"

#include <wx/log.h>

namespace {
// Not owned: it points to the outermost living report, which clears it in its destructor.
LoadReport* gOpenReport = nullptr;
} // namespace

LoadReport::LoadReport() {
    // A read inside another read adds to the outer report.
    if (gOpenReport) return;
    gOpenReport = this;
    mOwner = true;
}

LoadReport::~LoadReport() {
    // A nested report must leave the pointer alone, or the outer read would lose its later notes.
    if (mOwner) gOpenReport = nullptr;
}

bool LoadReport::IsOpen() {
    return gOpenReport != nullptr;
}

void LoadReport::NoteUnknownKind(const wxString& family, const wxString& className, int lines, bool kept) {
    // Outside a load (a pasted block, a tool) nobody collects the notes.
    if (!gOpenReport) return;
    // One entry per family and class: blocks of 5 and 7 lines merge into 2 blocks, 12 lines.
    for (Kind& k : gOpenReport->mKinds) {
        if (k.family != family || k.className != className) continue;
        ++k.blocks;
        k.lines += lines;
        // A single block left out marks the whole kind as left out.
        k.kept = k.kept && kept;
        return;
    }
    gOpenReport->mKinds.push_back(Kind{family, className, 1, lines, kept});
}

void LoadReport::NoteLineNotUnderstood(const wxString& line) {
    if (!gOpenReport) return;
    // The old count is tested, so only the first line's text is stored.
    if (gOpenReport->mLinesNotUnderstood++ == 0) gOpenReport->mFirstLineNotUnderstood = line;
}

// Only the number is kept; UserText shows it.
void LoadReport::NoteUnknownSetting(const wxString&, const wxString&) {
    if (gOpenReport) ++gOpenReport->mUnknownSettings;
}

void LoadReport::NoteDamage(const wxString& what) {
    if (gOpenReport) gOpenReport->mDamage.push_back(what);
}

bool LoadReport::IsEmpty() const {
    return mKinds.empty() && mLinesNotUnderstood == 0 && mUnknownSettings == 0 && mDamage.empty();
}

void LoadReport::Log(const wxString& source) const {
    for (const Kind& k : mKinds)
        wxLogWarning("%s: %s class \"%s\" is not known in this build: %d block(s), %d line(s) %s", source,
                     k.family, k.className, k.blocks, k.lines,
                     k.kept ? "kept unchanged for the next save" : "left out");
    if (mLinesNotUnderstood > 0)
        wxLogWarning("%s: %d line(s) not understood and left out (first: \"%s\")", source,
                     mLinesNotUnderstood, mFirstLineNotUnderstood);
    // Unknown settings keys have their own records, one per key.
    for (const wxString& d : mDamage)
        wxLogWarning("%s: %s", source, d);
}

wxString LoadReport::UserText(const wxString& source) const {
    if (IsEmpty()) return wxString();
    wxString text;
    text << "Not everything in " << source << " was understood.\n";
    // These choose the closing paragraphs, and both can appear. Damage sets neither, so a report
    // of damage alone closes with just the pointer to the log.
    bool dropped = false, kept = false;
    for (const Kind& k : mKinds) {
        text << "\n- " << k.family << " class \"" << k.className << "\": " << k.blocks << " block(s), "
             << k.lines << " line(s), " << (k.kept ? "kept unchanged" : "left out");
        dropped = dropped || !k.kept;
        kept = kept || k.kept;
    }
    if (mLinesNotUnderstood > 0) {
        text << "\n- " << mLinesNotUnderstood << " other line(s) not understood, left out";
        dropped = true;
    }
    if (mUnknownSettings > 0) {
        text << "\n- " << mUnknownSettings << " setting line(s) of unknown keys, left out";
        dropped = true;
    }
    for (const wxString& d : mDamage)
        text << "\n- " << d;
    text << "\n";
    if (kept)
        text << "\nBlocks marked \"kept unchanged\" are written back as they were when the project is saved.";
    if (dropped)
        text << "\nWhat was left out is not in the scene, and saving the project drops it from the file.";
    text << "\nThe log lists the details.";
    return text;
}
