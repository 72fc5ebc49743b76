#include <gtest/gtest.h>

#include <algorithm>
#include <array>
#include <cstdint>
#include <cmath>
#include <functional>
#include <map>
#include <memory>
#include <set>
#include <string>
#include <tuple>
#include <vector>

#include "common/logcapture.h"
#include "common/tempdir.h"
#include "sceneobj/object/clswavefrontmesh.h"
#include "simdata/clsisosurfmesh.h"
#include "simdata/clsmarchingcubestables.h"
#include "simdata/clsobjectstatecopy.h"
#include "simdata/clsvolumeforrender.h"
#include "simdata/clsvolumesnap.h"

namespace {

// A prepared volume of n^3 voxels (nx x n x n with nx) whose value is
// value(x, y, z).
std::unique_ptr<VolumeForRender_cls> Volume(int n, bool wide, const std::function<int(int, int, int)>& value,
                                            const char* path = "v", int nx = 0) {
    VolumeSnap_cls step(nullptr, 0);
    step.nx = nx > 0 ? nx : n;
    step.ny = step.nz = n;
    step.is16 = wide ? 1 : 0;
    step.AllocateBuffers();
    size_t i = 0;
    for (int z = 0; z < n; ++z)
        for (int y = 0; y < n; ++y)
            for (int x = 0; x < step.nx; ++x, ++i) {
                if (wide)
                    step.data16[i] = static_cast<uint16_t>(value(x, y, z));
                else
                    step.data8[i] = static_cast<uint8_t>(value(x, y, z));
            }
    step.loadedPath = path;
    auto r = std::make_unique<VolumeForRender_cls>();
    r->Prepare(&step, nullptr, 0, 0.0, nullptr, false, 0.0);
    return r;
}

// A distance field around the middle: 127.5 on the sphere of radius r,
// rising 16 per voxel inwards.
int Sphere(int x, int y, int z, int n, double r) {
    const double c = n / 2.0;
    const double d = std::sqrt((x - c) * (x - c) + (y - c) * (y - c) + (z - c) * (z - c));
    return static_cast<int>(std::lround(std::min(255.0, std::max(0.0, 127.5 + (r - d) * 16))));
}

using Point = std::array<float, 3>;

std::vector<std::array<Point, 3>> Triangles(const IsosurfMesh_cls& m) {
    std::vector<std::array<Point, 3>> out;
    for (int b = 0; b < IsosurfMesh_cls::kBlocks; ++b) {
        const IsosurfMesh_cls::Block& k = m.GetBlock(b);
        for (int t = 0; t < k.triangleCount; ++t) {
            std::array<Point, 3> tri;
            for (int c = 0; c < 3; ++c) {
                const size_t v = static_cast<size_t>(k.indices[static_cast<size_t>(3 * t + c)]) * 3;
                tri[c] = {k.vertices[v], k.vertices[v + 1], k.vertices[v + 2]};
            }
            out.push_back(tri);
        }
    }
    return out;
}

// Both meshes hold the same blocks, bit for bit.
void ExpectSameBlocks(const IsosurfMesh_cls& got, const IsosurfMesh_cls& want) {
    for (int b = 0; b < IsosurfMesh_cls::kBlocks; ++b) {
        const IsosurfMesh_cls::Block& r = got.GetBlock(b);
        const IsosurfMesh_cls::Block& f = want.GetBlock(b);
        ASSERT_EQ(r.triangleCount, f.triangleCount) << b;
        ASSERT_EQ(r.floatCount, f.floatCount) << b;
        ASSERT_EQ(r.vertices, f.vertices) << b;
        ASSERT_EQ(r.normals, f.normals) << b;
        ASSERT_EQ(r.indices, f.indices) << b;
        EXPECT_EQ(got.GetBlockMin(b), want.GetBlockMin(b)) << b;
        EXPECT_EQ(got.GetBlockMax(b), want.GetBlockMax(b)) << b;
    }
}

// A byte limit stops a build whose surface would not fit, whatever the number
// of workers, and leaves no block holding anything; one that fits is whole.
// Stripes along x cross the threshold in every cell: two triangles a cell.
TEST(IsosurfaceLimit, ASurfaceBeyondTheByteLimitLeavesEveryBlockEmpty) {
    const int n = 48;
    auto v = Volume(n, false, [](int x, int, int) { return x % 2 == 0 ? 0 : 255; });
    const int64_t triangles = 2 * int64_t(n) * n * n;
    const int64_t bytes = triangles * 3 * IsosurfMesh_cls::kBytesPerCorner;
    const struct {
        const char* what;
        int64_t limit;
        int workers;
        bool whole;
    } cases[] = {
        {"no limit", INT64_MAX, 4, true},
        {"exactly the surface", bytes, 4, true},
        {"one byte short, one worker", bytes - 1, 1, false},
        {"one byte short, eight workers", bytes - 1, 8, false},
        {"a tenth of the surface", bytes / 10, 4, false},
        {"nothing", 0, 4, false},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        IsosurfMesh_cls mesh;
        mesh.SetMaxWorkers(c.workers);
        mesh.SetWorkPerWorker(1);
        mesh.SetByteLimit(c.limit);
        ASSERT_TRUE(mesh.Build(*v, 0.5f, false));
        EXPECT_EQ(mesh.OverLimit(), !c.whole);
        EXPECT_EQ(mesh.GetTriangleCount(), c.whole ? triangles : 0);
        if (!c.whole) {
            EXPECT_EQ(mesh.GetBytes(), 0);
        }
        EXPECT_LE(mesh.GetBytes(), c.whole ? 2 * bytes : 0);
    }
}

TEST(Isosurface, TablesFollowTheCornerAndEdgeNumbering) {
    const uint16_t* edges = MarchingCubesTables::EdgeTable();
    const int8_t(*tris)[16] = MarchingCubesTables::TriTable();
    EXPECT_EQ(edges[1], 0x109);
    EXPECT_EQ(edges[0], 0);
    EXPECT_EQ(edges[255], 0);
    EXPECT_EQ(std::vector<int>(tris[1], tris[1] + 4), (std::vector<int>{0, 8, 3, -1}));
    EXPECT_EQ(std::vector<int>(tris[3], tris[3] + 7), (std::vector<int>{1, 9, 8, 1, 8, 3, -1}));
    // Every crossed edge carries a vertex, and only those; a complement
    // cuts the same edges.
    for (int c = 0; c < 256; ++c) {
        uint16_t used = 0;
        int k = 0;
        for (; tris[c][k] >= 0; ++k)
            used = static_cast<uint16_t>(used | (1u << tris[c][k]));
        EXPECT_EQ(used, edges[c]) << c;
        EXPECT_EQ(k % 3, 0) << c;
        EXPECT_LE(k, 15) << c;
        EXPECT_EQ(edges[c], edges[255 - c]) << c;
    }
}

// One voxel of 255 in a 2 x 2 x 2 volume: every one of the eight cells
// reaches it, the seven across the faces through the wrap.
TEST(Isosurface, TwoCubedVolumeWraps) {
    for (bool wide : {false, true}) {
        SCOPED_TRACE(wide);
        const int top = wide ? 65535 : 255;
        auto v = Volume(2, wide, [top](int x, int y, int z) { return x + y + z == 0 ? top : 0; });
        IsosurfMesh_cls m;
        ASSERT_TRUE(m.Build(*v, 0.5f, false));
        EXPECT_EQ(m.GetTriangleCount(), 8);
        // The triangle of cell (0, 0, 0), in part 3 of each axis, lies near
        // that corner.
        const IsosurfMesh_cls::Block& first = m.GetBlock(3 * 64 + 3 * 8 + 3);
        ASSERT_EQ(first.triangleCount, 1);
        for (float c : first.vertices)
            EXPECT_LE(c, 0.5f);
    }
}

// Builds that find nothing, and builds that are skipped.
TEST(Isosurface, NothingToBuildAndUnchangedInput) {
    auto flat = Volume(16, false, [](int, int, int) { return 90; });
    auto low = Volume(16, false, [](int x, int, int) { return x == 3 ? 254 : 0; });
    const struct {
        const char* what;
        const VolumeForRender_cls* v;
        float threshold;
    } none[] = {
        {"constant", flat.get(), 0.2f}, {"constant", flat.get(), 0.9f}, {"1.0 over 254", low.get(), 1.0f}};
    for (const auto& c : none) {
        IsosurfMesh_cls m;
        m.Build(*c.v, c.threshold, false);
        EXPECT_EQ(m.GetTriangleCount(), 0) << c.what;
    }
    IsosurfMesh_cls m;
    EXPECT_TRUE(m.Build(*low, 0.5f, false));
    EXPECT_GT(m.GetTriangleCount(), 0);
    EXPECT_FALSE(m.Build(*low, 0.5f, false));
    EXPECT_TRUE(m.Build(*low, 0.5f, true));
    EXPECT_TRUE(m.Build(*low, 0.4f, true));
    // A source without voxels empties the blocks.
    VolumeForRender_cls empty;
    const int32_t before = m.GetBuildCount();
    EXPECT_TRUE(m.Build(empty, 0.4f, true));
    EXPECT_EQ(m.GetTriangleCount(), 0);
    EXPECT_NE(m.GetBuildCount(), before);
}

// A source holding both buffers is marched once, with the 16-bit values.
TEST(Isosurface, OneBufferIsMarched) {
    auto both = Volume(8, true, [](int x, int, int) { return x == 2 ? 65535 : 0; });
    both->data8.reset(new uint8_t[512]);
    for (int i = 0; i < 512; ++i)
        both->data8[i] = i % 8 == 5 ? 255 : 0;
    auto wide = Volume(8, true, [](int x, int, int) { return x == 2 ? 65535 : 0; });
    IsosurfMesh_cls a, b;
    a.Build(*both, 0.5f, false);
    b.Build(*wide, 0.5f, false);
    EXPECT_EQ(a.GetTriangleCount(), b.GetTriangleCount());
    EXPECT_GT(a.GetTriangleCount(), 0);
}

// A sphere: vertices within half a voxel of it, normals outwards (towards
// lower values), and once welded a closed surface with consistent winding.
TEST(Isosurface, SphereIsClosedAndOnTheSurface) {
    const int n = 40;
    const double r = 12.3;
    auto v = Volume(n, false, [&](int x, int y, int z) { return Sphere(x, y, z, n, r); });
    for (int workers : {1, 4}) {
        SCOPED_TRACE(workers);
        IsosurfMesh_cls m;
        m.SetMaxWorkers(workers);
        m.SetWorkPerWorker(1);
        ASSERT_TRUE(m.Build(*v, 0.5f, true));
        ASSERT_GT(m.GetTriangleCount(), 500);
        EXPECT_LT(m.GetVertexCount(), 3 * m.GetTriangleCount()); // welding shared them
        for (int b = 0; b < IsosurfMesh_cls::kBlocks; ++b) {
            const IsosurfMesh_cls::Block& k = m.GetBlock(b);
            for (int32_t i = 0; i < k.floatCount; i += 3) {
                const double p[3] = {k.vertices[i] * n - n / 2.0, k.vertices[i + 1] * n - n / 2.0,
                                     k.vertices[i + 2] * n - n / 2.0};
                const double d = std::sqrt(p[0] * p[0] + p[1] * p[1] + p[2] * p[2]);
                ASSERT_LT(std::fabs(d - r), 0.5) << b << " " << i;
                const double dot =
                    (p[0] * k.normals[i] + p[1] * k.normals[i + 1] + p[2] * k.normals[i + 2]) / d;
                ASSERT_GT(dot, 0.9) << b << " " << i;
            }
        }
        // Directed edges over the positions of all blocks: each appears
        // once and its reverse once, so every edge joins exactly two
        // triangles of one winding.
        std::map<std::pair<Point, Point>, int> directed;
        for (const auto& t : Triangles(m))
            for (int c = 0; c < 3; ++c)
                ++directed[{t[c], t[(c + 1) % 3]}];
        for (const auto& e : directed) {
            ASSERT_EQ(e.second, 1);
            const auto back = directed.find({e.first.second, e.first.first});
            ASSERT_TRUE(back != directed.end());
        }
    }
}

// A field with crossings in most cells, also across the periodic wrap, at
// sizes that are no multiple of the block count: every worker count gives
// the same blocks, and a builder that built another volume before gives
// what a fresh one gives.
TEST(Isosurface, ManyCrossingsGiveTheSameSurfaceAtAnyWorkerCount) {
    const auto noisy = [](int x, int y, int z) {
        return 127.0 + 120.0 * std::sin(x * 0.9) * std::sin(y * 0.7 + 1.0) * std::sin(z * 1.3 + 2.0);
    };
    auto v8 = Volume(
        37, false, [&](int x, int y, int z) { return static_cast<int>(noisy(x, y, z)); }, "a");
    auto v16 = Volume(
        29, true, [&](int x, int y, int z) { return static_cast<int>(noisy(x, y, z) * 257.0); }, "b");
    const struct {
        const char* what;
        const VolumeForRender_cls* volume;
        const VolumeForRender_cls* before;
    } cases[] = {
        {"8-bit", v8.get(), v16.get()},
        {"16-bit", v16.get(), v8.get()},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        IsosurfMesh_cls one;
        one.SetMaxWorkers(1);
        one.SetWorkPerWorker(1);
        ASSERT_TRUE(one.Build(*c.volume, 0.5f, false));
        ASSERT_GT(one.GetTriangleCount(), 3000);
        for (int workers : {3, 8}) {
            SCOPED_TRACE(workers);
            IsosurfMesh_cls many;
            many.SetMaxWorkers(workers);
            many.SetWorkPerWorker(1);
            ASSERT_TRUE(many.Build(*c.before, 0.4f, false));
            ASSERT_TRUE(many.Build(*c.volume, 0.5f, false));
            ExpectSameBlocks(many, one);
        }
    }
}

// Marches the whole volume as one block, cell by cell, with nothing skipped
// and nothing shared: the surface the builder must give whatever its blocks
// and workers. A vertex is interpolated from its edge's lower corner, so the
// cells on both sides of an edge put it at the same point. With normals, each
// vertex's normal goes there: the central differences at the edge's corners
// (towards lower values, in unit-cube coordinates), interpolated alike and
// made unit length, in double precision; its fourth entry is how far single
// precision may stray: a float's rounding of the corner gradients, over the
// length of the interpolated one (large where the two nearly cancel).
std::vector<std::array<Point, 3>> PlainMarch(const VolumeForRender_cls& v, float threshold,
                                             std::map<Point, std::array<double, 4>>* normals = nullptr) {
    const bool wide = v.data16 != nullptr;
    const float t = threshold * (wide ? 65535.0f : 255.0f);
    const int n[3] = {v.nx, v.ny, v.nz};
    const auto at = [&](int x, int y, int z) {
        const size_t i =
            size_t(x % n[0]) + size_t(n[0]) * (size_t(y % n[1]) + size_t(n[1]) * size_t(z % n[2]));
        return wide ? float(v.data16[i]) : float(v.data8[i]);
    };
    const int8_t(*tris)[16] = MarchingCubesTables::TriTable();
    std::vector<std::array<Point, 3>> out;
    for (int z = 0; z < n[2]; ++z)
        for (int y = 0; y < n[1]; ++y)
            for (int x = 0; x < n[0]; ++x) {
                float value[8];
                unsigned cube = 0;
                for (int k = 0; k < 8; ++k) {
                    const int8_t* o = MarchingCubesTables::kCornerOffset[k];
                    value[k] = at(x + o[0], y + o[1], z + o[2]);
                    if (t >= value[k]) cube |= 1u << k;
                }
                const auto vertex = [&](int e) {
                    int a = MarchingCubesTables::kEdgeCorners[e][0],
                        b = MarchingCubesTables::kEdgeCorners[e][1];
                    const int8_t* oa = MarchingCubesTables::kCornerOffset[a];
                    const int8_t* ob = MarchingCubesTables::kCornerOffset[b];
                    if (oa[0] + oa[1] + oa[2] > ob[0] + ob[1] + ob[2]) std::swap(a, b);
                    const int8_t* lo = MarchingCubesTables::kCornerOffset[a];
                    const int8_t* hi = MarchingCubesTables::kCornerOffset[b];
                    const float d = value[b] - value[a];
                    float mu = 0.5f;
                    if (d != 0.0f) mu = std::min(std::max(float((double(t) - value[a]) / d), 0.02f), 0.98f);
                    const int cell[3] = {x, y, z};
                    Point p;
                    for (int k = 0; k < 3; ++k)
                        p[k] = (float(cell[k]) + (lo[k] + mu * (hi[k] - lo[k]))) / float(n[k]);
                    if (normals) {
                        const auto gradient = [&](const int8_t* o, int axis) {
                            int before[3] = {x + o[0], y + o[1], z + o[2]},
                                after[3] = {before[0], before[1], before[2]};
                            before[axis] += n[axis] - 1;
                            after[axis] += 1;
                            return (double(at(before[0], before[1], before[2])) -
                                    double(at(after[0], after[1], after[2]))) *
                                   0.5 * n[axis];
                        };
                        std::array<double, 3> g;
                        double size = 0.0;
                        for (int k = 0; k < 3; ++k) {
                            g[k] = gradient(lo, k) + double(mu) * (gradient(hi, k) - gradient(lo, k));
                            size = std::max(size, std::fabs(gradient(lo, k)) + std::fabs(gradient(hi, k)));
                        }
                        const double len = std::sqrt(g[0] * g[0] + g[1] * g[1] + g[2] * g[2]);
                        const double stray = 1e-6 * (1.0 + (len == 0.0 ? 0.0 : size / len));
                        (*normals)[p] =
                            len == 0.0 ? std::array<double, 4>{0.0, 0.0, 1.0, stray}
                                       : std::array<double, 4>{g[0] / len, g[1] / len, g[2] / len, stray};
                    }
                    return p;
                };
                for (int k = 0; tris[cube][k] >= 0; k += 3)
                    out.push_back(
                        {vertex(tris[cube][k]), vertex(tris[cube][k + 1]), vertex(tris[cube][k + 2])});
            }
    return out;
}

// Each triangle turned to start at its smallest corner (its winding kept),
// then all sorted: two surfaces are the same when these lists are equal.
std::vector<std::array<Point, 3>> Sorted(std::vector<std::array<Point, 3>> tris) {
    for (auto& t : tris)
        std::rotate(t.begin(), std::min_element(t.begin(), t.end()), t.end());
    std::sort(tris.begin(), tris.end());
    return tris;
}

// Fields with crossings in most cells and many faces cut on both diagonals,
// also across the periodic wrap, at sizes whose blocks differ in width: the
// builder gives the triangles of one plain marching of the whole volume, on
// one worker or several, each cell once (a cell at a block seam neither
// twice nor left out).
TEST(Isosurface, BlocksGiveTheTrianglesOfOnePlainMarching) {
    const auto waves = [](int x, int y, int z, int n) {
        const double k = 2.0 * 3.14159265358979 / n;
        return 0.5 + 0.45 * std::sin(k * 5 * x) * std::sin(k * 6 * y + 1.0) * std::sin(k * 7 * z + 2.0);
    };
    // Integer hash noise: neighbouring voxels are unrelated.
    const auto noise = [](int x, int y, int z, int) {
        uint32_t h = uint32_t(x) * 73856093u ^ uint32_t(y) * 19349663u ^ uint32_t(z) * 83492791u;
        h ^= h >> 13;
        h *= 0x5bd1e995u;
        h ^= h >> 15;
        return double(h % 1000u) / 999.0;
    };
    // Values by the parity of the voxel's indices only: the voxels either
    // side of any voxel are equal, so every central difference is zero and so
    // is the gradient at every vertex (the normal falls back to +z).
    const auto checker = [](int x, int y, int z, int) { return (x + y + z) % 2 ? 0.9 : 0.1; };
    const auto layers = [](int x, int y, int, int) { return x % 2 ? 0.8 : (y % 2 ? 0.6 : 0.2); };
    const struct {
        const char* what;
        int n;
        bool wide;
        std::function<double(int, int, int, int)> field;
        int nx; // 0: n
    } cases[] = {
        {"waves, 8-bit, blocks of 5 and 6 cells", 45, false, waves, 0},
        {"waves, 8-bit, blocks of 2 cells", 16, false, waves, 0},
        {"noise, 8-bit, blocks of 3 and 4 cells", 27, false, noise, 0},
        {"noise, 16-bit, blocks of 4 and 5 cells", 33, true, noise, 0},
        {"noise, 8-bit, blocks of 0 and 1 cells", 7, false, noise, 0},
        // Long rows: a block's row of voxels takes more than one word of bits.
        {"noise, 8-bit, rows of 65 voxels", 5, false, noise, 512},
        {"noise, 8-bit, rows of 77 and 78 voxels", 9, false, noise, 610},
        {"noise, 16-bit, rows of 139 and 140 voxels", 6, true, noise, 1105},
        {"checkerboard, 8-bit, no gradient at any vertex", 8, false, checker, 0},
        {"parity layers, 16-bit, no gradient at any vertex", 10, true, layers, 0},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        const int top = c.wide ? 65535 : 255;
        auto v = Volume(
            c.n, c.wide,
            [&](int x, int y, int z) {
                return static_cast<int>(std::min(double(top), c.field(x, y, z, c.n) * top));
            },
            "v", c.nx);
        std::map<Point, std::array<double, 4>> normals;
        const auto want = Sorted(PlainMarch(*v, 0.5f, &normals));
        ASSERT_GT(want.size(), size_t(v->nx) * c.n * c.n / 4);
        for (int workers : {1, 3, 8}) {
            SCOPED_TRACE(workers);
            IsosurfMesh_cls m;
            m.SetMaxWorkers(workers);
            m.SetWorkPerWorker(1);
            ASSERT_TRUE(m.Build(*v, 0.5f, false));
            EXPECT_EQ(m.GetTriangleCount(), static_cast<int64_t>(want.size()));
            ASSERT_TRUE(Sorted(Triangles(m)) == want);
            // Single-precision normals near the double ones: within 1e-6 of
            // unit length and of the corner gradients' size over the
            // normal's.
            for (int b = 0; b < IsosurfMesh_cls::kBlocks; ++b) {
                const IsosurfMesh_cls::Block& k = m.GetBlock(b);
                for (int32_t i = 0; i < k.floatCount; i += 3) {
                    const auto want = normals.find({k.vertices[i], k.vertices[i + 1], k.vertices[i + 2]});
                    ASSERT_TRUE(want != normals.end());
                    for (int a = 0; a < 3; ++a)
                        ASSERT_NEAR(k.normals[i + a], want->second[a], want->second[3])
                            << "block " << b << " vertex " << i / 3;
                }
            }
        }
    }
}

// A welded build is the unwelded surface with its vertices shared: the same
// triangles (as positions, with their winding), the same normal at each
// position, and within a block no two vertices at one position.
TEST(Isosurface, WeldedBuildIsTheSameSurfaceWithSharedVertices) {
    const auto noise = [](int x, int y, int z) {
        uint32_t h = uint32_t(x) * 73856093u ^ uint32_t(y) * 19349663u ^ uint32_t(z) * 83492791u;
        h ^= h >> 13;
        h *= 0x5bd1e995u;
        h ^= h >> 15;
        return double(h % 1000u) / 999.0;
    };
    const auto waves = [](int x, int y, int z) {
        return 0.5 + 0.45 * std::sin(x * 0.9) * std::sin(y * 0.7 + 1.0) * std::sin(z * 1.3 + 2.0);
    };
    const struct {
        const char* what;
        int n;
        bool wide;
        std::function<double(int, int, int)> field;
    } cases[] = {
        {"sphere, 8-bit", 40, false, [](int x, int y, int z) { return Sphere(x, y, z, 40, 12.3) / 255.0; }},
        {"waves across the wrap, 16-bit", 29, true, waves},
        {"noise, 8-bit", 27, false, noise},
        {"noise, 16-bit", 19, true, noise},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        const int top = c.wide ? 65535 : 255;
        auto v = Volume(c.n, c.wide, [&](int x, int y, int z) {
            return static_cast<int>(std::min(double(top), c.field(x, y, z) * top));
        });
        IsosurfMesh_cls plain;
        ASSERT_TRUE(plain.Build(*v, 0.5f, false));
        ASSERT_GT(plain.GetTriangleCount(), 100);
        std::map<Point, Point> normalAt;
        for (int b = 0; b < IsosurfMesh_cls::kBlocks; ++b) {
            const IsosurfMesh_cls::Block& k = plain.GetBlock(b);
            for (int32_t i = 0; i < k.floatCount; i += 3)
                normalAt[{k.vertices[i], k.vertices[i + 1], k.vertices[i + 2]}] = {
                    k.normals[i], k.normals[i + 1], k.normals[i + 2]};
        }
        const auto want = Sorted(Triangles(plain));
        for (int workers : {1, 4}) {
            SCOPED_TRACE(workers);
            IsosurfMesh_cls welded;
            welded.SetMaxWorkers(workers);
            welded.SetWorkPerWorker(1);
            ASSERT_TRUE(welded.Build(*v, 0.5f, true));
            ASSERT_EQ(welded.GetTriangleCount(), plain.GetTriangleCount());
            EXPECT_LT(welded.GetVertexCount() * 2, plain.GetVertexCount());
            for (int b = 0; b < IsosurfMesh_cls::kBlocks; ++b) {
                const IsosurfMesh_cls::Block& k = welded.GetBlock(b);
                std::set<Point> seen;
                for (int32_t i = 0; i < k.floatCount; i += 3) {
                    const Point p{k.vertices[i], k.vertices[i + 1], k.vertices[i + 2]};
                    ASSERT_TRUE(seen.insert(p).second) << "block " << b << " holds a position twice";
                    const auto n = normalAt.find(p);
                    ASSERT_TRUE(n != normalAt.end()) << "block " << b;
                    EXPECT_EQ(n->second, (Point{k.normals[i], k.normals[i + 1], k.normals[i + 2]}));
                }
                for (int32_t i = 0; i < 3 * k.triangleCount; ++i)
                    ASSERT_LT(k.indices[static_cast<size_t>(i)], k.floatCount / 3);
            }
            ASSERT_TRUE(Sorted(Triangles(welded)) == want);
        }
    }
}

// A mesh rebuilt over the blocks of an earlier surface (more, fewer or no
// triangles per block) holds exactly what a fresh build gives.
TEST(Isosurface, RebuildEqualsAFreshBuild) {
    const int n = 40;
    auto small = Volume(
        n, false, [&](int x, int y, int z) { return Sphere(x, y, z, n, 6); }, "small");
    auto large = Volume(
        n, false, [&](int x, int y, int z) { return Sphere(x, y, z, n, 15); }, "large");
    auto empty = Volume(
        n, false, [](int, int, int) { return 0; }, "empty");
    const struct {
        const char* what;
        const VolumeForRender_cls* first;
        const VolumeForRender_cls* then;
        bool weld;
    } cases[] = {
        {"larger surface after a smaller one", small.get(), large.get(), false},
        {"smaller surface after a larger one", large.get(), small.get(), false},
        {"nothing after a surface", large.get(), empty.get(), false},
        {"welded after unwelded", large.get(), small.get(), true},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        IsosurfMesh_cls reused, fresh;
        reused.Build(*c.first, 0.5f, false);
        ASSERT_GT(reused.GetTriangleCount(), 0);
        reused.Build(*c.then, 0.5f, c.weld);
        fresh.Build(*c.then, 0.5f, c.weld);
        ExpectSameBlocks(reused, fresh);
    }
}

// The OBJ file reads back through the program's Wavefront reader with the
// same counts; an unwritable path is reported.
TEST(Isosurface, ObjExportReadsBack) {
    testutil::TempDir dir;
    const int n = 24;
    auto v = Volume(n, false, [&](int x, int y, int z) { return Sphere(x, y, z, n, 7.0); });
    for (bool weld : {false, true}) {
        SCOPED_TRACE(weld);
        IsosurfMesh_cls m;
        ASSERT_TRUE(m.Build(*v, 0.5f, weld));
        const std::string path = dir.Path(weld ? "welded.obj" : "plain.obj");
        ASSERT_TRUE(m.ExportObj(path));
        const std::string text = testutil::ReadFile(path);
        int64_t vLines = 0, fLines = 0;
        for (size_t at = 0; at < text.size(); at = text.find('\n', at) + 1) {
            vLines += text.compare(at, 2, "v ") == 0;
            fLines += text.compare(at, 2, "f ") == 0;
        }
        EXPECT_EQ(vLines, m.GetVertexCount());
        EXPECT_EQ(fLines, m.GetTriangleCount());
        WavefrontMesh back;
        ASSERT_TRUE(back.LoadObj(path, 0, false));
        EXPECT_EQ(back.GetTriangleCount(), m.GetTriangleCount());
        EXPECT_EQ(static_cast<int64_t>(back.positions.size() / 3), m.GetVertexCount());
    }
    IsosurfMesh_cls m;
    m.Build(*v, 0.5f, false);
    testutil::LogCapture log;
    EXPECT_FALSE(m.ExportObj(dir.Path("missing/x.obj")));
    EXPECT_FALSE(log.messages.empty());
}

} // namespace
