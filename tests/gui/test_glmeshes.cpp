// Built-in meshes: counts, buffers read back from GL, adjacency, chunks and drawing.
#include <gtest/gtest.h>

#include <cmath>
#include <map>
#include <set>
#include <thread>
#include <vector>

#include "common/glfixture.h"
#include "mygl/clsbuiltinmeshes.h"
#include "mygl/clsglframebuffer.h"
#include "mygl/clslinemesh.h"
#include "mygl/clsmeshbuilders.h"
#include "mygl/clsprimitivemesh.h"
#include "platform/clsplatform.h"

using glfixture::GLTest;

namespace {
template <class T> std::vector<T> ReadBuffer(GLenum target, GLuint buffer) {
    static auto getParam =
        reinterpret_cast<PFNGLGETBUFFERPARAMETERIVPROC>(Platform::GetGLProcAddress("glGetBufferParameteriv"));
    static auto getData =
        reinterpret_cast<PFNGLGETBUFFERSUBDATAPROC>(Platform::GetGLProcAddress("glGetBufferSubData"));
    glBindBuffer(target, buffer);
    GLint size = 0;
    getParam(target, GL_BUFFER_SIZE, &size);
    std::vector<T> out(static_cast<size_t>(size) / sizeof(T));
    if (size > 0) getData(target, 0, size, out.data());
    glBindBuffer(target, 0);
    return out;
}

struct MeshData {
    std::vector<float> pos;
    std::vector<uint32_t> tri, adj;
};

MeshData Read(const PrimitiveMesh& m) {
    MeshData d;
    d.pos = ReadBuffer<float>(GL_ARRAY_BUFFER, m.vertexBuffer);
    for (GLuint b : m.triangleIndexBuffers) {
        auto part = ReadBuffer<uint32_t>(GL_ELEMENT_ARRAY_BUFFER, b);
        d.tri.insert(d.tri.end(), part.begin(), part.end());
    }
    for (GLuint b : m.adjacencyIndexBuffers) {
        auto part = ReadBuffer<uint32_t>(GL_ELEMENT_ARRAY_BUFFER, b);
        d.adj.insert(d.adj.end(), part.begin(), part.end());
    }
    return d;
}

// Every adjacency entry is a vertex; a neighbour across an edge runs the edge
// the other way; an edge with a reversed partner in the mesh finds one (when
// exact), otherwise it points back at the triangle's own opposite vertex.
void CheckAdjacency(const MeshData& d, const char* what, bool exact) {
    const size_t T = d.tri.size() / 3;
    const size_t n = d.pos.size() / 3;
    ASSERT_EQ(d.adj.size(), T * 6) << what;
    std::map<std::pair<uint32_t, uint32_t>, std::vector<uint32_t>> opposite; // edge -> third vertices
    for (size_t t = 0; t < T; ++t)
        for (int e = 0; e < 3; ++e)
            opposite[{d.tri[t * 3 + e], d.tri[t * 3 + (e + 1) % 3]}].push_back(d.tri[t * 3 + (e + 2) % 3]);
    for (size_t t = 0; t < T; ++t) {
        for (int e = 0; e < 3; ++e) {
            const uint32_t a = d.tri[t * 3 + e], b = d.tri[t * 3 + (e + 1) % 3],
                           own = d.tri[t * 3 + (e + 2) % 3];
            ASSERT_EQ(d.adj[t * 6 + e * 2], a) << what;
            const uint32_t v = d.adj[t * 6 + e * 2 + 1];
            ASSERT_LT(v, n) << what << ": no neighbour entry may be empty";
            auto it = opposite.find({b, a});
            const bool hasPartner = it != opposite.end();
            if (v == own && !(exact && hasPartner)) continue;
            ASSERT_TRUE(hasPartner) << what << " triangle " << t << " edge " << e;
            EXPECT_NE(std::find(it->second.begin(), it->second.end(), v), it->second.end()) << what;
        }
    }
}

size_t Referenced(const MeshData& d) {
    return std::set<uint32_t>(d.tri.begin(), d.tri.end()).size();
}
} // namespace

TEST_F(GLTest, ShapesHaveTheirCountsAndNeighbours) {
    struct Case {
        const char* name;
        void (*build)(PrimitiveMesh&);
        int vertices, triangles;
        int texSets;
    };
    const Case cases[] = {{"cube", BuildCubeMesh, 24, 12, 4},
                          {"cone", BuildConeMesh, 99, 94, 4},
                          {"cylinder", BuildCylinderMesh, 196, 188, 4},
                          {"quad", BuildQuadMesh, 4, 2, 1}};
    for (const Case& c : cases) {
        PrimitiveMesh m;
        c.build(m);
        const MeshData d = Read(m);
        EXPECT_EQ(static_cast<int>(d.pos.size() / 3), c.vertices) << c.name;
        EXPECT_EQ(static_cast<int>(d.tri.size() / 3), c.triangles) << c.name;
        EXPECT_EQ(m.triangleIndexCount, c.triangles * 3) << c.name;
        EXPECT_TRUE(m.hasNormals);
        for (int s = 0; s < 5; ++s)
            EXPECT_EQ(m.texCoordBuffers[s] != 0, s < c.texSets) << c.name << " set " << s;
        CheckAdjacency(d, c.name, true);
        // Everything lies in the cube from -1 to 1.
        for (float v : d.pos)
            EXPECT_LE(std::fabs(v), 1.0f + 1e-6f) << c.name;
    }
    // In the cube each face's diagonal joins its two triangles; face borders point back.
    PrimitiveMesh cube;
    BuildCubeMesh(cube);
    const MeshData d = Read(cube);
    EXPECT_EQ(d.adj[1], 2u); // triangle 0 (0,1,2): edge 0-1 is a border -> own vertex 2
    EXPECT_EQ(d.adj[5], 3u); // edge 2-0 is the diagonal -> vertex 3 of triangle (2,3,0)

    LineMesh box, cross;
    BuildBoxEdges(box);
    BuildAxisCrossLines(cross);
    EXPECT_EQ(box.indexCount, 24);
    EXPECT_EQ(ReadBuffer<float>(GL_ARRAY_BUFFER, box.vertexBuffer).size(), 24u);
    EXPECT_EQ(ReadBuffer<uint32_t>(GL_ELEMENT_ARRAY_BUFFER, cross.indexBuffer),
              (std::vector<uint32_t>{0, 1, 2, 3, 4, 5}));
    EXPECT_EQ(glGetError(), static_cast<GLenum>(GL_NO_ERROR));
}

// The start-up thread has the sphere data worked out ahead of the GL
// context; the meshes built from it hold the same buffers as those built on
// the spot, and the data is used once. A set destroyed before its meshes are
// built waits for its preparation.
TEST_F(GLTest, SpheresFromDataPreparedAheadAreTheSame) {
    {
        BuiltinMeshes unused;
        unused.PrepareSphereDataAhead();
    }
    BuiltinMeshes direct, prepared;
    std::thread startUp([&prepared] { prepared.PrepareSphereDataAhead(); });
    startUp.join();
    for (int level = 0; level < BuiltinMeshes::kLevels; ++level) {
        SCOPED_TRACE(level);
        BuildSphereMesh(direct, direct.spheres[level], level);
        BuildSphereMesh(prepared, prepared.spheres[level], level);
        EXPECT_EQ(prepared.TakePreparedSphereData(level), nullptr);
        const MeshData a = Read(direct.spheres[level]), b = Read(prepared.spheres[level]);
        ASSERT_FALSE(a.tri.empty());
        EXPECT_EQ(a.pos, b.pos);
        EXPECT_EQ(a.tri, b.tri);
        EXPECT_EQ(a.adj, b.adj);
        EXPECT_EQ(direct.spheres[level].triangleIndexCount, prepared.spheres[level].triangleIndexCount);
    }
    EXPECT_EQ(glGetError(), static_cast<GLenum>(GL_NO_ERROR));
}

TEST_F(GLTest, SpheresOfEveryLevel) {
    BuiltinMeshes set;
    for (int level = 0; level < BuiltinMeshes::kLevels; ++level) {
        PrimitiveMesh& m = set.spheres[level];
        BuildSphereMesh(set, m, level);
        const MeshData d = Read(m);
        const size_t T = 20u << (2 * level);
        const size_t V = 10u * (1u << (2 * level)) + 2;
        ASSERT_EQ(d.tri.size() / 3, T) << level;
        const size_t n = d.pos.size() / 3;
        // Every geometric vertex, plus copies along the texture seam and at the poles.
        EXPECT_GE(n, V) << level;
        EXPECT_LE(n, 2 * V) << level;
        EXPECT_EQ(Referenced(d), n) << level;
        for (size_t i = 0; i < n; ++i) {
            const float* p = &d.pos[i * 3];
            EXPECT_NEAR(std::sqrt(p[0] * p[0] + p[1] * p[1] + p[2] * p[2]), 1.0, 1e-5);
        }
        // Up to 1280 triangles the search window covers the whole list: exact.
        CheckAdjacency(d, "sphere", T <= 1280);
        // Outward winding: every triangle's normal points away from the centre.
        for (size_t t = 0; t < T; ++t) {
            const float* a = &d.pos[d.tri[t * 3] * 3];
            const float* b = &d.pos[d.tri[t * 3 + 1] * 3];
            const float* c = &d.pos[d.tri[t * 3 + 2] * 3];
            const float u[3] = {b[0] - a[0], b[1] - a[1], b[2] - a[2]};
            const float v[3] = {c[0] - a[0], c[1] - a[1], c[2] - a[2]};
            const float nrm[3] = {u[1] * v[2] - u[2] * v[1], u[2] * v[0] - u[0] * v[2],
                                  u[0] * v[1] - u[1] * v[0]};
            ASSERT_GT(nrm[0] * a[0] + nrm[1] * a[1] + nrm[2] * a[2], 0.0f) << level << " " << t;
        }
    }
    // Level 0 is the icosahedron itself.
    const MeshData d0 = Read(set.spheres[0]);
    for (size_t i = 0; i < d0.pos.size() / 3; ++i) {
        bool found = false;
        for (const auto& bv : set.baseVertices)
            if (std::fabs(bv[0] - d0.pos[i * 3]) < 1e-6f && std::fabs(bv[1] - d0.pos[i * 3 + 1]) < 1e-6f &&
                std::fabs(bv[2] - d0.pos[i * 3 + 2]) < 1e-6f)
                found = true;
        EXPECT_TRUE(found) << i;
    }
}

TEST_F(GLTest, IndexListsSplitIntoChunks) {
    struct Case {
        int32_t count;
        std::vector<int32_t> chunks;
    };
    const Case cases[] = {{0, {}}, {6, {6}}, {393216, {393216, 0}}, {393217, {393216, 1}}};
    for (const Case& c : cases) {
        PrimitiveMesh m;
        m.triangleIndexCount = c.count;
        m.adjacencyIndexCount = c.count;
        m.CreateIndexBuffers();
        EXPECT_EQ(m.triangleChunkCounts, c.chunks) << c.count;
        EXPECT_EQ(m.adjacencyChunkCounts, c.chunks) << c.count;
        EXPECT_EQ(m.triangleIndexBuffers.size(), c.chunks.size());
        m.ReleaseBuffers();
        EXPECT_TRUE(m.triangleIndexBuffers.empty());
        EXPECT_EQ(m.triangleChunkCounts, c.chunks); // counts stay
    }
}

TEST_F(GLTest, MeshesDrawIntoATarget) {
    PrimitiveMesh cube;
    BuildCubeMesh(cube);
    GLFrameBuffer t(32, 32, nullptr, "");
    ASSERT_TRUE(t.MakeFBO(true, false));
    auto drawAndRead = [&](int mode, int set) {
        t.Begin(true);
        glMatrixMode(GL_PROJECTION);
        glLoadIdentity();
        glOrtho(-2, 2, -2, 2, -5, 5);
        glMatrixMode(GL_MODELVIEW);
        glLoadIdentity();
        glDisable(GL_LIGHTING);
        glDisable(GL_TEXTURE_2D);
        glEnable(GL_DEPTH_TEST);
        glColor4f(1, 1, 1, 1);
        cube.Draw(mode, set);
        glDisableClientState(GL_VERTEX_ARRAY);
        glDisableClientState(GL_NORMAL_ARRAY);
        glDisableClientState(GL_TEXTURE_COORD_ARRAY);
        glBindBuffer(GL_ARRAY_BUFFER, 0);
        glBindBuffer(GL_ELEMENT_ARRAY_BUFFER, 0);
        t.End();
        glBindFramebuffer(GL_READ_FRAMEBUFFER, t.GetFramebuffer());
        auto centre = glfixture::ReadRGBA(16, 16, 1, 1);
        auto corner = glfixture::ReadRGBA(1, 1, 1, 1);
        glBindFramebuffer(GL_READ_FRAMEBUFFER, 0);
        return std::make_pair(centre[0], corner[0]);
    };
    auto p = drawAndRead(0, 0);
    EXPECT_EQ(p.first, 255);                 // the cube covers the middle half
    EXPECT_EQ(p.second, 0);                  // not the corner
    EXPECT_EQ(drawAndRead(1, 4).first, 0);   // adjacency without coordinates from positions: nothing
    EXPECT_EQ(drawAndRead(2, 0).first, 255); // adjacency list drawn as triangles
    EXPECT_EQ(drawAndRead(0, 4).first, 255);
    glMatrixMode(GL_PROJECTION);
    glLoadIdentity();
    glMatrixMode(GL_MODELVIEW);
    EXPECT_EQ(glGetError(), static_cast<GLenum>(GL_NO_ERROR));
}
