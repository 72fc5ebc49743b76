// Volume box drawing into a 1920 x 1080 render target: a paused frame of a
// 256^3 8-bit volume (no texture upload is expected) beside a bare draw of the
// same slices from a texture uploaded once with the same program, at 128 and
// 512 slices; and playback of a 20-step sequence (128^3 steps, all loaded
// beforehand, so only the preparation and the draw are timed) with the
// background preparation of the next frame on and off. Run under Xvfb.
#include <cmath>
#include <cstdio>
#include <memory>
#include <string>
#include <vector>

#include <benchmark/benchmark.h>
#include <wx/app.h>
#include <wx/filefn.h>
#include <wx/filename.h>
#include <wx/frame.h>
#include <wx/glcanvas.h>
#include <wx/init.h>

#include "app/clsmaincontroller.h"
#include "app/clspreference.h"
#include "benchratio.h"
#include "benchwindow.h"
#include "core/clsmatrix44d.h"
#include "glsl/clsshaderlibrary.h"
#include "glsl/clsshaderparams.h"
#include "misc/clsglobalobjects.h"
#include "mygl/clsglextention.h"
#include "mygl/clsglframebuffer.h"
#include "mygl/clsglrelease.h"
#include "mygl/clsmeshbuilders.h"
#include "param/clsparamgroup.h"
#include "param/clstimectrl.h"
#include "sceneobj/clssceneobjctrl.h"
#include "sceneobj/clssceneobjfactory.h"
#include "sceneobj/dataviewer/clsvolumebox.h"
#include "sceneobj/dataviewer/clsvolumeslices.h"
#include "sceneobj/object/clscolorcurve.h"
#include "simdata/clsvolumeforrender.h"

namespace {

constexpr int kWidth = 1920;
constexpr int kHeight = 1080;
constexpr int kSteps = 20;

// Points at the target that lives in main's inner block: set there before the benchmarks run and
// cleared after them, so BeginView and EndView may be called only in between.
GLFrameBuffer* gTarget = nullptr;
std::string gFolder;

// A DF3 file of a soft sphere, shifted along x by `shift` voxels.
bool WriteBlob(const std::string& path, int n, int shift) {
    std::string out;
    // The header is three 16-bit sizes, high byte first: 256 is written as 1, 0 and 128 as 0, 128.
    // The voxels follow with x running fastest.
    for (int k = 0; k < 3; ++k) {
        out.push_back(static_cast<char>(n >> 8));
        out.push_back(static_cast<char>(n & 0xff));
    }
    out.reserve(static_cast<size_t>(n) * n * n + 6);
    for (int z = 0; z < n; ++z)
        for (int y = 0; y < n; ++y)
            for (int x = 0; x < n; ++x) {
                // Distances are taken from voxel centres, with the box from -0.5 to 0.5. The
                // sphere's centre lies at x = n / 2 - 0.5 + shift: for n = 128 and shift -10 that
                // is 53.5.
                const double dx = (x - shift + 0.5) / n - 0.5, dy = (y + 0.5) / n - 0.5,
                             dz = (z + 0.5) / n - 0.5;
                const double r = std::sqrt(dx * dx + dy * dy + dz * dz) / 0.45;
                // The value falls from nearly 255 at the centre to 0 at r = 1, which is 0.45 of
                // the box's width; at r = 0.5 it is 191. The test for r >= 1 also keeps negative
                // numbers out of the cast.
                out.push_back(static_cast<char>(r >= 1.0 ? 0 : static_cast<int>(255.0 * (1.0 - r * r))));
            }
    FILE* f = std::fopen(path.c_str(), "wb");
    if (!f) return false;
    const bool ok = std::fwrite(out.data(), 1, out.size(), f) == out.size();
    // fclose comes first in the condition so that the file is closed after a short write too; its
    // own result counts because buffered bytes may fail to reach the disk only then.
    return std::fclose(f) == 0 && ok;
}

VolumeBox_cls* MakeVolume(const wxString& name, const std::string& path, bool sequence) {
    ParentObj_cls* root = &gSceneObjCtrl->mRoot;
    auto* v = static_cast<VolumeBox_cls*>(
        root->AppendChild(SceneObjFactory::Create("VolumeBox_cls", root, "ANY", name)));
    v->mPath.SetValue(path);
    v->mDataSequence.SetValue(sequence ? "1" : "0");
    // BM_BareSlices repeats this 1.5 when it works out its slice axes, so the two must change
    // together.
    v->FindParamGroup("Scale", "")->SetInitialValues(1.5, 1.5, 1.5, 0);
    return v;
}

void BeginView() {
    // The camera is fixed, so the object's draw and the bare draw cover the same pixels. The
    // modelview matrix is left holding the view alone, and the callers multiply the object's
    // matrix onto it.
    gTarget->Begin(true);
    glMatrixMode(GL_PROJECTION);
    glLoadIdentity();
    SetPerspective(kWidth, kHeight, 40.0, 0.1, 100.0);
    glMatrixMode(GL_MODELVIEW);
    glLoadIdentity();
    glTranslatef(0.0f, 0.0f, -4.0f);
    glRotatef(30.0f, 1.0f, 0.0f, 0.0f);
    glRotatef(20.0f, 0.0f, 1.0f, 0.0f);
    glEnable(GL_DEPTH_TEST);
}

void EndView() {
    // GL calls may return before the drawing is done; waiting here puts the whole cost of a frame
    // inside the iteration that issued it.
    glFinish();
    gTarget->End();
}

// One frame of the object as the scene draw makes it, with the background
// preparation allowed or not.
void DrawFrame(VolumeBox_cls& v, bool background) {
    v.mDrawn = 0;
    // The push and pop keep the object's matrix from piling up on the view; preparation and
    // drawing both run with that matrix applied.
    glPushMatrix();
    v.MultWorldMatrix();
    v.PrepareDraw(0, 0, background);
    v.Draw(true, false, 1, 0, 0);
    glPopMatrix();
    v.mDrawn = 1;
}

void BM_PausedFrame(benchmark::State& state) {
    // The library may call a benchmark function several times while it settles the iteration
    // count, so each call starts by emptying the scene of earlier volumes.
    gSceneObjCtrl->mRoot.DeleteChildren();
    VolumeBox_cls* v = MakeVolume("V", gFolder + "/big.df3", false);
    v->mQuality.SetInt(state.range(0));
    BeginView();
    DrawFrame(*v, false); // reads and uploads once
    EndView();
    // Taken after the warm-up frame, so the counter holds the uploads of the timed loop alone, as
    // a total over all iterations: 0 when the paused frame uploads nothing.
    const int64_t before = VolumeBox_cls::TextureUploadCount();
    for (auto _ : state) {
        BeginView();
        DrawFrame(*v, false);
        EndView();
    }
    state.counters["uploads"] = static_cast<double>(VolumeBox_cls::TextureUploadCount() - before);
}

// The same slices from a texture uploaded once, with the same program and
// blending, without the object.
void BM_BareSlices(benchmark::State& state) {
    gSceneObjCtrl->mRoot.DeleteChildren();
    VolumeBox_cls* v = MakeVolume("V", gFolder + "/big.df3", false);
    // One draw through the object first, so that its record holds the voxels from which the
    // separate texture is made.
    BeginView();
    DrawFrame(*v, false);
    EndView();
    const VolumeForRender_cls& record = v->GetCurrentRecord();
    GLuint texture = 0;
    glGenTextures(1, &texture);
    glBindTexture(GL_TEXTURE_3D, texture);
    // An alignment of 8 fits because a row is 256 one-byte voxels. A row of 100 bytes would be
    // read as 104 and skew the volume.
    glPixelStorei(GL_UNPACK_ALIGNMENT, 8);
    glTexImage3D(GL_TEXTURE_3D, 0, GL_LUMINANCE, record.nx, record.ny, record.nz, 0, GL_LUMINANCE,
                 GL_UNSIGNED_BYTE, record.data8.get());
    // Just level 0 is uploaded, and GL's default minifying filter expects mipmaps; without this
    // line the texture would be incomplete.
    glTexParameteri(GL_TEXTURE_3D, GL_TEXTURE_MIN_FILTER, GL_LINEAR);
    glTexParameteri(GL_TEXTURE_3D, GL_TEXTURE_MAG_FILTER, GL_LINEAR);
    const int count = static_cast<int>(state.range(0));
    // The slices of the object's view, built once.
    BeginView();
    glPushMatrix();
    v->MultWorldMatrix();
    Matrix44d_cls m, inv;
    // Read with the object's matrix applied, so that the inverse turns eye directions into the
    // object's own space.
    glGetDoublev(GL_MODELVIEW_MATRIX, m.m);
    glPopMatrix();
    EndView();
    InvertMatrix(m, inv);
    // With a uniform scale of 1.5 in the matrix, the inverse's first three columns are 1 / 1.5
    // long; times 2.25 they come to 1.5.
    const double s = 1.5 * 1.5;
    const double* I = inv.m;
    // Entry 0 stays unused at 0. Then come three vectors from the column-major inverse: the
    // viewing direction (third column negated), the view's up (second column) and its right (first
    // column).
    const double axes[10] = {0,        -I[8] * s, -I[9] * s, -I[10] * s, I[4] * s,
                             I[5] * s, I[6] * s,  I[0] * s,  I[1] * s,   I[2] * s};
    const double length = std::sqrt(axes[1] * axes[1] + axes[2] * axes[2] + axes[3] * axes[3]);
    const float lo[3] = {0, 0, 0}, hi[3] = {1, 1, 1};
    VolumeSlices slices;
    // The spacing returned here goes to the shader parameters below, so the program shades for the
    // slices that are really drawn.
    const float interval = slices.Build(axes, length, count, lo, hi, 0.0f, 0, 1, 0.15);
    VolumeBasicParams p{};
    p.intervalGlobal = interval;
    p.subQuality = 4;
    p.scaleZdash = static_cast<float>(length);
    for (int k = 0; k < 3; ++k) {
        p.clipBoxMin[k] = 0.0f;
        p.clipBoxMax[k] = 1.0f;
    }
    p.trim = 1;
    for (auto _ : state) {
        BeginView();
        glPushMatrix();
        v->MultWorldMatrix();
        // Saves the texture bindings, the blending and the enable flags changed below, so each
        // iteration starts from the same state.
        glPushAttrib(GL_ALL_ATTRIB_BITS);
        glDisable(GL_LIGHTING);
        // The volume sits on unit 1 and the colour curve on unit 0. Unit 0 is made active again
        // before the curve's texture is updated and bound.
        glActiveTexture(GL_TEXTURE1);
        glBindTexture(GL_TEXTURE_3D, texture);
        glActiveTexture(GL_TEXTURE0);
        v->GetColorCurve(0)->UpdateTexture(false, 1.0f, true);
        glBindTexture(GL_TEXTURE_1D, v->GetColorCurve(0)->GetTextureId());
        gShaderLibrary->UseVolumeBasic(&p);
        glScaled(2, 2, 2);
        glEnable(GL_BLEND);
        // This blending takes colours already multiplied by their alpha: a slice with alpha 0.25
        // is added as it is over 0.75 of what lies behind it.
        glBlendFunc(GL_ONE, GL_ONE_MINUS_SRC_ALPHA);
        slices.Draw(count, 1.0f);
        // glPopAttrib does not restore the shader program, so it is released separately.
        gShaderLibrary->Unbind();
        glPopAttrib();
        glPopMatrix();
        EndView();
    }
    glDeleteTextures(1, &texture);
}

void BM_Playback(benchmark::State& state) {
    gSceneObjCtrl->mRoot.DeleteChildren();
    VolumeBox_cls* v = MakeVolume("S", gFolder + "/s_0000.df3", true);
    const bool background = state.range(0) != 0;
    gTimeCtrl->mFrameMax.SetInt(kSteps);
    gTimeCtrl->mSubFrameMax.SetValue("1");
    // Playback stands still while the steps are loaded and is switched to forward just before the
    // timed loop.
    gTimeCtrl->mPlayDirection = 0;
    // Every step read once, so that only preparation and drawing are timed.
    for (int f = 0; f < kSteps; ++f) {
        gTimeCtrl->mFrameCurrent.SetInt(f);
        BeginView();
        DrawFrame(*v, false);
        EndView();
    }
    gTimeCtrl->mPlayDirection = 1;
    int frame = 0;
    for (auto _ : state) {
        gTimeCtrl->mFrameCurrent.SetInt(frame);
        BeginView();
        DrawFrame(*v, background);
        EndView();
        // Wraps from step 19 back to 0, so the 60 registered iterations play the sequence three
        // times.
        frame = (frame + 1) % kSteps;
    }
    // The next benchmark begins by deleting this object, so a background preparation still under
    // way must end first; the wait lies outside the timed loop.
    v->WaitForPrepareNext();
    gTimeCtrl->mPlayDirection = 0;
}

// The argument name becomes part of the run's name, as in BM_PausedFrame/quality:128, and main
// looks up the pairs by these names.
BENCHMARK(BM_PausedFrame)->Arg(128)->Arg(512)->ArgName("quality")->Unit(benchmark::kMillisecond);
BENCHMARK(BM_BareSlices)->Arg(128)->Arg(512)->ArgName("quality")->Unit(benchmark::kMillisecond);
BENCHMARK(BM_Playback)->Arg(0)->Arg(1)->ArgName("background")->Iterations(60)->Unit(benchmark::kMillisecond);

} // namespace

int main(int argc, char** argv) {
    if (!benchwindow::Start(argc, argv)) return 1;
    {
        const wxString folder = wxFileName::CreateTempFileName("morvalen-volbench");
        // CreateTempFileName leaves an empty file behind; it must go before a folder can take its
        // name.
        wxRemoveFile(folder);
        wxMkdir(folder);
        gFolder = folder.utf8_string();
        bool written = WriteBlob(gFolder + "/big.df3", 256, 0);
        for (int s = 0; s < kSteps && written; ++s) {
            char name[64];
            std::snprintf(name, sizeof name, "/s_%04d.df3", s);
            // The shift runs from -10 to 9 voxels, so neighbouring steps hold different data.
            written = WriteBlob(gFolder + name, 128, s - kSteps / 2);
        }
        MainController controller;
        CreateGlobalObjects();
        gPreference->mPrefetchLength.SetValue("0");
        auto* frame = new wxFrame(nullptr, wxID_ANY, "bench", wxDefaultPosition, wxSize(128, 128));
        wxGLAttributes attrs;
        attrs.PlatformDefaults().RGBA().DoubleBuffer().Depth(24).Stencil(8).EndList();
        auto* canvas = new wxGLCanvas(frame, attrs, wxID_ANY, wxDefaultPosition, wxSize(128, 128));
        // The canvas needs a window that is really on the screen before a context can be made
        // current on it, hence the showing and the event round first.
        frame->Show();
        wxTheApp->Yield();
        wxGLContextAttrs cattrs;
        // The drawing relies on the matrix stack and glPushAttrib, which a core profile does not
        // offer.
        cattrs.PlatformDefaults().CompatibilityProfile().EndList();
        auto context = std::make_unique<wxGLContext>(canvas, nullptr, &cattrs);
        if (!written || !context->IsOK() || !canvas->SetCurrent(*context)) {
            std::fprintf(stderr, "no GL context or no test files\n");
            return 1;
        }
        // Entry points, meshes and the framebuffer are made once the context is current, and
        // before any benchmark draws.
        LoadGLBufferEntryPoints();
        LoadGLEntryPoints(GLEntryPointsMissing);
        BuildProgramMeshes();
        GLFrameBuffer target(kWidth, kHeight, nullptr, "");
        target.MakeFBO(true, false);
        gTarget = &target;
        benchratio::RatioReporter reporter;
        benchmark::RunSpecifiedBenchmarks(&reporter);
        for (const char* q : {"128", "512"})
            reporter.PrintRatio(std::string("BM_PausedFrame/quality:") + q,
                                std::string("BM_BareSlices/quality:") + q, "time at most 1.1");
        reporter.PrintRatio("BM_Playback/background:1", "BM_Playback/background:0",
                            "time at most 1: not slower with the background preparation");
        // The scene is emptied while its controller and the GL context still exist; the shared GL
        // objects follow, and the global objects go last.
        gSceneObjCtrl->mRoot.DeleteChildren();
        ReleaseGlobalGLObjects();
        DeleteGlobalObjects();
        gTarget = nullptr;
        frame->Destroy();
        wxFileName::Rmdir(folder, wxPATH_RMDIR_RECURSIVE);
    }
    benchmark::Shutdown();
    // Runs after the block above has closed, so the context, the controller and the render target
    // are destroyed while wx is still up.
    wxEntryCleanup();
    return 0;
}
