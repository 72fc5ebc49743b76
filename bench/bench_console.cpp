// Long output in the console: 100,000 lines printed one print call at a
// time by console commands (100 commands of 1,000 lines, each run as Return
// runs it), against the baseline of the same text appended to a bare rich
// text control of the console's size and style in one call (target: at most
// 3 times the baseline); and 100,000 log records shown through the log view,
// refreshed after every 1,000 records. The cost of a line must stay flat: the
// program prints the time of the last 10,000 lines over the first 10,000
// (target at most 1.5). Run under Xvfb.
#include <algorithm>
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

// The text of line i, as the commands print it (print ends it with a blank).
wxString LineText(int i) {
    return wxString::Format("line %d of the output \n", i);
}

// Runs one command as the user does: its text on the input line, then Return
// and the idle pass after it.
void RunTyped(ConsoleCtrl_cls* console, const wxString& command) {
    console->mEditor->SetInsertionPointEnd();
    console->mEditor->WriteText(command);
    wxKeyEvent key(wxEVT_KEY_DOWN);
    key.m_keyCode = WXK_RETURN;
    key.SetEventObject(console->mEditor);
    console->mEditor->GetEventHandler()->ProcessEvent(key);
    wxTheApp->ProcessIdle();
}

// Lines a command prints (fewer in a quick look with small blocks).
int LinesPerCommand() {
    return std::min(1000, kBlock);
}

void BM_ConsoleCommands(benchmark::State& state) {
    for (auto _ : state) {
        ConsoleWindow w;
        // Blocks of whole commands: the step of the last line of a command runs it.
        gConsole = TimeBlocks(state, [&](int i) {
            const int per = LinesPerCommand();
            if (i % per != per - 1) return;
            const int first = i - (per - 1);
            RunTyped(
                w.console,
                wxString::Format("for i = %d, %d do print('line ' .. i .. ' of the output') end", first, i));
            if (!w.console->GetPendingCommand().empty()) state.SkipWithError("the command did not run");
            wxYield();
        });
        if (!w.console->mEditor->GetValue().EndsWith(LineText(kLines - 1)))
            state.SkipWithError("the last line is not in the console");
    }
}

// The baseline: a bare text control of the console's kind, size and style
// takes the same 100,000 lines in one call.
void BM_BareTextOneCall(benchmark::State& state) {
    wxString text;
    for (int i = 0; i < kLines; ++i)
        text << LineText(i);
    for (auto _ : state) {
        state.PauseTiming();
        auto* frame = new wxFrame(nullptr, wxID_ANY, "bare", wxDefaultPosition, wxSize(800, 600));
        auto* bare = new wxRichTextCtrl(frame, wxID_ANY, wxString(), wxDefaultPosition, wxDefaultSize,
                                        wxRE_MULTILINE | wxBORDER_NONE);
        bare->SetBackgroundColour(*wxBLACK);
        wxRichTextAttr style;
        style.SetTextColour(*wxWHITE);
        bare->SetBasicStyle(style);
        bare->SetDefaultStyle(style);
        frame->Show();
        wxYield();
        state.ResumeTiming();
        bare->BeginSuppressUndo();
        bare->WriteText(text);
        bare->EndSuppressUndo();
        bare->ShowPosition(bare->GetLastPosition());
        wxYield();
        state.PauseTiming();
        frame->Destroy();
        wxYield();
        state.ResumeTiming();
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

BENCHMARK(BM_ConsoleCommands)->Iterations(1)->Unit(benchmark::kMillisecond)->UseRealTime();
BENCHMARK(BM_BareTextOneCall)->Iterations(1)->Unit(benchmark::kMillisecond)->UseRealTime();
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
        reporter.PrintRatio("BM_ConsoleCommands", "BM_BareTextOneCall", "at most 3");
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
