// The height field's grid index lists (neighbours inside and on the border,
// images one pixel high or wide), the cap on the relief's size, the mesh
// cache's release of sizes nobody draws, and the object's project text.
#include <array>
#include <cstdint>
#include <map>
#include <utility>
#include <vector>

#include <gtest/gtest.h>

#include "common/globalsfixture.h"
#include "fileio/clsprojectreader.h"
#include "mygl/clsmeshcache.h"
#include "param/clsparamgroup.h"
#include "sceneobj/clssceneobjctrl.h"
#include "sceneobj/clssceneobjfactory.h"
#include "sceneobj/dataviewer/clsheightfield.h"
#include "sceneobj/object/clscolorcurve.h"
#include "sceneobj/object/clsmaterial.h"

namespace {

using GridEdge = std::pair<uint32_t, uint32_t>;

// Every directed edge of the triangle list with the third vertex of its triangle.
std::map<GridEdge, uint32_t> GridThirdVertices(const std::vector<uint32_t>& tri) {
    std::map<GridEdge, uint32_t> out;
    for (size_t t = 0; t + 2 < tri.size(); t += 3)
        for (int e = 0; e < 3; ++e)
            out[{tri[t + e], tri[t + (e + 1) % 3]}] = tri[t + (e + 2) % 3];
    return out;
}

TEST(HeightFieldGrid, AdjacencyNamesTheTriangleAcrossEachEdgeAndTheOwnVertexOnTheBorder) {
    const std::array<std::pair<int, int>, 5> sizes = {{
        {1, 1}, // a single cell: every outer edge is a border
        {3, 1}, // one pixel high: the only row is first and last
        {1, 3}, // one pixel wide
        {4, 3}, // inner cells with all four neighbours
        {2, 2},
    }};
    for (const auto& [w, h] : sizes) {
        SCOPED_TRACE(testing::Message() << w << " x " << h);
        std::vector<uint32_t> tri, adj;
        HeightField_cls::BuildGridIndices(w, h, tri, adj);
        ASSERT_EQ(tri.size(), static_cast<size_t>(6 * w * h));
        ASSERT_EQ(adj.size(), static_cast<size_t>(12 * w * h));
        const std::map<GridEdge, uint32_t> third = GridThirdVertices(tri);
        for (size_t t = 0; t < tri.size() / 3; ++t) {
            const uint32_t* a = &adj[t * 6];
            for (int e = 0; e < 3; ++e) {
                // The triangle's own corners, in its own order.
                EXPECT_EQ(a[2 * e], tri[t * 3 + e]);
                const uint32_t from = a[2 * e], to = a[(2 * e + 2) % 6], across = a[2 * e + 1];
                const auto partner = third.find({to, from});
                if (partner == third.end())
                    EXPECT_EQ(across, tri[t * 3 + (e + 2) % 3]) << "border edge " << from << "-" << to;
                else
                    EXPECT_EQ(across, partner->second) << "edge " << from << "-" << to;
            }
        }
    }
    // One inner cell written out: cell (1, 1) of a 3 x 3 grid, rows of 4 vertices.
    std::vector<uint32_t> tri, adj;
    HeightField_cls::BuildGridIndices(3, 3, tri, adj);
    const size_t cell = 1 * 3 + 1;
    EXPECT_EQ(std::vector<uint32_t>(tri.begin() + cell * 6, tri.begin() + cell * 6 + 6),
              (std::vector<uint32_t>{5, 6, 9, 6, 10, 9}));
    EXPECT_EQ(std::vector<uint32_t>(adj.begin() + cell * 12, adj.begin() + cell * 12 + 12),
              (std::vector<uint32_t>{5, 2, 6, 10, 9, 8, 6, 7, 10, 13, 9, 5}));
}

TEST(HeightFieldGrid, ReliefIsCappedPerSide) {
    struct Case {
        int w, h, cellsX, cellsY;
    };
    const int cap = HeightField_cls::kMaxReliefCells;
    const Case cases[] = {
        {512, 256, 512, 256},     // fits: one cell per pixel
        {cap, cap, cap, cap},     // exactly at the cap
        {cap + 1, 3, cap, 3},     // one side over
        {16384, 16384, cap, cap}, // would need 4.8 GB of indices
        {0, -5, 1, 1},            // no image: one flat cell
        {2147483647, 1, cap, 1},  // no overflow on the way
    };
    for (const Case& c : cases) {
        int32_t x = 0, y = 0;
        HeightField_cls::ReliefSize(c.w, c.h, x, y);
        EXPECT_EQ(x, c.cellsX) << c.w << " x " << c.h;
        EXPECT_EQ(y, c.cellsY) << c.w << " x " << c.h;
    }
}

TEST(HeightFieldMeshCache, ASizeIsReleasedWhenItsLastUserMovesOnOrGoes) {
    MeshCache cache;
    int a = 0, b = 0;
    PrimitiveMesh* first = &cache.Use(&a, 512, 256);
    EXPECT_EQ(&cache.Use(&b, 512, 256), first) << "one grid per size";
    EXPECT_EQ(cache.Count(), 1);
    cache.Use(&a, 256, 256);
    EXPECT_EQ(cache.Count(), 2) << "b still draws 512 x 256";
    EXPECT_EQ(&cache.Use(&b, 512, 256), first) << "using the same size again changes nothing";
    cache.Use(&b, 256, 256);
    ASSERT_EQ(cache.Count(), 1) << "nobody draws 512 x 256 any more";
    EXPECT_EQ(cache.keys[0], 256u | (256ull << 32));
    cache.Drop(&a);
    EXPECT_EQ(cache.Count(), 1);
    cache.Drop(&b);
    EXPECT_EQ(cache.Count(), 0);
    cache.Drop(&b); // nothing held: nothing happens
    // After the cache was emptied by hand, a user simply takes a fresh mesh.
    cache.Use(&a, 4, 4);
    cache.Clear();
    cache.Use(&a, 4, 4);
    cache.Use(&a, 8, 8);
    EXPECT_EQ(cache.Count(), 1);
}

class HeightFieldObjectTest : public testutil::GlobalsFixture {
protected:
    void SetUp() override {
        GlobalsFixture::SetUp();
        gSceneObjCtrl->mRoot.DeleteChildren();
    }
    void TearDown() override {
        gSceneObjCtrl->mRoot.DeleteChildren();
        GlobalsFixture::TearDown();
    }
    HeightField_cls* Add(const wxString& name) {
        ParentObj_cls* root = &gSceneObjCtrl->mRoot;
        return static_cast<HeightField_cls*>(
            root->AppendChild(SceneObjFactory::Create("HeightField_cls", root, "ANY", name)));
    }
};

TEST_F(HeightFieldObjectTest, StartsWithItsMaterialAndAGreenToRedCurve) {
    HeightField_cls* hf = Add("Relief");
    ASSERT_NE(hf, nullptr);
    EXPECT_EQ(hf->GetKind().roles & SceneObjRole_DataSequence, SceneObjRole_DataSequence);
    ASSERT_GE(hf->GetAttributeCount(), 2);
    EXPECT_EQ(hf->GetAttributeAt(0), hf->GetMaterial());
    ColorCurve_cls* curve = hf->GetColorCurve(0);
    ASSERT_NE(curve, nullptr);
    double alpha = 0;
    EXPECT_EQ(curve->EvaluateColour(0.0, &alpha), wxColour(0, 255, 0));
    EXPECT_EQ(alpha, 1.0);
    EXPECT_EQ(curve->EvaluateColour(1.0, &alpha), wxColour(255, 0, 0));
    EXPECT_EQ(alpha, 1.0);
    for (const char* key : {"Channel=", "UseColorCurve=", "UseRim=", "CastShadow=", "XRay="})
        EXPECT_NE(hf->FindItem(key), nullptr) << key;
    EXPECT_EQ(hf->mCastShadow.GetValue(), "1");
}

TEST_F(HeightFieldObjectTest, ProjectTextReadsBackToTheSameText) {
    HeightField_cls* hf = Add("Relief");
    hf->mPath.SetValue("/data/terrain/dem_0000.png");
    hf->mDataSequence.SetValue("1");
    hf->mSeqOffset.SetValue("2");
    hf->mChannel.SetValue("3");
    hf->mUseColorCurve.SetValue("1");
    hf->mUseRim.SetValue("1");
    hf->mCastShadow.SetValue("0");
    hf->mXRay.SetValue("1");
    hf->GetSurfaceMaterial().mShaderFlat.SetValue("1");
    const double keys[15] = {0, 0, 0, 1, 1, 0.5, 1, 1, 0, 1, 1, 1, 0, 0, 0.5};
    hf->GetColorCurve(0)->LoadKeyTable(3, keys);
    wxString text;
    hf->WriteProject(text);

    gSceneObjCtrl->mRoot.DeleteChildren();
    ProjectReader_cls::ParseText(text);
    auto* read = dynamic_cast<HeightField_cls*>(gSceneObjCtrl->mRoot.FindByName("Relief"));
    ASSERT_NE(read, nullptr);
    EXPECT_EQ(read->mChannel.GetInt(), 3);
    EXPECT_EQ(read->GetSurfaceMaterial().mShaderFlat.GetValue(), "1");
    wxString again;
    read->WriteProject(again);
    EXPECT_EQ(again, text);
}

} // namespace
