/*
 * Keeps the state of an export run and ends it when a check fails. ToggleExport clears the frame
 * marks and loads the name pattern; the frame methods then record which sub-frame was met, and the
 * checks all stop through StopWithWarning.
 */
#include "sceneobj/dataviewer/clsexporterbase.h"

#include <wx/app.h>
#include <wx/filefn.h>
#include <wx/filename.h>
#include <wx/intl.h>
#include <wx/log.h>

#include "core/clsfilesequence.h"
#include "core/clsrecordtext.h"
#include "core/clsrequire.h"
#include "core/clsusermessage.h"
#include "param/clstimectrl.h"

namespace {

void ShowWarning(const wxString& title, const wxString& text) {
    UserMessage::Tell(UserMessage::Kind::Warning, title, text);
}

} // namespace

ExporterBase_cls::ExporterBase_cls() : mExportSequence(std::make_unique<FileSequence_cls>()) {
    mPathExporter.mFilePath = false;
}

// Defined here because unique_ptr needs the complete FileSequence_cls to delete it, and the header
// only declares it.
ExporterBase_cls::~ExporterBase_cls() = default;

bool ExporterBase_cls::ToggleExport() {
    if (mRunning) {
        mRunning = false;
        REQUIRE_GLOBAL(gTimeCtrl).StopPlay();
        return false;
    }
    mRunning = true;
    // Without this reset, a new run beginning on the last run's final sub-frame would take it for
    // a repeat.
    mAnyFrameMet = false;
    mAnyFrameReached = false;
    mExportSequence->SetFileName(mPathExporter.GetValue(), 0);
    return true;
}

bool ExporterBase_cls::IsExportFolderValid() const {
    // A bare name such as "a.txt" has an empty folder part and is refused.
    const wxString folder = wxFileName(mPathExporter.GetValue()).GetPath(wxPATH_GET_VOLUME);
    return !folder.empty() && wxDirExists(folder);
}

void ExporterBase_cls::StopWithWarning(const wxString& text) {
    const wxString title = _("Warning");
    wxLogWarning("%s: %s", title, text);
    mRunning = false;
    REQUIRE_GLOBAL(gTimeCtrl).StopPlay();
    // The checks run inside a paint, where a modal box would start another
    // paint: the warning is told once the current paint has returned.
    if (wxAppConsole* app = wxAppConsole::GetInstance())
        app->CallAfter([title, text] { ShowWarning(title, text); });
}

bool ExporterBase_cls::CheckExportFolder() {
    if (IsExportFolderValid()) return true;
    StopWithWarning(_("Filepath is invalid"));
    return false;
}

bool ExporterBase_cls::CheckFileFree(const wxString& fileName) {
    if (!wxFileName::FileExists(fileName)) return true;
    StopWithWarning(_("A file with same name exists.\nOverwrite is forbidden for safety."));
    return false;
}

void ExporterBase_cls::StopOnWriteFailure(const wxString& fileName) {
    StopWithWarning(
        wxString::Format(_("Could not write \"%s\".\nThe export is stopped."), RecordText::Path(fileName)));
}

wxString ExporterBase_cls::ExportFileName(int subFrameIndex) {
    return mExportSequence->GetFileName(subFrameIndex, 0, wxString());
}

bool ExporterBase_cls::ExportsOneFile() const {
    return mExportSequence->mDigitCount < 0;
}

// Sub-frames 5, 5, 6 give true, false, true. The flag is needed because mLastFrameMet starts at 0,
// itself a possible sub-frame.
bool ExporterBase_cls::IsNewExportFrame(int subFrameIndex) {
    // Noted before the repeat test, so HasMetExportFrame holds for a repeat too.
    NoteExportFrameWaits(subFrameIndex);
    if (mAnyFrameMet && mLastFrameMet == subFrameIndex) return false;
    mAnyFrameMet = true;
    mLastFrameMet = subFrameIndex;
    return true;
}

// Leaves mLastFrameMet alone, so the waiting sub-frame still counts as new once its data is ready.
void ExporterBase_cls::NoteExportFrameWaits(int subFrameIndex) {
    mAnyFrameReached = true;
    mLastFrameReached = subFrameIndex;
}

void ExporterBase_cls::StopNotDrawn(const wxString& objectName) {
    StopWithWarning(wxString::Format(_("\"%s\" is not drawn (it is hidden, or merged into another object), "
                                       "so it writes no file.\nThe export is stopped."),
                                     objectName));
}
