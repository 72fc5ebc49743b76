#pragma once
// A copy of the running test program, started with arguments of the test's
// choosing (a disabled test run in a process of its own), its standard
// output read through a pipe. Its results are read from that output, not
// written over the report of the test program that started it. A copy still
// running when this goes is killed.
#include <poll.h>
#include <signal.h>
#include <spawn.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cerrno>
#include <chrono>
#include <cstring>
#include <functional>
#include <string>
#include <vector>

extern char** environ;

namespace testutil {

class ProgramCopy {
public:
    enum class Read { Seen, Ended, TimedOut };

    explicit ProgramCopy(std::vector<std::string> args) {
        std::string exe(4096, '\0');
        const ssize_t len = readlink("/proc/self/exe", exe.data(), exe.size() - 1);
        if (len <= 0) return;
        exe.resize(static_cast<size_t>(len));
        int out[2];
        if (pipe(out) != 0) return;
        posix_spawn_file_actions_t actions;
        posix_spawn_file_actions_init(&actions);
        posix_spawn_file_actions_adddup2(&actions, out[1], STDOUT_FILENO);
        posix_spawn_file_actions_addclose(&actions, out[0]);
        posix_spawn_file_actions_addclose(&actions, out[1]);
        std::vector<char*> argv{exe.data()};
        for (std::string& a : args)
            argv.push_back(a.data());
        argv.push_back(nullptr);
        std::vector<char*> env;
        for (char** e = environ; *e; ++e)
            if (std::strncmp(*e, "GTEST_OUTPUT=", 13) != 0) env.push_back(*e);
        env.push_back(nullptr);
        pid_t child = -1;
        const int spawned = posix_spawn(&child, exe.c_str(), &actions, nullptr, argv.data(), env.data());
        posix_spawn_file_actions_destroy(&actions);
        close(out[1]);
        if (spawned != 0) {
            close(out[0]);
            return;
        }
        mPid = child;
        mOut = out[0];
    }
    ~ProgramCopy() {
        if (mPid > 0) {
            kill(mPid, SIGKILL);
            Wait();
        }
        if (mOut >= 0) close(mOut);
    }
    ProgramCopy(const ProgramCopy&) = delete;
    ProgramCopy& operator=(const ProgramCopy&) = delete;

    bool Started() const { return mPid > 0; }
    // Reads what the copy prints until `seen` holds for all it printed so
    // far (without `seen`: until it ends), it ends, or the time-out passes.
    Read ReadUntil(const std::function<bool(const std::string&)>& seen, int timeoutMs) {
        const auto until = std::chrono::steady_clock::now() + std::chrono::milliseconds(timeoutMs);
        while (mOut >= 0) {
            if (seen && seen(mOutput)) return Read::Seen;
            if (std::chrono::steady_clock::now() > until) return Read::TimedOut;
            pollfd p{mOut, POLLIN, 0};
            if (poll(&p, 1, 200) <= 0) continue;
            char buf[4096];
            const ssize_t n = read(mOut, buf, sizeof buf);
            if (n < 0 && errno == EINTR) continue;
            if (n <= 0) {
                close(mOut);
                mOut = -1;
                break;
            }
            mOutput.append(buf, static_cast<size_t>(n));
        }
        return seen && seen(mOutput) ? Read::Seen : Read::Ended;
    }
    void Kill(int signal) {
        if (mPid > 0) kill(mPid, signal);
    }
    // Waits for the copy's end; its status as waitpid reports it.
    int Wait() {
        if (mPid > 0) {
            while (waitpid(mPid, &mStatus, 0) < 0 && errno == EINTR) {
            }
            mPid = -1;
        }
        return mStatus;
    }
    const std::string& Output() const { return mOutput; }

private:
    pid_t mPid = -1;
    int mOut = -1;
    int mStatus = 0;
    std::string mOutput;
};

} // namespace testutil
