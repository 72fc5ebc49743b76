#include "misc/clsglobalobjects.h"

#include <thread>

#include "app/clsmousepreference.h"
#include "app/clspreference.h"
#include "core/clsundohistory.h"
#include "fileio/clsprojectreader.h"
#include "param/clstimechangenotice.h"

MainController* gMainController = nullptr;
Preference_cls* gPreference = nullptr;
MousePreference* gMousePreference = nullptr;
UndoHistory_cls* gUndoHistory = nullptr;
TimeChangeNotice* gTimeChangeNotice = nullptr;
int ProcessorCount = 1;

template <class T> static void DeleteAndClear(T*& p) {
    delete p;
    p = nullptr;
}

void CreateGlobalObjects() {
    unsigned hc = std::thread::hardware_concurrency();
    ProcessorCount = hc ? static_cast<int>(hc) : 1;

    gPreference = new Preference_cls();
    ProjectReader_cls::SetOwnerList(ProjectOwner_Preference, gPreference);
    gMousePreference = new MousePreference();
    ProjectReader_cls::SetOwnerList(ProjectOwner_MousePreference, gMousePreference);
    gTimeChangeNotice = new TimeChangeNotice();
    gUndoHistory = new UndoHistory_cls();
}

void DeleteGlobalObjects() {
    ProjectReader_cls::ClearOwners();
    DeleteAndClear(gPreference);
    DeleteAndClear(gMousePreference);
    DeleteAndClear(gTimeChangeNotice);
    DeleteAndClear(gUndoHistory);
}

void ShutDownDocument() {
    // The scene, the filter list and the configure/recent files join here as
    // their owners land.
}
