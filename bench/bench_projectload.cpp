// Loading a project of 1,000, 3,000 and 10,000 objects, and adding as many
// objects from the console, one Ops.AddPrimitive each. The project is
// written by the program itself from a scene of box primitives: each with
// its settings, material and transform groups. The time per object must stay flat:
// the program prints the time per object at 10,000 over that at 1,000
// (target at most 1.5 for both), beside the baseline of splitting the same
// project text into its lines, as any reader must. Run under Xvfb.
#include <cstdio>
#include <cstdlib>
#include <map>
#include <memory>
#include <string>

#include <benchmark/benchmark.h>
#include <wx/filename.h>
#include <wx/log.h>
#include <zlib.h>

#include "app/clsmaincontroller.h"
#include "benchinflate.h"
#include "benchratio.h"
#include "benchwindow.h"
#include "core/clslinesource.h"
#include "core/clsundohistory.h"
#include "fileio/clsprojectreader.h"
#include "misc/clsglobalobjects.h"
#include "script/clsluaconsole.h"
#include "sceneobj/clsluasceneapi.h"
#include "sceneobj/clssceneobj.h"
#include "sceneobj/clssceneobjctrl.h"

namespace {

// Per-object times in microseconds, by object count.
std::map<int, double> gLoadUs, gAddUs, gSplitUs;

void ClearScene() {
    gSceneObjCtrl->Clear();
    gUndoHistory->Clear();
}

// The project text of a scene of n boxes, as the program writes it.
const wxString& ProjectText(int n) {
    static std::map<int, wxString> texts;
    wxString& text = texts[n];
    if (!text.empty()) return text;
    ClearScene();
    for (int i = 0; i < n; ++i) {
        const wxString name = wxString::Format("Box%d", i);
        ProjectReader_cls::ParseText("SceneObjCtrl::New::Primitive_cls::Box::" + name);
    }
    for (int i = 0; i < gSceneObjCtrl->mRoot.GetChildCount(); ++i)
        gSceneObjCtrl->mRoot.GetChild(i)->WriteProject(text);
    ClearScene();
    return text;
}

void BM_LoadProject(benchmark::State& state) {
    const int n = static_cast<int>(state.range(0));
    const wxString& text = ProjectText(n);
    for (auto _ : state) {
        state.PauseTiming();
        ClearScene();
        state.ResumeTiming();
        ProjectReader_cls::ParseText(text);
    }
    if (gSceneObjCtrl->mRoot.GetChildCount() != n) state.SkipWithError("not every object was loaded");
    ClearScene();
}

// The baseline: the same text split into its lines.
void BM_SplitLines(benchmark::State& state) {
    const int n = static_cast<int>(state.range(0));
    const wxString& text = ProjectText(n);
    for (auto _ : state) {
        LineSource lines(text);
        wxString line;
        size_t count = 0;
        while (lines.ReadLine(line))
            ++count;
        benchmark::DoNotOptimize(count);
    }
}

void BM_AddFromConsole(benchmark::State& state) {
    const int n = static_cast<int>(state.range(0));
    static const char* const kNames[] = {"Ops",  "Ops.ActiveObj", "Ops.SelectedObject",
                                         "Data", "ParamGroup",    "Object"};
    wxArrayString names;
    std::vector<const luaL_Reg*> tables;
    for (int i = 0; i < 6; ++i) {
        names.Add(kNames[i]);
        tables.push_back(gLuaSceneApi->GetTable(static_cast<LuaSceneApi::Table>(i)));
    }
    const wxString command = wxString::Format("for i = 1, %d do Ops.AddPrimitive('Box') end", n);
    for (auto _ : state) {
        state.PauseTiming();
        ClearScene();
        LuaConsole console;
        console.SetModules(names, tables);
        state.ResumeTiming();
        console.Run(command);
    }
    if (gSceneObjCtrl->mRoot.GetChildCount() != n) state.SkipWithError("not every object was added");
    ClearScene();
}

BENCHMARK(BM_LoadProject)->Arg(1000)->Arg(3000)->Arg(10000)->Unit(benchmark::kMillisecond)->UseRealTime();
BENCHMARK(BM_AddFromConsole)->Arg(1000)->Arg(3000)->Arg(10000)->Unit(benchmark::kMillisecond)->UseRealTime();
BENCHMARK(BM_SplitLines)->Arg(1000)->Arg(3000)->Arg(10000)->Unit(benchmark::kMillisecond)->UseRealTime();

// Keeps the time per object of each run by its count.
class ObjectReporter : public benchratio::RatioReporter {
public:
    void ReportRuns(const std::vector<Run>& reports) override {
        RatioReporter::ReportRuns(reports);
        for (const Run& r : reports) {
            if (r.error_occurred || r.run_type != Run::RT_Iteration) continue;
            const std::string name = r.benchmark_name();
            const size_t slash = name.find('/');
            if (slash == std::string::npos) continue;
            const int n = std::atoi(name.c_str() + slash + 1);
            // Real time per iteration in milliseconds, per object in microseconds.
            const double us = r.GetAdjustedRealTime() * 1000.0 / n;
            const std::string base = name.substr(0, slash);
            if (base == "BM_LoadProject") gLoadUs[n] = us;
            if (base == "BM_AddFromConsole") gAddUs[n] = us;
            if (base == "BM_SplitLines") gSplitUs[n] = us;
        }
    }
};

void PrintFlatness(const char* what, const std::map<int, double>& us) {
    for (const auto& [n, t] : us) {
        const auto base = gSplitUs.find(n);
        std::printf("%s: %d objects: %.2f us per object (%.1f x splitting its lines)\n", what, n, t,
                    base != gSplitUs.end() && base->second > 0 ? t / base->second : 0.0);
    }
    const auto first = us.find(1000), last = us.find(10000);
    if (first != us.end() && last != us.end() && first->second > 0)
        std::printf("%s: per object at 10,000 / at 1,000: %.3f (target at most 1.5)\n", what,
                    last->second / first->second);
}

} // namespace

int main(int argc, char** argv) {
    if (!benchwindow::Start(argc, argv)) return 1;
    {
        auto controller = std::make_unique<MainController>();
        CreateGlobalObjects();
        wxLog::SetLogLevel(wxLOG_Warning);
        // A gzip project of 10,000 objects: the loader inflates a whole file
        // of a stated size in one call; the streaming inflater it replaced
        // read pieces of 8 KiB.
        char tmpl[] = "/tmp/morvalen-bench-XXXXXX";
        const char* d = mkdtemp(tmpl);
        const std::string dir = d ? d : "/tmp";
        const std::string gzPath = dir + "/project.mvx.gz";
        const std::string project = ProjectText(10000).utf8_string();
        if (gzFile gz = gzopen(gzPath.c_str(), "wb")) {
            gzwrite(gz, project.data(), static_cast<unsigned>(project.size()));
            gzclose(gz);
        }
        benchinflate::Register("Project", gzPath, project.size(), 8192);
        ObjectReporter reporter;
        benchmark::RunSpecifiedBenchmarks(&reporter);
        benchinflate::PrintRatio(reporter, "Project");
        if (d) wxFileName::Rmdir(dir, wxPATH_RMDIR_RECURSIVE);
        PrintFlatness("load", gLoadUs);
        PrintFlatness("add from the console", gAddUs);
        ClearScene();
        DeleteGlobalObjects();
        controller.reset();
    }
    benchmark::Shutdown();
    wxEntryCleanup();
    return 0;
}
