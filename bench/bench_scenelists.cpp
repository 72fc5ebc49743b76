// Painting the scene lists in the real main window: the outliner of a scene
// of 10,000 objects in three levels, and the channel list of an object whose
// channels hold 100,000 keys, each beside a bare paint (the background
// filled) of the same panel size. Only rows and keys in sight are drawn, so
// both should stay within a few bare paints however many are out of sight.
// A paint while nothing in sight changed copies the panel's kept picture;
// the "Redraw" cases drop that picture first, as a change in sight does.
// Run under Xvfb.
#include <atomic>
#include <cstdio>
#include <memory>
#include <vector>

#include <benchmark/benchmark.h>
#include <wx/app.h>
#include <wx/bitmap.h>
#include <wx/dcmemory.h>
#include <wx/image.h>
#include <wx/log.h>
#include <wx/stopwatch.h>
#include <wx/utils.h>

#include "app/clsmaincontroller.h"
#include "benchratio.h"
#include "benchwindow.h"
#include "misc/clsframemain.h"
#include "misc/clsglobalobjects.h"
#include "misc/clsmyapp.h"
#include "param/clskey.h"
#include "param/clsparam.h"
#include "param/clsparamgroup.h"
#include "param/clstimectrl.h"
#include "property/clsoutliner.h"
#include "property/clsoutlinermain.h"
#include "sceneobj/clssceneobj.h"
#include "sceneobj/clssceneobjctrl.h"
#include "sceneobj/object/clsprimitive.h"
#include "timeline/clstimeline.h"
#include "timeline/clstimelineparam.h"

namespace {

FrameMain_cls* gFrame = nullptr;
OutlinerMain_cls* gTree = nullptr;
TimelineParam_cls* gList = nullptr;
Timeline_cls* gTimeline = nullptr;

// 100 top-level objects, 10 children each, 9 grandchildren each: 10,000.
void BuildWideScene() {
    ParentObj_cls& root = gSceneObjCtrl->mRoot;
    int n = 0;
    for (int a = 0; a < 100; ++a) {
        auto top = std::make_unique<Primitive_cls>(&root, "Box", wxString::Format("T%d", n++));
        for (int b = 0; b < 10; ++b) {
            auto mid = std::make_unique<Primitive_cls>(top.get(), "Box", wxString::Format("M%d", n++));
            for (int c = 0; c < 9; ++c)
                mid->InsertChild(
                    std::make_unique<Primitive_cls>(mid.get(), "Box", wxString::Format("L%d", n++)), c);
            top->InsertChild(std::move(mid), b);
        }
        root.InsertChild(std::move(top), root.GetChildCount());
    }
}

// The box's x, y and z hold 100,000 keys, one a frame, of which the view
// shows 200 frames.
void KeyTheBox() {
    gTimeCtrl->SetFrameMax(100000);
    ParamGroup* position = gSceneObjCtrl->mRoot.FindByName("Box")->FindParamGroup("Position", "");
    int total = 0;
    for (Param& channel : position->mDims) {
        std::vector<Key> keys;
        const int count = total + 33334 > 100000 ? 100000 - total : 33334;
        for (int i = 0; i < count; ++i) {
            Key k;
            k.mTime = (i * 3 + channel.mDimIndex) / 100000.0;
            k.mValue = i % 17;
            keys.push_back(k);
        }
        total += count;
        channel.mTimeDepend.SetValue("1");
        channel.SetKeys(std::move(keys));
    }
    gTimeline->mAAMin.SetInt(0);
    gTimeline->mAAMax.SetInt(200);
    gTimeline->mSelectOnly.SetInt(1); // the keyed box alone, the other rows hidden
    gSceneObjCtrl->SelectObject("Box", false, false, false);
    for (const char* row : {"Box", "Box::Position"})
        if (!gList->IsOpen(row)) gList->ToggleOpen(row);
}

template <class Paint> void PaintInto(benchmark::State& state, wxWindow* window, Paint paint) {
    const wxSize size = window->GetClientSize();
    wxBitmap bitmap(size.x, size.y);
    wxMemoryDC dc(bitmap);
    for (auto _ : state)
        paint(dc);
    state.counters["width"] = size.x;
    state.counters["height"] = size.y;
}

void BareFill(wxDC& dc, wxWindow* window) {
    dc.SetBackground(wxBrush(window->GetBackgroundColour()));
    dc.Clear();
}

void BM_OutlinerPaint(benchmark::State& state) {
    PaintInto(state, gTree, [](wxDC& dc) { gTree->DrawTree(dc); });
}
void BM_OutlinerBarePaint(benchmark::State& state) {
    PaintInto(state, gTree, [](wxDC& dc) { BareFill(dc, gTree); });
}
void BM_ChannelListPaint(benchmark::State& state) {
    PaintInto(state, gList, [](wxDC& dc) { gList->Draw(dc); });
}
void BM_OutlinerRedraw(benchmark::State& state) {
    PaintInto(state, gTree, [](wxDC& dc) {
        gTree->KeptPicture().Forget();
        gTree->DrawTree(dc);
    });
}
void BM_ChannelListRedraw(benchmark::State& state) {
    PaintInto(state, gList, [](wxDC& dc) {
        gList->KeptPicture().Forget();
        gList->Draw(dc);
    });
}
void BM_ChannelListBarePaint(benchmark::State& state) {
    PaintInto(state, gList, [](wxDC& dc) { BareFill(dc, gList); });
}

BENCHMARK(BM_OutlinerBarePaint)->Unit(benchmark::kMicrosecond)->UseRealTime();
BENCHMARK(BM_OutlinerPaint)->Unit(benchmark::kMicrosecond)->UseRealTime();
BENCHMARK(BM_OutlinerRedraw)->Unit(benchmark::kMicrosecond)->UseRealTime();
BENCHMARK(BM_ChannelListBarePaint)->Unit(benchmark::kMicrosecond)->UseRealTime();
BENCHMARK(BM_ChannelListPaint)->Unit(benchmark::kMicrosecond)->UseRealTime();
BENCHMARK(BM_ChannelListRedraw)->Unit(benchmark::kMicrosecond)->UseRealTime();

} // namespace

int main(int argc, char** argv) {
    if (!benchwindow::Start(argc, argv)) return 1;
    {
        wxInitAllImageHandlers(); // the row icons
        benchwindow::Program program;
        gFrame = program.frame;
        auto* outliner = dynamic_cast<Outliner_cls*>(wxWindow::FindWindowByName("OUTLINER", gFrame));
        gTimeline = dynamic_cast<Timeline_cls*>(wxWindow::FindWindowByName("TIMELINE", gFrame));
        if (!outliner || !gTimeline) {
            std::fprintf(stderr, "the start-up layout holds no outliner or timeline\n");
            return 1;
        }
        gTree = outliner->GetTree();
        gList = gTimeline->mChannels;
        BuildWideScene();
        KeyTheBox();
        benchwindow::Settle();
        benchratio::RatioReporter reporter;
        benchmark::RunSpecifiedBenchmarks(&reporter);
        reporter.PrintRatio("BM_OutlinerPaint", "BM_OutlinerBarePaint", "5");
        reporter.PrintRatio("BM_ChannelListPaint", "BM_ChannelListBarePaint", "5");
        reporter.PrintRatio("BM_OutlinerRedraw", "BM_OutlinerBarePaint", "none");
        reporter.PrintRatio("BM_ChannelListRedraw", "BM_ChannelListBarePaint", "none");
    }
    benchmark::Shutdown();
    wxEntryCleanup();
    return 0;
}
