// The texture rows of a streamline object's material section follow whether
// its first material names a texture.
#include <gtest/gtest.h>

#include <wx/frame.h>
#include <wx/sizer.h>

#include "common/globalsfixture.h"
#include "panel/clsmaterialsections.h"
#include "panel/clsmultiinputpanel.h"
#include "panel/clsmultiinputrow.h"
#include "sceneobj/clssceneobjctrl.h"
#include "sceneobj/clssceneobjfactory.h"
#include "sceneobj/dataviewer/clsstreamline.h"
#include "sceneobj/object/clsmaterialstreamline.h"

namespace {

// Checks which rows of a texture panel are shown and enabled after the material's texture path
// changes. SetUp puts a streamline object in the global scene and opens a frame; each test builds
// a panel in that frame with MaterialSections::Texture, which reports the path's line, and then
// calls UpdateStreamlineTexture itself and looks at the rows through Shown and Enabled. The panels
// point at material items, so the frame has to go before the materials do.
class StreamlineMaterialPanelTest : public testutil::GlobalsFixture {
protected:
    void SetUp() override {
        GlobalsFixture::SetUp();
        ParentObj_cls* root = &gSceneObjCtrl->mRoot;
        object = static_cast<Streamline_cls*>(
            root->AppendChild(SceneObjFactory::Create("Streamline_cls", root, "ANY", "S")));
        frame = new wxFrame(nullptr, wxID_ANY, "streamline material", wxDefaultPosition, wxSize(420, 600));
        frame->Show();
    }
    void TearDown() override {
        // Deleting the frame destroys its panels at once, while the scene's materials they point
        // at still exist; the base teardown comes after.
        delete frame;
        GlobalsFixture::TearDown();
    }
    // True when no part of the row is hidden, so a false result means at least one part is, not
    // that all are. Label lines are judged by their sizer items, other rows by their controls; a
    // row with neither counts as shown.
    static bool Shown(MultiInputPanel_cls* panel, int index) {
        const MultiInputRow& row = panel->GetRow(index);
        if (row.rowKind == RowKind_LineLabel) {
            for (wxSizerItem* it : row.lineSizer->GetChildren())
                if (!it->IsShown()) return false;
            return true;
        }
        for (wxWindow* w : row.Controls())
            if (!w->IsShown()) return false;
        return true;
    }
    static bool Enabled(MultiInputPanel_cls* panel, int index) {
        for (wxWindow* w : panel->GetRow(index).Controls())
            if (!w->IsEnabled()) return false;
        return true;
    }

    // Outlives the frame, whose panels point at its items.
    MaterialStreamline_cls spare{"Material.9", "S"};
    Streamline_cls* object = nullptr;
    wxFrame* frame = nullptr;
};

} // namespace

TEST_F(StreamlineMaterialPanelTest, TextureRowsFollowTheFirstMaterialsTexturePath) {
    MaterialStreamline_cls* material = object->GetStreamlineMaterial(0);
    ASSERT_NE(material, nullptr);
    int pathLine = -1;
    MultiInputPanel_cls* panel = MaterialSections::Texture(*material, frame, pathLine);
    ASSERT_GE(pathLine, 0);
    const struct {
        const char* path;
        bool changed, texture;
    } cases[] = {
        {"None", true, false},
        {"None", false, false},
        {"/images/stripes.png", true, true},
        {"/images/stripes.png", false, true},
        {"None", true, false},
    };
    // The rows build on each other, since the panel keeps its state between them. The first update
    // reports a change even for "None", repeating a path reports none, and the last row goes back
    // from a texture to no texture.
    for (const auto& c : cases) {
        material->mTexturePath.SetValue(c.path);
        EXPECT_EQ(MaterialSections::UpdateStreamlineTexture(*object, panel, pathLine), c.changed) << c.path;
        EXPECT_EQ(Enabled(panel, pathLine + 3), c.texture) << c.path;
        EXPECT_EQ(Shown(panel, material->mOffsetLine), c.texture) << c.path;
        EXPECT_EQ(Shown(panel, material->mInterpolateLine), c.texture) << c.path;
        EXPECT_FALSE(Shown(panel, material->mMappingRow)) << c.path;
        // The path itself stays usable either way.
        EXPECT_TRUE(Shown(panel, pathLine + 1)) << c.path;
        EXPECT_TRUE(Enabled(panel, pathLine + 1)) << c.path;
    }
}

TEST_F(StreamlineMaterialPanelTest, WithoutAMaterialOrAPanelNothingChanges) {
    int pathLine = -1;
    // Built from the spare material, so the panel's items stay valid when the object's own
    // material is removed below.
    MultiInputPanel_cls* panel = MaterialSections::Texture(spare, frame, pathLine);
    EXPECT_FALSE(MaterialSections::UpdateStreamlineTexture(*object, nullptr, pathLine));
    MaterialStreamline_cls* material = object->GetStreamlineMaterial(0);
    ASSERT_TRUE(object->RemoveAttribute("MaterialStreamline_cls", material->GetName()));
    // The object now has no first material to follow, so the update reports no change and the path
    // row stays in view.
    EXPECT_FALSE(MaterialSections::UpdateStreamlineTexture(*object, panel, pathLine));
    EXPECT_TRUE(Shown(panel, pathLine + 1));
}
