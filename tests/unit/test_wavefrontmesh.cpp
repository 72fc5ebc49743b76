// The Wavefront mesh model without GL: OBJ and MTL reading (line ends,
// whole keywords, malformed lines), triangulation, axis orders, normals,
// split vertices, welded adjacency and the quadtree inside test.
#include <algorithm>
#include <array>
#include <cstdio>
#include <cmath>
#include <random>
#include <set>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include <wx/filefn.h>

#include "common/logcapture.h"
#include "common/objfixtures.h"
#include "common/tempdir.h"
#include "sceneobj/object/clswavefrontmesh.h"

namespace {

const char* const kTriangle = "v 0 0 0\nv 1 0 0\nv 0 1 0\nv 0 0 1\nvt 0 0\nvn 0 0 1\n";

std::vector<int32_t> Corners(const WavefrontMesh& m) {
    return m.indices;
}

// Every edge of every triangle has a neighbour running it the other way
// over welded positions: the adjacency of a closed surface.
void ExpectClosedAdjacency(const WavefrontMesh& m) {
    // Vertices split by normal or texture number have different indices but one welded id, so
    // edges are compared by welded id. By plain index, a cube with three normals at each corner
    // would look open along its edges.
    const auto& w = m.GetWeldedIds();
    // Each triangle takes six entries, where a corner alternates with the vertex across the edge
    // that starts there. Entry t * 6 + e * 2 is corner e and the next one is its neighbour.
    ASSERT_EQ(m.adjacency.size(), m.indices.size() * 2);
    // A multiset keeps repeated directed edges, so the count of exactly 1 below fails both for an
    // open edge (0) and for an edge run the same way by two triangles (2).
    std::multiset<std::pair<int32_t, int32_t>> edges;
    for (size_t k = 0; k < m.indices.size(); k += 3)
        for (size_t e = 0; e < 3; ++e)
            edges.insert({w[static_cast<size_t>(m.indices[k + e])],
                          w[static_cast<size_t>(m.indices[k + (e + 1) % 3])]});
    for (size_t t = 0; t < m.indices.size() / 3; ++t)
        for (size_t e = 0; e < 3; ++e) {
            const int32_t a = m.indices[t * 3 + e], b = m.indices[t * 3 + (e + 1) % 3];
            const int32_t own = m.indices[t * 3 + (e + 2) % 3];
            EXPECT_EQ(edges.count({w[static_cast<size_t>(b)], w[static_cast<size_t>(a)]}), 1u)
                << "triangle " << t << " edge " << e;
            EXPECT_EQ(m.adjacency[t * 6 + e * 2], a);
            // An edge without a neighbour gets the triangle's own third corner as filler, so a
            // value that welds to that corner means the edge was left open.
            const int32_t across = m.adjacency[t * 6 + e * 2 + 1];
            EXPECT_NE(w[static_cast<size_t>(across)], w[static_cast<size_t>(own)]) << "triangle " << t;
        }
}

// The adjacency by its definition, from a sorted list of directed edges over
// welded positions: across the edge (a, b) of corner k lies the third corner
// of the first triangle in file order, other than k's own, that runs (b, a);
// without one, k's own third corner.
std::vector<int32_t> ReferenceAdjacency(const WavefrontMesh& m) {
    const auto& w = m.GetWeldedIds();
    const size_t corners = m.indices.size();
    // Widened to 64 bits because the id is shifted up by 32 to form an edge key: the edge from 2
    // to 5 becomes (2 << 32) | 5, which keeps the direction in the key.
    auto welded = [&](size_t k) { return static_cast<int64_t>(w[static_cast<size_t>(m.indices[k])]); };
    // Steps around within one triangle: corner 4 goes to 5, and 5 wraps back to 3. The lambda
    // below goes the other way, from 3 to 5.
    auto next = [](size_t k) { return k % 3 == 2 ? k - 2 : k + 1; };
    auto previous = [](size_t k) { return k % 3 == 0 ? k + 2 : k - 1; };
    // The corner number is the second member of the pair, so sorting puts equal edges in file
    // order and the first match found is the earliest triangle.
    std::vector<std::pair<int64_t, size_t>> edges(corners);
    for (size_t k = 0; k < corners; ++k)
        edges[k] = {(welded(k) << 32) | welded(next(k)), k};
    std::sort(edges.begin(), edges.end());
    std::vector<int32_t> out;
    out.reserve(corners * 2);
    for (size_t k = 0; k < corners; ++k) {
        // This stays in place when no other triangle runs the edge backwards, so open edges need
        // no separate case.
        int32_t found = m.indices[previous(k)];
        const int64_t reversed = (welded(next(k)) << 32) | welded(k);
        // Paired with corner 0, the smallest possible, the search lands on the first entry with
        // this key. The loop then walks the equal keys only.
        for (auto it = std::lower_bound(edges.begin(), edges.end(), std::make_pair(reversed, size_t{0}));
             it != edges.end() && it->first == reversed; ++it)
            if (it->second / 3 != k / 3) {
                // The triangle of corner k itself is passed over because a degenerate face such as
                // 1 1 2 runs both 1 to 2 and 2 to 1, and would otherwise become its own neighbour.
                found = m.indices[previous(it->second)];
                break;
            }
        out.push_back(m.indices[k]);
        out.push_back(found);
    }
    return out;
}

// gtest makes a new fixture object for each test, so every test works with a TempDir of its own.
class WavefrontFileTest : public ::testing::Test {
protected:
    testutil::TempDir dir;
};

// Runs the same cube through both line ends and expects identical results. A carriage return left
// on a line would show up in the material names, in the texture path or in the last number of a
// line.
TEST_F(WavefrontFileTest, CubeReadsAlikeWithLfAndCrlfLineEnds) {
    ASSERT_TRUE(wxMkdir(dir.Path("lib")));
    ASSERT_TRUE(testutil::WriteFile(dir.Path("lib/wood.png"), "not decoded here"));
    for (const bool crlf : {false, true}) {
        SCOPED_TRACE(crlf ? "CRLF" : "LF");
        auto text = [crlf](const std::string& s) { return crlf ? testutil::WithCrlf(s) : s; };
        // The OBJ gets a new name per pass, while the library is overwritten in place. The mesh is
        // new each time, so nothing read in the LF pass can serve the CRLF pass.
        const std::string obj = dir.Path(crlf ? "crlf.obj" : "lf.obj");
        ASSERT_TRUE(testutil::WriteFile(obj, text(testutil::CubeObj("lib/cube.mtl"))));
        ASSERT_TRUE(testutil::WriteFile(dir.Path("lib/cube.mtl"), text(testutil::CubeMtl())));
        WavefrontMesh m;
        ASSERT_TRUE(m.LoadObj(obj, 0, false));
        // Six square faces of two triangles each.
        EXPECT_EQ(m.GetTriangleCount(), 12);
        // Each cube corner meets three faces with three normals.
        EXPECT_EQ(m.GetVertexCount(), 24);
        EXPECT_EQ(m.GetWeldedCount(), 8);
        ASSERT_EQ(m.materials.items.size(), 2u);
        EXPECT_EQ(m.materials.items[0].name, "red");
        EXPECT_EQ(m.materials.items[1].name, "blue");
        ASSERT_EQ(m.groups.size(), 2u);
        EXPECT_EQ(m.groups[0].materialIndex, 0);
        // Three faces for each material: 3 faces * 2 triangles * 3 corners = 18 indices.
        EXPECT_EQ(m.groups[0].indexCount, 18);
        EXPECT_EQ(m.groups[1].materialIndex, 1);
        EXPECT_EQ(m.groups[1].indexCount, 18);
        // Found beside the library, whatever the working folder is.
        EXPECT_EQ(m.materials.items[0].texturePath, wxString(dir.Path("lib/wood.png")));
        EXPECT_TRUE(m.materials.items[1].texturePath.empty());
        EXPECT_FLOAT_EQ(m.materials.items[1].diffuse[2], 1);
        EXPECT_FLOAT_EQ(m.materials.items[1].diffuse[3], 0.5f);
        ExpectClosedAdjacency(m);
        // Every vertex got the normal of its face: top-face vertices point up.
        for (size_t k = 0; k < m.indices.size(); k += 3) {
            const size_t v = static_cast<size_t>(m.indices[k]);
            // Only a triangle with all three corners at z = 1 lies in the top face. A single
            // corner at that height could belong to a side face, whose normal points sideways.
            if (m.positions[v * 3 + 2] == 1 &&
                m.positions[static_cast<size_t>(m.indices[k + 1]) * 3 + 2] == 1 &&
                m.positions[static_cast<size_t>(m.indices[k + 2]) * 3 + 2] == 1) {
                EXPECT_FLOAT_EQ(m.normals[v * 3 + 2], 1);
            }
        }
    }
}

TEST_F(WavefrontFileTest, LoadingTheSamePathAgainDoesNothingUntilCleared) {
    const std::string obj = dir.Path("t.obj");
    ASSERT_TRUE(testutil::WriteFile(obj, std::string(kTriangle) + "f 1 2 3\n"));
    WavefrontMesh m;
    ASSERT_TRUE(m.LoadObj(obj, 0, false));
    // A marker that no read of this file would produce. It survives the refused second load and is
    // gone after Clear and a real one.
    m.positions[0] = 7;
    EXPECT_FALSE(m.LoadObj(obj, 0, false));
    EXPECT_EQ(m.positions[0], 7);
    m.Clear();
    EXPECT_TRUE(m.LoadObj(obj, 0, false));
    EXPECT_EQ(m.positions[0], 0);

    testutil::LogCapture log;
    // A failed load returns false just as a repeated one does, but it leaves the mesh empty and
    // still records the path that was asked for.
    EXPECT_FALSE(m.LoadObj(dir.Path("missing.obj"), 0, false));
    EXPECT_TRUE(log.Contains("missing.obj"));
    EXPECT_EQ(m.GetTriangleCount(), 0);
    EXPECT_EQ(m.GetPath(), wxString(dir.Path("missing.obj")));
}

// Checks the exact corner lists first, then the geometry. Five corners give (0,1,2), (3,4,0),
// (2,3,0): each triple follows the face's order cyclically, which preserves the winding, and n
// corners give n - 2 triangles.
TEST(WavefrontTextTest, FacesOfManyCornersKeepTheirWinding) {
    struct Case {
        int corners;
        std::vector<int32_t> triangles;
    } const cases[] = {
        {3, {0, 1, 2}},
        {4, {0, 1, 2, 3, 0, 2}},
        {5, {0, 1, 2, 3, 4, 0, 2, 3, 0}},
        {6, {0, 1, 2, 3, 4, 5, 0, 2, 3, 0, 3, 5}},
        {2, {}}, // not a face
    };
    for (const Case& c : cases) {
        std::vector<int32_t> got;
        WavefrontMesh::Triangulate(c.corners, got);
        EXPECT_EQ(got, c.triangles) << c.corners << " corners";
    }
    // Any convex polygon is covered once: the triangle areas add up to it.
    for (int n = 3; n <= 12; ++n) {
        // A regular polygon on the unit circle, listed counterclockwise, so each of its triangles
        // must have a positive signed area.
        std::string text;
        for (int i = 0; i < n; ++i)
            text += "v " + std::to_string(std::cos(2 * M_PI * i / n)) + " " +
                    std::to_string(std::sin(2 * M_PI * i / n)) + " 0\n";
        text += "f";
        for (int i = 1; i <= n; ++i)
            text += " " + std::to_string(i);
        WavefrontMesh m;
        ASSERT_TRUE(m.LoadObjText(text + "\n", "", 0, false));
        ASSERT_EQ(m.GetTriangleCount(), n - 2);
        double area = 0;
        for (size_t k = 0; k < m.indices.size(); k += 3) {
            const float* a = &m.positions[static_cast<size_t>(m.indices[k]) * 3];
            const float* b = &m.positions[static_cast<size_t>(m.indices[k + 1]) * 3];
            const float* c = &m.positions[static_cast<size_t>(m.indices[k + 2]) * 3];
            // The z part of the cross product is twice the signed area and turns negative if the
            // triangle's winding is flipped.
            const double z = (b[0] - a[0]) * (c[1] - a[1]) - (b[1] - a[1]) * (c[0] - a[0]);
            EXPECT_GT(z, 0) << n << " corners, triangle " << k / 3; // same winding as the face
            area += z / 2;
        }
        // The polygon consists of n isosceles triangles of area sin(2 pi / n) / 2 around the
        // centre; n = 4 gives 2. The tolerance covers the six decimals that to_string writes and
        // the float positions.
        EXPECT_NEAR(area, n / 2.0 * std::sin(2 * M_PI / n), 1e-4) << n;
    }
}

TEST(WavefrontTextTest, AdjacencyIsFoundAcrossFacesOfAnySize) {
    // Ordinary meshes, a mesh with an edge shared three times and one face
    // of a million corners, whose fan puts every triangle on one position.
    std::string fan;
    const int n = 1000000;
    // A position line takes at most 30 characters and its number in the face line at most 8, so 40
    // per corner lets the text grow without being copied.
    fan.reserve(static_cast<size_t>(n) * 40);
    char buf[64];
    for (int i = 0; i < n; ++i) {
        const double a = 2 * M_PI * i / n;
        std::snprintf(buf, sizeof buf, "v %.9f %.9f 0\n", std::cos(a), std::sin(a));
        fan += buf;
    }
    fan += "f";
    for (int i = 1; i <= n; ++i)
        fan += " " + std::to_string(i);
    fan += "\n";
    // In the third text the edge from 1 to 2 of the first face is run backwards by both 2 1 4 and
    // 2 1 5. The earlier one wins, so position 4 lies across it. The faces 1 1 2 and 3 3 3 add
    // edges with equal ends.
    const std::string texts[] = {
        testutil::CubeObj("none.mtl"),
        testutil::SphereObj(24, 12),
        "v 0 0 0\nv 1 0 0\nv 0 1 0\nv 0 -1 0\nv 1 1 1\n"
        "f 1 2 3\nf 2 1 4\nf 2 1 5\nf 1 1 2\nf 3 3 3\n",
        fan,
    };
    for (const std::string& text : texts) {
        WavefrontMesh m;
        ASSERT_TRUE(m.LoadObjText(text, "", 0, false));
        SCOPED_TRACE(m.GetTriangleCount());
        // Built from the mesh's own indices and welded ids, so this compares the adjacency alone
        // and holds for any way of triangulating the faces.
        const std::vector<int32_t> expected = ReferenceAdjacency(m);
        ASSERT_EQ(m.adjacency.size(), expected.size());
        // The equal sizes asserted above are a precondition: this form of mismatch reads as many
        // entries from the second range as the first one has. On a failure the iterators point at
        // a real entry and can be printed.
        const auto differ = std::mismatch(m.adjacency.begin(), m.adjacency.end(), expected.begin());
        EXPECT_TRUE(differ.first == m.adjacency.end())
            << "entry " << (differ.first - m.adjacency.begin()) << ": " << *differ.first << " instead of "
            << *differ.second;
    }
}

// Puts one look-alike line between the positions and a face. A keyword matched by its prefix would
// add a position, switch the material or add a triangle.
TEST(WavefrontTextTest, KeywordsAreMatchedWhole) {
    struct Case {
        const char* line;
        // The vertex count is 4 although the face uses three positions, since unused positions are
        // kept. Material -1 marks a group written with no usemtl before it.
        int positions, texCoordsPerVertex, group0Material;
    } const cases[] = {
        {"vtx 5 5\n", 4, 0, -1},          // not "vt"
        {"vt 0.5 0.5\n", 4, 0, -1},       // a coordinate no face names is not kept
        {"v1 2 3\n", 4, 0, -1},           // not "v"
        {"vp 1 2 3\n", 4, 0, -1},         // parameter-space vertices are not positions
        {"usemap blue\n", 4, 0, -1},      // not "usemtl"
        {"usemtl nothing\n", 4, 0, 0},    // unknown names select the first material
        {"mtllibrary x.mtl\n", 4, 0, -1}, // not "mtllib"
        {"fo 1 2 3\n", 4, 0, -1},         // not "f"
        {"\tv\t9 9 9\n", 5, 0, -1},       // tabs separate fields
    };
    for (const Case& c : cases) {
        WavefrontMesh m;
        testutil::LogCapture log;
        // The tested line comes before the face, so a usemtl in it would apply to that face's
        // group.
        ASSERT_TRUE(m.LoadObjText(std::string(kTriangle) + c.line + "f 1 2 3\n", "", 0, false)) << c.line;
        EXPECT_EQ(m.GetTriangleCount(), 1) << c.line;
        EXPECT_EQ(m.GetVertexCount(), c.positions) << c.line;
        EXPECT_TRUE(m.texCoords.empty()) << c.line;
        ASSERT_FALSE(m.groups.empty());
        EXPECT_EQ(m.groups.back().materialIndex, c.group0Material) << c.line;
    }
}

// Each line follows one good face. A bad line must add nothing, count as one skipped face and be
// logged with its line number, while the load itself still succeeds.
TEST(WavefrontTextTest, MalformedFaceLinesAreLoggedAndSkipped) {
    struct Case {
        const char* line;
        const char* what;
        int triangles; // the good face's, plus what this line adds
    } const cases[] = {
        {"f 1 2 99\n", "index past the positions", 1},
        {"f 1 2 -9\n", "relative index before the start", 1},
        {"f 0 1 2\n", "index 0", 1},
        {"f 1 2\n", "two corners", 1},
        {"f\n", "no corners", 1},
        {"f 1 x 3\n", "non-numeric corner", 1},
        {"f 1 2.5 3\n", "fractional corner", 1},
        {"f 1 2 99999999999999999999999\n", "huge index", 1},
        {"f 1 2 2147483648\n", "index past 32 bits", 1},
        {"f 1/9 2/1 3/1\n", "texture index out of range", 1},
        {"f 1//7 2//1 3//1\n", "normal index out of range", 1},
        {"f 1/a/1 2/1/1 3/1/1\n", "non-numeric texture index", 1},
        {"f -4 -3 -2\n", "relative indices, valid", 2},
        {"f 1/ 2/ 3/\n", "empty texture fields, valid", 2},
        {"f 1 2 3 \r\n", "trailing blank and CR, valid", 2},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        WavefrontMesh m;
        testutil::LogCapture log;
        ASSERT_TRUE(m.LoadObjText(std::string(kTriangle) + "f 2 3 4\n" + c.line, "", 0, false));
        EXPECT_EQ(m.GetTriangleCount(), c.triangles);
        const bool skipped = c.triangles == 1;
        EXPECT_EQ(m.GetSkippedFaces(), skipped ? 1 : 0);
        EXPECT_EQ(log.Contains("line 8"), skipped);
        // A face is dropped whole: corners read before the bad one must not stay behind, or all
        // later triangles would be shifted.
        EXPECT_EQ(m.indices.size() % 3, 0u);
        for (const int32_t i : m.indices) {
            EXPECT_GE(i, 0);
            EXPECT_LT(i, m.GetVertexCount());
        }
        // The groups together must cover the index list exactly. Counting a skipped face in its
        // group would make the sum larger than the list.
        int32_t groupTotal = 0;
        for (const MaterialGroup& g : m.groups)
            groupTotal += g.indexCount;
        EXPECT_EQ(groupTotal, static_cast<int32_t>(m.indices.size()));
    }
    // Relative indices count back from the last position read.
    WavefrontMesh m;
    ASSERT_TRUE(m.LoadObjText(std::string(kTriangle) + "f -3 -2 -1\n", "", 0, false));
    // With four positions read, -3 is 4 - 3 = 1 counted from zero, so the face holds indices 1, 2
    // and 3, the file's positions 2, 3 and 4.
    EXPECT_EQ(Corners(m), (std::vector<int32_t>{1, 2, 3}));
}

// A position with a bad or missing number still takes its place in the numbering, with 0 for what
// could not be read. Dropping it would make each later face index point one position too far.
TEST(WavefrontTextTest, UnreadableNumbersKeepTheNumberingAndAreLogged) {
    WavefrontMesh m;
    testutil::LogCapture log;
    ASSERT_TRUE(m.LoadObjText("v 0 0 0\nv 1 abc 0\nv 0 1\nv 1 1 0\nf 1 2 4\n", "", 0, false));
    ASSERT_EQ(m.GetVertexCount(), 4);
    EXPECT_EQ(m.positions[3 * 3], 1); // the fourth position is still the fourth
    EXPECT_EQ(m.positions[1 * 3 + 1], 0);
    // One record for the word in the second line and one for the missing third number in the line
    // after it.
    EXPECT_EQ(log.Count("unreadable number"), 2);

    // A flood of bad lines logs a bounded number of records.
    std::string text = kTriangle;
    for (int i = 0; i < 5000; ++i)
        text += "f 1 2 999\n";
    testutil::LogCapture many;
    // The load succeeds even though not one face is usable; callers learn of the loss from
    // GetSkippedFaces and the log.
    ASSERT_TRUE(m.LoadObjText(text, "", 0, false));
    EXPECT_EQ(m.GetSkippedFaces(), 5000);
    EXPECT_LE(many.messages.size(), 12u);
    // 5000 bad lines minus 4990 leaves ten that are reported one by one before the summary.
    EXPECT_TRUE(many.Contains("4990 more"));
}

TEST(WavefrontTextTest, AxisOrdersReorderPositionsAndNormals) {
    // Orders 0 to 5 are the six permutations of the axes: order 1 stores the file's y, z, x, so 1
    // 2 3 becomes 2 3 1. An order outside that range, here 9, leaves the file's order.
    struct Case {
        int order;
        std::array<float, 3> position;
    } const cases[] = {{0, {1, 2, 3}}, {1, {2, 3, 1}}, {2, {3, 1, 2}}, {3, {1, 3, 2}},
                       {4, {3, 2, 1}}, {5, {2, 1, 3}}, {9, {1, 2, 3}}};
    for (const Case& c : cases) {
        WavefrontMesh m;
        ASSERT_TRUE(
            m.LoadObjText("v 1 2 3\nv 0 0 0\nv 0 0 1\nvn 1 2 3\nf 1//1 2//1 3//1\n", "", c.order, false));
        for (size_t i = 0; i < 3; ++i) {
            EXPECT_EQ(m.positions[i], c.position[i]) << "order " << c.order;
            // Normals must turn with the positions or the shading would not fit the surface. The
            // exact match with 1 2 3 also shows that a normal from the file is not scaled to unit
            // length.
            EXPECT_EQ(m.normals[i], c.position[i]) << "order " << c.order;
        }
    }
}

// Covers normals computed from the faces when the file has none, and the splitting of a position
// that is used with several texture numbers.
TEST(WavefrontTextTest, NormalsAndTextureNumbersSplitVertices) {
    WavefrontMesh flat;
    ASSERT_TRUE(flat.LoadObjText("v 0 0 0\nv 1 0 0\nv 0 1 0\nf 1 2 3\n", "", 0, false));
    for (size_t v = 0; v < 3; ++v)
        EXPECT_EQ(
            (std::array<float, 3>{flat.normals[v * 3], flat.normals[v * 3 + 1], flat.normals[v * 3 + 2]}),
            (std::array<float, 3>{0, 0, 1}));
    EXPECT_TRUE(flat.normalIndices == flat.indices);
    EXPECT_TRUE(flat.texCoordIndices.empty());

    // A vertex shared by 300 triangles gets their mean normal: a fan whose
    // blades tilt alternately up and down averages to straight up.
    std::string fan = "v 0 0 0\n";
    for (int i = 0; i < 300; ++i)
        fan += "v " + std::to_string(std::cos(2 * M_PI * i / 300)) + " " +
               std::to_string(std::sin(2 * M_PI * i / 300)) + (i % 2 ? " 0.5\n" : " -0.5\n");
    // The modulo closes the fan: blade 299 joins rim position 301 back to 2.
    for (int i = 0; i < 300; ++i)
        fan += "f 1 " + std::to_string(i + 2) + " " + std::to_string((i + 1) % 300 + 2) + "\n";
    WavefrontMesh m;
    ASSERT_TRUE(m.LoadObjText(fan, "", 0, false));
    // The rim heights alternate between +0.5 and -0.5, so the sideways parts cancel over the whole
    // turn and only z remains at the hub, vertex 0.
    EXPECT_NEAR(m.normals[2], 1, 1e-5);
    EXPECT_NEAR(m.normals[0], 0, 1e-5);

    // One position with two texture numbers becomes two vertices.
    WavefrontMesh tex;
    ASSERT_TRUE(
        tex.LoadObjText("v 0 0 0\nv 1 0 0\nv 0 1 0\nv 1 1 0\nvt 0 0\nvt 1 0\nvt 0 1\nvt 1 1\nvt 0.5 0.5\n"
                        "f 1/1 2/2 3/3\nf 2/5 4/4 3/3\n",
                        "", 0, false));
    // Position 2 is used with texture numbers 2 and 5. The first use keeps its vertex and the
    // second is appended, giving 4 + 1. Position 3 has number 3 in both faces and stays single.
    EXPECT_EQ(tex.GetVertexCount(), 5);
    EXPECT_EQ(tex.indices[3], 4); // beyond the file's four positions
    EXPECT_EQ(tex.texCoords[4 * 2], 0.5f);
    EXPECT_EQ(tex.texCoords[1 * 2], 1.0f);
    // The split does not open the shared edge 2-3.
    EXPECT_EQ(tex.GetWeldedCount(), 4);
    // The second triangle is 4, 3, 2 in vertex indices, and entry 5 belongs to its last edge, from
    // 2 to 4. Vertex 4 welds with vertex 1, so the first triangle runs this edge the other way and
    // its third corner is 0.
    EXPECT_EQ(tex.adjacency[1 * 6 + 5], 0); // across edge (3, 2) lies position 1
}

TEST_F(WavefrontFileTest, MaterialLibrariesReadColoursAlphaAndTextures) {
    ASSERT_TRUE(testutil::WriteFile(dir.Path("lib.mtl"), "newmtl red\nKd 1 0 0\nd 0.5\n"
                                                         "newmtl glow\nKa 0 1 0\nKe 0 0 1\n"
                                                         "newmtl clear\nTr 0.25\n"
                                                         "newmtl red\nKd 0 1 0\n"
                                                         "newmtl pic\nmap_Kd   wood.png\n"
                                                         "newmtl abs\nmap_Ka /nowhere/stone.png\n"));
    ASSERT_TRUE(testutil::WriteFile(dir.Path("other.mtl"), "newmtl second\r\nKs 0.25 0.25 0.25\r\n"));
    for (const bool emission : {true, false}) {
        WavefrontMaterialList list;
        // Set before the libraries are read, because the ambient colour checked below depends on
        // it: with emission on, the Ke colour takes the place of Ka.
        list.useEmission = emission;
        list.LoadMtl(dir.Root(), "lib.mtl");
        list.LoadMtl(dir.Root(), "other.mtl");
        // Libraries add up in reading order and a repeated name keeps its own entry: six from the
        // first file, then "second" at index 6.
        ASSERT_EQ(list.items.size(), 7u);
        const WavefrontMaterial& red = list.items[0];
        // The d value becomes the alpha of the other colours too, as the ambient check shows, and
        // does not carry over to the next material.
        EXPECT_EQ(red.diffuse, (std::array<float, 4>{1, 0, 0, 0.5f}));
        EXPECT_EQ(red.ambient, (std::array<float, 4>{0.5f, 0.5f, 0.5f, 0.5f}));
        EXPECT_EQ(list.items[1].ambient,
                  emission ? (std::array<float, 4>{0, 0, 1, 1}) : (std::array<float, 4>{0, 1, 0, 1}));
        // Tr is used as the alpha itself, so 0.25 stays 0.25.
        EXPECT_EQ(list.items[2].specular[3], 0.25f);
        EXPECT_EQ(list.IndexOf("red"), 0); // the first of equal names
        EXPECT_EQ(list.IndexOf("second"), 6);
        EXPECT_EQ(list.items[6].specular[0], 0.25f);
        // An absolute name is kept as it stands, and a map_Ka line supplies the texture just as
        // map_Kd does.
        EXPECT_EQ(list.items[5].texturePath, "/nowhere/stone.png");
    }
    // Texture names: the "textures" folder first, then the library's folder.
    WavefrontMaterialList list;
    list.LoadMtl(dir.Root(), "lib.mtl");
    // No such image exists yet, and the path still names the library's folder. Once both
    // candidates exist, the one in "textures" wins.
    EXPECT_EQ(list.items[4].texturePath, wxString(dir.Path("wood.png")));
    ASSERT_TRUE(testutil::WriteFile(dir.Path("wood.png"), "x"));
    ASSERT_TRUE(wxMkdir(dir.Path("textures")));
    ASSERT_TRUE(testutil::WriteFile(dir.Path("textures/wood.png"), "x"));
    // Needed before the second read, since a list does not read a library again that it already
    // holds.
    list.Clear();
    list.LoadMtl(dir.Root(), "lib.mtl");
    EXPECT_EQ(list.items[4].texturePath, wxString(dir.Path("textures/wood.png")));

    // Without a library line one default material; a missing library is logged.
    WavefrontMesh m;
    ASSERT_TRUE(m.LoadObjText(std::string(kTriangle) + "f 1 2 3\n", dir.Root(), 0, false));
    ASSERT_EQ(m.materials.items.size(), 1u);
    EXPECT_TRUE(m.materials.items[0].name.empty());
    EXPECT_EQ(m.materials.items[0].diffuse[3], 0.5f);
    testutil::LogCapture log;
    ASSERT_TRUE(
        m.LoadObjText(std::string(kTriangle) + "mtllib none.mtl\nusemtl a\nf 1 2 3\n", dir.Root(), 0, false));
    EXPECT_TRUE(m.materials.items.empty());
    EXPECT_TRUE(log.Contains("none.mtl"));
    EXPECT_EQ(m.groups.size(), 1u); // the empty run before usemtl writes no group
    // Index 0 is written although the material list is empty, so a group's index must be checked
    // against the list before it is used.
    EXPECT_EQ(m.groups[0].materialIndex, 0);
}

// Names one library 2000 times under three spellings. Reading it each time would multiply the 1001
// materials, so the size of the list shows whether the spellings are recognised as one file.
TEST_F(WavefrontFileTest, ALibraryNamedAgainIsReadOnce) {
    std::string mtl;
    for (int i = 0; i < 1000; ++i)
        mtl += "newmtl m" + std::to_string(i) + "\nKd 1 0 0\n";
    mtl += "newmtl m7\nKd 0 1 0\n"; // a second of one name: the first is used
    ASSERT_TRUE(testutil::WriteFile(dir.Path("lib.mtl"), mtl));
    ASSERT_TRUE(testutil::WriteFile(dir.Path("other.mtl"), "newmtl m0\nKd 0 0 1\nnewmtl last\n"));
    std::string obj = kTriangle;
    for (int i = 0; i < 2000; ++i)
        obj += i % 3 == 0   ? "mtllib lib.mtl\n"
               : i % 3 == 1 ? "mtllib ./lib.mtl\n"
                            : "mtllib sub/../lib.mtl\n";
    obj += "mtllib other.mtl\nmtllib missing.mtl\nmtllib missing.mtl\n";
    for (const char* name : {"m999", "m7", "last", "m0", "none"})
        obj += std::string("usemtl ") + name + "\nf 1 2 3\n";
    testutil::LogCapture log;
    WavefrontMesh m;
    ASSERT_TRUE(m.LoadObjText(obj, dir.Root(), 0, false));
    // 1000 names plus the second m7 at index 1000 make 1001; the other library adds m0 at 1001 and
    // "last" at 1002.
    ASSERT_EQ(m.materials.items.size(), 1003u);
    EXPECT_EQ(m.materials.items[1001].name, "m0"); // other.mtl's, after lib.mtl's
    ASSERT_EQ(m.groups.size(), 5u);
    // Equal names resolve to the earliest entry, so m7 gives 7 and m0 gives 0. The unknown name
    // also falls back to 0, yet its face still forms a group of its own.
    const int32_t expected[] = {999, 7, 1002, 0, 0};
    for (size_t g = 0; g < 5; ++g)
        EXPECT_EQ(m.groups[g].materialIndex, expected[g]) << g;
    EXPECT_EQ(log.Count("missing.mtl"), 1);
    // Cleared, the list reads its libraries again.
    m.materials.Clear();
    m.materials.LoadMtl(dir.Root(), "other.mtl");
    EXPECT_EQ(m.materials.items.size(), 2u);
    EXPECT_EQ(m.materials.IndexOf("last"), 1);
    // The list reports an unknown name as -1; the fallback to the first material happens in the
    // mesh's reading of usemtl.
    EXPECT_EQ(m.materials.IndexOf("m7"), -1);
}

// ---- inside test ----

// The unit cube of 12 outward triangles, each face split along a diagonal.
WavefrontMesh& Cube(WavefrontMesh& m, bool reversed, const std::string& extra = "") {
    // To reverse the winding, the text is rewritten line by line: face lines get their corners in
    // the opposite order and the others are copied unchanged.
    std::string obj = testutil::CubeObj("none.mtl");
    if (reversed) {
        std::string flipped;
        size_t at = 0;
        while (at < obj.size()) {
            // Requires every line to end in a newline. Without one the position would be npos, and
            // adding 1 to it below would wrap around to the start of the text.
            size_t nl = obj.find('\n', at);
            std::string line = obj.substr(at, nl - at);
            // Searching backwards from position 0 can match only there, which makes this a test
            // for the prefix.
            if (line.rfind("f ", 0) == 0) {
                std::vector<std::string> c;
                size_t p = 2;
                while (p < line.size()) {
                    size_t q = line.find(' ', p);
                    if (q == std::string::npos) q = line.size();
                    // A corner is moved as a whole field, so its texture and normal numbers stay
                    // with its position.
                    c.push_back(line.substr(p, q - p));
                    p = q + 1;
                }
                line = "f";
                for (auto it = c.rbegin(); it != c.rend(); ++it)
                    line += " " + *it;
            }
            flipped += line + "\n";
            at = nl + 1;
        }
        obj = flipped;
    }
    testutil::LogCapture quiet; // the missing library
    // The extra text is appended as given, not reversed. This is an EXPECT because an ASSERT
    // returns without a value and cannot be used in a function that returns a reference.
    EXPECT_TRUE(m.LoadObjText(obj + extra, "", 0, false));
    // The tree is a separate step after loading, and Contains is called only on meshes that have
    // been through it.
    m.BuildQuadtree();
    return m;
}

// Runs each point against a cube, the same cube turned inside out, and two overlapping cubes in
// one mesh. The reversed cube contains none of the points, so the answer depends on outward
// winding.
TEST(WavefrontInsideTest, CubePointsTableAndReversedWinding) {
    WavefrontMesh cube, reversed, twice;
    Cube(cube, false);
    Cube(reversed, true);
    // A second cube shifted by 0.5 in x, merged into the same mesh.
    Cube(twice, false,
         "v 0.5 0 0\nv 1.5 0 0\nv 1.5 1 0\nv 0.5 1 0\nv 0.5 0 1\nv 1.5 0 1\nv 1.5 1 1\nv 0.5 1 1\n"
         "f 9 12 11 10\nf 13 14 15 16\nf 9 10 14 13\nf 10 11 15 14\nf 11 12 16 15\nf 12 9 13 16\n");
    struct Case {
        float x, y, z;
        bool inCube, inTwice;
        const char* what;
    } const cases[] = {
        {0.5f, 0.5f, 0.5f, true, false, "centre, line along the top and bottom diagonals"},
        {0.25f, 0.75f, 0.5f, true, true, "off the diagonal; in the merged mesh only in the first cube"},
        {0.25f, 0.25f, 0.1f, true, true, "near the bottom"},
        {0.5f, 0.5f, 1.5f, false, false, "above"},
        {1.5f, 0.5f, 0.5f, false, false, "beside, outside the box"},
        {0.5f, 0.5f, 1.0f, false, false, "on the top face"},
        {0.75f, 0.25f, 0.5f, true, false, "in the overlap of the merged cubes"},
        {1.25f, 0.25f, 0.5f, false, true, "only in the second cube"},
    };
    // Scratch space for Contains, reused across all calls and meshes. The odd starting value would
    // expose a call that relies on what the array held before.
    std::vector<int32_t> flags(64, 99);
    for (const Case& c : cases) {
        EXPECT_EQ(cube.Contains(c.x, c.y, c.z, 64, flags.data()), c.inCube) << c.what;
        EXPECT_FALSE(reversed.Contains(c.x, c.y, c.z, 64, flags.data())) << c.what;
        // Where the merged cubes overlap the point counts as outside: x = 0.75 lies in both and
        // gives false, while 0.25 and 1.25 lie in one each and give true.
        EXPECT_EQ(twice.Contains(c.x, c.y, c.z, 64, flags.data()), c.inTwice) << c.what;
    }
    // Too few flags for the mesh's positions: no answer rather than a write past them.
    EXPECT_FALSE(cube.Contains(0.5f, 0.5f, 0.5f, 4, flags.data()));
    // Without triangles everything is inside.
    WavefrontMesh empty;
    // Built even for an empty mesh; Contains then answers true with a flag count of 0.
    empty.BuildQuadtree();
    EXPECT_TRUE(empty.Contains(100, -100, 3, 0, flags.data()));
}

TEST(WavefrontInsideTest, ClosedSphereAgreesWithTheAnalyticAnswer) {
    WavefrontMesh sphere;
    ASSERT_TRUE(sphere.LoadObjText(testutil::SphereObj(48, 24), "", 0, false));
    sphere.BuildQuadtree();
    ExpectClosedAdjacency(sphere);
    // One flag per welded position is enough; the split vertices need none of their own.
    std::vector<int32_t> flags(static_cast<size_t>(sphere.GetWeldedCount()));
    // A fixed seed makes the run repeatable, so a wrong point can be found again.
    std::mt19937 rng(20261215);
    std::uniform_real_distribution<float> u(-1.3f, 1.3f);
    // The facets lie within this of the unit sphere.
    const double tolerance = 1 - std::cos(M_PI / 24) * std::cos(M_PI / 48) + 1e-4;
    int tested = 0, inside = 0, wrong = 0;
    for (int i = 0; i < 100000; ++i) {
        const float x = u(rng), y = u(rng), z = u(rng);
        const double r = std::sqrt(double(x) * x + double(y) * y + double(z) * z);
        // Close to the surface the flat facets and the round sphere may disagree. The tolerance is
        // about 0.011, so this drops only some 1.5 percent of the points.
        if (std::abs(r - 1) <= tolerance) continue;
        ++tested;
        const bool expected = r < 1;
        inside += expected;
        if (sphere.Contains(x, y, z, static_cast<int>(flags.size()), flags.data()) != expected) ++wrong;
    }
    // These two bounds keep the test from passing on too few points. The sphere fills about 24
    // percent of the sampled box, so roughly 23000 inside points are expected.
    EXPECT_GT(tested, 90000);
    EXPECT_GT(inside, 20000);
    EXPECT_EQ(wrong, 0);
    // Points on the pole axis run through a corner shared by many triangles.
    EXPECT_TRUE(sphere.Contains(0, 0, 0.5f, static_cast<int>(flags.size()), flags.data()));
    EXPECT_FALSE(sphere.Contains(0, 0, 1.2f, static_cast<int>(flags.size()), flags.data()));
}

TEST(WavefrontInsideTest, QuadtreeFollowsTheMeshItWasBuiltFor) {
    WavefrontMesh m;
    std::vector<int32_t> flags(64);
    Cube(m, false);
    EXPECT_EQ(m.quadtree.triangleCount, 12);
    EXPECT_TRUE(m.Contains(0.5f, 0.5f, 0.5f, 64, flags.data()));
    // Another mesh: the tree and the box are rebuilt for it.
    ASSERT_TRUE(m.LoadObjText(testutil::SphereObj(16, 8, 3.0), "", 0, false));
    // Loading does not replace this call: the tree has to be built again before Contains is asked
    // about the new mesh.
    m.BuildQuadtree();
    EXPECT_FLOAT_EQ(m.boundsMax[0], 3);
    // The second mesh may have more welded positions than the 64 flags, and Contains answers false
    // when it gets too few.
    flags.resize(static_cast<size_t>(m.GetWeldedCount()));
    // Inside the sphere of radius 3 but well outside the unit cube, so a tree or box left over
    // from the first mesh would give false.
    EXPECT_TRUE(m.Contains(2.0f, 0.1f, 0.1f, m.GetWeldedCount(), flags.data()));
    // Every cell lists only triangles whose x-y box touches it (up to
    // rounding: an extra triangle costs time, never a wrong answer).
    std::vector<const MeshQuadNode*> stack{&m.quadtree};
    // Walks the tree with plain pointers; the nodes stay owned by the mesh, which must not be
    // rebuilt during the walk.
    while (!stack.empty()) {
        const MeshQuadNode* n = stack.back();
        stack.pop_back();
        EXPECT_EQ(n->triangleCount, static_cast<int32_t>(n->triangles.size()));
        for (const int32_t t : n->triangles) {
            // The limits start inverted, so the first corner sets all four of them.
            float x0 = 1e9f, x1 = -1e9f, y0 = 1e9f, y1 = -1e9f;
            for (size_t c = 0; c < 3; ++c) {
                const float* p =
                    &m.positions[static_cast<size_t>(m.indices[static_cast<size_t>(t) * 3 + c]) * 3];
                x0 = std::min(x0, p[0]);
                x1 = std::max(x1, p[0]);
                y0 = std::min(y0, p[1]);
                y1 = std::max(y1, p[1]);
            }
            const float eps = 1e-5f;
            // Two boxes touch when they overlap on both axes; each side is widened by eps to allow
            // for rounding.
            EXPECT_TRUE(x1 >= n->minX - eps && x0 <= n->maxX + eps && y1 >= n->minY - eps &&
                        y0 <= n->maxY + eps);
        }
        // A node may have empty child slots, which are skipped.
        for (const auto& c : n->children)
            if (c) stack.push_back(c.get());
    }
}

} // namespace
