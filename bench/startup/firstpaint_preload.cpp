// Loaded into a started program (LD_PRELOAD) by the start-up benchmark: at the
// program's first buffer swap it writes the monotonic clock, in nanoseconds,
// to the file descriptor named by MORVALEN_FIRST_PAINT_FD, then swaps as the
// program asked. The program itself is not changed.
#include <dlfcn.h>
#include <unistd.h>

#include <atomic>
#include <cstdio>
#include <cstdlib>
#include <ctime>

#include <GL/glx.h>

namespace {
std::atomic<bool> gReported{false};

void ReportFirstSwap() {
    if (gReported.exchange(true)) return;
    const char* fdText = std::getenv("MORVALEN_FIRST_PAINT_FD");
    if (!fdText) return;
    timespec now{};
    clock_gettime(CLOCK_MONOTONIC, &now);
    char line[64];
    const int n = std::snprintf(line, sizeof line, "%lld\n",
                                static_cast<long long>(now.tv_sec) * 1000000000LL + now.tv_nsec);
    if (n > 0) {
        const ssize_t written = write(std::atoi(fdText), line, static_cast<size_t>(n));
        (void)written;
    }
}
} // namespace

extern "C" void glXSwapBuffers(Display* display, GLXDrawable drawable) {
    using Swap = void (*)(Display*, GLXDrawable);
    static Swap next = reinterpret_cast<Swap>(dlsym(RTLD_NEXT, "glXSwapBuffers"));
    if (next) next(display, drawable);
    ReportFirstSwap();
}
