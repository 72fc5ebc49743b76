// Chunked particle drawing (compaction on worker threads, uploads, draws of
// every chunk) beside a bare glDrawArrays of the same vertex data from
// buffers prepared once, with the same programs; and spheres beside a bare
// sprite impostor of the same points; into a 1920 x 1080 render target.
// Run under Xvfb.
#include <cstdio>
#include <memory>
#include <string>
#include <vector>

#include <benchmark/benchmark.h>
#include <wx/app.h>
#include <wx/filefn.h>
#include <wx/frame.h>
#include <wx/glcanvas.h>
#include <wx/init.h>

#include "app/clsmaincontroller.h"
#include "benchratio.h"
#include "benchwindow.h"
#include "core/clsapphooks.h"
#include "core/clsmatrix44f.h"
#include "glsl/clsshaderlibrary.h"
#include "misc/clsglobalobjects.h"
#include "mygl/clsglextention.h"
#include "mygl/clsglframebuffer.h"
#include "mygl/clsglrelease.h"
#include "mygl/clsmeshbuilders.h"
#include "platform/clsplatform.h"
#include "sceneobj/dataviewer/clsdrawparticle.h"
#include "sceneobj/dataviewer/clsdrawparticlelargevbo.h"
#include "simdata/clsparticleforrender.h"

namespace {

// The size of the render target, not of the window, which is only 128 x 128. The projection, the
// point viewport and the impostor's sprite size are computed from it too.
constexpr int kWidth = 1920;
constexpr int kHeight = 1080;

// Borrowed from main, which sets it before the benchmarks run and clears it afterwards; BeginView
// and EndView use it unchecked.
GLFrameBuffer* gTarget = nullptr;

// A cloud of n particles in the unit cube, all visible, in index order.
ParticleForRender_cls& Frame(int32_t n) {
    // One slot for counts up to 1000000 and one for those above, which fits the two counts
    // registered below. A third count would share a slot and get the cloud that was built there
    // first.
    static std::unique_ptr<ParticleForRender_cls> frames[2];
    std::unique_ptr<ParticleForRender_cls>& f = frames[n > 1000000 ? 1 : 0];
    if (f) return *f;
    f = std::make_unique<ParticleForRender_cls>();
    const bool values[3] = {false, false, false};
    f->AllocFrameArrays(n, false, false, values);
    uint32_t seed = 12345;
    auto next = [&seed] {
        // A linear congruential generator that wraps at 32 bits, so the cloud is the same in each
        // run. The top 24 bits fit a float exactly and are scaled to -1 up to but not including 1:
        // 8388608 gives 0.
        seed = seed * 1664525u + 1013904223u;
        return static_cast<float>(seed >> 8) / 16777216.0f * 2.0f - 1.0f;
    };
    for (int32_t i = 0; i < n; ++i) {
        for (int k = 0; k < 3; ++k)
            f->mpXYZ[3 * static_cast<int64_t>(i) + k] = next();
        f->mpSize[i] = 0.004f;
        f->mpWeight[i] = 1.0f;
        // Brings the generator's -1 to 1 into the 0 to 1 range of a texture coordinate.
        f->mpCurveU[i] = 0.5f * (next() + 1.0f);
        // The table has four rows, so 0.125 is the middle of the first one (0.5 / 4), the row that
        // receives the colours below.
        f->mpCurveV[i] = 0.125f;
        f->mpMatFlag[i] = 0;
        f->mpID[i] = i;
        f->mpType[i] = 0;
        // The sort pairs map each place to itself with equal keys, so the cloud counts as drawn in
        // index order without a sort having run.
        f->mpSortPair[i].index = i;
        f->mpSortPair[i].key = 0.0f;
    }
    f->mColorTableMaterials = 1;
    // Four rows of 255 entries with four floats each. Row 0 gets a colour ramp from blue to red,
    // and the fourth float of row 3 is set to 1; the rest stays zero.
    f->mpColorTable.assign(4 * 255 * 4, 0.0f);
    for (int k = 0; k < 255; ++k) {
        float* e = &f->mpColorTable[static_cast<size_t>(k) * 4];
        e[0] = static_cast<float>(k) / 255.0f;
        e[1] = 0.5f;
        e[2] = 1.0f - e[0];
        f->mpColorTable[(3 * 255 + static_cast<size_t>(k)) * 4 + 3] = 1.0f;
    }
    // The versions move off their initial state once the arrays are filled. Nothing changes them
    // later, so the drawer sees the same unchanged data in each frame.
    ++f->mColorTableVersion;
    f->mDataVersion = 1;
    f->mSortVersion = 1;
    for (wxString& t : f->mTexturePath)
        t = "None";
    // Needs a current GL context, so Frame must first be called after main has made one. The
    // benchmarks that bind mColorTexture themselves depend on this upload.
    UploadParticleColorTable(*f);
    return *f;
}

// Opens a frame on the shared target with one fixed camera for all benchmarks: the cloud spans -1
// to 1 and is moved back by 3, so its depths lie between 2 and 4. The modelview stays the current
// matrix mode, and each call needs its EndView.
void BeginView() {
    gTarget->Begin(true);
    ::glMatrixMode(GL_PROJECTION);
    ::glLoadIdentity();
    SetPerspective(kWidth, kHeight, 40.0, 0.1, 100.0);
    ::glMatrixMode(GL_MODELVIEW);
    ::glLoadIdentity();
    ::glTranslatef(0.0f, 0.0f, -3.0f);
    ::glEnable(GL_DEPTH_TEST);
}

// glFinish waits until the GL has carried out the frame. Without it the clock would mostly measure
// how fast commands are queued.
void EndView() {
    ::glFinish();
    gTarget->End();
}

// Issues the draw for whatever chunk is bound at the moment: BM_Chunked passes it to DrawChunks as
// the callback. Both paths use plain settings, with identity matrices for the billboards.
void DrawKind(DrawParticle& d, const ParticleForRender_cls& f, bool billboards) {
    if (billboards) {
        Matrix44f_cls identity;
        d.DrawBillboards(f, 0, 0, 0, false, identity, identity, identity, false, false, 0.0f, 0.0f);
    } else {
        d.DrawPoints(f, 0, 0, 0);
    }
}

// Arguments: particle count, billboards, chunk length, reuse.
void BM_Chunked(benchmark::State& state) {
    const int32_t n = static_cast<int32_t>(state.range(0));
    const bool billboards = state.range(1) != 0;
    const int32_t chunk = static_cast<int32_t>(state.range(2));
    ParticleForRender_cls& f = Frame(n);
    // A new drawer for each call, so no chunk buffers are carried over from another combination of
    // arguments.
    DrawParticleLargeVBO_cls drawer;
    drawer.SetReuse(state.range(3) != 0);
    // The finest split registered is 4000000 / 500000 = 8 chunks, which stays below the 10 given
    // here.
    drawer.SetCacheCapacity(10);
    // The log level is global, so it is saved here and put back after the loop for the benchmarks
    // that follow.
    const wxLogLevel level = wxLog::GetLogLevel();
    wxLog::SetLogLevel(wxLOG_Warning); // the chunk log lines are not what is measured
    for (auto _ : state) {
        BeginView();
        drawer.DrawChunks(
            f, chunk, false, [&] { DrawKind(drawer, f, billboards); }, nullptr);
        EndView();
    }
    wxLog::SetLogLevel(level);
    drawer.SetReuse(false);
    state.counters["fps"] =
        benchmark::Counter(static_cast<double>(state.iterations()), benchmark::Counter::kIsRate);
}

// The same data drawn by one glDrawArrays from buffers filled once.
void BM_BareDrawArrays(benchmark::State& state) {
    const int32_t n = static_cast<int32_t>(state.range(0));
    const bool billboards = state.range(1) != 0;
    ParticleForRender_cls& f = Frame(n);
    // The integer flags the shaders read as "paramBit", all zero because no particle of the cloud
    // has one set.
    std::vector<int32_t> flags(static_cast<size_t>(n), 0);
    GLuint buffers[6] = {};
    glGenBuffers(6, buffers);
    const void* data[6] = {f.mpXYZ.get(),    f.mpSize.get(),   f.mpCurveU.get(),
                           f.mpCurveV.get(), f.mpWeight.get(), flags.data()};
    // Bytes per particle in each buffer: three floats for a position, four bytes for the others.
    // At 4000000 particles the positions take 48 MB.
    const size_t bytes[6] = {12, 4, 4, 4, 4, 4};
    // The upload happens once before the timed loop, so the loop holds only state changes and the
    // draw. That is what makes this the reference for the chunked drawing.
    for (int k = 0; k < 6; ++k) {
        glBindBuffer(GL_ARRAY_BUFFER, buffers[k]);
        glBufferData(GL_ARRAY_BUFFER, static_cast<GLsizeiptr>(bytes[k] * static_cast<size_t>(n)), data[k],
                     GL_STATIC_DRAW);
    }
    ShaderLibrary& lib = *gShaderLibrary;
    for (auto _ : state) {
        BeginView();
        ::glActiveTexture(GL_TEXTURE0);
        ::glBindTexture(GL_TEXTURE_2D, f.mColorTexture);
        ::glEnable(GL_VERTEX_PROGRAM_POINT_SIZE);
        ::glEnable(GL_BLEND);
        ::glBlendFunc(GL_ONE, GL_ONE_MINUS_SRC_ALPHA);
        // The matrices are read back from the fixed-function stacks that BeginView has set, so the
        // programs get the same camera as the chunked runs.
        Matrix44f_cls m, p;
        ::glGetFloatv(GL_MODELVIEW_MATRIX, m.m);
        ::glGetFloatv(GL_PROJECTION_MATRIX, p.m);
        // Starts as a copy of the modelview, then the projection is multiplied into it; m itself
        // must stay unchanged because the billboard parameters need it too.
        Matrix44f_cls mvp = m;
        p.MultiplyInto(mvp);
        GLuint program = 0;
        if (billboards) {
            Matrix44f_cls identity;
            PointBillboardParams params{0, 0, 0, 0, 0, 1, 1, m.m, identity.m, identity.m, m.m, mvp.m};
            lib.UsePointBillboard(&params);
            program = lib.GetProgram(lib.IndexOf("PointBillboard")).mProgram;
        } else {
            PointBasicParams params{0, 0, 0, 0.0f, {0, 0, kWidth, kHeight}};
            lib.UsePointBasic(&params);
            program = lib.GetProgram(lib.IndexOf("PointBasic")).mProgram;
        }
        // The order matches the buffers above. The first name is empty for points, whose program
        // takes its positions from the fixed-function vertex array instead of an attribute.
        const char* names[6] = {
            billboards ? "vertex" : "", "pointSize", "colorCurveS", "colorCurveT", "filterAlpha", "paramBit"};
        GLint locs[6] = {-1, -1, -1, -1, -1, -1};
        if (!billboards) {
            ::glEnableClientState(GL_VERTEX_ARRAY);
            glBindBuffer(GL_ARRAY_BUFFER, buffers[0]);
            ::glVertexPointer(3, GL_FLOAT, 0, nullptr);
        }
        // Points start at 1 because buffer 0 is already bound through glVertexPointer.
        for (int k = billboards ? 0 : 1; k < 6; ++k) {
            locs[k] = glGetAttribLocation(program, names[k]);
            // A location of -1 means the linked program has no such active input, so the buffer is
            // left unbound and the clean-up below passes over it.
            if (locs[k] < 0) continue;
            glEnableVertexAttribArray(static_cast<GLuint>(locs[k]));
            glBindBuffer(GL_ARRAY_BUFFER, buffers[k]);
            if (k == 5)
                glVertexAttribIPointer(static_cast<GLuint>(locs[k]), 1, GL_INT, 0, nullptr);
            else
                glVertexAttribPointer(static_cast<GLuint>(locs[k]), k == 0 ? 3 : 1, GL_FLOAT, GL_FALSE, 0,
                                      nullptr);
        }
        ::glDrawArrays(GL_POINTS, 0, n);
        // Attribute arrays left enabled would still be read by the next draw, which may use
        // another program and other buffers.
        for (GLint loc : locs)
            if (loc >= 0) glDisableVertexAttribArray(static_cast<GLuint>(loc));
        ::glDisableClientState(GL_VERTEX_ARRAY);
        glBindBuffer(GL_ARRAY_BUFFER, 0);
        lib.Unbind();
        EndView();
    }
    glDeleteBuffers(6, buffers);
    state.counters["fps"] =
        benchmark::Counter(static_cast<double>(state.iterations()), benchmark::Counter::kIsRate);
}

// One directional light for the lit sphere programs.
void SetLight() {
    const GLfloat direction[4] = {0.3f, 0.5f, 1.0f, 0.0f};
    const GLfloat white[4] = {1.0f, 1.0f, 1.0f, 1.0f};
    ::glLightfv(GL_LIGHT0, GL_POSITION, direction);
    ::glLightfv(GL_LIGHT0, GL_DIFFUSE, white);
}

// Spheres of the default level and shading (Phong) through the drawer; with
// `warm`, a first frame, which builds the programs, goes unmeasured.
void DrawSpheres(benchmark::State& state, bool warm) {
    ParticleForRender_cls& f = Frame(1000000);
    DrawParticle d;
    // All slots are null: the spheres are drawn without materials of their own.
    const MaterialParticle_cls* slots[kParticleMaterialSlots] = {};
    // One complete frame, shared by the warm-up and the timed loop so that both do exactly the
    // same work.
    auto frame = [&] {
        BeginView();
        SetLight();
        d.DrawSphere(f, 1, 0, 0, 2, false, slots);
        EndView();
    };
    if (warm) frame();
    for (auto _ : state)
        frame();
    state.counters["fps"] =
        benchmark::Counter(static_cast<double>(state.iterations()), benchmark::Counter::kIsRate);
}

void BM_Spheres1M(benchmark::State& state) {
    DrawSpheres(state, true);
}

// The same with instanced draws hidden: one mesh draw per sphere under the
// modelview, as before instancing.
void BM_SpheresOneByOne1M(benchmark::State& state) {
    // The entry point is a global pointer. Null makes the drawer take its path without instancing,
    // and the saved value has to be put back or later benchmarks would run without instancing as
    // well.
    const auto divisor = pglVertexAttribDivisor;
    pglVertexAttribDivisor = nullptr;
    // No warm-up here: a further frame of this kind would double a run that already takes about
    // half a minute.
    DrawSpheres(state, false);
    pglVertexAttribDivisor = divisor;
}

// Compiles one stage and prints the driver's log to stderr if that fails. The shader is returned
// in either case, and the caller deletes it.
GLuint Compile(GLenum type, const char* text) {
    const GLuint shader = glCreateShader(type);
    glShaderSource(shader, 1, &text, nullptr);
    glCompileShader(shader);
    GLint ok = 0;
    glGetShaderiv(shader, GL_COMPILE_STATUS, &ok);
    if (!ok) {
        char log[1024] = {};
        glGetShaderInfoLog(shader, sizeof log, nullptr, log);
        std::fprintf(stderr, "impostor shader: %s\n", log);
    }
    return shader;
}

// The floor of drawing spheres: a bare sprite impostor of the same points,
// sized by projection, lit from the sprite's disc and with the sphere's
// depth, from buffers filled once.
void BM_ImposterBaseline1M(benchmark::State& state) {
    const int32_t n = 1000000;
    ParticleForRender_cls& f = Frame(n);
    // The sprite's size in pixels is the projected diameter plus one pixel of margin. With radius
    // 0.004, pixelsPerUnit 1485 and a depth of 3, it is 2 * 0.004 * 1485 / 3 + 1 = 4.96.
    static const char* const vertexText = R"(#version 330 compatibility
uniform float radius;
uniform float pixelsPerUnit;
in float curveS;
out vec3 centre;
out float s;
void main() {
    vec4 e = gl_ModelViewMatrix * gl_Vertex;
    centre = e.xyz;
    s = curveS;
    gl_Position = gl_ProjectionMatrix * e;
    gl_PointSize = 2.0 * radius * pixelsPerUnit / -e.z + 1.0;
})";
    // Rebuilds the sphere from the sprite: a point of the disc with squared distance d from the
    // centre has the normal's z at sqrt(1 - d), so d = 0.25 gives 0.87. The y is flipped because
    // gl_PointCoord runs downwards. The surface point is projected again for its depth, so that
    // overlapping spheres hide each other along their surfaces and not as flat sprites.
    static const char* const fragmentText = R"(#version 330 compatibility
uniform float radius;
uniform sampler2D table;
in vec3 centre;
in float s;
out vec4 fragColor;
void main() {
    vec2 c = gl_PointCoord * 2.0 - 1.0;
    float d = dot(c, c);
    if (d > 1.0) discard;
    vec3 n = vec3(c.x, -c.y, sqrt(1.0 - d));
    vec4 clip = gl_ProjectionMatrix * vec4(centre + radius * n, 1.0);
    gl_FragDepth = 0.5 * clip.z / clip.w + 0.5;
    vec3 colour = texture(table, vec2(s, 0.125)).rgb;
    fragColor = vec4(colour * max(dot(n, normalize(vec3(0.3, 0.5, 1.0))), 0.0), 1.0);
})";
    const GLuint program = glCreateProgram();
    const GLuint vs = Compile(GL_VERTEX_SHADER, vertexText), fs = Compile(GL_FRAGMENT_SHADER, fragmentText);
    glAttachShader(program, vs);
    glAttachShader(program, fs);
    glLinkProgram(program);
    GLuint buffers[2] = {};
    glGenBuffers(2, buffers);
    glBindBuffer(GL_ARRAY_BUFFER, buffers[0]);
    glBufferData(GL_ARRAY_BUFFER, static_cast<GLsizeiptr>(12 * static_cast<size_t>(n)), f.mpXYZ.get(),
                 GL_STATIC_DRAW);
    glBindBuffer(GL_ARRAY_BUFFER, buffers[1]);
    glBufferData(GL_ARRAY_BUFFER, static_cast<GLsizeiptr>(4 * static_cast<size_t>(n)), f.mpCurveU.get(),
                 GL_STATIC_DRAW);
    const GLint curveLoc = glGetAttribLocation(program, "curveS");
    // As for the spheres, the first frame goes unmeasured.
    bool warm = true;
    // While warm is true, KeepRunning is not called, and the clock starts only at its first call.
    // The first frame therefore stays outside both the time and the iteration count.
    while (warm || state.KeepRunning()) {
        warm = false;
        BeginView();
        float p[16];
        ::glGetFloatv(GL_PROJECTION_MATRIX, p);
        glUseProgram(program);
        // One radius serves the whole cloud, since Frame gives each particle the same size.
        glUniform1f(glGetUniformLocation(program, "radius"), f.mpSize[0]);
        // p[5] is the projection's vertical scale, and clip space is 2 units high, hence half the
        // target's height: a scale of 2.75 gives 0.5 * 2.75 * 1080 = 1485 pixels per unit at depth
        // 1.
        glUniform1f(glGetUniformLocation(program, "pixelsPerUnit"),
                    0.5f * p[5] * static_cast<float>(kHeight));
        glUniform1i(glGetUniformLocation(program, "table"), 0);
        ::glActiveTexture(GL_TEXTURE0);
        ::glBindTexture(GL_TEXTURE_2D, f.mColorTexture);
        ::glEnable(GL_VERTEX_PROGRAM_POINT_SIZE);
        ::glDisable(GL_BLEND); // opaque spheres, whatever ran before
        ::glEnableClientState(GL_VERTEX_ARRAY);
        glBindBuffer(GL_ARRAY_BUFFER, buffers[0]);
        ::glVertexPointer(3, GL_FLOAT, 0, nullptr);
        if (curveLoc >= 0) {
            glBindBuffer(GL_ARRAY_BUFFER, buffers[1]);
            glVertexAttribPointer(static_cast<GLuint>(curveLoc), 1, GL_FLOAT, GL_FALSE, 0, nullptr);
            glEnableVertexAttribArray(static_cast<GLuint>(curveLoc));
        }
        ::glDrawArrays(GL_POINTS, 0, n);
        // The GL state is put back within each frame, so neither the next frame nor a later
        // benchmark inherits the arrays, the point size mode or the program.
        if (curveLoc >= 0) glDisableVertexAttribArray(static_cast<GLuint>(curveLoc));
        ::glDisableClientState(GL_VERTEX_ARRAY);
        ::glDisable(GL_VERTEX_PROGRAM_POINT_SIZE);
        glBindBuffer(GL_ARRAY_BUFFER, 0);
        glUseProgram(0);
        EndView();
    }
    glDeleteBuffers(2, buffers);
    glDeleteProgram(program);
    glDeleteShader(vs);
    glDeleteShader(fs);
    state.counters["fps"] =
        benchmark::Counter(static_cast<double>(state.iterations()), benchmark::Counter::kIsRate);
}

} // namespace

BENCHMARK(BM_ImposterBaseline1M)->Unit(benchmark::kMillisecond)->UseRealTime();
BENCHMARK(BM_Spheres1M)->Unit(benchmark::kMillisecond)->UseRealTime();
// About half a minute per frame: one round is enough.
BENCHMARK(BM_SpheresOneByOne1M)->Unit(benchmark::kMillisecond)->UseRealTime()->Iterations(1);
// The argument names become part of each benchmark's name, as in
// "BM_BareDrawArrays/n:1000000/billboards:0". main builds the same strings to find the results, so
// a change here has to be made there too.
BENCHMARK(BM_BareDrawArrays)
    ->ArgsProduct({{1000000, 4000000}, {0, 1}})
    ->ArgNames({"n", "billboards"})
    ->Unit(benchmark::kMillisecond)
    ->UseRealTime();
// Two values for each of four arguments make 16 runs. The last one, "static", switches the
// drawer's reuse of chunks on or off.
BENCHMARK(BM_Chunked)
    ->ArgsProduct({{1000000, 4000000}, {0, 1}, {500000, 2000000}, {0, 1}})
    ->ArgNames({"n", "billboards", "chunk", "static"})
    ->Unit(benchmark::kMillisecond)
    ->UseRealTime();

int main(int argc, char** argv) {
    if (!benchwindow::Start(argc, argv)) return 1;
    {
        MainController controller;
        // Without its programs the drawer falls back to whole meshes and
        // would be timed doing something else.
        const wxString programs = Platform::JoinPath(AppHooks::GetResourceDir(), "GL/SpherePhong.vert");
        if (!wxFileExists(programs)) {
            std::fprintf(stderr, "no %s: build the runtime_data target\n",
                         static_cast<const char*>(programs.utf8_str()));
            return 1;
        }
        // The benchmarks reach the shader programs through the global gShaderLibrary, so the
        // global objects have to exist before any of them runs.
        CreateGlobalObjects();
        auto* frame = new wxFrame(nullptr, wxID_ANY, "bench", wxDefaultPosition, wxSize(128, 128));
        wxGLAttributes attrs;
        attrs.PlatformDefaults().RGBA().DoubleBuffer().Depth(24).Stencil(8).EndList();
        auto* canvas = new wxGLCanvas(frame, attrs, wxID_ANY, wxDefaultPosition, wxSize(128, 128));
        frame->Show();
        // The window has to be really on screen before a context can be made current on its
        // canvas, so the pending events are handled first.
        wxTheApp->Yield();
        wxGLContextAttrs cattrs;
        // The benchmarks use the matrix stacks, client vertex arrays and "330 compatibility"
        // shaders, none of which a core profile offers.
        cattrs.PlatformDefaults().CompatibilityProfile().EndList();
        auto context = std::make_unique<wxGLContext>(canvas, nullptr, &cattrs);
        if (!context->IsOK() || !canvas->SetCurrent(*context)) {
            std::fprintf(stderr, "no GL context\n");
            return 1;
        }
        // The entry points are looked up only now because that needs a current context, and the
        // meshes and the target below are made through them.
        LoadGLBufferEntryPoints();
        LoadGLEntryPoints(GLEntryPointsMissing);
        BuildProgramMeshes(); // the sphere meshes
        GLFrameBuffer target(kWidth, kHeight, nullptr, "");
        target.MakeFBO(true, false);
        // The target is a local declared after the context, so it is destroyed before it at the
        // end of the block.
        gTarget = &target;
        benchratio::RatioReporter reporter;
        benchmark::RunSpecifiedBenchmarks(&reporter);
        for (const char* n : {"1000000", "4000000"})
            for (const char* b : {"0", "1"}) {
                // Each chunked run is compared with the bare draw of the same count and kind, so
                // one base serves four ratios: two chunk lengths, each with and without reuse.
                const std::string base = std::string("BM_BareDrawArrays/n:") + n + "/billboards:" + b;
                for (const char* chunk : {"500000", "2000000"})
                    for (const char* s : {"0", "1"})
                        reporter.PrintRatio(std::string("BM_Chunked/n:") + n + "/billboards:" + b +
                                                "/chunk:" + chunk + "/static:" + s,
                                            base, "speed at least 0.5 of the bare draw");
            }
        reporter.PrintPairedRatios("BM_Spheres1M", "BM_ImposterBaseline1M", "time at most 1.5");
        reporter.PrintRatio("BM_SpheresOneByOne1M", "BM_Spheres1M", "none: drawing one by one, as before");
        // GL objects are released first, while the context is still current and the global objects
        // that hold them still exist.
        ReleaseGlobalGLObjects();
        DeleteGlobalObjects();
        gTarget = nullptr;
        frame->Destroy();
    }
    // By now the block has ended, so the controller, the context and the target are gone before
    // the GUI library is shut down.
    benchmark::Shutdown();
    wxEntryCleanup();
    return 0;
}
