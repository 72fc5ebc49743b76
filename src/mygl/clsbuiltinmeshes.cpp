/*
 * Builds unit spheres by splitting the faces of an icosahedron and pushing every new vertex out to
 * radius 1. ComputeSphereData feeds the twenty base faces to a SphereBuilder, whose Subdivide ends
 * in Emit, then welds the vertices and adds the triangle adjacency; this is plain computation that
 * can run on a worker thread. BuildSphereMesh takes the prepared data, or computes it on the spot,
 * and uploads it, so it needs a current GL context. The worker fills mPrepared without a lock, and
 * joining it is what hands the data over.
 */
#include "mygl/clsbuiltinmeshes.h"

#include <algorithm>
#include <cmath>
#include <cstring>
#include <memory>
#include <numeric>
#include <system_error>
#include <thread>
#include <vector>

BuiltinMeshes::BuiltinMeshes() {
    // Every vertex has length 1, for example 0.894427^2 + 0.447214^2 = 0.8 + 0.2. Vertices 0 and
    // 11 are the poles on the z axis.
    const float v[12][3] = {{0, 0, 1},
                            {0, 0.894427f, 0.447214f},
                            {-0.850651f, 0.276393f, 0.447214f},
                            {-0.525731f, -0.723607f, 0.447214f},
                            {0.525731f, -0.723607f, 0.447214f},
                            {0.850651f, 0.276393f, 0.447214f},
                            {-0.525731f, 0.723607f, -0.447214f},
                            {-0.850651f, -0.276393f, -0.447214f},
                            {0, -0.894427f, -0.447214f},
                            {0.850651f, -0.276393f, -0.447214f},
                            {0.525731f, 0.723607f, -0.447214f},
                            {0, 0, -1}};
    // A face that touches a pole names it third, because Emit corrects the longitude of its third
    // corner only. Reordering the corners would break the pole coordinates.
    const uint32_t t[20][3] = {{1, 2, 0},   {2, 3, 0},  {3, 4, 0},  {4, 5, 0},  {5, 1, 0},
                               {1, 6, 2},   {2, 6, 7},  {2, 7, 3},  {3, 7, 8},  {4, 3, 8},
                               {4, 8, 9},   {4, 9, 5},  {5, 9, 10}, {5, 10, 1}, {1, 10, 6},
                               {6, 10, 11}, {7, 6, 11}, {8, 7, 11}, {9, 8, 11}, {10, 9, 11}};
    std::memcpy(baseVertices, v, sizeof(v));
    std::memcpy(baseTriangles, t, sizeof(t));
}

namespace {
constexpr float kPiF = 3.14159265358979f;

struct P3 {
    float x, y, z;
};
struct UV {
    float u, v;
};

// Longitude goes to u and latitude to v, both in 0 to 1: the point (1, 0, 0) gives 0.5 and 0.5. On
// the negative x side u jumps between 0 and 1, which Near repairs.
UV Spherical(const P3& p) {
    UV r;
    r.u = (std::atan2(p.y, p.x) + kPiF) / (2.0f * kPiF);
    r.v = (std::atan2(p.z, std::sqrt(p.x * p.x + p.y * p.y)) + kPiF / 2.0f) / kPiF;
    return r;
}

// Shifts by whole units until within 0.5 of the reference: keeps a triangle's
// coordinates continuous across the seam.
UV Near(UV c, const UV& ref) {
    // With a reference of 0.95, a u of 0.05 becomes 1.05, so results can lie outside 0 to 1.
    while (c.u - ref.u > 0.5f)
        c.u -= 1.0f;
    while (ref.u - c.u > 0.5f)
        c.u += 1.0f;
    while (c.v - ref.v > 0.5f)
        c.v -= 1.0f;
    while (ref.v - c.v > 0.5f)
        c.v += 1.0f;
    return c;
}

// 0.01 of v is 1.8 degrees. At level 4, the finest, a pole's nearest neighbours are about 4
// degrees away, so only the pole vertex itself qualifies; more levels would use up that margin.
bool AtPole(const UV& c) {
    return c.v > 0.99f || c.v < 0.01f;
}

// The halfway point on the sphere: the sum is scaled back to length 1. Opposite points would sum
// to zero and must not be passed.
P3 Mid(const P3& a, const P3& b) {
    P3 m{a.x + b.x, a.y + b.y, a.z + b.z};
    const float l = std::sqrt(m.x * m.x + m.y * m.y + m.z * m.z);
    return P3{m.x / l, m.y / l, m.z / l};
}

struct SphereBuilder {
    std::vector<float> pos, nrm, tex[4];
    std::vector<uint32_t> tri;

    // A linear search, so the cost of a mesh grows with the square of its vertex count. The
    // spherical coordinates take part in the match, which keeps separate vertices on the two sides
    // of the seam; the other three sets follow from the position and need no check.
    uint32_t FindVertex(const P3& p, const UV& uv) {
        const size_t n = pos.size() / 3;
        for (size_t i = 0; i < n; ++i) {
            if (std::fabs(pos[i * 3] - p.x) < 1e-5f && std::fabs(pos[i * 3 + 1] - p.y) < 1e-5f &&
                std::fabs(pos[i * 3 + 2] - p.z) < 1e-5f && std::fabs(tex[3][i * 2] - uv.u) < 1e-5f &&
                std::fabs(tex[3][i * 2 + 1] - uv.v) < 1e-5f)
                return static_cast<uint32_t>(i);
        }
        pos.insert(pos.end(), {p.x, p.y, p.z});
        nrm.insert(nrm.end(), {p.x, p.y, p.z});
        tex[0].insert(tex[0].end(), {p.y * 0.5f + 0.5f, p.z * 0.5f + 0.5f});
        tex[1].insert(tex[1].end(), {p.x * 0.5f + 0.5f, p.z * 0.5f + 0.5f});
        tex[2].insert(tex[2].end(), {p.x * 0.5f + 0.5f, p.y * 0.5f + 0.5f});
        tex[3].insert(tex[3].end(), {uv.u, uv.v});
        return static_cast<uint32_t>(n);
    }

    // Vertices are found or added for the triangles that are output, with
    // coordinates made continuous within each of them.
    void Emit(const P3& a, const P3& b, const P3& c, bool base) {
        const UV ua = Spherical(a);
        const UV ub = Near(Spherical(b), ua);
        UV uc = Near(Spherical(c), base ? ub : ua);
        // A pole has no longitude of its own, so it takes the mean of the other two corners, such
        // as 0.3 for 0.2 and 0.4. Each face around the pole thus gets its own pole vertex.
        if (AtPole(uc)) uc.u = (ua.u + ub.u) * 0.5f;
        const uint32_t ia = FindVertex(a, ua), ib = FindVertex(b, ub), ic = FindVertex(c, uc);
        tri.insert(tri.end(), {ia, ib, ic});
    }

    // Gives 4^d triangles with the parent's winding. Three of the four children recurse and the
    // loop carries on with the fourth: for d = 1, three Emit calls come from the recursion and one
    // follows the loop.
    void Subdivide(P3 a, P3 b, P3 c, int d) {
        while (d > 0) {
            const P3 mab = Mid(a, b), mbc = Mid(b, c), mca = Mid(c, a);
            Subdivide(a, mab, mca, d - 1);
            Subdivide(b, mbc, mab, d - 1);
            Subdivide(mab, mbc, mca, d - 1);
            // c is left as it is, so a pole named third stays third down to the last level.
            a = mca;
            b = mbc;
            --d;
        }
        Emit(a, b, c, false);
    }

    // Merges vertices with exactly equal positions and coordinates.
    void Weld() {
        const size_t n = pos.size() / 3;
        std::vector<size_t> order(n);
        std::iota(order.begin(), order.end(), 0);
        // Equal positions have equal z, so sorting brings duplicates close together, and the
        // stable order puts the lower index first among them.
        std::stable_sort(order.begin(), order.end(),
                         [this](size_t a, size_t b) { return pos[a * 3 + 2] < pos[b * 3 + 2]; });
        std::vector<size_t> target(n);
        std::iota(target.begin(), target.end(), 0);
        auto same = [this](size_t a, size_t b) {
            for (int k = 0; k < 3; ++k)
                if (pos[a * 3 + k] != pos[b * 3 + k]) return false;
            for (int s = 0; s < 4; ++s)
                for (int k = 0; k < 2; ++k)
                    if (tex[s][a * 2 + k] != tex[s][b * 2 + k]) return false;
            return true;
        };
        for (size_t j = 0; j < n; ++j) {
            const size_t i = order[j];
            // Looks back at most 999 places in the sorted order; duplicates farther apart than
            // that stay separate.
            for (size_t k = j > 999 ? j - 999 : 0; k < j; ++k) {
                const size_t o = order[k];
                if (!same(i, o)) continue;
                // The lowest index of a group represents it and keeps target[i] == i, which the
                // loops below use to tell kept vertices from merged ones.
                const size_t keep = std::min(target[i], target[o]);
                target[i] = target[o] = keep;
                break;
            }
        }
        std::vector<uint32_t> newIndex(n);
        std::vector<float> p2, n2, t2[4];
        uint32_t count = 0;
        for (size_t i = 0; i < n; ++i) {
            if (target[i] != i) continue;
            newIndex[i] = count++;
            p2.insert(p2.end(), pos.begin() + static_cast<long>(i * 3),
                      pos.begin() + static_cast<long>(i * 3 + 3));
            n2.insert(n2.end(), nrm.begin() + static_cast<long>(i * 3),
                      nrm.begin() + static_cast<long>(i * 3 + 3));
            for (int s = 0; s < 4; ++s)
                t2[s].insert(t2[s].end(), tex[s].begin() + static_cast<long>(i * 2),
                             tex[s].begin() + static_cast<long>(i * 2 + 2));
        }
        // Runs after all kept vertices are numbered, since a merged vertex takes over the new
        // number of its representative.
        for (size_t i = 0; i < n; ++i) {
            size_t r = i;
            while (target[r] != r)
                r = target[r];
            newIndex[i] = newIndex[r];
        }
        for (uint32_t& t : tri)
            t = newIndex[t];
        pos.swap(p2);
        nrm.swap(n2);
        for (int s = 0; s < 4; ++s)
            tex[s].swap(t2[s]);
    }
};
} // namespace

BuiltinMeshes::~BuiltinMeshes() {
    // Destroying a joinable std::thread ends the program, and the worker writes into this object.
    if (mPreparing.joinable()) mPreparing.join();
}

void BuiltinMeshes::PrepareSphereData() {
    for (int level = 0; level < kLevels; ++level)
        mPrepared[level] = std::make_unique<SphereData>(ComputeSphereData(*this, level));
}

void BuiltinMeshes::PrepareSphereDataAhead() {
    // Assigning over a joinable thread would end the program, so a repeated call before the join
    // does nothing.
    if (mPreparing.joinable()) return;
    try {
        mPreparing = std::thread([this] { PrepareSphereData(); });
    } catch (const std::system_error&) {
        // No thread to be had: the meshes are worked out where they are built.
    }
}

std::unique_ptr<BuiltinMeshes::SphereData> BuiltinMeshes::TakePreparedSphereData(int level) {
    // Waits for all levels even when one is asked for; after the join the array can be read
    // without a lock.
    if (mPreparing.joinable()) mPreparing.join();
    if (level < 0 || level >= kLevels) return nullptr;
    // The move leaves null behind, so BuildSphereMesh computes the level anew when it is asked for
    // again.
    return std::move(mPrepared[level]);
}

BuiltinMeshes::SphereData ComputeSphereData(const BuiltinMeshes& set, int level) {
    level = std::clamp(level, 0, BuiltinMeshes::kLevels - 1);
    SphereBuilder b;
    // This is 4^level. A closed sphere has 10 * 4^level + 2 vertices, 2562 at level 4; the reserve
    // doubles that for the copies along the seam and at the poles.
    const size_t quads = static_cast<size_t>(1) << (2 * level);
    b.pos.reserve(2 * (10 * quads + 2) * 3);
    for (int t = 0; t < 20; ++t) {
        const float* va = set.baseVertices[set.baseTriangles[t][0]];
        const float* vb = set.baseVertices[set.baseTriangles[t][1]];
        const float* vc = set.baseVertices[set.baseTriangles[t][2]];
        const P3 a{va[0], va[1], va[2]}, bb{vb[0], vb[1], vb[2]}, c{vc[0], vc[1], vc[2]};
        if (level == 0)
            b.Emit(a, bb, c, true);
        else
            b.Subdivide(a, bb, c, level);
    }
    b.Weld();
    BuiltinMeshes::SphereData d;
    const int32_t T = static_cast<int32_t>(b.tri.size() / 3);
    d.adjacency.assign(static_cast<size_t>(T) * 6, -1);
    // Works on the welded positions and indices, so it comes after Weld and before the swaps empty
    // them.
    BuildTriangleAdjacency(b.pos.data(), b.tri.data(), d.adjacency.data(), T, 2, 999);
    d.positions.swap(b.pos);
    for (int k = 0; k < 4; ++k)
        d.tex[k].swap(b.tex[k]);
    d.triangles.swap(b.tri);
    return d;
}

void BuildSphereMesh(BuiltinMeshes& set, PrimitiveMesh& mesh, int level) {
    level = std::clamp(level, 0, BuiltinMeshes::kLevels - 1);
    std::unique_ptr<BuiltinMeshes::SphereData> d = set.TakePreparedSphereData(level);
    if (!d) d = std::make_unique<BuiltinMeshes::SphereData>(ComputeSphereData(set, level));
    mesh.ReleaseBuffers();
    mesh.GenerateBuffers(4);
    const int n = static_cast<int>(d->positions.size() / 3);
    const float* sets[4] = {d->tex[0].data(), d->tex[1].data(), d->tex[2].data(), d->tex[3].data()};
    // Positions double as normals on the unit sphere.
    mesh.UploadVertexData(d->positions.data(), d->positions.data(), sets, n);
    const int32_t T = static_cast<int32_t>(d->triangles.size() / 3);
    // The index uploads below are passed no size, so the counts are set first.
    mesh.triangleIndexCount = 3 * T;
    mesh.adjacencyIndexCount = 6 * T;
    mesh.CreateIndexBuffers();
    mesh.UploadTriangleIndices(d->triangles.data());
    // An entry of -1 is read as 0xFFFFFFFF.
    mesh.UploadAdjacencyIndices(reinterpret_cast<const uint32_t*>(d->adjacency.data()));
    glBindBuffer(GL_ARRAY_BUFFER, 0);
    glBindBuffer(GL_ELEMENT_ARRAY_BUFFER, 0);
}
