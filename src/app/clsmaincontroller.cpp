#include "app/clsmaincontroller.h"

#include <algorithm>

#include <wx/app.h>
#include <wx/filefn.h>
#include <wx/filename.h>

#include "app/clspreference.h"
#include "app/clsrequestreceiver.h"
#include "core/clstokenizer.h"
#include "fileio/clsprojectwriter.h"
#include "filter/clsfilterctrl.h"
#include "sceneobj/clssceneobjctrl.h"
#include "panel/clspanelkind.h"
#include "panel/clsmyartprovider.h"
#include "panel/clsuifonts.h"
#include "param/clstimechangenotice.h"
#include "platform/clsplatform.h"

MainController* gMainController = nullptr;

MainController::MainController() {
    mExeDir = Platform::GetExecutableDir();
    mCurrentDir = wxGetCwd();
    gMainController = this;
    AppHooks::SetController(this);
    // Before any panel exists, once the message catalogue is in place.
    TranslatePanelKindNames();
    // Icons and interface fonts need the GUI library's windowing side; a
    // console run (headless tests) has none.
    if (wxAppConsole::GetInstance() && wxAppConsole::GetInstance()->IsGUI()) {
        MyArtProvider::Install(mExeDir);
        LoadFontList();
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
        p.item->mFilePath = true;
    }
    AddItem(&mVersionProject, "VersionProject=", kProgramVersion, "");
}

bool MainController::Save(const wxString& path) {
    mVersionProject.SetValue(kProgramVersion);
    if (!WriteProjectFile(path)) return false;
    // Only a written file becomes the current project.
    if (!path.Matches("*Morvalen4Configure.txt")) {
        mLastFileMVX.mValue = path;
        const wxString folder = wxFileName(path).GetPath();
        if (wxDirExists(folder) && wxSetWorkingDirectory(folder)) mCurrentDir = folder;
    }
    return true;
}

MainController::~MainController() {
    if (gMainController == this) gMainController = nullptr;
    if (AppHooks::GetController() == this) AppHooks::SetController(nullptr);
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
            if (gPreference) gPreference->RefreshWindow(key);
        }
    }
    if (gTimeChangeNotice) gTimeChangeNotice->Reset();
}

// "Quit": clears the document. The scene and the filter stack exist whenever
// a main window runs; a bare controller (tests) may have neither.
static void ShutDownDocument() {
    if (gSceneObjCtrl) gSceneObjCtrl->Clear();
    if (gFilterCtrl) gFilterCtrl->Clear();
}

void MainController::Broadcast(const wxString& name, const wxString& arg) {
    for (RequestReceiver_cls* f : mFrames)
        f->DispatchNotify(name, arg);
    if (name == "Quit") ShutDownDocument();
}
