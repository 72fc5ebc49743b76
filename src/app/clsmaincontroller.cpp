#include "app/clsmaincontroller.h"

#include <algorithm>
#include <cstdint>
#include <cstring>
#include <memory>
#include <string>

#include <wx/app.h>
#include <wx/filedlg.h>
#include <wx/filefn.h>
#include <wx/filename.h>
#include <wx/intl.h>
#include <wx/log.h>
#include <wx/tooltip.h>

#include "app/clspreference.h"
#include "app/clsrequestreceiver.h"
#include "core/clsrecordtext.h"
#include "widgetctrl/clsshortcuttable.h"
#include "core/clsconftextformat.h"
#include "core/clsfileloader.h"
#include "core/clsloadreport.h"
#include "core/clsmemoryaccount.h"
#include "core/clsrequire.h"
#include "core/clstokenizer.h"
#include "core/clsundohistory.h"
#include "fileio/clsprojectreader.h"
#include "fileio/clsprojectwriter.h"
#include "filter/clsfilterctrl.h"
#include "mygl/clsimagesavering.h"
#include "panel/clsmyartprovider.h"
#include "panel/clspanelkind.h"
#include "widgetctrl/clsuifonts.h"
#include "param/clstimechangenotice.h"
#include "param/clstimectrl.h"
#include "platform/clsplatform.h"
#include "sceneobj/clssceneobjctrl.h"
#include "sceneobj/clstextdatactrl.h"
#include "widgetctrl/clsfiledialogex.h"

MainController* gMainController = nullptr;

namespace {
// The working folder follows the open project, so a path taken relative to
// the folder of the moment would name another file afterwards: a project's
// path is kept absolute from the moment it is given.
wxString AbsolutePath(const wxString& path) {
    if (path.empty()) return path;
    wxFileName name(path);
    name.MakeAbsolute();
    return name.GetFullPath();
}

const char* const kProjectWildcard = "Project file (*.mvx;*.mvx.gz)|*.mvx;*.mvx.gz";
// Leads the window title while the document has unsaved changes.
const char* const kModifiedMark = "*";

// Files that are read like projects but are no documents of the user.
bool IsConfigureName(const wxString& path) {
    return path.Matches(wxString("*") + kConfigureFileName);
}
bool StaysOutOfRecentList(const wxString& path) {
    return IsConfigureName(path) || path.Matches("*InitLayout.mvx");
}

// A project is command text: no zero bytes, and the text marker on its first
// line or at least one "owner::" line. Anything else (an image, a data file)
// is refused before the current document is touched.
bool LooksLikeCommandText(const ProjectBuffer& buffer, wxString& why) {
    const size_t len = buffer.length ? static_cast<size_t>(buffer.length - 1) : 0;
    const char* data = buffer.data.get();
    if (len == 0) {
        why = "the file is empty";
        return false;
    }
    if (std::memchr(data, 0, len)) {
        why = "the file is not command text (it holds binary data)";
        return false;
    }
    const std::string text(data, len);
    const size_t firstEnd = text.find_first_of("\r\n");
    const std::string first = text.substr(0, firstEnd);
    if (IsConfTextMarker(wxString::FromUTF8(first.c_str()))) return true;
    if (text.find("::") != std::string::npos) return true;
    why = "the file holds no project lines";
    return false;
}

// Restores the current folder when it goes out of scope.
class FolderScope {
public:
    explicit FolderScope(const wxString& folder) : mOld(wxGetCwd()) {
        if (!folder.empty() && wxDirExists(folder)) wxSetWorkingDirectory(folder);
    }
    ~FolderScope() { wxSetWorkingDirectory(mOld); }
    FolderScope(const FolderScope&) = delete;
    FolderScope& operator=(const FolderScope&) = delete;

private:
    wxString mOld;
};

} // namespace

void MainController::ReportFailure(const wxString& text, UserMessage::Kind kind) const {
    UserMessage::Tell(kind, "Morvalen4", text);
}

MainController::MainController() {
    mExeDir = Platform::GetExecutableDir();
    mSettingsDir = mExeDir;
    mCurrentDir = wxGetCwd();
    mStartDir = mCurrentDir;
    gMainController = this;
    AppHooks::SetController(this);
    // Before any panel exists, once the message catalogue is in place.
    TranslatePanelKindNames();
    // Icons, fonts and tool tips need the GUI library's windowing side; a
    // console run (headless tests) has none.
    if (wxAppConsole::GetInstance() && wxAppConsole::GetInstance()->IsGUI()) {
        MyArtProvider::Install(mExeDir);
        mUiFonts = std::make_unique<UiFontSet>();
        gUiFontSet = mUiFonts.get();
        LoadFontList();
        wxToolTip::SetDelay(1000);
        wxToolTip::SetReshow(10);
    }
    SetListName("MainConfList");
    const struct {
        ConfItem* item;
        const char* key;
    } paths[] = {{&mLastFileMVX, "LastFileMVX="},           {&mLastFileIMG, "LastFileIMG="},
                 {&mLastFilePARTICLE, "LastFilePARTICLE="}, {&mLastFileVOLUME, "LastFileVOLUME="},
                 {&mLastFileMESH, "LastFileMESH="},         {&mLastFileHF, "LastFileHF="},
                 {&mLastFileSTREAM, "LastFileSTREAM="}};
    for (const auto& p : paths) {
        AddItem(p.item, p.key, "", "");
        p.item->mValue.clear(); // no file chosen yet (an item starts as "NONE")
        p.item->mFilePath = true;
    }
    AddItem(&mVersionProject, "VersionProject=", kProgramVersion, "");
}

MainController::~MainController() {
    if (gMainController == this) gMainController = nullptr;
    if (gUiFontSet == mUiFonts.get()) gUiFontSet = nullptr;
    if (AppHooks::GetController() == this) AppHooks::SetController(nullptr);
}

wxString MainController::GetConfigurePath() const {
    return Platform::JoinPath(mSettingsDir, kConfigureFileName);
}

wxString MainController::GetRecentPath() const {
    return Platform::JoinPath(mSettingsDir, kRecentFileName);
}

void MainController::AddRecentFile(const wxString& path) {
    auto found = std::find(mRecentFiles.begin(), mRecentFiles.end(), path);
    // Found: the entries before it move down one; not found: all move and the
    // oldest falls off.
    auto end = found == mRecentFiles.end() ? mRecentFiles.end() - 1 : found;
    std::move_backward(mRecentFiles.begin(), end, end + 1);
    mRecentFiles[0] = path;
}

void MainController::ReadRecentFiles(const wxString& fileName) {
    // A list of ten paths is small: a bigger file, or a line longer than a
    // path, is refused whole by the loader with a record.
    std::unique_ptr<char[]> data;
    uint64_t length = 0;
    if (!wxFileName::FileExists(fileName) || !LoadTextBuffer(data, fileName, length, kRecentListLimits))
        return;
    // The loader ends its text with a zero byte.
    std::string bytes(data.get(), static_cast<size_t>(length ? length - 1 : 0));
    while (!bytes.empty() && bytes.back() == '\0')
        bytes.pop_back();
    // Written as UTF-8; lines end in LF, CR LF or CR.
    wxString text = wxString::FromUTF8(bytes.data(), bytes.size());
    if (text.empty() && !bytes.empty()) text = wxString::From8BitData(bytes.data(), bytes.size());
    text.Replace("\r\n", "\n");
    text.Replace("\r", "\n");
    std::array<wxString, kRecentCount> slots;
    size_t n = 0;
    size_t start = 0;
    while (n < kRecentCount && start < text.length()) {
        size_t end = text.find('\n', start);
        if (end == wxString::npos) end = text.length();
        slots[n++] = text.substr(start, end - start).Strip(wxString::trailing);
        start = end + 1;
    }
    mRecentFiles = slots;
}

bool MainController::WriteRecentFiles(const wxString& fileName) const {
    std::string bytes;
    for (const wxString& path : mRecentFiles)
        if (!path.empty()) bytes += path.utf8_string() + "\n";
    return WriteFileAtomically(fileName, bytes);
}

bool MainController::WriteConfigure(const wxString& fileName) {
    wxString text;
    text << kConfTextMarker << "\n";
    WriteBlock(text);
    // The preferences and the keys the user bound come back at the next start:
    // the configure file is replayed like project text, so their blocks read
    // there as they do in a project. A controller made without the
    // program-wide objects (tools, headless tests) has none to write.
    if (gPreference) gPreference->WriteBlock(text);
    if (gShortcutFrame) gShortcutFrame->WriteText(text);
    if (gShortcutText) gShortcutText->WriteText(text);
    return WriteFileAtomically(fileName, text.utf8_string());
}

void MainController::WriteFilesBesideExecutable() {
    // Failures are in the log; at quit there is nobody left to ask.
    WriteRecentFiles(GetRecentPath());
    WriteConfigure(GetConfigurePath());
}

RequestReceiver_cls* MainController::GetFrame(int index) const {
    if (index < 0 || index >= static_cast<int>(mFrames.size())) return nullptr;
    return mFrames[static_cast<size_t>(index)];
}

wxString MainController::MakeTitle(const wxString& baseTitle, const wxString& current) const {
    wxString title;
    if (mLastFileMVX.mValue.empty())
        title = wxString("Morvalen4 ver ") + kProgramVersion;
    else if (!mProjectNamed)
        title = current.StartsWith(kModifiedMark) ? current.Mid(1) : current;
    else
        title = baseTitle + " - " + mLastFileMVX.mValue;
    return IsDocumentModified() ? kModifiedMark + title : title;
}

void MainController::UpdateTitles() {
    mTitleShowsModified = IsDocumentModified();
    if (RequestReceiver_cls* frame = GetFrame(0)) frame->UpdateTitle();
}

void MainController::RefreshModifiedMark() {
    if (mTitleShowsModified != IsDocumentModified()) UpdateTitles();
}

bool MainController::IsDocumentModified() const {
    return gUndoHistory && gUndoHistory->IsModified();
}

bool MainController::ConfirmDiscardChanges() {
    if (!IsDocumentModified()) return true;
    const wxString text = mProjectNamed && !mLastFileMVX.mValue.empty()
                              ? wxString::Format(_("Save the changes to %s?"), mLastFileMVX.mValue)
                              : wxString(_("Save the changes to this project?"));
    UserMessage::Question ask;
    ask.title = "Morvalen4";
    ask.text = text;
    ask.detail = _("Unsaved changes are lost otherwise; undo cannot bring them back.");
    ask.withCancel = true;
    ask.yesLabel = _("&Save");
    ask.noLabel = _("&Discard");
    ask.cancelLabel = _("&Cancel");
    ask.fallback = UserMessage::Answer::Cancel; // nobody to ask: nothing is thrown away
    const UserMessage::Answer answer = UserMessage::Ask(ask);
    if (answer == UserMessage::Answer::Yes) return SaveDocument();
    if (answer == UserMessage::Answer::No) {
        wxLogMessage("Unsaved changes discarded");
        return true;
    }
    return false;
}

void MainController::EndOutputRun() {
    TimeCtrl& time = REQUIRE_GLOBAL(gTimeCtrl);
    if (!time.mOutputMode && !time.mExportMode) return;
    wxLogMessage("A project is opened: the running output ends");
    time.StopPlay();
    // The run's last images are on disk before anything of the new project is read.
    REQUIRE_GLOBAL(gImageSaveRing).WaitAll();
}

void MainController::ReplaceDocument(const wxString& path, std::unique_ptr<ProjectBuffer> buffer) {
    // A run renders the document it started with and names its images by
    // frame: going on with another document would write that one's frames
    // over the run's images.
    EndOutputRun();
    // The old scene's data go before a line of the new project is replayed,
    // so the new project's steps find the room of the memory account the old
    // ones held. Its text was read before, outside the account: an open that
    // fails has changed nothing.
    REQUIRE_GLOBAL(gSceneObjCtrl).Clear();
    REQUIRE_GLOBAL(gTextDataCtrl).Clear();
    REQUIRE_GLOBAL(gFilterCtrl).Clear();
    // What the old project held, and what was kept for reuse by its reads
    // and builds, goes back to the system; the new one takes its own.
    MemoryAccount::GiveBackKept();
    MemoryAccount::HandBack();
    // Only the first main window survives a new document.
    while (mFrames.size() > 1) {
        RequestReceiver_cls* extra = mFrames.back();
        mFrames.pop_back();
        extra->DestroyReceiver();
    }
    // Relative paths in the project are taken against its own folder.
    FolderScope folder(wxFileName(path).GetPath());
    ProjectReader_cls::ParseBuffer(std::move(buffer));
}

bool MainController::Load(const wxString& given, bool isProject) {
    const wxString path = AbsolutePath(given);
    const bool existed = wxFileName::Exists(path);
    std::unique_ptr<ProjectBuffer> buffer = ProjectReader_cls::GetPBuffer(path);
    wxString why;
    if (!buffer)
        why = existed ? "the file cannot be read" : "the file does not exist";
    else if (isProject && !LooksLikeCommandText(*buffer, why))
        buffer.reset();
    if (!buffer) {
        // A configure file that is not there yet is the normal first start.
        if (isProject) {
            const wxString text = wxString::Format("Cannot open project %s: %s; nothing was changed",
                                                   RecordText::Path(path), why);
            wxLogError("%s", text);
            ReportFailure(text);
        }
        return false;
    }
    if (!StaysOutOfRecentList(path)) AddRecentFile(path);
    LoadReport report;
    if (isProject)
        ReplaceDocument(path, std::move(buffer));
    else
        ProjectReader_cls::ParseBuffer(std::move(buffer));
    UndoHistory_cls& history = REQUIRE_GLOBAL(gUndoHistory);
    history.Clear();
    // A loaded project is its file; other texts (layout, configure, shortcut
    // templates) leave unsaved changes unsaved.
    if (isProject) history.MarkSaved();
    PostRequest("PROPERTY_OBJECT");
    REQUIRE_GLOBAL(gPreference).RefreshWindow("ALL");
    if (isProject) {
        mProjectNamed = true;
        mLastFileMVX.SetValue(path);
        UpdateTitles();
    }
    // What was not understood is told once, after the whole file was read.
    report.Log(path);
    if (isProject && !report.IsEmpty()) ReportFailure(report.UserText(path), UserMessage::Kind::Warning);
    return true;
}

void MainController::Open(const wxString& given) {
    if (!ConfirmDiscardChanges()) return;
    wxString path = given;
    if (path.empty()) {
        FileDialogEX& files = REQUIRE_GLOBAL(gFileDialogEX);
        if (!files.Create(nullptr, wxFD_OPEN)) return;
        files.dialog->SetMessage("Select project file");
        files.SetWildcard(kProjectWildcard);
        if (!mLastFileMVX.mValue.empty()) {
            wxFileName last(mLastFileMVX.mValue);
            files.SetStartPath(last.GetPath(), last.GetFullName());
        }
        if (files.RunModal() == wxID_OK) path = files.GetPath();
        files.Finish();
        if (path.empty()) return;
    }
    path = AbsolutePath(path);
    if (!Load(path, true)) return;
    const wxString folder = wxFileName(path).GetPath();
    if (wxDirExists(folder) && wxSetWorkingDirectory(folder)) mCurrentDir = folder;
}

bool MainController::SaveAs() {
    FileDialogEX& files = REQUIRE_GLOBAL(gFileDialogEX);
    if (!files.Create(nullptr, wxFD_SAVE | wxFD_OVERWRITE_PROMPT)) return false;
    files.dialog->SetMessage("Select project file name to save");
    files.SetWildcard(kProjectWildcard);
    if (!mLastFileMVX.mValue.empty()) {
        wxFileName last(mLastFileMVX.mValue);
        files.SetStartPath(last.GetPath(), mProjectNamed ? last.GetFullName() : wxString(".mvx"));
    }
    wxString path;
    if (files.RunModal() == wxID_OK) path = files.GetPath();
    files.Finish();
    return !path.empty() && Save(path);
}

bool MainController::SaveDocument() {
    const wxString path = mLastFileMVX.mValue;
    if (path.empty() || path == "NONE" || !mProjectNamed) return SaveAs();
    return Save(path);
}

bool MainController::Save(const wxString& given) {
    const wxString path = AbsolutePath(given);
    mVersionProject.SetValue(kProgramVersion);
    if (IsConfigureName(path)) return WriteProjectFile(path);
    // The written text names the file it is in, and its relative paths are
    // taken from that file's folder; both are undone when the write fails.
    const wxString oldPath = mLastFileMVX.mValue;
    const wxString folder = wxFileName(path).GetPath();
    bool ok = false;
    {
        FolderScope scope(folder);
        mLastFileMVX.mValue = path;
        ok = WriteProjectFile(path);
    }
    if (!ok) {
        mLastFileMVX.mValue = oldPath;
        ReportFailure(wxString::Format("Cannot save the project to %s; the previous file is unchanged "
                                       "and the current project is still %s",
                                       path, oldPath.empty() ? wxString("unnamed") : oldPath));
        return false;
    }
    AddRecentFile(path);
    if (wxDirExists(folder) && wxSetWorkingDirectory(folder)) mCurrentDir = folder;
    mProjectNamed = true;
    REQUIRE_GLOBAL(gUndoHistory).MarkSaved();
    UpdateTitles();
    return true;
}

void MainController::RemoveFrame(RequestReceiver_cls* frame) {
    mFrames.erase(std::remove(mFrames.begin(), mFrames.end(), frame), mFrames.end());
}

void MainController::PostRequest(const wxString& request) {
    for (const wxString& q : mRequestQueue)
        if (q == request) return;
    mRequestQueue.push_back(request);
}

void MainController::ProcessRequests() {
    while (!mRequestQueue.empty()) {
        wxString text = mRequestQueue.back();
        mRequestQueue.pop_back();
        while (!text.empty()) {
            wxString key = TakeFirstToken(text, "::");
            if (key.empty()) break;
            for (RequestReceiver_cls* f : mFrames)
                f->DispatchRequest(key);
            REQUIRE_GLOBAL(gPreference).RefreshWindow(key);
        }
    }
    REQUIRE_GLOBAL(gTimeChangeNotice).Reset();
    RefreshModifiedMark();
}

void MainController::EnsureTextEditor() {
    bool anyTree = false;
    for (RequestReceiver_cls* f : mFrames) {
        const int count = f->CountPanelsOfKind(PanelKind_TEXT_EDITOR);
        if (count > 0) return;
        anyTree = anyTree || count == 0;
    }
    // Without a window that holds a panel tree there is no place to ask for.
    if (!anyTree) return;
    for (RequestReceiver_cls* f : mFrames)
        if (f->CountPanelsOfKind(PanelKind_TEXT_EDITOR) == 0 && f->AddPanelOfKind(PanelKind_TEXT_EDITOR))
            return;
    const wxString text =
        _("No Text Editor panel is open, and no panel is large enough to make room for one.\n"
          "Choose \"Text Editor\" as the kind of a panel (the menu on its bar), then choose "
          "the script again.");
    wxLogWarning("%s", text);
    UserMessage::Tell(UserMessage::Kind::Warning, _("Text Editor"), text);
}

void MainController::Broadcast(const wxString& name, const wxString& arg) {
    // A button that opens a script for editing must show it somewhere: a
    // layout without a text editor gets one before the script is sent.
    if (name == "SelectExpression" || name == "SelectConfItem") EnsureTextEditor();
    for (RequestReceiver_cls* f : mFrames)
        f->DispatchNotify(name, arg);
    if (name != "Quit") return;
    REQUIRE_GLOBAL(gSceneObjCtrl).Clear();
    REQUIRE_GLOBAL(gFilterCtrl).Clear();
    WriteFilesBesideExecutable();
}

void MainController::PollAbortClick() {
    for (RequestReceiver_cls* frame : mFrames)
        frame->PollAbortClick();
}

void MainController::ShowProgress(int percent, bool force, const wxString& detail) {
    for (RequestReceiver_cls* frame : mFrames)
        frame->ShowProgress(percent, force, detail);
}

void MainController::ShowStatusText(const wxString& text, int field) {
    for (RequestReceiver_cls* frame : mFrames)
        frame->ShowStatusText(text, field);
}

void MainController::WithdrawStatusText(const wxString& text, int field) {
    for (RequestReceiver_cls* frame : mFrames)
        frame->WithdrawStatusText(text, field);
}

void MainController::SetLastFile(const wxString& key, const wxString& path) {
    // Only the keys of this list; anything else is a caller's typo.
    if (ConfItem* item = FindItemByKey(key)) item->SetValue(path);
}
