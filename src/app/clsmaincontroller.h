#pragma once
#include <array>
#include <functional>
#include <memory>
#include <vector>

#include <wx/stopwatch.h>
#include <wx/string.h>

#include "core/clsapphooks.h"
#include "core/clsconfitem.h"
#include "core/clsconflistcontainer.h"
#include "core/clsusermessage.h"
#include "widgetctrl/clsuifonts.h"

class RequestReceiver_cls;

// The program version shown in the title and written into every project.
constexpr const char* kProgramVersion = "1.0 (2026/12/14)";

// The files kept beside the executable.
constexpr const char* kConfigureFileName = "Morvalen4Configure.txt";
constexpr const char* kRecentFileName = "Morvalen4Recent.txt";

// The application controller: folders, main windows, the refresh-request
// queue and notifications, the project files and the recent list. Its
// settings list "MainConfList" holds the last used file paths and the program
// version written into projects.
class MainController : public ConfListContainer_cls, public AppHooks::Controller {
public:
    static constexpr size_t kRecentCount = 10;

    MainController();
    ~MainController() override;
    MainController(const MainController&) = delete;
    MainController& operator=(const MainController&) = delete;

    // Reads and replays a project, layout, configure or other command-text
    // file. A file that cannot be read, or (as a project) holds no command
    // text, changes nothing and returns false with a log record.
    bool Load(const wxString& path, bool isProject);
    // Opens a project; an empty path asks for one.
    void Open(const wxString& path);
    // Saves the project to path. Only a written file becomes the current
    // project and enters the recent list; on failure (reported by the writer)
    // the current path, the current folder and the recent list are kept.
    bool Save(const wxString& path);
    // Asks for a project file name and saves there; true when it was saved.
    bool SaveAs();
    // The save rule of the Save tool: to the project's file, or through Save
    // As while the document has no name. True when it was saved.
    bool SaveDocument();
    // Whether the document has changes that are not in its file.
    bool IsDocumentModified() const;
    // Before a step that replaces or ends the document: with unsaved changes
    // asks whether to save them, discard them or cancel the step. True when
    // the step may go on (saved, discarded, or nothing to save).
    bool ConfirmDiscardChanges();

    void AddRecentFile(const wxString& path);
    // Fills the recent slots from a file; a missing file changes nothing.
    void ReadRecentFiles(const wxString& fileName);
    // Both files are replaced in one step; false when a write failed.
    bool WriteRecentFiles(const wxString& fileName) const;
    bool WriteConfigure(const wxString& fileName);
    wxString GetConfigurePath() const;
    wxString GetRecentPath() const;

    void PostRequest(const wxString& request) override;
    void ProcessRequests();
    void Broadcast(const wxString& name, const wxString& arg) override;
    int GetActiveViewId() const override { return activeViewId; }
    void SetActiveViewId(int id) override { activeViewId = id; }
    wxString GetResourceDir() const override { return mExeDir; }
    void SetLastFile(const wxString& key, const wxString& path) override;
    void PollAbortClick() override;
    void ShowProgress(int percent, bool force, const wxString& detail) override;
    void ShowStatusText(const wxString& text, int field) override;
    void WithdrawStatusText(const wxString& text, int field) override;

    void AddFrame(RequestReceiver_cls* frame) { mFrames.push_back(frame); }
    void RemoveFrame(RequestReceiver_cls* frame);
    // The window at index, null outside the list.
    RequestReceiver_cls* GetFrame(int index) const;

    // The title of the main window: the base title, and the project's path
    // once the document has a name; a leading "*" while changes are unsaved.
    wxString MakeTitle(const wxString& baseTitle, const wxString& current) const;

    bool mProjectNamed = false;
    // Written by the start-up thread before it publishes its done flag.
    int mStartupWorkMs = 0;
    int mFirstIdleMs = 0;
    // Milliseconds from construction until the first frame was painted.
    int mFirstPaintMs = -1;
    int mHungAppTimeout = -1;
    int mTdrDelay = -1;

    wxString mExeDir;
    // Where the configure and recent-files files live: the executable's folder.
    wxString mSettingsDir;
    wxString mCurrentDir;
    wxString mStartDir;
    std::array<wxString, kRecentCount> mRecentFiles;
    wxStopWatch mUptime;
    std::vector<wxString> mRequestQueue;
    std::vector<RequestReceiver_cls*> mFrames;
    // Window id of the active 3D view (a view sets it when it becomes active).
    int activeViewId = -1;
    // Whether the title shows the unsaved mark.
    bool mTitleShowsModified = false;
    // The interface fonts, made before any window so that every window is
    // built with them (none in a console run).
    std::unique_ptr<UiFontSet> mUiFonts;

    ConfItem mLastFileMVX{ConfItemKind_Text};
    ConfItem mLastFileIMG{ConfItemKind_Text};
    ConfItem mLastFilePARTICLE{ConfItemKind_Text};
    ConfItem mLastFileVOLUME{ConfItemKind_Text};
    ConfItem mLastFileMESH{ConfItemKind_Text};
    ConfItem mLastFileHF{ConfItemKind_Text};
    ConfItem mLastFileSTREAM{ConfItemKind_Text};
    ConfItem mVersionProject{ConfItemKind_Text};

private:
    // Before a script is sent to the text editor: when no window shows one,
    // the first window that has room gets one; otherwise the user is told
    // how to make one.
    void EnsureTextEditor();
    void UpdateTitles();
    // Puts the unsaved mark into the title when the document's state changed.
    void RefreshModifiedMark();
    // Tells the user that a load or save failed (after its log record), or
    // what a loaded project held that was not understood.
    void ReportFailure(const wxString& text, UserMessage::Kind kind = UserMessage::Kind::Error) const;
    // Writes both files beside the executable (at "Quit").
    void WriteFilesBesideExecutable();
    // Stops a running output or export run and waits for its images.
    void EndOutputRun();
    // Replays a loaded project text into the current document.
    void ReplaceDocument(const wxString& path, std::unique_ptr<struct ProjectBuffer> buffer);
};

// The application object's controller (not owned here); null in tools and
// headless tests that make none.
extern MainController* gMainController;
