/*
 * Builds the built-in shapes as vertex and index arrays and uploads them. A solid shape is
 * gathered in a Shape, whose triangles refer to vertices by the order in which they were added;
 * Finish then derives the adjacency and fills the mesh's buffers. The wire shapes go straight to
 * their LineMesh. Vertices are repeated where faces meet at a sharp edge, because a vertex carries
 * a single normal. BuildProgramMeshes needs the global meshes to exist already.
 */
#include "core/clsrequire.h"
#include "mygl/clsmeshbuilders.h"

#include <cmath>
#include <vector>

#include "mygl/clsbuiltinmeshes.h"
#include "mygl/clslinemesh.h"
#include "mygl/clsprimitivemesh.h"

namespace {
// 48 steps close the circle (48 x 0.1308997 = 6.2831856). The loops run from k = 0 to 48, so the
// last vertex lies on the first; on a side wall it carries u near 1 instead of 0.
constexpr float kStep = 0.1308997f; // 7.5 degrees
constexpr double kTwoPi = 6.283185307179586;

// Vertex arrays of a shape under construction.
struct Shape {
    // Three floats per vertex in pos and nrm, two in each texture set. All must grow together,
    // since Finish takes the vertex count from pos alone.
    std::vector<float> pos, nrm, tex[4];
    std::vector<uint32_t> tri;
    void Add(float x, float y, float z, float nx, float ny, float nz, const float t[4][2]) {
        pos.insert(pos.end(), {x, y, z});
        nrm.insert(nrm.end(), {nx, ny, nz});
        for (int s = 0; s < 4; ++s)
            tex[s].insert(tex[s].end(), {t[s][0], t[s][1]});
    }
    // Sets 0 to 2 project along x, y and z; set 3 is given.
    void AddProjected(float x, float y, float z, float nx, float ny, float nz, float u3, float v3) {
        // Coordinates from -1 to 1 become 0 to 1: -1 gives 0, 0 gives 0.5 and 1 gives 1.
        const float t[4][2] = {{y * 0.5f + 0.5f, z * 0.5f + 0.5f},
                               {x * 0.5f + 0.5f, z * 0.5f + 0.5f},
                               {x * 0.5f + 0.5f, y * 0.5f + 0.5f},
                               {u3, v3}};
        Add(x, y, z, nx, ny, nz, t);
    }
    void Triangle(uint32_t a, uint32_t b, uint32_t c) { tri.insert(tri.end(), {a, b, c}); }
};

// textureSets may be at most 4; the sets beyond it are passed as null.
void Finish(PrimitiveMesh& mesh, const Shape& s, int textureSets) {
    mesh.ReleaseBuffers();
    mesh.GenerateBuffers(textureSets);
    const int n = static_cast<int>(s.pos.size() / 3);
    const float* sets[4] = {nullptr, nullptr, nullptr, nullptr};
    for (int i = 0; i < textureSets; ++i)
        sets[i] = s.tex[i].data();
    mesh.UploadVertexData(s.pos.data(), s.nrm.data(), sets, n);
    const int32_t triangles = static_cast<int32_t>(s.tri.size() / 3);
    // Six entries per triangle: its three corners and one neighbouring vertex for each of its
    // three edges. The array gets its full size here because the call below writes through a raw
    // pointer.
    std::vector<int32_t> adj(static_cast<size_t>(triangles) * 6, -1);
    BuildTriangleAdjacency(s.pos.data(), s.tri.data(), adj.data(), triangles, 2, 999);
    // The index-buffer calls below take no sizes, so the counts are put into the mesh first. The
    // cube's 12 triangles give 36 and 72.
    mesh.triangleIndexCount = triangles * 3;
    mesh.adjacencyIndexCount = triangles * 6;
    mesh.CreateIndexBuffers();
    mesh.UploadTriangleIndices(s.tri.data());
    mesh.UploadAdjacencyIndices(reinterpret_cast<const uint32_t*>(adj.data()));
    glBindBuffer(GL_ARRAY_BUFFER, 0);
    glBindBuffer(GL_ELEMENT_ARRAY_BUFFER, 0);
}
} // namespace

void BuildBoxEdges(LineMesh& mesh) {
    const float v[24] = {-1, -1, -1, 1, -1, -1, 1, 1, -1, -1, 1, -1, -1, -1, 1, 1, -1, 1, 1, 1, 1, -1, 1, 1};
    // Four edges round the square at z = -1, four joining the two squares, then four round z = 1.
    const uint32_t idx[24] = {0, 1, 1, 2, 2, 3, 3, 0, 0, 4, 1, 5, 2, 6, 3, 7, 4, 5, 5, 6, 6, 7, 7, 4};
    mesh.Upload(v, 8, idx, 24);
}

void BuildAxisCrossLines(LineMesh& mesh) {
    const float v[18] = {-1, 0, 0, 1, 0, 0, 0, -1, 0, 0, 1, 0, 0, 0, -1, 0, 0, 1};
    const uint32_t idx[6] = {0, 1, 2, 3, 4, 5};
    mesh.Upload(v, 6, idx, 6);
}

void BuildCubeMesh(PrimitiveMesh& mesh) {
    // Corners run counterclockwise seen from outside, in step with the normal; a new or changed
    // face has to keep that order.
    struct Face {
        float n[3];
        float v[4][3];
        float t[4][2];
    };
    // Texture set 3 unfolds the cube into a grid of 4 x 3 cells: the faces -x, -y, +x and +y fill
    // the middle row from left to right, with +z above the -y cell and -z below it.
    const float a = 1.0f / 3.0f, b = 2.0f / 3.0f;
    const Face faces[6] = {
        {{0, 0, 1},
         {{-1, -1, 1}, {1, -1, 1}, {1, 1, 1}, {-1, 1, 1}},
         {{0.25f, b}, {0.5f, b}, {0.5f, 1}, {0.25f, 1}}},
        {{0, 0, -1},
         {{-1, -1, -1}, {-1, 1, -1}, {1, 1, -1}, {1, -1, -1}},
         {{0.25f, a}, {0.25f, 0}, {0.5f, 0}, {0.5f, a}}},
        {{1, 0, 0},
         {{1, -1, -1}, {1, 1, -1}, {1, 1, 1}, {1, -1, 1}},
         {{0.5f, a}, {0.75f, a}, {0.75f, b}, {0.5f, b}}},
        {{-1, 0, 0},
         {{-1, -1, -1}, {-1, -1, 1}, {-1, 1, 1}, {-1, 1, -1}},
         {{0.25f, a}, {0.25f, b}, {0, b}, {0, a}}},
        {{0, -1, 0},
         {{-1, -1, -1}, {1, -1, -1}, {1, -1, 1}, {-1, -1, 1}},
         {{0.25f, a}, {0.5f, a}, {0.5f, b}, {0.25f, b}}},
        {{0, 1, 0},
         {{-1, 1, -1}, {-1, 1, 1}, {1, 1, 1}, {1, 1, -1}},
         {{1, a}, {1, b}, {0.75f, b}, {0.75f, a}}},
    };
    Shape s;
    for (int f = 0; f < 6; ++f) {
        const Face& F = faces[f];
        for (int k = 0; k < 4; ++k)
            s.AddProjected(F.v[k][0], F.v[k][1], F.v[k][2], F.n[0], F.n[1], F.n[2], F.t[k][0], F.t[k][1]);
        const uint32_t first = static_cast<uint32_t>(f * 4);
        // The triangles share the diagonal between corners 0 and 2. Face 1 owns vertices 4 to 7
        // and gives 4 5 6 and 6 7 4.
        s.Triangle(first, first + 1, first + 2);
        s.Triangle(first + 2, first + 3, first);
    }
    Finish(mesh, s, 4);
}

void BuildConeMesh(PrimitiveMesh& mesh) {
    Shape s;
    s.AddProjected(0, 0, 1, 0, 0, 1, 0, 1);
    // The side's outward normal leans up: the surface narrows towards the apex.
    const float rn = static_cast<float>(2.0 / std::sqrt(5.0)), zn = static_cast<float>(1.0 / std::sqrt(5.0));
    // Vertex 0 is the apex, 1 to 49 the side's rim. The side goes out by 1 over a height of 2,
    // hence a normal of about 0.894 outwards and 0.447 up.
    for (int k = 0; k <= 48; ++k) {
        const float th = k * kStep, c = std::cos(th), sn = std::sin(th);
        s.AddProjected(c, sn, -1, c * rn, sn * rn, zn, static_cast<float>(th / kTwoPi), 0);
    }
    // Vertices 50 to 98 repeat the rim for the base. The negated sine reverses the direction, so
    // the base's triangles face down.
    for (int k = 0; k <= 48; ++k) {
        const float th = k * kStep, c = std::cos(th), sn = std::sin(th);
        s.AddProjected(c, -sn, -1, 0, 0, -1, 0, 0);
    }
    for (uint32_t k = 0; k < 48; ++k)
        s.Triangle(k + 2, 0, k + 1);
    // A fan from vertex 50. It ends at 97, because 98 lies on 50 and would add an empty triangle.
    for (uint32_t j = 51; j <= 96; ++j)
        s.Triangle(50, j, j + 1);
    Finish(mesh, s, 4);
}

void BuildCylinderMesh(PrimitiveMesh& mesh) {
    Shape s;
    // The side takes vertices 0 to 97 in pairs, the even one at z = -1 and the odd one above it at
    // z = 1.
    for (int k = 0; k <= 48; ++k) {
        const float th = k * kStep, c = std::cos(th), sn = std::sin(th);
        const float u = static_cast<float>(th / kTwoPi);
        s.AddProjected(c, sn, -1, c, sn, 0, u, 0);
        s.AddProjected(c, sn, 1, c, sn, 0, u, 1);
    }
    // The bottom cap takes vertices 98 to 146, mirrored to face down, and the top cap 147 to 195.
    // Changing the number of steps shifts these ranges and the fixed numbers in the fans below.
    for (int k = 0; k <= 48; ++k) {
        const float th = k * kStep, c = std::cos(th), sn = std::sin(th);
        s.AddProjected(c, -sn, -1, 0, 0, -1, 0, 0);
    }
    for (int k = 0; k <= 48; ++k) {
        const float th = k * kStep, c = std::cos(th), sn = std::sin(th);
        s.AddProjected(c, sn, 1, 0, 0, 1, 1, 1);
    }
    // Each step joins two neighbouring pairs: k = 0 gives 1 0 2 and 1 2 3, both counterclockwise
    // from outside.
    for (uint32_t k = 0; k < 48; ++k) {
        s.Triangle(2 * k + 1, 2 * k, 2 * k + 2);
        s.Triangle(2 * k + 1, 2 * k + 2, 2 * k + 3);
    }
    for (uint32_t j = 99; j <= 144; ++j)
        s.Triangle(98, j, j + 1);
    for (uint32_t j = 148; j <= 193; ++j)
        s.Triangle(147, j, j + 1);
    Finish(mesh, s, 4);
}

void BuildQuadMesh(PrimitiveMesh& mesh) {
    Shape s;
    const float v[4][2] = {{-1, -1}, {1, -1}, {1, 1}, {-1, 1}};
    const float t[4][2] = {{0, 0}, {1, 0}, {1, 1}, {0, 1}};
    for (int k = 0; k < 4; ++k) {
        // Sets 1 to 3 are only filler to satisfy Add; Finish is told to upload one set.
        const float tt[4][2] = {{t[k][0], t[k][1]}, {0, 0}, {0, 0}, {0, 0}};
        s.Add(v[k][0], v[k][1], 0, 0, 0, 1, tt);
    }
    s.Triangle(0, 1, 2);
    s.Triangle(2, 3, 0);
    Finish(mesh, s, 1);
}

void BuildProgramMeshes() {
    BuildBoxEdges(REQUIRE_GLOBAL(gBoxEdgeLines));
    BuildConeMesh(REQUIRE_GLOBAL(gConeMesh));
    BuildCubeMesh(REQUIRE_GLOBAL(gCubeMesh));
    BuildCylinderMesh(REQUIRE_GLOBAL(gCylinderMesh));
    BuildAxisCrossLines(REQUIRE_GLOBAL(gAxisCrossLines));
    BuildQuadMesh(REQUIRE_GLOBAL(gQuadMesh));
    BuiltinMeshes& spheres = REQUIRE_GLOBAL(gBuiltinMeshes);
    for (int level = 0; level < BuiltinMeshes::kLevels; ++level)
        BuildSphereMesh(spheres, spheres.spheres[level], level);
}
