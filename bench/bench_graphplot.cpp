// The graph editor's plot with a three-channel group of 100 and of 100,000
// keys per channel, at the same zoom (20 keys across the plot): a paint, and a
// drag of one key (press, move, release, repaint; one undo step). The plot
// draws and hit-tests only what it shows, so the long channels should cost
// about what the short ones do. Needs a display (run under Xvfb).
#include <atomic>
#include <memory>
#include <string>
#include <vector>

#include <benchmark/benchmark.h>
#include <wx/app.h>
#include <wx/bitmap.h>
#include <wx/dcmemory.h>
#include <wx/log.h>
#include <wx/stopwatch.h>
#include <wx/utils.h>

#include "app/clsmaincontroller.h"
#include "benchratio.h"
#include "benchwindow.h"
#include "core/clsundohistory.h"
#include "fileio/clsprojectreader.h"
#include "misc/clsframemain.h"
#include "misc/clsglobalobjects.h"
#include "misc/clsmyapp.h"
#include "param/clsparam.h"
#include "param/clsparamgroup.h"
#include "param/clstimectrl.h"
#include "sceneobj/clssceneobjctrl.h"
#include "timeline/clsgrapheditor.h"
#include "timeline/clsgrapheditortics.h"
#include "timeline/clsgraphpanel.h"

namespace {

constexpr int kFrames = 100000;
constexpr int kVisibleKeys = 20;
const char* const kPath = "SceneObjCtrl::Obj::Box::Position";

FrameMain_cls* gFrame = nullptr;
GraphEditor_cls* gEditor = nullptr;

// Every channel of the box's position gets `keys` linear keys spread over
// the scene; the editor shows the first 20 of them.
void Prepare(int keys) {
    ParamGroup* group = gSceneObjCtrl->FindParamGroupByPath(kPath);
    const int spacing = kFrames / keys;
    for (size_t c = 0; c < group->mDims.size(); ++c) {
        Param& p = group->mDims[c];
        p.mTimeDepend.SetValue("1");
        std::vector<Key> list(static_cast<size_t>(keys));
        for (int i = 0; i < keys; ++i) {
            Key& k = list[static_cast<size_t>(i)];
            k.mTime = static_cast<double>(i) * spacing / kFrames;
            k.mValue = static_cast<double>((i * 7 + static_cast<int>(c) * 3) % 10);
            k.mType = KeyType_Linear;
        }
        p.SetKeys(std::move(list));
    }
    gEditor->SelectParamGroup(kPath, true);
    gEditor->mAAMin.SetInt(0);
    gEditor->mAAMax.SetInt(static_cast<long long>(spacing) * (kVisibleKeys - 1));
    gEditor->mValueRuler->SetValueRange(-1.0, 11.0);
    gEditor->RefreshEditor();
    benchwindow::Settle();
}

void Paint(wxMemoryDC& dc) {
    gEditor->mPlot->Draw(dc);
}

void BM_PaintPlot(benchmark::State& state) {
    Prepare(static_cast<int>(state.range(0)));
    const wxSize size = gEditor->mPlot->GetClientSize();
    wxBitmap bitmap(size.x, size.y, 24);
    wxMemoryDC dc(bitmap);
    for (auto _ : state)
        Paint(dc);
    dc.SelectObject(wxNullBitmap);
}
BENCHMARK(BM_PaintPlot)->Arg(100)->Arg(100000)->Unit(benchmark::kMillisecond);

void Mouse(wxWindow* w, wxEventType type, wxPoint p, bool left) {
    wxMouseEvent e(type);
    e.m_x = p.x;
    e.m_y = p.y;
    e.m_leftDown = left;
    e.SetEventObject(w);
    w->GetEventHandler()->ProcessEvent(e);
}

void BM_DragOneKey(benchmark::State& state) {
    Prepare(static_cast<int>(state.range(0)));
    GraphPanel_cls* plot = gEditor->mPlot;
    const wxSize size = plot->GetClientSize();
    wxBitmap bitmap(size.x, size.y, 24);
    wxMemoryDC dc(bitmap);
    Paint(dc);
    const wxRect marker = plot->GetMarkerRects()[0][5];
    const wxPoint from(marker.x + 3, marker.y + 3);
    UndoHistory_cls& history = *gUndoHistory;
    wxPoint at = from;
    for (auto _ : state) {
        // Up and back down in turn, so the key stays in view.
        const wxPoint to = at == from ? from + wxPoint(0, -12) : from;
        const int cursor = history.GetCursor();
        Mouse(plot, wxEVT_LEFT_DOWN, at, true);
        Mouse(plot, wxEVT_MOTION, to, true);
        Mouse(plot, wxEVT_LEFT_UP, to, false);
        Paint(dc);
        if (history.GetCursor() == cursor) {
            state.SkipWithError("the drag recorded nothing");
            break;
        }
        at = to;
    }
    dc.SelectObject(wxNullBitmap);
}
BENCHMARK(BM_DragOneKey)->Arg(100)->Arg(100000)->Unit(benchmark::kMillisecond);

} // namespace

int main(int argc, char** argv) {
    if (!benchwindow::Start(argc, argv)) return 1;
    {
        benchwindow::Program program;
        gFrame = program.frame;
        gTimeCtrl->SetFrameMax(kFrames);
        ProjectReader_cls::ParseText("FrameMain::0::1200::900\nSplittableWindow::Panel\nwxPanelEX::GRAPH\n"
                                     "SplittableWindow::Close\nFrameMain::Close\n");
        benchwindow::Settle();
        gEditor = dynamic_cast<GraphEditor_cls*>(wxWindow::FindWindowByName("GRAPH", gFrame));
        if (!gEditor || gEditor->mPlot->GetClientSize().y < 50) {
            std::fprintf(stderr, "the layout gave no graph editor\n");
            return 1;
        }
        benchratio::RatioReporter reporter;
        benchmark::RunSpecifiedBenchmarks(&reporter);
        // Run with --benchmark_enable_random_interleaving=true and repetitions,
        // so that each pair met the same load.
        reporter.PrintPairedRatios("BM_PaintPlot/100000", "BM_PaintPlot/100", "time at most 2");
        reporter.PrintPairedRatios("BM_DragOneKey/100000", "BM_PaintPlot/100", "time at most 1.5");
        reporter.PrintPairedRatios("BM_DragOneKey/100000", "BM_DragOneKey/100", "time at most 1.5");
    }
    benchmark::Shutdown();
    wxEntryCleanup();
    return 0;
}
