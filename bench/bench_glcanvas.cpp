// Frame time of the 3D canvas beside a bare clear-and-swap of the same canvas
// and size in the same run. Run under Xvfb.
#include <cstdio>
#include <memory>
#include <vector>

#include <benchmark/benchmark.h>
#include <wx/app.h>
#include <wx/frame.h>
#include <wx/init.h>

#include "app/clsmaincontroller.h"
#include "benchratio.h"
#include "benchwindow.h"
#include "glcanvas/clsglcanvas.h"
#include "misc/clsglobalobjects.h"
#include "mygl/clsensemblectrl.h"
#include "mygl/clsglrelease.h"
#include "mygl/clsshadowmapctrl.h"
#include "mygl/clsshadowvolumectrl.h"
#include "param/clsparamgroup.h"
#include "sceneobj/clssceneobjctrl.h"
#include "sceneobj/object/clsprimitive.h"

namespace {

// Times frames of the 3D canvas under twelve settings of scene size, ensemble drawing and shadows,
// and prints seven of them against a bare clear and swap. main builds the global objects and one
// canvas, and both benchmark functions reach that canvas through this pointer, so it has to be set
// before they run. Each run of BM_DrawFrame first sets the scene through Configure, outside the
// timed loop.
GLCanvas_cls* gCanvas = nullptr;

// The initial scene, with 400 small primitives added or taken out again, so
// that the runs do not depend on their order.
// Shadows: 0 none, 1 shadow maps, 2 shadow volumes.
void Configure(bool manyPrimitives, bool ensemble, int shadows) {
    ParentObj_cls* root = &gSceneObjCtrl->mRoot;
    // Filled exactly while the extra primitives are in the scene, so a repeated call with the same
    // argument neither adds nor removes them twice.
    static std::vector<SceneObj_cls*> added;
    if (manyPrimitives && added.empty()) {
        for (int i = 0; i < 400; ++i) {
            auto box =
                std::make_unique<Primitive_cls>(root, i % 2 ? "Sphere" : "Box", wxString::Format("P%d", i));
            // A 20 by 20 grid with both coordinates from -10 to 9: i = 45 lands at x = 5 - 10 = -5
            // and y = 2 - 10 = -8.
            box->FindParamGroup("Position", "")->SetInitialValues(i % 20 - 10, i / 20 - 10, 0, 0);
            box->FindParamGroup("Scale", "")->SetInitialValues(0.3, 0.3, 0.3, 0);
            added.push_back(root->AppendChild(std::move(box)));
        }
    } else if (!manyPrimitives) {
        for (SceneObj_cls* o : added)
            root->UnlinkChild(o);
        added.clear();
    }
    gEnsembleCtrl->mUseEnsemble.SetValue(ensemble ? "1" : "0");
    gEnsembleCtrl->mSampleNum.SetValue("4");
    gShadowMapCtrl->mUseShadowMap.SetValue(shadows == 1 ? "1" : "0");
    gShadowVolumeCtrl->mUseShadowVolume.SetValue(shadows == 2 ? "1" : "0");
}

void BM_ClearAndSwap(benchmark::State& state) {
    gCanvas->SetGLContext();
    for (auto _ : state) {
        glBindFramebuffer(GL_FRAMEBUFFER, 0);
        ClearWithThemeColour("GLBG");
        gCanvas->SwapBuffers();
        // Waits until the GL has carried out its commands, so the time covers the work and not
        // just the issuing of it.
        glFinish();
    }
}

// Arguments: many primitives, 4 ensemble samples, shadows.
void BM_DrawFrame(benchmark::State& state) {
    Configure(state.range(0) != 0, state.range(1) != 0, static_cast<int>(state.range(2)));
    gCanvas->SetGLContext();
    for (auto _ : state) {
        gCanvas->SetNeedsRender(true);
        gCanvas->DrawFrame();
        glFinish();
    }
}

} // namespace

BENCHMARK(BM_ClearAndSwap)->Unit(benchmark::kMillisecond)->UseRealTime();
// The argument names become part of each run's name, as in many:1/ensemble:0/shadow:0, and the
// list in main has to spell them the same way.
BENCHMARK(BM_DrawFrame)
    ->ArgsProduct({{0, 1}, {0, 1}, {0, 1, 2}})
    ->ArgNames({"many", "ensemble", "shadow"})
    ->Unit(benchmark::kMillisecond)
    ->UseRealTime();

int main(int argc, char** argv) {
    if (!benchwindow::Start(argc, argv)) return 1;
    {
        // The inner block ends the controller's life before wxEntryCleanup shuts the library down.
        MainController controller;
        CreateGlobalObjects();
        auto* frame = new wxFrame(nullptr, wxID_ANY, "bench", wxDefaultPosition, wxSize(512, 512));
        gCanvas = new GLCanvas_cls(frame, GLCanvas_cls::DefaultAttributes());
        frame->Show();
        wxTheApp->Yield();
        gCanvas->SetGLContext();
        GLCanvas_cls::InitGLOnce();
        gCanvas->CreateRenderTargets();
        gCanvas->Settings().bufSizeIdx = 1; // 512 pixels a side
        benchratio::RatioReporter reporter;
        benchmark::RunSpecifiedBenchmarks(&reporter);
        for (const char* v :
             {"many:0/ensemble:0/shadow:0", "many:1/ensemble:0/shadow:0", "many:0/ensemble:1/shadow:0",
              "many:0/ensemble:0/shadow:1", "many:0/ensemble:0/shadow:2", "many:1/ensemble:1/shadow:1",
              "many:1/ensemble:1/shadow:2"})
            reporter.PrintRatio(std::string("BM_DrawFrame/") + v, "BM_ClearAndSwap", "a frame of the view");
        // GL objects are deleted in the current context, so it is made current first, while the
        // canvas still exists.
        gCanvas->SetGLContext();
        ReleaseGlobalGLObjects();
        DeleteGlobalObjects();
        frame->Destroy();
    }
    benchmark::Shutdown();
    wxEntryCleanup();
    return 0;
}
