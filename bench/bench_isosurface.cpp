// Volume work against baselines in one run: the isosurface builder beside
// VTK's flying edges (normals on) on the same voxels at the same worker
// count (when VTK was found at configure time), the per-frame preparation
// (copy, blend at 0.5, downsize by 2) beside memcpy of the output bytes, and
// the DF3 reader beside fread of the same page-cached file. Two fields: a
// few smooth Gaussian blobs and a noisy field with many crossings, both 0 on
// the volume's faces so the periodic wrap adds nothing. The program prints
// each ratio, the triangle counts of both builders and the peak memory.
#include <benchmark/benchmark.h>

#include <sys/resource.h>
#include <unistd.h>

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <cstring>
#include <map>
#include <memory>
#include <string>
#include <vector>

#include <wx/filename.h>
#include <wx/init.h>
#include <wx/log.h>

#include "benchratio.h"
#include "param/clsattributesnapshot.h"
#include "simdata/clsisosurfmesh.h"
#include "simdata/clsobjectstatecopy.h"
#include "simdata/clsvolumeforrender.h"
#include "simdata/clsvolumeformat.h"
#include "simdata/clsvolumesnap.h"

#ifdef MORVALEN_HAVE_VTK
#include <vtkFlyingEdges3D.h>
#include <vtkImageData.h>
#include <vtkNew.h>
#include <vtkPointData.h>
#include <vtkPolyData.h>
#include <vtkSMPTools.h>
#include <vtkUnsignedCharArray.h>
#endif

namespace {

// Times isosurface building, per-frame volume preparation and DF3 reading, each beside a baseline
// from the same run. The inputs are large, so they sit in globals that are made on first use and
// shared by the benchmarks of a group; a later group frees what an earlier one left before it
// makes its own. The surface runs also leave their triangle counts in a map under the run's name.
// main makes the temporary folder before anything runs, then rebuilds the same names to pair up
// times and counts, and at the end releases the globals and removes the folder.
std::string gDir;

enum FieldKind { Smooth = 0, Noisy = 1 };

// The voxels of one field at one size, made on first use; one at a time.
struct FieldCache {
    // Edge length in voxels and kind of the field held; they mean something only while volume is
    // not null, since other benchmarks release the volume alone.
    int n = 0;
    FieldKind kind = Smooth;
    std::unique_ptr<VolumeForRender_cls> volume;
};
FieldCache gField;

// Leaves the wanted field in gField and returns at once if it is already there. The old volume is
// released before the new one is allocated, so two fields are never held together; at n = 512 one
// takes 128 MiB. Pointers into the old voxels are invalid afterwards.
void MakeField(int n, FieldKind kind) {
    if (gField.volume && gField.n == n && gField.kind == kind) return;
    gField.volume.reset();
    auto v = std::make_unique<VolumeForRender_cls>();
    v->nx = v->ny = v->nz = n;
    const size_t total = size_t(n) * n * n;
    v->data8.reset(new uint8_t[total]);
    // Each row is a centre x, y, z and a radius, as fractions of the edge, so the shape is the
    // same at every size. At one radius from its centre a blob has fallen to 1/e, about 0.37.
    const double blobs[4][4] = {{0.35, 0.40, 0.45, 0.12},
                                {0.62, 0.55, 0.50, 0.15},
                                {0.50, 0.30, 0.68, 0.10},
                                {0.45, 0.70, 0.35, 0.11}};
    for (int z = 0; z < n; ++z)
        for (int y = 0; y < n; ++y)
            for (int x = 0; x < n; ++x) {
                // x runs fastest, then y, then z: with n = 128 the voxel (1, 2, 3) is at 1 + 128 *
                // (2 + 128 * 3) = 49409.
                const size_t i = size_t(x) + size_t(n) * (size_t(y) + size_t(n) * z);
                if (x == 0 || y == 0 || z == 0 || x == n - 1 || y == n - 1 || z == n - 1) {
                    v->data8[i] = 0;
                    continue;
                }
                const double px = double(x) / n, py = double(y) / n, pz = double(z) / n;
                double f = 0.0;
                if (kind == Smooth) {
                    for (const auto& b : blobs) {
                        const double d2 =
                            (px - b[0]) * (px - b[0]) + (py - b[1]) * (py - b[1]) + (pz - b[2]) * (pz - b[2]);
                        f += std::exp(-d2 / (b[3] * b[3]));
                    }
                } else {
                    // Five to seven periods per axis at every size.
                    const double k = 2.0 * 3.14159265358979;
                    // Stays between 0.05 and 0.95, so the bytes run from 12 to 242, and it crosses
                    // the 0.5 threshold wherever one of the three sines changes sign.
                    f = 0.5 +
                        0.45 * std::sin(k * 5 * px) * std::sin(k * 6 * py + 1.0) * std::sin(k * 7 * pz + 2.0);
                }
                // Blobs overlap, so their sum can pass 1: a sum of 1.01 would give 257, which does
                // not fit a byte. No lower limit is needed, as both fields are positive here.
                v->data8[i] = static_cast<uint8_t>(std::min(255.0, f * 255.0));
            }
    gField.volume = std::move(v);
    gField.n = n;
    gField.kind = kind;
}

std::map<std::string, int64_t> gTriangles; // by benchmark name

// Shared body of the four builder benchmarks. The field and the first build come before the loop,
// so neither is timed. The name must be the registered function's name, because the key made from
// it at the end is looked up by main.
void RunIsosurface(benchmark::State& state, FieldKind kind, bool weld, const char* name) {
    const int n = static_cast<int>(state.range(0));
    const int threads = static_cast<int>(state.range(1));
    MakeField(n, kind);
    int64_t triangles = 0;
    // One builder rebuilt again and again, as playback does; the threshold
    // moves by less than a voxel value's step so every build runs. The first
    // build, untimed, makes the arrays that playback keeps from frame to frame.
    IsosurfMesh_cls mesh;
    mesh.SetMaxWorkers(threads);
    mesh.Build(*gField.volume, 0.5000001f, weld);
    int64_t i = 0;
    for (auto _ : state) {
        mesh.Build(*gField.volume, (i++ % 2) ? 0.5f : 0.5000001f, weld);
        triangles = mesh.GetTriangleCount();
        benchmark::DoNotOptimize(triangles);
    }
    state.counters["triangles"] = static_cast<double>(triangles);
    // The rate multiplies this count by the number of iterations and divides by the time, so it is
    // the voxels of one pass: 2,097,152 for n = 128.
    state.counters["voxels/s"] = benchmark::Counter(static_cast<double>(int64_t(n) * n * n),
                                                    benchmark::Counter::kIsIterationInvariantRate);
    gTriangles[std::string(name) + "/" + std::to_string(n) + "/" + std::to_string(threads)] = triangles;
}

void BM_Isosurface(benchmark::State& s) {
    RunIsosurface(s, Smooth, false, "BM_Isosurface");
}
void BM_IsosurfaceNoisy(benchmark::State& s) {
    RunIsosurface(s, Noisy, false, "BM_IsosurfaceNoisy");
}
void BM_IsosurfaceWeld(benchmark::State& s) {
    RunIsosurface(s, Smooth, true, "BM_IsosurfaceWeld");
}
void BM_IsosurfaceNoisyWeld(benchmark::State& s) {
    RunIsosurface(s, Noisy, true, "BM_IsosurfaceNoisyWeld");
}

#ifdef MORVALEN_HAVE_VTK
// The counterpart of RunIsosurface, on the same cached field and with the same form of key, so
// that main can set the two side by side.
void RunVtk(benchmark::State& state, FieldKind kind, const char* name) {
    const int n = static_cast<int>(state.range(0));
    const int threads = static_cast<int>(state.range(1));
    MakeField(n, kind);
    // This setting holds for the whole process, not for one filter, so every run sets it anew.
    vtkSMPTools::Initialize(threads);
    vtkNew<vtkUnsignedCharArray> scalars;
    // The image reads the cached voxels in place, so gField.volume must stay as it is until the
    // filter has run for the last time.
    scalars->SetArray(gField.volume->data8.get(), vtkIdType(n) * n * n, 1); // not copied, not owned
    vtkNew<vtkImageData> image;
    image->SetDimensions(n, n, n);
    image->GetPointData()->SetScalars(scalars);
    int64_t triangles = 0;
    // One filter updated again and again, as for the builder: the threshold
    // moves by less than a voxel value's step so every update runs, and the
    // untimed first update makes the output that later ones may reuse.
    vtkNew<vtkFlyingEdges3D> fe;
    fe->SetInputData(image);
    // The threshold is in voxel values here: 0.5 * 255 = 127.5. It lies between two byte values,
    // so no voxel sits exactly on the surface.
    fe->SetValue(0, 127.5);
    fe->ComputeNormalsOn();
    fe->ComputeGradientsOff();
    fe->ComputeScalarsOff();
    fe->Update();
    int64_t i = 0;
    for (auto _ : state) {
        // 0.5000001 * 255 = 127.5000255, so these are the builder's two thresholds in voxel
        // values. Both lie between 127 and 128 and cut the same edges.
        fe->SetValue(0, (i++ % 2) ? 127.5 : 127.5000255);
        fe->Update();
        triangles = fe->GetOutput()->GetNumberOfPolys();
        benchmark::DoNotOptimize(triangles);
    }
    state.counters["triangles"] = static_cast<double>(triangles);
    state.counters["voxels/s"] = benchmark::Counter(static_cast<double>(int64_t(n) * n * n),
                                                    benchmark::Counter::kIsIterationInvariantRate);
    gTriangles[std::string(name) + "/" + std::to_string(n) + "/" + std::to_string(threads)] = triangles;
}
void BM_VtkFlyingEdges(benchmark::State& s) {
    RunVtk(s, Smooth, "BM_VtkFlyingEdges");
}
void BM_VtkFlyingEdgesNoisy(benchmark::State& s) {
    RunVtk(s, Noisy, "BM_VtkFlyingEdgesNoisy");
}
#endif

// ---- preparation ------------------------------------------------------------------

struct PrepareInput {
    // Two steps of the same size and depth; a is the source of the plain copies and b is the
    // second input of the blend.
    std::unique_ptr<VolumeSnap_cls> a, b;
    std::unique_ptr<uint8_t[]> out; // memcpy's destination
};
std::unique_ptr<PrepareInput> gPrepare;
int gPrepareBits = 0;

// Returns the pair of 512-cubed steps for 8 or 16 bits and makes it only when the depth changes.
// The reference holds until a call with the other depth or until MakeDf3 frees the inputs. Each
// array takes 128 MiB at 8 bits and 256 MiB at 16, which is why the old set goes first.
PrepareInput& Inputs(int bits) {
    if (gPrepare && gPrepareBits == bits) return *gPrepare;
    gPrepare.reset();
    gField.volume.reset(); // room for the steps
    auto p = std::make_unique<PrepareInput>();
    const int n = 512;
    for (auto* s : {&p->a, &p->b}) {
        s->reset(new VolumeSnap_cls(nullptr, 0));
        VolumeSnap_cls& r = **s;
        // Size and depth have to be set before AllocateBuffers, which takes no arguments; the fill
        // loop then tests data16 to see which array it has.
        r.nx = r.ny = r.nz = n;
        r.is16 = bits == 16;
        r.AllocateBuffers();
        const size_t total = size_t(n) * n * n;
        // A repeating pattern cut to the voxel's width, with b ahead of a by 7 so that the blend
        // has two different inputs. At 8 bits, i = 20 gives 260, stored as 4, in a and 267, stored
        // as 11, in b.
        for (size_t i = 0; i < total; ++i) {
            if (r.data16)
                r.data16[i] = static_cast<uint16_t>(i * 40503u + (s == &p->b ? 7 : 0));
            else
                r.data8[i] = static_cast<uint8_t>(i * 13u + (s == &p->b ? 7 : 0));
        }
        r.loadedPath = s == &p->a ? "a" : "b";
    }
    p->out.reset(new uint8_t[size_t(n) * n * n * (bits / 8)]);
    // Writing the destination once has its pages mapped before timing; otherwise the first memcpy
    // would pay for the page faults.
    std::memset(p->out.get(), 1, size_t(n) * n * n * (bits / 8));
    gPrepare = std::move(p);
    gPrepareBits = bits;
    return *gPrepare;
}

// Builds a state with one downsizing attribute, its validity 1 and its three factors 2. The caller
// gives the state away, so BM_PrepareDownsize makes a new one for every call, and that small cost
// is part of its time.
std::unique_ptr<ObjectStateCopy_cls> DownsizeBy2() {
    auto state = std::make_unique<ObjectStateCopy_cls>();
    auto a = std::make_unique<AttributeSnapshot>();
    a->mClassName.mValue = "VolumeDownsize_cls";
    for (const char* key : {"Validity=", "DownsizeX=", "DownsizeY=", "DownsizeZ="})
        a->mSettings.AddOwnedItem(ConfItemKind_Int, key, key[0] == 'V' ? "1" : "2", wxString());
    state->attributes.push_back(std::move(a));
    return state;
}

// The baseline of the three preparation benchmarks: one whole step of 128 or 256 MiB copied on the
// calling thread.
void BM_Memcpy(benchmark::State& state) {
    const int bits = static_cast<int>(state.range(0));
    PrepareInput& in = Inputs(bits);
    const size_t bytes = size_t(512) * 512 * 512 * (bits / 8);
    const void* src = bits == 16 ? static_cast<const void*>(in.a->data16.get()) : in.a->data8.get();
    for (auto _ : state) {
        std::memcpy(in.out.get(), src, bytes);
        // Makes the compiler treat the copied bytes as read, so it cannot drop the copy.
        benchmark::ClobberMemory();
    }
    state.SetBytesProcessed(state.iterations() * static_cast<int64_t>(bytes));
}

void BM_PrepareCopy(benchmark::State& state) {
    PrepareInput& in = Inputs(static_cast<int>(state.range(0)));
    VolumeForRender_cls r;
    r.Prepare(in.a.get(), nullptr, 0, 0.0, nullptr, true, 0.0); // buffers made before timing
    for (auto _ : state)
        r.Prepare(in.a.get(), nullptr, 0, 0.0, nullptr, true, 0.0);
}

// Differs from BM_PrepareCopy in the second step and the weight 0.5. The call before the loop uses
// the same arguments as the timed ones, so the buffers already fit.
void BM_PrepareBlend(benchmark::State& state) {
    PrepareInput& in = Inputs(static_cast<int>(state.range(0)));
    VolumeForRender_cls r;
    r.Prepare(in.a.get(), in.b.get(), 0, 0.5, nullptr, true, 0.0);
    for (auto _ : state)
        r.Prepare(in.a.get(), in.b.get(), 0, 0.5, nullptr, true, 0.0);
}

void BM_PrepareDownsize(benchmark::State& state) {
    PrepareInput& in = Inputs(static_cast<int>(state.range(0)));
    VolumeForRender_cls r;
    r.Prepare(in.a.get(), nullptr, 0, 0.0, DownsizeBy2(), true, 0.0);
    for (auto _ : state)
        r.Prepare(in.a.get(), nullptr, 0, 0.0, DownsizeBy2(), true, 0.0);
}

// ---- reading ----------------------------------------------------------------------

std::string gDf3Path;
// Shared by the reading benchmarks and kept between them; MakeDf3 fills both and main releases
// them.
std::unique_ptr<VolumeSnap_cls> gDf3Snap;
std::unique_ptr<uint16_t[]> gFreadBuffer;

// Writes the test file and sets up the reader once; a path that is not empty marks this as done.
// It needs gDir to be set, and it frees the inputs of the other groups first, since the snapshot
// and the fread buffer take 256 MiB each.
void MakeDf3() {
    if (!gDf3Path.empty()) return;
    gPrepare.reset();
    gField.volume.reset();
    gDf3Path = gDir + "/vol.df3";
    const int n = 512;
    FILE* f = std::fopen(gDf3Path.c_str(), "wb");
    // Three sizes of two bytes each, high byte first: 2 * 256 + 0 = 512.
    const unsigned char header[6] = {2, 0, 2, 0, 2, 0};
    std::fwrite(header, 1, 6, f);
    std::vector<unsigned char> row(size_t(n) * 2);
    for (int r = 0; r < n * n; ++r) {
        for (int x = 0; x < n; ++x) {
            // Voxels are also stored high byte first, as the row number and then x, each modulo
            // 256. Voxel 513 is row 1, x = 1, so it reads 256 + 1 = 257, the value BM_ReadDF3
            // checks.
            row[2 * x] = static_cast<unsigned char>(r);
            row[2 * x + 1] = static_cast<unsigned char>(x);
        }
        std::fwrite(row.data(), 1, row.size(), f);
    }
    std::fclose(f);
    VolumeFormat_cls format(nullptr, "V");
    gDf3Snap = std::make_unique<VolumeSnap_cls>(nullptr, 0);
    gDf3Snap->SetFileName(gDf3Path);
    gDf3Snap->SetPath(format, false);
    gFreadBuffer.reset(new uint16_t[size_t(n) * n * n]);
    // As with memcpy's destination, the pages are touched here so that the first timed fread does
    // not have to map them.
    std::memset(gFreadBuffer.get(), 0, size_t(n) * n * n * 2);
}

// Baseline for the DF3 reader: the voxel bytes go into a ready buffer as they are in the file.
// Opening, seeking past the six header bytes and closing are all timed.
void BM_FreadDF3(benchmark::State& state) {
    MakeDf3();
    const size_t bytes = size_t(512) * 512 * 512 * 2;
    for (auto _ : state) {
        FILE* f = std::fopen(gDf3Path.c_str(), "rb");
        std::fseek(f, 6, SEEK_SET);
        const size_t got = std::fread(gFreadBuffer.get(), 1, bytes, f);
        std::fclose(f);
        if (got != bytes) state.SkipWithError("short read");
        benchmark::ClobberMemory();
    }
    state.SetBytesProcessed(state.iterations() * static_cast<int64_t>(bytes));
}

void BM_ReadDF3(benchmark::State& state) {
    MakeDf3();
    VolumeFormat_cls format(nullptr, "V");
    for (auto _ : state) {
        // The buffer is taken as stale, so every iteration reads the file again.
        gDf3Snap->loadedPath.clear();
        auto copy = format.MakeCopy();
        if (!gDf3Snap->ReadData(copy, 0)) state.SkipWithError("no read");
        benchmark::DoNotOptimize(gDf3Snap->data16[12345]);
    }
    // One voxel is compared after the loop, so the check costs no measured time.
    if (!gDf3Snap->data16 || gDf3Snap->data16[513] != 257) state.SkipWithError("wrong voxels");
    state.SetBytesProcessed(state.iterations() * int64_t(512) * 512 * 512 * 2);
}

// The read of a step met for the first time: its buffer is made anew, as
// when playback reaches a step the memory limit had let go.
void BM_ReadDF3NewStep(benchmark::State& state) {
    MakeDf3();
    VolumeFormat_cls format(nullptr, "V");
    for (auto _ : state) {
        // Both the release of the old buffer and the making of the new one fall inside the timing,
        // which is the difference from BM_ReadDF3.
        gDf3Snap->FreeData();
        gDf3Snap->loadedPath.clear();
        auto copy = format.MakeCopy();
        if (!gDf3Snap->ReadData(copy, 0)) state.SkipWithError("no read");
        benchmark::DoNotOptimize(gDf3Snap->data16[12345]);
    }
    state.SetBytesProcessed(state.iterations() * int64_t(512) * 512 * 512 * 2);
}

// Nine runs per benchmark, named /size/workers. The worker count is the inner loop, so in
// registration order one cached field serves three runs in a row. Wall-clock time is used because
// the main thread's processor time would miss the work of the other threads.
void IsoArgs(benchmark::internal::Benchmark* b) {
    for (int n : {128, 256, 512})
        for (int t : {1, 4, 6})
            b->Args({n, t});
    b->Unit(benchmark::kMillisecond)->UseRealTime();
}

BENCHMARK(BM_Isosurface)->Apply(IsoArgs);
#ifdef MORVALEN_HAVE_VTK
BENCHMARK(BM_VtkFlyingEdges)->Apply(IsoArgs);
#endif
BENCHMARK(BM_IsosurfaceWeld)->Apply(IsoArgs);
BENCHMARK(BM_IsosurfaceNoisy)->Apply(IsoArgs);
#ifdef MORVALEN_HAVE_VTK
BENCHMARK(BM_VtkFlyingEdgesNoisy)->Apply(IsoArgs);
#endif
BENCHMARK(BM_IsosurfaceNoisyWeld)->Apply(IsoArgs);
BENCHMARK(BM_Memcpy)->Arg(8)->Arg(16)->Unit(benchmark::kMillisecond)->UseRealTime();
BENCHMARK(BM_PrepareCopy)->Arg(8)->Arg(16)->Unit(benchmark::kMillisecond)->UseRealTime();
BENCHMARK(BM_PrepareBlend)->Arg(8)->Arg(16)->Unit(benchmark::kMillisecond)->UseRealTime();
BENCHMARK(BM_PrepareDownsize)->Arg(8)->Arg(16)->Unit(benchmark::kMillisecond)->UseRealTime();
BENCHMARK(BM_FreadDF3)->Unit(benchmark::kMillisecond)->UseRealTime();
BENCHMARK(BM_ReadDF3)->Unit(benchmark::kMillisecond)->UseRealTime();
BENCHMARK(BM_ReadDF3NewStep)->Unit(benchmark::kMillisecond)->UseRealTime();

} // namespace

int main(int argc, char** argv) {
    wxInitializer init;
    wxLog::EnableLogging(false);
    benchmark::Initialize(&argc, argv);
    // mkdtemp writes the folder's name over the X characters, so this has to be a writable array
    // and not a pointer to a literal.
    char tmpl[] = "/tmp/morvalen-bench-XXXXXX";
    const char* d = mkdtemp(tmpl);
    gDir = d ? d : "/tmp";
    benchratio::RatioReporter reporter;
    benchmark::RunSpecifiedBenchmarks(&reporter);
    // Each entry beside flying edges at the same size and worker count, and
    // beside itself on one worker (more workers must never be slower), pair
    // by pair of interleaved repetitions.
    for (const char* field : {"", "Noisy"})
        for (int n : {128, 256, 512})
            for (int t : {1, 4, 6}) {
                // These strings must match both the registered run names and the keys of
                // gTriangles: size 256 on 4 workers gives /256/4.
                const std::string args = "/" + std::to_string(n) + "/" + std::to_string(t);
                const std::string one = "/" + std::to_string(n) + "/1";
                const std::string ours = std::string("BM_Isosurface") + field + args;
                const std::string welded = std::string("BM_Isosurface") + field + "Weld" + args;
                const std::string vtk = std::string("BM_VtkFlyingEdges") + field + args;
                reporter.PrintPairedRatios(ours, vtk, "time at most 1.0");
                reporter.PrintPairedRatios(welded, vtk, "time at most 1.5");
                // With one worker the run would be compared with itself.
                if (t > 1) {
                    reporter.PrintPairedRatios(ours, std::string("BM_Isosurface") + field + one,
                                               "time at most 1.0");
                    reporter.PrintPairedRatios(welded, std::string("BM_Isosurface") + field + "Weld" + one,
                                               "time at most 1.0");
                }
                // count is asked first because indexing a map adds missing keys; an entry is
                // missing when VTK was not built in or a filter left the run out. The last test
                // keeps the division from zero. Counts of 1000 and 1010 print as 0.990 % apart.
                if (gTriangles.count(ours) && gTriangles.count(vtk) && gTriangles[vtk] > 0)
                    std::printf("triangles %s %lld, %s %lld (%.3f %% apart)\n", ours.c_str(),
                                static_cast<long long>(gTriangles[ours]), vtk.c_str(),
                                static_cast<long long>(gTriangles[vtk]),
                                100.0 * std::fabs(double(gTriangles[ours] - gTriangles[vtk])) /
                                    gTriangles[vtk]);
            }
    for (const char* bits : {"8", "16"}) {
        const std::string base = std::string("BM_Memcpy/") + bits;
        // A speed of 0.8 allows 1 / 0.8 = 1.25 times memcpy's time, and the blend's 0.4 allows 2.5
        // times.
        reporter.PrintRatio(std::string("BM_PrepareCopy/") + bits, base, "speed at least 0.8");
        reporter.PrintRatio(std::string("BM_PrepareBlend/") + bits, base, "speed at least 0.4");
        reporter.PrintRatio(std::string("BM_PrepareDownsize/") + bits, base, "for the record");
    }
    reporter.PrintRatio("BM_ReadDF3", "BM_FreadDF3", "speed at least 0.7");
    reporter.PrintRatio("BM_ReadDF3NewStep", "BM_FreadDF3", "for the record: a fresh buffer");
    rusage usage{};
    getrusage(RUSAGE_SELF, &usage);
    // Linux gives ru_maxrss in KiB. It is the highest value since the process began, so it covers
    // all the benchmarks that ran and not one of them.
    std::printf("peak resident memory: %ld MiB\n", usage.ru_maxrss / 1024);
    // Globals would otherwise be destroyed after main returns, when init has already shut the wx
    // library down.
    gDf3Snap.reset();
    gFreadBuffer.reset();
    gPrepare.reset();
    gField.volume.reset();
    benchmark::Shutdown();
    wxFileName::Rmdir(gDir, wxPATH_RMDIR_RECURSIVE);
    return 0;
}
