#pragma once
// Holds every isosurface build on its worker until opened: a build that takes
// as long as a test wants. Installed with Isosurface_cls::SetBuildHook(&HeldBuilds::Hold).
#include <chrono>
#include <condition_variable>
#include <mutex>

namespace testutil {

struct HeldBuilds {
    std::mutex mutex;
    std::condition_variable changed;
    bool open = true;
    int arrived = 0;

    static HeldBuilds& Get() {
        static HeldBuilds gate;
        return gate;
    }
    static void Hold() {
        HeldBuilds& g = Get();
        std::unique_lock<std::mutex> lock(g.mutex);
        ++g.arrived;
        g.changed.notify_all();
        g.changed.wait(lock, [&g] { return g.open; });
    }
    // Closing starts a new count of the builds that arrive.
    void Set(bool isOpen) {
        std::lock_guard<std::mutex> lock(mutex);
        open = isOpen;
        if (!isOpen) arrived = 0;
        changed.notify_all();
    }
    int Arrived() {
        std::lock_guard<std::mutex> lock(mutex);
        return arrived;
    }
    bool WaitForArrival() {
        std::unique_lock<std::mutex> lock(mutex);
        return changed.wait_for(lock, std::chrono::seconds(10), [this] { return arrived > 0; });
    }
};

} // namespace testutil
