#pragma once
// The export part of a data viewer: a file-name pattern ("PathExporter="),
// the export toggle, and the checks that stop an export before it writes into
// a missing folder or over an existing file. While an export runs the
// owner's draw writes one file per drawn sub-frame; what it writes is the
// owner's business.
#include <functional>
#include <memory>

#include <wx/string.h>

#include "core/clsconfitem.h"

class FileSequence_cls;

class ExporterBase_cls {
    friend class ExporterPage;

public:
    ExporterBase_cls();
    ~ExporterBase_cls();
    ExporterBase_cls(const ExporterBase_cls&) = delete;
    ExporterBase_cls& operator=(const ExporterBase_cls&) = delete;

    // The "Export" button: stops a running export (false), or starts one on
    // the pattern with numbering from 0 (true; the caller then starts the
    // export playback).
    bool ToggleExport();
    bool IsExportFolderValid() const;
    // False when the folder is missing: the export stops and a warning is
    // posted.
    bool CheckExportFolder();
    // False when a regular file of that name exists: the export stops and a
    // warning is posted. Exports never overwrite.
    bool CheckFileFree(const wxString& fileName);
    // A frame that could not be written: the export stops with a warning.
    void StopOnWriteFailure(const wxString& fileName);
    // The name of the file for an absolute sub-frame number.
    wxString ExportFileName(int subFrameIndex);
    // A pattern without a number names one file: the export writes the frame
    // on show and nothing more.
    bool ExportsOneFile() const;
    // True the first time a run meets a sub-frame. Another pass, another
    // view or a repaint of the same sub-frame writes nothing again (it would
    // find its own file and stop the run), yet still lets the playback go on.
    bool IsNewExportFrame(int subFrameIndex);
    // The draw met the sub-frame, but what it writes is still being built:
    // the playback waits for it.
    void NoteExportFrameWaits(int subFrameIndex);
    // Whether the draw has met the sub-frame (written it, found nothing to
    // write, or waits for what it writes).
    bool HasMetExportFrame(int subFrameIndex) const {
        return mAnyFrameReached && mLastFrameReached == subFrameIndex;
    }
    // The object is not drawn (hidden, or merged into another), so it writes
    // nothing: the export stops with a warning that names it.
    void StopNotDrawn(const wxString& objectName);

    bool mRunning = false;
    std::unique_ptr<FileSequence_cls> mExportSequence;
    ConfItem mPathExporter{ConfItemKind_Text}; // registered by the owner

private:
    void StopWithWarning(const wxString& text);
    bool mAnyFrameMet = false;
    int mLastFrameMet = 0;
    bool mAnyFrameReached = false;
    int mLastFrameReached = 0;
};
