// The material page: the sections of a particle object with many materials
// and colour curves, and the buttons they share, pressed with the mouse.
#include <vector>

#include <gtest/gtest.h>

#include <wx/app.h>
#include <wx/dialog.h>
#include <wx/menu.h>
#include <wx/uiaction.h>

#include "common/guitestutil.h"
#include "common/modalhands.h"
#include "common/propertyframefixture.h"
#include "common/userhands.h"
#include "core/clsundohistory.h"
#include "panel/clsmnumpainbase.h"
#include "panel/clsmultiinputpanel.h"
#include "panel/clsmultiinputrow.h"
#include "property/clsproperty.h"
#include "property/clspropertymaterial.h"
#include "sceneobj/clssceneobjctrl.h"
#include "sceneobj/clssceneobjfactory.h"
#include "sceneobj/dataviewer/clsparticle.h"
#include "sceneobj/object/clscolorcurve.h"
#include "sceneobj/object/clsmaterialparticle.h"
#include "widgetctrl/clsclipboardtext.h"
#include "widgetctrl/clswxcolourdialogex.h"

namespace {

constexpr int kCount = 12;

class PropertyMaterialTest : public testutil::PropertyFrameTest {
protected:
    // A particle object with twelve materials, each its own emit colour, and
    // twelve colour curves.
    void BeforePropertyFrame() override {
        ParentObj_cls* root = &gSceneObjCtrl->mRoot;
        std::unique_ptr<SceneObj_cls> made = SceneObjFactory::Create("Particle_cls", root, "ANY", "Dust");
        ASSERT_NE(made, nullptr);
        particle = static_cast<Particle_cls*>(root->AppendChild(std::move(made)));
        for (int n = particle->CountMaterials(); n < kCount; ++n)
            ASSERT_TRUE(particle->AddMaterialParticle(wxString::Format("Material.%d", n)));
        int curves = 0;
        while (particle->GetColorCurve(curves))
            ++curves;
        for (int n = curves; n < kCount; ++n)
            ASSERT_TRUE(particle->AddColorCurve(wxString::Format("Curve%d", n)));
        for (int n = 0; n < kCount; ++n) {
            MaterialParticle_cls* m = particle->GetMaterial(n);
            ASSERT_NE(m, nullptr);
            m->UpdateParamTexts();
            m->mEmit.SetFloatVector({static_cast<float>(n) / 16.0f, 0.25f, 1.0f});
            m->LinkParamFields("Dust");
        }
        gUndoHistory->Clear();
    }
    void TearDown() override {
        ClosePropertyFrame();
        gSceneObjCtrl->mRoot.DeleteChildren();
        PropertyFrameTest::TearDown();
    }
    // Shows the material page for the particle with only the named sections
    // open, through the page icon.
    PropertyMaterial_cls* ShowPage(const std::vector<wxString>& open) {
        auto* material = dynamic_cast<PropertyMaterial_cls*>(host->GetPage(Property_cls::Slot_Material));
        if (!material) return nullptr;
        material->mClosedSections.Clear();
        material->mClosedSections.Add("Material.Common");
        material->mClosedSections.Add("Interpolate");
        material->mClosedSections.Add("ColorCurve");
        for (int n = 0; n < kCount; ++n)
            material->mClosedSections.Add(wxString::Format("Material.%d", n));
        for (const wxString& name : open)
            material->mClosedSections.Remove(name);
        hands.ShowPage(host, Property_cls::Slot_Material);
        host->DispatchNotify("SelectObject", ObjectLinkPath("Dust"));
        testutil::PumpEvents(30);
        return material;
    }
    // Brings the window into the panel's view and clicks it.
    void ClickInView(wxWindow* w) {
        ASSERT_NE(w, nullptr);
        testutil::UserHands::ScrollTo(host, w);
        hands.Click(w);
    }
    MultiInputPanel_cls* SectionOf(PropertyMaterial_cls* material, const wxString& name) {
        return material->GetSectionPanel() ? material->GetSectionPanel()->FindSection(name) : nullptr;
    }

    // Right-clicks the button and picks the menu's entry (0 the first) with
    // the keyboard once the menu is open.
    void PickFromMenu(MultiInputPanel_cls* panel, wxWindow* button, int entry) {
        bool opened = false;
        auto onOpen = [&](wxMenuEvent& event) {
            event.Skip();
            if (opened) return;
            opened = true;
            wxTheApp->CallAfter([this, entry] {
                for (int i = 0; i <= entry; ++i)
                    hands.Press(WXK_DOWN);
                hands.Press(WXK_RETURN);
            });
        };
        panel->Bind(wxEVT_MENU_OPEN, onOpen);
        testutil::UserHands::ScrollTo(host, button);
        const wxRect r = button->GetScreenRect();
        // A left click beside the row first, so that two right clicks on one
        // button in a row are not taken for a double click.
        hands.ClickAt(wxPoint(panel->GetScreenRect().x + 2, r.y + r.height / 2));
        hands.sim.MouseMove(wxPoint(r.x + r.width / 2, r.y + r.height / 2));
        testutil::PumpEvents(10);
        hands.sim.MouseClick(wxMOUSE_BTN_RIGHT);
        EXPECT_TRUE(testutil::PumpUntil([&] { return opened; }, 3000)) << "no menu opened";
        testutil::PumpEvents(100);
        panel->Unbind(wxEVT_MENU_OPEN, onOpen);
    }
    static wxString BlockOf(ColorCurve_cls* curve) {
        wxString text;
        curve->WriteBlock(text);
        text.Replace(curve->GetName(), "<name>");
        return text;
    }

    testutil::UserHands hands;
    Particle_cls* particle = nullptr;
};

TEST_F(PropertyMaterialTest, ParticleShowsItsMaterialCurveAndInterpolationSections) {
    PropertyMaterial_cls* material = ShowPage({});
    ASSERT_NE(material, nullptr);
    std::vector<wxString> expected{"Material.Common"};
    for (int n = 0; n < kCount; ++n)
        expected.push_back(wxString::Format("Material.%d", n));
    expected.push_back("ColorCurve");
    expected.push_back("Interpolate");
    for (const wxString& name : expected)
        EXPECT_NE(SectionOf(material, name), nullptr) << name;
    // A material added elsewhere joins the page on the next refresh.
    particle->CommandNewMaterial();
    host->DispatchRefresh("ALL");
    EXPECT_NE(SectionOf(material, wxString::Format("Material.%d", kCount)), nullptr);
}

TEST_F(PropertyMaterialTest, SurfacesShowTheirMaterialSections) {
    const struct {
        const char* kind;
        const char* name;
        std::vector<wxString> sections;
    } cases[] = {
        {"Primitive_cls", "Box", {"Texture", "Option"}},
        {"MeshObj_cls", "Mesh", {"Option"}},
        {"HeightField_cls", "Relief", {"Texture", "Option"}},
    };
    auto* material = dynamic_cast<PropertyMaterial_cls*>(host->GetPage(Property_cls::Slot_Material));
    ASSERT_NE(material, nullptr);
    hands.ShowPage(host, Property_cls::Slot_Material);
    for (const auto& c : cases) {
        SCOPED_TRACE(c.kind);
        ParentObj_cls* root = &gSceneObjCtrl->mRoot;
        std::unique_ptr<SceneObj_cls> made = SceneObjFactory::Create(c.kind, root, "ANY", c.name);
        ASSERT_NE(made, nullptr);
        root->AppendChild(std::move(made));
        host->DispatchNotify("SelectObject", ObjectLinkPath(c.name));
        testutil::PumpEvents(20);
        for (const wxString& name : c.sections)
            EXPECT_NE(SectionOf(material, name), nullptr) << name;
        EXPECT_EQ(SectionOf(material, "Material.Common"), nullptr);
    }
}

TEST_F(PropertyMaterialTest, EverySendToEditorSendsItsOwnCurve) {
    PropertyMaterial_cls* material = ShowPage({"ColorCurve"});
    ASSERT_NE(material, nullptr);
    MultiInputPanel_cls* curves = SectionOf(material, "ColorCurve");
    ASSERT_NE(curves, nullptr);
    for (int n : {0, 1, 9, 10, 11}) {
        SCOPED_TRACE(n);
        forwarder.notices.clear();
        // Per curve: line, "Send to Editor", "+", "Delete".
        ClickInView(curves->GetRow(4 * n + 1).mainControl);
        const wxString want =
            "SelectColorCurve SceneObjCtrl::Obj::Dust::" + particle->GetColorCurve(n)->GetName();
        EXPECT_TRUE(testutil::PumpUntil(
            [&] {
                for (const wxString& s : forwarder.notices)
                    if (s == want) return true;
                return false;
            },
            3000))
            << want;
        for (const wxString& s : forwarder.notices)
            EXPECT_FALSE(s.StartsWith("SelectColorCurve") && s != want) << s;
    }
}

TEST_F(PropertyMaterialTest, EveryEmitButtonOpensTheColourOfItsOwnMaterial) {
    for (int n : {0, 3, 10, 11}) {
        SCOPED_TRACE(n);
        const wxString name = wxString::Format("Material.%d", n);
        PropertyMaterial_cls* material = ShowPage({name});
        ASSERT_NE(material, nullptr);
        MultiInputPanel_cls* section = SectionOf(material, name);
        ASSERT_NE(section, nullptr);
        MultiInputRow* emit = testutil::RowOf(section, particle->GetMaterial(n)->mEmit);
        ASSERT_NE(emit, nullptr);
        wxColour shown;
        testutil::ModalHands dialogHands([&](wxDialog*) {
            shown = gColourDialogEX->mColour;
            wxUIActionSimulator sim;
            sim.Char(WXK_ESCAPE);
        });
        ClickInView((emit + 1)->mainControl);
        ASSERT_TRUE(testutil::PumpUntil([&] { return dialogHands.closed > 0; }, 5000));
        EXPECT_EQ(shown, particle->GetMaterial(n)->mEmit.GetColour());
        EXPECT_EQ(gUndoHistory->GetCount(), 0) << "Cancel changes nothing";
    }
}

TEST_F(PropertyMaterialTest, PasteColorCurveTakesOnlyAWholeCurve) {
    PropertyMaterial_cls* material = ShowPage({"ColorCurve"});
    ASSERT_NE(material, nullptr);
    MultiInputPanel_cls* curves = SectionOf(material, "ColorCurve");
    ASSERT_NE(curves, nullptr);
    ColorCurve_cls* target = particle->GetColorCurve(11);
    // A curve unlike the target, on the clipboard through the first curve's menu.
    ASSERT_TRUE(particle->GetColorCurve(0)->ApplyText(
        "ReadColorCurve::Curve::Begin\nReadColorCurve::Curve::End\n", particle->GetCommandPath()));
    PickFromMenu(curves, curves->GetRow(1).mainControl, 0);
    const wxString copied = ReadClipboardText();
    ASSERT_TRUE(copied.StartsWith("ReadColorCurve")) << copied;

    const struct {
        const char* name;
        wxString clipboard;
        bool taken;
    } cases[] = {
        {"a sentence", "Buy milk and bread.", false},
        {"a colour", "COLOR=1 0 0\n", false},
        {"a whole curve", copied, true},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        const wxString before = BlockOf(target);
        const int steps = gUndoHistory->GetCount();
        ASSERT_TRUE(WriteClipboardText(c.clipboard));
        PickFromMenu(curves, curves->GetRow(4 * 11 + 1).mainControl, 1);
        if (c.taken) {
            EXPECT_EQ(BlockOf(target), BlockOf(particle->GetColorCurve(0)));
            EXPECT_EQ(gUndoHistory->GetCount(), steps + 1);
            gUndoHistory->Undo();
        } else {
            EXPECT_EQ(gUndoHistory->GetCount(), steps) << "nothing recorded";
        }
        EXPECT_EQ(BlockOf(target), before);
    }
}

} // namespace
