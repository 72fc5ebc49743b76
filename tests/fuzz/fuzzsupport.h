#pragma once
// What every fuzz target shares: wxBase started once, asserts that stop the
// run, a silent log, program-wide objects per input, a private temporary
// folder for inputs that readers take as files, and seed writing.
//
// A target started with MORVALEN_FUZZ_SEEDS=<folder> writes its seed inputs
// there, made by the program's own writers, and exits.
#include <clocale>
#include <cstdint>
#include <cstdio>
#include <functional>
#include <cstdlib>
#include <memory>
#include <string>
#include <utility>

#include <wx/init.h>
#include <wx/log.h>
#include <wx/string.h>

#include "app/clsmaincontroller.h"
#include "common/tempdir.h"
#include "misc/clsglobalobjects.h"

namespace fuzz {

// Fails the run with a message: libFuzzer keeps the input as a finding.
[[noreturn]] inline void Fail(const char* what) {
    std::fprintf(stderr, "fuzz check failed: %s\n", what);
    std::fflush(stderr);
    __builtin_trap();
}

inline void Check(bool ok, const char* what) {
    if (!ok) Fail(what);
}

// Fails with the two texts that should have been equal, written whole
// (they may hold zero characters).
[[noreturn]] inline void FailWithTexts(const wxString& first, const wxString& second, const char* what) {
    for (const auto& [title, text] :
         {std::make_pair("---- first write\n", &first), {"---- second write\n", &second}}) {
        const std::string bytes = text->utf8_string();
        std::fputs(title, stderr);
        std::fwrite(bytes.data(), 1, bytes.size(), stderr);
    }
    std::fputs("----\n", stderr);
    Fail(what);
}

// Records go nowhere: the readers log every line they skip, and fuzzing
// feeds them little else.
class SilentLog : public wxLog {
protected:
    void DoLogTextAtLevel(wxLogLevel, const wxString&) override {}
};

inline void AbortOnAssert(const wxString& file, int line, const wxString& func, const wxString& cond,
                          const wxString& msg) {
    std::fprintf(stderr, "wx assertion %s:%d %s: %s %s\n", file.utf8_str().data(), line,
                 func.utf8_str().data(), cond.utf8_str().data(), msg.utf8_str().data());
    Fail("wx assertion");
}

// Starts wxBase once for the whole process.
inline void StartLibrary() {
    static std::unique_ptr<wxInitializer> init;
    if (init) return;
    std::setlocale(LC_NUMERIC, "C");
    init = std::make_unique<wxInitializer>();
    if (!init->IsOk()) Fail("wxBase did not start");
    wxSetAssertHandler(AbortOnAssert);
    delete wxLog::SetActiveTarget(new SilentLog);
}

// The program-wide objects for one input, made and torn down exactly as the
// tests do, so that no state carries over from one input to the next.
class Globals {
public:
    Globals() : mController(std::make_unique<MainController>()) { CreateGlobalObjects(); }
    ~Globals() {
        DeleteGlobalObjects();
        mController.reset();
    }
    Globals(const Globals&) = delete;
    Globals& operator=(const Globals&) = delete;
    // A fresh document: the objects made anew, the controller kept.
    void Renew() {
        DeleteGlobalObjects();
        mController->mRequestQueue.clear();
        CreateGlobalObjects();
    }

private:
    std::unique_ptr<MainController> mController;
};

// A folder of this process for inputs that readers only take as files.
inline const testutil::TempDir& Scratch() {
    static testutil::TempDir dir;
    return dir;
}

inline std::string Bytes(const uint8_t* data, size_t size) {
    return std::string(reinterpret_cast<const char*>(data), size);
}

// Writes the seeds when asked to and ends the process; otherwise returns.
template <class Writer> void MaybeWriteSeeds(Writer write) {
    const char* dir = std::getenv("MORVALEN_FUZZ_SEEDS");
    if (!dir || !*dir) return;
    int n = 0;
    const auto seed = [dir, &n](const std::string& bytes) {
        char name[32];
        std::snprintf(name, sizeof name, "/seed-%03d", n++);
        if (!testutil::WriteFile(dir + std::string(name), bytes)) Fail("cannot write a seed");
    };
    write(seed);
    std::fprintf(stderr, "%d seeds written to %s\n", n, dir);
    std::exit(0);
}

// The start of every headless target: the library, then the seeds if asked.
template <class Writer> int Initialize(Writer writeSeeds) {
    StartLibrary();
    MaybeWriteSeeds(writeSeeds);
    return 0;
}

} // namespace fuzz
