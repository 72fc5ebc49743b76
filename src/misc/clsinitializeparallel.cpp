#include "misc/clsinitializeparallel.h"

#include <wx/stopwatch.h>
#include <wx/utils.h>

#include "app/clsmaincontroller.h"
#include "core/clsrequire.h"
#include "misc/clsglobalobjects.h"
#include "mygl/clsbuiltinmeshes.h"
#include "platform/clsplatform.h"

InitializeParallel_cls::InitializeParallel_cls(MainController& controller, std::atomic<bool>& done)
    : wxThread(wxTHREAD_DETACHED), mController(controller), mDoneFlag(done) {}

InitializeParallel_cls::~InitializeParallel_cls() = default;

void InitializeParallel_cls::InitializeParallel(MainController& controller) {
    CreateGlobalObjects(); // stores ProcessorCount first
    // The sphere meshes' data is worked out while the window is laid out; the
    // GL start only uploads it.
    REQUIRE_GLOBAL(gBuiltinMeshes).PrepareSphereDataAhead();
    controller.ReadRecentFiles(controller.GetRecentPath());
    // No such values on this platform: both stay undefined (-1).
    controller.mHungAppTimeout = static_cast<int>(
        Platform::ReadRegistryNumber("HKEY_CURRENT_USER", "Control Panel\\DeskTop", "HungAppTimeout"));
    controller.mTdrDelay = static_cast<int>(Platform::ReadRegistryNumber(
        "HKEY_LOCAL_MACHINE", "SYSTEM\\CurrentControlSet\\Control\\GraphicsDrivers", "TdrDelay"));
}

wxThread::ExitCode InitializeParallel_cls::Entry() {
    wxStopWatch watch;
    InitializeParallel(mController);
    mController.mStartupWorkMs = static_cast<int>(watch.Time());
    mDoneFlag.store(true, std::memory_order_release);
    return nullptr;
}

void InitializeParallel_cls::WaitFor(const std::atomic<bool>& done) {
    while (!done.load(std::memory_order_acquire))
        wxMilliSleep(3);
}
