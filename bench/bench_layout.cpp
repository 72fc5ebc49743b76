// Opening and closing wide window layouts in the real main window: balanced
// panel trees of 16 to 128 panels (the cap of one layout), the real panel
// kinds in turn, read as a project's layout block and then replaced by a
// single panel. Time per panel ("per_panel") should stay flat as the layout
// widens; the program prints the ratio of the widest to the narrowest.
// Both stay flat only because closing first gives up the handlers the
// toolkit's windows hang on objects every window shares (each window that
// goes would otherwise scan them all), and removes tinted controls last,
// when the style list they scan is short.
// Run under Xvfb.
#include <atomic>
#include <cstdio>
#include <map>
#include <memory>
#include <string>

#include <benchmark/benchmark.h>
#include <wx/app.h>
#include <wx/evtloop.h>
#include <wx/log.h>
#include <wx/stopwatch.h>
#include <wx/utils.h>

#include "app/clsmaincontroller.h"
#include "misc/clsmyapp.h"
#include "benchratio.h"
#include "benchwindow.h"
#include "misc/clsframemain.h"
#include "fileio/clsprojectreader.h"
#include "misc/clsglobalobjects.h"

namespace {

FrameMain_cls* gFrame = nullptr;

// The panel kinds of a layout: the heavy kinds in turn, or one of them alone
// (the second argument of a run: 0 mixed, 1 VIEW3D, 2 TIMELINE, 3 PROPERTY).
const char* const kKinds[] = {"VIEW3D", "TIMELINE", "PROPERTY"};
const char* const kKindNames[] = {"mixed", "VIEW3D", "TIMELINE", "PROPERTY"};

// A balanced tree of 2^levels panels, the directions of the splits
// alternating.
std::string BalancedTree(int levels, int kind, int& counter) {
    if (levels == 0) {
        const char* name = kind == 0 ? kKinds[counter % 3] : kKinds[kind - 1];
        ++counter;
        return std::string("SplittableWindow::Panel\nwxPanelEX::") + name + "\nSplittableWindow::Close\n";
    }
    std::string text =
        std::string("SplittableWindow::SeparatePanel::") + (levels % 2 ? "V" : "H") + "::40\nPanelA\n";
    text += BalancedTree(levels - 1, kind, counter);
    text += "PanelB\n";
    text += BalancedTree(levels - 1, kind, counter);
    text += "SplittableWindow::Close\n";
    return text;
}

std::string WideLayout(int panels, int kind = 0) {
    int levels = 0;
    while ((1 << levels) < panels)
        ++levels;
    int counter = 0;
    return "FrameMain::0::1200::900\n" + BalancedTree(levels, kind, counter) + "FrameMain::Close\n";
}

const std::string& SingleLayout() {
    static const std::string text = "FrameMain::0::1200::900\nSplittableWindow::Panel\nwxPanelEX::VIEW3D\n"
                                    "SplittableWindow::Close\nFrameMain::Close\n";
    return text;
}

// Runs what the layout change queued (fits, size events, paints), as the
// main loop does before the window is ready again.
void Apply(const std::string& text) {
    ProjectReader_cls::ParseText(wxString::FromUTF8(text));
    benchwindow::Settle();
}

void BM_OpenLayout(benchmark::State& state) {
    const int panels = static_cast<int>(state.range(0));
    const std::string wide = WideLayout(panels, static_cast<int>(state.range(1)));
    for (auto _ : state) {
        Apply(wide);
        state.PauseTiming();
        Apply(SingleLayout());
        state.ResumeTiming();
    }
    state.counters["per_panel"] = benchmark::Counter(panels, benchmark::Counter::kIsIterationInvariantRate |
                                                                 benchmark::Counter::kInvert);
}

void BM_CloseLayout(benchmark::State& state) {
    const int panels = static_cast<int>(state.range(0));
    const std::string wide = WideLayout(panels, static_cast<int>(state.range(1)));
    for (auto _ : state) {
        state.PauseTiming();
        Apply(wide);
        state.ResumeTiming();
        Apply(SingleLayout());
    }
    state.counters["per_panel"] = benchmark::Counter(panels, benchmark::Counter::kIsIterationInvariantRate |
                                                                 benchmark::Counter::kInvert);
}

BENCHMARK(BM_OpenLayout)
    ->ArgsProduct({{16, 32, 64, 128}, {0, 1, 2, 3}})
    ->ArgNames({"panels", "kind"})
    ->Unit(benchmark::kMillisecond)
    ->UseRealTime();
BENCHMARK(BM_CloseLayout)
    ->ArgsProduct({{16, 32, 64, 128}, {0, 1, 2, 3}})
    ->ArgNames({"panels", "kind"})
    ->Unit(benchmark::kMillisecond)
    ->UseRealTime();

} // namespace

int main(int argc, char** argv) {
    if (!benchwindow::Start(argc, argv)) return 1;
    {
        benchwindow::Program program;
        gFrame = program.frame;
        // The first panels of each kind load their shaders and art: not part of the figures.
        Apply(WideLayout(16));
        Apply(SingleLayout());
        benchratio::RatioReporter reporter;
        benchmark::RunSpecifiedBenchmarks(&reporter);
        for (const char* op : {"BM_OpenLayout", "BM_CloseLayout"})
            for (int kind = 0; kind < 4; ++kind) {
                const std::string suffix = "/kind:" + std::to_string(kind);
                std::printf("%s %s:\n", op, kKindNames[kind]);
                reporter.PrintRatio(std::string(op) + "/panels:128" + suffix,
                                    std::string(op) + "/panels:16" + suffix, "8 (linear: per panel flat)");
            }
    }
    benchmark::Shutdown();
    wxEntryCleanup();
    return 0;
}
