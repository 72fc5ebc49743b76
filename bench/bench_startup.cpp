// Start-up to the first painted frame: the program beside a minimal wx frame
// with one GL canvas (minimal_glframe), started in turn in each round with a
// fresh home folder. A preloaded probe reports each one's first buffer swap;
// once a started program is idle its resident memory is read. Run under Xvfb.
#include <fcntl.h>
#include <poll.h>
#include <signal.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <ctime>
#include <fstream>
#include <sstream>
#include <string>
#include <thread>
#include <vector>

#include <benchmark/benchmark.h>

namespace {

struct Started {
    double toPaint = -1.0; // seconds from fork to the first swap
    long rssKB = -1;       // resident memory once idle
};

struct Program {
    const char* name;
    std::vector<double> toPaint;
    std::vector<long> rssKB;
};
Program gMinimal{"minimal_glframe", {}, {}};
Program gProgram{"Morvalen4", {}, {}};

std::string Beside(const std::string& name) {
    char self[4096] = {};
    const ssize_t n = readlink("/proc/self/exe", self, sizeof self - 1);
    std::string dir = n > 0 ? std::string(self, static_cast<size_t>(n)) : std::string("./x");
    return dir.substr(0, dir.rfind('/') + 1) + name;
}

int64_t NowNanos() {
    timespec t{};
    clock_gettime(CLOCK_MONOTONIC, &t);
    return static_cast<int64_t>(t.tv_sec) * 1000000000LL + t.tv_nsec;
}

// User plus system clock ticks of a process so far; -1 when it is gone.
long long CpuTicks(pid_t pid) {
    std::ifstream stat("/proc/" + std::to_string(pid) + "/stat");
    std::string text;
    if (!std::getline(stat, text)) return -1;
    // Fields after the parenthesised name; utime and stime are the 12th and 13th of them.
    std::istringstream rest(text.substr(text.rfind(')') + 2));
    std::string field;
    long long utime = 0, stime = 0;
    for (int k = 1; k <= 13 && rest >> field; ++k) {
        if (k == 12) utime = std::atoll(field.c_str());
        if (k == 13) stime = std::atoll(field.c_str());
    }
    return utime + stime;
}

long ResidentKB(pid_t pid) {
    std::ifstream status("/proc/" + std::to_string(pid) + "/status");
    std::string line;
    while (std::getline(status, line))
        if (line.rfind("VmRSS:", 0) == 0) return std::atol(line.c_str() + 6);
    return -1;
}

void Stop(pid_t pid) {
    kill(pid, SIGTERM);
    for (int k = 0; k < 100; ++k) {
        if (waitpid(pid, nullptr, WNOHANG) == pid) return;
        std::this_thread::sleep_for(std::chrono::milliseconds(50));
    }
    kill(pid, SIGKILL);
    waitpid(pid, nullptr, 0);
}

Started StartAndMeasure(const std::string& exe, const std::string& home) {
    Started result;
    int fds[2];
    if (pipe(fds) != 0) return result;
    fcntl(fds[0], F_SETFD, FD_CLOEXEC);
    const std::string preload = Beside("libfirstpaint_preload.so");
    const int64_t t0 = NowNanos();
    const pid_t pid = fork();
    if (pid == 0) {
        if (chdir(home.c_str()) != 0) _exit(126);
        setenv("HOME", home.c_str(), 1);
        setenv("XDG_CONFIG_HOME", (home + "/.config").c_str(), 1);
        setenv("MORVALEN_FIRST_PAINT_FD", std::to_string(fds[1]).c_str(), 1);
        setenv("LD_PRELOAD", preload.c_str(), 1);
        const int quiet = open("/dev/null", O_WRONLY);
        dup2(quiet, 1);
        dup2(quiet, 2);
        execl(exe.c_str(), exe.c_str(), static_cast<char*>(nullptr));
        _exit(127);
    }
    close(fds[1]);
    if (pid < 0) {
        close(fds[0]);
        return result;
    }
    pollfd p{fds[0], POLLIN, 0};
    char line[64] = {};
    if (poll(&p, 1, 120000) == 1 && read(fds[0], line, sizeof line - 1) > 0)
        result.toPaint = static_cast<double>(std::atoll(line) - t0) * 1e-9;
    close(fds[0]);
    if (result.toPaint >= 0.0) {
        // Idle: no processor time used for half a second (at most 20 s).
        long long last = CpuTicks(pid);
        int quietRounds = 0;
        for (int k = 0; k < 200 && quietRounds < 5; ++k) {
            std::this_thread::sleep_for(std::chrono::milliseconds(100));
            const long long now = CpuTicks(pid);
            quietRounds = now == last ? quietRounds + 1 : 0;
            last = now;
        }
        result.rssKB = ResidentKB(pid);
    }
    Stop(pid);
    return result;
}

std::string FreshHome() {
    char tmpl[] = "/tmp/morvalen-startup-XXXXXX";
    const char* dir = mkdtemp(tmpl);
    return dir ? dir : "/tmp";
}

void Record(Program& program, const Started& s, benchmark::State& state) {
    if (s.toPaint < 0.0) {
        state.SkipWithError((std::string(program.name) + " painted nothing").c_str());
        return;
    }
    program.toPaint.push_back(s.toPaint);
    program.rssKB.push_back(s.rssKB);
}

// Each round starts the bare window and then the program; the iteration
// time is the program's start-up to its first painted frame.
void BM_StartUpInTurn(benchmark::State& state) {
    for (auto _ : state) {
        const std::string home = FreshHome();
        const Started bare = StartAndMeasure(Beside(gMinimal.name), home);
        const Started program = StartAndMeasure(Beside(gProgram.name), home);
        const std::string remove = "rm -rf '" + home + "'";
        if (std::system(remove.c_str()) != 0) std::fprintf(stderr, "could not remove %s\n", home.c_str());
        Record(gMinimal, bare, state);
        Record(gProgram, program, state);
        state.SetIterationTime(program.toPaint > 0.0 ? program.toPaint : 0.0);
    }
}

template <class T> T Median(std::vector<T> v) {
    if (v.empty()) return T();
    std::sort(v.begin(), v.end());
    return v[v.size() / 2];
}

} // namespace

BENCHMARK(BM_StartUpInTurn)->Iterations(5)->UseManualTime()->Unit(benchmark::kMillisecond);

int main(int argc, char** argv) {
    benchmark::Initialize(&argc, argv);
    benchmark::RunSpecifiedBenchmarks();
    std::printf("\nstart-up to the first painted frame, medians of %zu rounds started in turn:\n",
                gProgram.toPaint.size());
    for (const Program* p : {&gMinimal, &gProgram})
        std::printf("%-16s %.0f ms to the first paint, %.0f MB resident at idle\n", p->name,
                    Median(p->toPaint) * 1e3, static_cast<double>(Median(p->rssKB)) / 1024.0);
    // The ratio of each round's pair, then their median.
    std::vector<double> ratios;
    for (size_t k = 0; k < gProgram.toPaint.size() && k < gMinimal.toPaint.size(); ++k)
        if (gMinimal.toPaint[k] > 0.0) ratios.push_back(gProgram.toPaint[k] / gMinimal.toPaint[k]);
    if (!ratios.empty())
        std::printf("ratio Morvalen4 / minimal_glframe: start-up %.2f (median of the rounds' ratios; "
                    "target: at most 1.5), resident memory at idle %.2f\n",
                    Median(ratios),
                    static_cast<double>(Median(gProgram.rssKB)) /
                        static_cast<double>(std::max(1L, Median(gMinimal.rssKB))));
    benchmark::Shutdown();
    return 0;
}
