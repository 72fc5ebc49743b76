// The booleans: volume masks of 256^3 and 512^3 voxels with a box and a
// sphere (object targets, a primitive sphere and a 10k-triangle mesh sphere,
// at 128^3 and 256^3, where each voxel runs the inside test), beside the
// gather bound of the same grid in the same run: a memset of the mask plus
// one multiply pass over the voxels. Then the particle boolean on 10M
// particles with a sphere and the mesh target, beside a plain pass over the
// same arrays (positions read, weights written).
// Printed ratios (speed of the mask over the speed of the bound): target at
// least 0.5 for box and sphere; the others are reported.
#include <algorithm>
#include <cmath>
#include <cstdio>
#include <cstring>
#include <memory>
#include <string>
#include <thread>
#include <vector>

#include <benchmark/benchmark.h>
#include <wx/filename.h>
#include <wx/init.h>

#include "app/clsmaincontroller.h"
#include "benchratio.h"
#include "misc/clsglobalobjects.h"
#include "modifier/clsbooleanmodifier.h"
#include "modifier/clsparticlebooleanexe.h"
#include "param/clsattributesnapshot.h"
#include "param/clsparamgroup.h"
#include "sceneobj/object/clsprimitive.h"
#include "sceneobj/object/clswavefrontmesh.h"
#include "simdata/clsbooleantarget.h"

namespace {

constexpr int32_t k10M = 10000000;

// A UV sphere of radius 1 with about 2 * slices * (stacks - 1) triangles.
std::string SphereText(int slices, int stacks) {
    std::string s;
    const double pi = 3.14159265358979323846;
    // The rings run from pole to pole with both ends included, so 100 slices and 51 stacks give 52
    // rings of 100 vertices, 5200 in total. The vertices of a pole ring share one position.
    for (int i = 0; i <= stacks; ++i)
        for (int j = 0; j < slices; ++j) {
            const double th = pi * i / stacks, ph = 2 * pi * j / slices;
            char line[96];
            std::snprintf(line, sizeof line, "v %.6f %.6f %.6f\n", std::sin(th) * std::cos(ph),
                          std::sin(th) * std::sin(ph), std::cos(th));
            s += line;
        }
    // OBJ numbers vertices from 1, and the modulo closes the ring: with 100 slices v(1, 99) is
    // 200, and v(1, 100) is 101 again, the same as v(1, 0).
    auto v = [slices](int i, int j) { return i * slices + (j % slices) + 1; };
    for (int i = 0; i < stacks; ++i)
        for (int j = 0; j < slices; ++j) {
            // A quad that touches a pole has two coincident corners, so one of its two triangles
            // has no area. That leaves 2 * 100 * 50 = 10000 real triangles for 100 slices and 51
            // stacks.
            s += "f " + std::to_string(v(i, j)) + " " + std::to_string(v(i + 1, j)) + " " +
                 std::to_string(v(i + 1, j + 1)) + " " + std::to_string(v(i, j + 1)) + "\n";
        }
    return s;
}

class PrimitiveSphere : public InsideTest_cls {
public:
    bool Contains(float x, float y, float z, int32_t*) const override {
        return Primitive_cls::ShapeContains(Primitive_cls::TypeIndexOf("Sphere"), x, y, z);
    }
};

class MeshSphere : public InsideTest_cls {
public:
    MeshSphere() {
        mMesh.LoadObjText(SphereText(100, 51), "", 0, false);
        mMesh.BuildQuadtree();
    }
    // The inside test works in memory the caller provides: one int32_t per mesh vertex. Contains
    // passes this same count on to the mesh, so a shorter scratch array would break its contract.
    int32_t ScratchCount() const override { return mMesh.GetVertexCount(); }
    bool Contains(float x, float y, float z, int32_t* scratch) const override {
        return mMesh.Contains(x, y, z, ScratchCount(), scratch);
    }
    int32_t Triangles() const { return mMesh.GetTriangleCount(); }

private:
    WavefrontMesh mMesh;
};

// Built on the first call and kept until the program ends. main prints the triangle count before
// the benchmarks start, so loading the mesh and building its quadtree fall outside the timed
// loops.
const MeshSphere& Mesh() {
    static const MeshSphere mesh;
    return mesh;
}

// Turns the two choices into the text form the modifier's settings take, then takes a snapshot of
// them. The target is put in afterwards and may be null, as it is for the box and the sphere,
// which need no object.
std::unique_ptr<AttributeSnapshot> Entry(int type, int shape,
                                         const std::shared_ptr<BooleanTarget_cls>& target) {
    BooleanModifier_cls b("VolumeBoolean_cls", "B", "V");
    b.mBooleanType.SetValue(wxString::Format("%d", type));
    b.mBooleanShape.SetValue(wxString::Format("%d", shape));
    b.FindParamGroup("X Min/Max")->SetInitialValues(0.2, 0.8, 0, 0);
    b.FindParamGroup("Y Min/Max")->SetInitialValues(0.1, 0.9, 0, 0);
    // The square of this radius is the 0.81 that BM_ParticleBound compares with; change both
    // together, or the bound zeroes a different share of the particles.
    b.FindParamGroup("Radius")->SetInitialValues(0.9, 0, 0, 0);
    auto s = std::make_unique<AttributeSnapshot>();
    b.MakeSnapshot(*s);
    s->target = target;
    return s;
}

struct Grid {
    int32_t n = 0;
    std::vector<unsigned char> mask;
    std::vector<uint16_t> voxels;
};

// One grid is shared by the mask benchmarks and refilled when the size changes, so a reference
// from an earlier call sees the new size too. For an unchanged n the voxels keep what the last run
// left in them.
Grid& GridOf(int32_t n) {
    static Grid grid;
    if (grid.n != n) {
        grid.n = n;
        // The first factor is widened so the whole product is computed in size_t; in 32-bit int it
        // would overflow from n = 1291 on.
        const size_t count = size_t(n) * n * n;
        grid.mask.assign(count, 1);
        grid.voxels.assign(count, 7);
    }
    return grid;
}

std::shared_ptr<BooleanTarget_cls> TargetOf(int kind) {
    auto t = std::make_shared<BooleanTarget_cls>();
    t->found = true;
    // The inverse takes a point into the target's own space, so a scale of 1.2 shrinks the target
    // to 1 / 1.2, about 0.83. A point at 0.80 on an axis maps to 0.96, inside a unit sphere, and
    // one at 0.85 maps to 1.02, outside.
    t->inverse.m[0] = t->inverse.m[5] = t->inverse.m[10] = 1.2; // a slightly smaller target
    if (kind == 0) t->inside = std::make_shared<PrimitiveSphere>();
    // The empty deleter keeps the shared pointer from deleting the mesh, which is a static object
    // owned by Mesh().
    if (kind == 1) t->inside = std::shared_ptr<const InsideTest_cls>(&Mesh(), [](const InsideTest_cls*) {});
    return t;
}

// Box (0), sphere (1), primitive (2), mesh (3): "Intersect" over a fresh mask.
void BM_Mask(benchmark::State& st) {
    const int32_t n = int32_t(st.range(0));
    const int shape = int(st.range(1));
    Grid& g = GridOf(n);
    // Arguments 2 and 3 both use boolean shape 2 and differ in the target: argument 3 becomes
    // TargetOf(1), the mesh. The setup stays outside the loop and is not timed.
    auto entry = Entry(0, shape < 2 ? shape : 2, shape < 2 ? nullptr : TargetOf(shape - 2));
    const Matrix44d_cls identity;
    for (auto _ : st) {
        // Without the reset a later iteration would start from a mask that is already cut. The
        // bound does the same memset, so its cost is on both sides of the ratio.
        std::memset(g.mask.data(), 1, g.mask.size());
        if (shape == 0)
            BooleanModifier_cls::MaskBox(*entry, g.mask.data(), n, n, n, 0.0);
        else if (shape == 1)
            BooleanModifier_cls::MaskSphere(*entry, g.mask.data(), n, n, n, 0.0);
        else
            BooleanModifier_cls::MaskObject(*entry, g.mask.data(), n, n, n, identity, entry->target->inverse);
        // The gather is timed with the mask because the bound also pays for a pass over the
        // voxels.
        GatherVolumeBoolean(nullptr, g.voxels.data(), g.mask.data(), n, n, n);
        benchmark::ClobberMemory();
    }
    st.SetItemsProcessed(st.iterations() * int64_t(n) * n * n);
}

// The gather bound: a memset of the mask and one multiply pass, one thread.
void BM_MaskBound(benchmark::State& st) {
    const int32_t n = int32_t(st.range(0));
    Grid& g = GridOf(n);
    const size_t count = g.mask.size();
    for (auto _ : st) {
        std::memset(g.mask.data(), 1, count);
        uint16_t* v = g.voxels.data();
        const unsigned char* m = g.mask.data();
        // The mask holds ones here, so the voxels keep their values while the loads, the multiply
        // and the stores are still paid for.
        for (size_t i = 0; i < count; ++i)
            v[i] = static_cast<uint16_t>(v[i] * m[i]);
        benchmark::ClobberMemory();
    }
    st.SetItemsProcessed(st.iterations() * int64_t(count));
}

struct Particles {
    std::vector<float> xyz, weight;
};

Particles& ParticlesOf() {
    static Particles p;
    // Empty weights mark the first call; later calls reuse the same arrays, about 160 MB in total.
    if (p.weight.empty()) {
        p.xyz.resize(size_t(3) * k10M);
        p.weight.assign(size_t(k10M), 1.0f);
        uint32_t r = 12345;
        for (float& c : p.xyz) {
            // The fixed seed gives the same particles in each run. The top 24 bits fit a float
            // exactly, so the quotient lies in [0, 1) and the coordinate in [-1.2, 1.2), which
            // puts particles both inside and outside the targets.
            r = r * 1664525u + 1013904223u;
            c = float(r >> 8) / float(1 << 24) * 2.4f - 1.2f;
        }
    }
    return p;
}

// Sphere (1) or the mesh target (2) with "Difference".
void BM_ParticleBoolean(benchmark::State& st) {
    const int shape = int(st.range(0));
    Particles& p = ParticlesOf();
    auto entry = Entry(1, shape, shape == 2 ? TargetOf(1) : nullptr);
    // Made once before the loop, so the timing covers Execute and the refill of the weights, not
    // this setup.
    const ParticleBooleanExe_cls exe(*entry, 0.0, Matrix44d_cls());
    for (auto _ : st) {
        std::fill(p.weight.begin(), p.weight.end(), 1.0f);
        exe.Execute(p.weight.data(), p.xyz.data(), k10M, false);
        benchmark::ClobberMemory();
    }
    st.SetItemsProcessed(st.iterations() * k10M);
}

// Reads the positions and writes the weights once, on the same workers'
// count of threads as the boolean (hardware threads, at most 6).
void BM_ParticleBound(benchmark::State& st) {
    Particles& p = ParticlesOf();
    // hardware_concurrency() may return 0 when the count is unknown, hence the lower limit of 1;
    // 16 hardware threads give 6 workers.
    const int threads = int(std::min(6u, std::max(1u, std::thread::hardware_concurrency())));
    for (auto _ : st) {
        std::fill(p.weight.begin(), p.weight.end(), 1.0f);
        std::vector<std::thread> pool;
        for (int w = 0; w < threads; ++w)
            pool.emplace_back([&, w] {
                // Neighbouring ranges share their boundary, so no particle is skipped or done
                // twice: with 6 threads worker 0 takes 0 to 1666666 and worker 1 starts at
                // 1666666. The workers write disjoint elements and need no lock.
                const int64_t s = int64_t(k10M) * w / threads, e = int64_t(k10M) * (w + 1) / threads;
                for (int64_t i = s; i < e; ++i) {
                    const float* q = &p.xyz[size_t(3 * i)];
                    if (q[0] * q[0] + q[1] * q[1] + q[2] * q[2] < 0.81f) p.weight[size_t(i)] = 0.0f;
                }
            });
        for (auto& t : pool)
            t.join();
        benchmark::ClobberMemory();
    }
    st.SetItemsProcessed(st.iterations() * k10M);
}

} // namespace

// UseRealTime measures wall time, which counts work done on other threads, and adds "/real_time"
// to the names that main looks up. A size used by BM_Mask needs a bound of the same size here.
BENCHMARK(BM_MaskBound)->Arg(128)->Arg(256)->Arg(512)->Unit(benchmark::kMillisecond)->UseRealTime();
BENCHMARK(BM_Mask)
    ->Args({256, 0})
    ->Args({512, 0})
    ->Args({256, 1})
    ->Args({512, 1})
    ->Args({128, 2})
    ->Args({256, 2})
    ->Args({128, 3})
    ->Args({256, 3})
    ->Unit(benchmark::kMillisecond)
    ->UseRealTime();
BENCHMARK(BM_ParticleBound)->Unit(benchmark::kMillisecond)->UseRealTime();
BENCHMARK(BM_ParticleBoolean)->Arg(1)->Arg(2)->Unit(benchmark::kMillisecond)->UseRealTime();

int main(int argc, char** argv) {
    wxInitializer init;
    benchmark::Initialize(&argc, argv);
    const wxString settings = wxFileName::CreateTempFileName("mvbench");
    // CreateTempFileName leaves an empty file behind, which has to go before a directory can take
    // its name.
    wxRemoveFile(settings);
    wxMkdir(settings);
    MainController controller;
    controller.mSettingsDir = settings;
    CreateGlobalObjects();
    std::printf("mesh target: %d triangles\n", Mesh().Triangles());
    benchratio::RatioReporter reporter;
    benchmark::RunSpecifiedBenchmarks(&reporter);
    std::printf("\nhardware threads: %u\n", std::thread::hardware_concurrency());
    // Pairs a mask run with the bound of the same grid size. The strings must match the registered
    // arguments, so "256/3" is the mesh at 256^3, set against bound "256".
    const struct {
        const char* args;
        const char* bound;
        const char* target;
    } pairs[] = {
        {"256/0", "256", "speed at least 0.5 (box)"},
        {"512/0", "512", "speed at least 0.5 (box)"},
        {"256/1", "256", "speed at least 0.5 (sphere)"},
        {"512/1", "512", "speed at least 0.5 (sphere)"},
        {"128/2", "128", "reported (primitive)"},
        {"256/2", "256", "reported (primitive)"},
        {"128/3", "128", "reported (mesh)"},
        {"256/3", "256", "reported (mesh)"},
    };
    for (const auto& p : pairs)
        reporter.PrintRatio(std::string("BM_Mask/") + p.args + "/real_time",
                            std::string("BM_MaskBound/") + p.bound + "/real_time", p.target);
    reporter.PrintRatio("BM_ParticleBoolean/1/real_time", "BM_ParticleBound/real_time", "reported (sphere)");
    reporter.PrintRatio("BM_ParticleBoolean/2/real_time", "BM_ParticleBound/real_time", "reported (mesh)");
    benchmark::Shutdown();
    DeleteGlobalObjects();
    wxFileName::Rmdir(settings, wxPATH_RMDIR_RECURSIVE);
    return 0;
}
