// Long output in the console: 100,000 lines appended to the console's text,
// one line at a time as commands print them, and 100,000 log records shown
// through the log view, which is refreshed after every 1,000 records. The
// cost of a line must stay flat: the program prints the time of the last
// 10,000 lines over the first 10,000 (target at most 1.5), beside appending
// the same lines to a plain string. Run under Xvfb.
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <memory>
#include <string>

#include <benchmark/benchmark.h>
#include <wx/app.h>
#include <wx/combobox.h>
#include <wx/frame.h>
#include <wx/log.h>
#include <wx/richtext/richtextctrl.h>
#include <wx/utils.h>

#include "app/clsmaincontroller.h"
#include "benchratio.h"
#include "benchwindow.h"
#include "misc/clsglobalobjects.h"
#include "panel/clsconsolectrl.h"
#include "panel/clspanelbar.h"
#include "panel/clspanelfactory.h"
#include "panel/clssplittablewindow.h"
#include "widgetctrl/clswxlogguiex.h"

namespace {

// MORVALEN_BENCH_LINES sets a smaller count for a quick look (blocks stay a tenth).
int kLines = 100000;
int kBlock = 10000;

struct Figures {
    double firstMs = 0;
    double lastMs = 0;
};
Figures gConsole, gLog;

// A console in a window of its own, as a panel of a layout holds it.
struct ConsoleWindow {
    ConsoleWindow() {
        frame = new wxFrame(nullptr, wxID_ANY, "console", wxDefaultPosition, wxSize(800, 600));
        auto* root = new SplittableWindow_cls(frame, true);
        CreatePanelByType(root, "CONSOLE", true);
        console = static_cast<ConsoleCtrl_cls*>(root->GetPanel());
        frame->Show();
        wxYield();
    }
    ~ConsoleWindow() {
        frame->Destroy();
        wxYield();
    }
    wxFrame* frame = nullptr;
    ConsoleCtrl_cls* console = nullptr;
};

double Ms(std::chrono::steady_clock::duration d) {
    return std::chrono::duration<double, std::milli>(d).count();
}

// Times each block of 10,000 lines; step(i) appends line i.
template <class Step> Figures TimeBlocks(benchmark::State& state, Step step) {
    Figures f;
    for (int block = 0; block < kLines / kBlock; ++block) {
        const auto t0 = std::chrono::steady_clock::now();
        for (int i = block * kBlock; i < (block + 1) * kBlock; ++i)
            step(i);
        const double ms = Ms(std::chrono::steady_clock::now() - t0);
        if (block == 0) f.firstMs = ms;
        f.lastMs = ms;
    }
    state.counters["first_10k_ms"] = f.firstMs;
    state.counters["last_10k_ms"] = f.lastMs;
    state.counters["last_over_first"] = f.lastMs / f.firstMs;
    return f;
}

void BM_ConsoleAppend(benchmark::State& state) {
    for (auto _ : state) {
        ConsoleWindow w;
        gConsole = TimeBlocks(state, [&](int i) {
            w.console->AppendOutput(wxString::Format("line %d of the output \n", i));
            // Idle passes come between lines as events allow; the window repaints.
            if (i % 1000 == 999) {
                wxTheApp->ProcessIdle();
                wxYield();
            }
        });
    }
}

void BM_LogViewAppend(benchmark::State& state) {
    for (auto _ : state) {
        ConsoleWindow w;
        // The log view: the choice of "wxLog" in the view box.
        gLogGuiEX->mHistory.Clear();
        for (wxWindow* child : w.console->GetBar()->GetChildren())
            if (auto* choice = wxDynamicCast(child, wxComboBox); choice && child->GetName() == "comboBox") {
                choice->SetSelection(static_cast<int>(ConsoleView::Log));
                wxCommandEvent pick(wxEVT_COMBOBOX, choice->GetId());
                pick.SetEventObject(choice);
                choice->GetEventHandler()->ProcessEvent(pick);
            }
        if (w.console->GetView() != ConsoleView::Log) state.SkipWithError("the log view could not be chosen");
        gLog = TimeBlocks(state, [&](int i) {
            wxLogMessage("record %d of the log", i);
            if (i % 1000 == 999) {
                w.console->DispatchRefresh("CONSOLE");
                wxYield();
            }
        });
        gLogGuiEX->mHistory.Clear();
    }
}

void BM_StringAppend(benchmark::State& state) {
    for (auto _ : state) {
        std::string text;
        TimeBlocks(state, [&](int i) { text += "line " + std::to_string(i) + " of the output \n"; });
        benchmark::DoNotOptimize(text.data());
    }
}

BENCHMARK(BM_ConsoleAppend)->Iterations(1)->Unit(benchmark::kMillisecond)->UseRealTime();
BENCHMARK(BM_LogViewAppend)->Iterations(1)->Unit(benchmark::kMillisecond)->UseRealTime();
BENCHMARK(BM_StringAppend)->Iterations(1)->Unit(benchmark::kMillisecond)->UseRealTime();

} // namespace

int main(int argc, char** argv) {
    if (!benchwindow::Start(argc, argv)) return 1;
    if (const char* lines = wxGetenv("MORVALEN_BENCH_LINES"); lines && std::atoi(lines) >= 10) {
        kLines = std::atoi(lines);
        kBlock = kLines / 10;
    }
    {
        auto controller = std::make_unique<MainController>();
        CreateGlobalObjects();
        benchratio::RatioReporter reporter;
        benchmark::RunSpecifiedBenchmarks(&reporter);
        reporter.PrintRatio("BM_ConsoleAppend", "BM_StringAppend", "flat per line");
        std::printf("console: last 10,000 lines / first 10,000: %.3f (target at most 1.5)\n",
                    gConsole.lastMs / gConsole.firstMs);
        std::printf("log view: last 10,000 records / first 10,000: %.3f (target at most 1.5)\n",
                    gLog.lastMs / gLog.firstMs);
        DeleteGlobalObjects();
        controller.reset();
    }
    benchmark::Shutdown();
    wxEntryCleanup();
    return 0;
}
