// The particle material's section: rows bound to the material's values, the
// buttons each material of the page gets, the rows that follow the kind,
// shader, alpha and colour settings, and edits recorded as single undo steps.
#include <memory>

#include <gtest/gtest.h>

#include <wx/frame.h>
#include <wx/textctrl.h>

#include "common/globalsfixture.h"
#include "core/clsundohistory.h"
#include "fileio/clsprojectreader.h"
#include "panel/clsmultiinputpanel.h"
#include "panel/clsmultiinputrow.h"
#include "panel/clsparticlematerialsection.h"
#include "sceneobj/object/clsmaterialparticle.h"
#include "widgetctrl/clsatoicomboctrl.h"

namespace {

// Checks the rows and buttons that a particle material's section builds inside a real wxFrame. The
// fixture owns one material; Build makes the section and its panel from it, and RowOf finds a row
// by the address of the setting it edits. Some tests set values on the material and read back what
// the controls show, or call UpdateRows and check which rows are visible and enabled. The undo
// test goes the other way: it changes a control, sends the panel the matching event, then looks at
// the material and the undo history.
class ParticleMaterialPanelTest : public testutil::GlobalsFixture {
protected:
    void SetUp() override {
        GlobalsFixture::SetUp();
        // Undo and redo replay the material's settings block.
        ProjectReader_cls::SetOwnerList(ProjectOwner_SceneObjCtrl, &material);
        frame = new wxFrame(nullptr, wxID_ANY, "particle material", wxDefaultPosition, wxSize(420, 800));
        frame->Show();
    }
    void TearDown() override {
        // Deleting the frame directly destroys its child panels at once, while the section and
        // material they were built from still exist. Destroy() would put the deletion off to idle
        // time. The registered pointer is then cleared before the material goes with the fixture.
        delete frame;
        ProjectReader_cls::ClearOwner(ProjectOwner_SceneObjCtrl);
        GlobalsFixture::TearDown();
    }
    MultiInputPanel_cls* Build(int index = 0, bool add = false, bool del = false) {
        // Comes before the rows are built, because the rows that mirror parameter groups are
        // expected to show the groups' values straight away.
        material.UpdateParamTexts(0.0);
        // The index goes into the name alone, so 12 gives "Material.12" while the material stays
        // the same object. The section is kept in a member because tests call UpdateRows on it
        // after Build has returned.
        section = std::make_unique<ParticleMaterialSection>(material, wxString::Format("Material.%d", index));
        return section->Build(frame, add, del);
    }
    static MultiInputRow* RowOf(MultiInputPanel_cls* panel, const ConfItem& item) {
        // Compares addresses, not values, so two settings that hold the same text stay distinct.
        // The result points into the panel's own rows and is null when no row edits the item.
        for (size_t i = 0; i < panel->GetRowCount(); ++i)
            if (panel->GetRow(static_cast<int>(i)).item == &item) return &panel->GetRow(static_cast<int>(i));
        return nullptr;
    }
    // Shown when the row has controls and all of them are shown.
    static bool Shown(const MultiInputRow* row) {
        // Without this test a row with no controls would pass the loop and count as shown. A
        // missing row therefore reads as hidden, and so does a row with one hidden control.
        // IsShown looks at the control's own flag, not at its parents.
        if (!row || row->Controls().empty()) return false;
        for (wxWindow* w : row->Controls())
            if (!w->IsShown()) return false;
        return true;
    }
    static bool Enabled(const MultiInputRow* row) {
        if (!row || row->Controls().empty()) return false;
        // Unlike IsShown, IsEnabled also turns false when a parent window is disabled.
        for (wxWindow* w : row->Controls())
            if (!w->IsEnabled()) return false;
        return true;
    }
    static wxString TextOf(wxWindow* w) {
        // The cast gives null for a null pointer as well as for another kind of control. The
        // marker text then makes the comparison fail with a readable message.
        auto* t = dynamic_cast<wxTextCtrl*>(w);
        return t ? t->GetValue() : wxString("<no text control>");
    }

    // Declared before the section, so it is destroyed after the section that was constructed from
    // it.
    MaterialParticle_cls material{"Material.0", "Particle"};
    std::unique_ptr<ParticleMaterialSection> section;
    wxFrame* frame = nullptr;
};

// Three settings are changed before building and the rest keep their defaults, so the defaults are
// checked too. The choice rows show texts for stored numbers: kind "2" reads "Sphere Material",
// and the untouched sphere shader "1" reads "Phong".
TEST_F(ParticleMaterialPanelTest, RowsShowTheMaterialsValues) {
    material.mCustomName.SetValue("Dust");
    material.mBaseType.SetValue("2");
    material.mTextureIndex.SetValue("3");
    MultiInputPanel_cls* panel = Build();
    EXPECT_EQ(panel->GetName(), "Material.0");
    EXPECT_EQ(section->GetName(), "Material.0");
    EXPECT_EQ(section->GetMaterial(), &material);

    EXPECT_EQ(TextOf(RowOf(panel, material.mCustomName)->mainControl), "Dust");
    EXPECT_EQ(TextOf(RowOf(panel, material.mTextureIndex)->mainControl), "3");
    auto* kind = dynamic_cast<AtoiComboCtrl_cls*>(RowOf(panel, material.mBaseType)->mainControl);
    ASSERT_NE(kind, nullptr);
    EXPECT_EQ(kind->GetValue(), "Sphere Material");
    auto* shader = dynamic_cast<AtoiComboCtrl_cls*>(RowOf(panel, material.mShaderTypeSphere)->mainControl);
    ASSERT_NE(shader, nullptr);
    EXPECT_EQ(shader->GetValue(), "Phong");
    auto* depend = dynamic_cast<AtoiComboCtrl_cls*>(RowOf(panel, material.mColorCurveDepend)->mainControl);
    ASSERT_NE(depend, nullptr);
    EXPECT_EQ(depend->GetValue(), "Value0");

    // The mirror rows show the groups' values.
    EXPECT_EQ(TextOf(RowOf(panel, material.mSizeFactorPoint)->mainControl), "1");
    EXPECT_EQ(TextOf(RowOf(panel, material.mSizeFactorSphere)->mainControl), "0.01");
    const MultiInputRow* emit = RowOf(panel, material.mEmit);
    // Stops here on a wrong count, since the loop below would pass without a single check on an
    // empty list.
    ASSERT_EQ(emit->extraControls.size(), 3u);
    for (wxWindow* w : emit->extraControls) {
        // Starts at a value that cannot match 0.5, so a text that fails to parse also fails the
        // comparison.
        double v = -1.0;
        EXPECT_TRUE(TextOf(w).ToCDouble(&v)) << TextOf(w);
        EXPECT_DOUBLE_EQ(v, 0.5);
    }
    EXPECT_EQ(emit->maxValue, 1.0);
    EXPECT_EQ(RowOf(panel, material.mAlphaModMax)->maxValue, 4.0);
}

TEST_F(ParticleMaterialPanelTest, EveryMaterialsButtonsSendTheSameCommands) {
    const struct {
        const char* name;
        int index;
        bool add, del;
    } cases[] = {
        {"single material: no delete", 0, true, false},
        {"third of three: add and delete", 2, true, true},
        {"first of three: neither", 0, false, false},
        {"thirteenth of thirteen: add and delete", 12, true, true},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        // A page per case keeps the panels apart, and it is deleted while its section is still in
        // scope.
        wxFrame* page = new wxFrame(nullptr, wxID_ANY, "page");
        page->Show();
        material.UpdateParamTexts(0.0);
        ParticleMaterialSection own(material, wxString::Format("Material.%d", c.index));
        MultiInputPanel_cls* panel = own.Build(page, c.add, c.del);
        EXPECT_EQ(panel->FindWindow(5300) != nullptr, c.add);
        EXPECT_EQ(panel->FindWindow(5190) != nullptr, c.del);
        // The same five IDs are expected for indices 0, 2 and 12, so the material's index must not
        // be added to them.
        for (int base : {5062, 5072, 5082, 5092, 5102}) {
            wxWindow* button = panel->FindWindow(base);
            ASSERT_NE(button, nullptr) << base;
            EXPECT_TRUE(button->IsEnabled());
        }
        delete page;
    }
}

TEST_F(ParticleMaterialPanelTest, MaterialsPastTheTenthSendNoOtherRangesCommand) {
    // Index 12 must not send 5074, the diffuse colour command, from its emit
    // button; every button keeps its own command and stays usable.
    MultiInputPanel_cls* panel = Build(12);
    // These are the button IDs with the index added: 5062 + 12 = 5074, which is also 5072 + 2.
    // With ranges ten apart, an index above nine would run into the next button's range.
    for (int id : {5074, 5084, 5094, 5104, 5114})
        EXPECT_EQ(panel->FindWindow(id), nullptr) << id;
    // The button has the row right after the emit line, so this steps one row on from the pointer
    // RowOf returned.
    EXPECT_TRUE(Enabled(RowOf(panel, material.mEmit) + 1)) << "the emit colour button";
    EXPECT_EQ((RowOf(panel, material.mEmit) + 1)->mainControl->GetId(), 5062);
}

TEST_F(ParticleMaterialPanelTest, RowsFollowKindShaderAlphaAndColourSettings) {
    MultiInputPanel_cls* panel = Build();
    // The settings of a case; those not named keep a new material's value.
    struct Settings {
        const char* kind = "0";
        const char* pointShader = "0";
        const char* billboardShader = "0";
        const char* sphereShader = "1";
        const char* alpha = "0";
        const char* curve = "0";
        const char* depend = "3";
    };
    // The rows a case shows (the colour-curve dependency: enables); those
    // not named are hidden.
    struct Rows {
        bool pointSize = false, sphereSize = false, pointRow = false, billboardRow = false, sphereRow = false,
             flat = false, lod = false, toon = false, colours = false, baseMax = false, script = false,
             dependEnabled = false;
    };
    // Applied in order on one panel: an unknown kind leaves the kind's rows
    // as the row before it left them.
    const struct {
        const char* name;
        Settings set;
        Rows rows;
    } cases[] = {
        {"new material", {}, {.pointSize = true, .pointRow = true}},
        {"points as pseudo-spheres",
         {.pointShader = "2"},
         {.pointSize = true, .pointRow = true, .colours = true}},
        {"toon spheres, square inverse, script",
         {.kind = "2", .sphereShader = "2", .alpha = "1", .curve = "1", .depend = "10"},
         {.sphereSize = true,
          .sphereRow = true,
          .flat = true,
          .toon = true,
          .colours = true,
          .baseMax = true,
          .script = true,
          .dependEnabled = true}},
        {"unknown kind",
         {.kind = "7", .sphereShader = "2", .alpha = "1", .curve = "1", .depend = "10"},
         {.sphereSize = true,
          .sphereRow = true,
          .flat = true,
          .toon = true,
          .baseMax = true,
          .script = true,
          .dependEnabled = true}},
        {"LOD billboards",
         {.kind = "1", .billboardShader = "1", .sphereShader = "2", .curve = "1"},
         {.sphereSize = true, .billboardRow = true, .lod = true, .colours = true, .dependEnabled = true}},
        {"script chosen but curve off",
         {.kind = "1", .depend = "10"},
         {.sphereSize = true, .billboardRow = true, .colours = true}},
    };
    // Each case writes all seven settings, so nothing carries over through the material. What
    // carries over is the panel: kind "7" keeps the sphere size, shader, flat and toon rows of the
    // toon case before it, yet hides the colours. Moving that case would change its expected rows.
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        material.mBaseType.SetValue(c.set.kind);
        material.mShaderTypePoint.SetValue(c.set.pointShader);
        material.mShaderTypeBillboard.SetValue(c.set.billboardShader);
        material.mShaderTypeSphere.SetValue(c.set.sphereShader);
        material.mAlphaType.SetValue(c.set.alpha);
        material.mColorCurveType.SetValue(c.set.curve);
        material.mColorCurveDepend.SetValue(c.set.depend);
        section->UpdateRows(panel);
        EXPECT_EQ(Shown(RowOf(panel, material.mSizeFactorPoint)), c.rows.pointSize);
        EXPECT_EQ(Shown(RowOf(panel, material.mSizeFactorSphere)), c.rows.sphereSize);
        EXPECT_EQ(Shown(RowOf(panel, material.mShaderTypePoint)), c.rows.pointRow);
        EXPECT_EQ(Shown(RowOf(panel, material.mShaderTypeBillboard)), c.rows.billboardRow);
        EXPECT_EQ(Shown(RowOf(panel, material.mShaderTypeSphere)), c.rows.sphereRow);
        EXPECT_EQ(Shown(RowOf(panel, material.mShaderFlat)), c.rows.flat);
        EXPECT_EQ(Shown(RowOf(panel, material.mLODThreshold)), c.rows.lod);
        EXPECT_EQ(Shown(RowOf(panel, material.mLODCritRadius)), c.rows.lod);
        EXPECT_EQ(Shown(RowOf(panel, material.mToonThreshold)), c.rows.toon);
        EXPECT_EQ(Shown(RowOf(panel, material.mToonBoldness)), c.rows.toon);
        for (const ConfItem* colour : {&material.mAmbient, &material.mDiffuse, &material.mSpecular})
            EXPECT_EQ(Shown(RowOf(panel, *colour)), c.rows.colours);
        EXPECT_TRUE(Shown(RowOf(panel, material.mEmit))) << "the emit line stays";
        EXPECT_EQ(Shown(RowOf(panel, material.mAlphaModBase)), c.rows.baseMax);
        EXPECT_EQ(Shown(RowOf(panel, material.mAlphaModMax)), c.rows.baseMax);
        ASSERT_NE(panel->FindWindow(5102), nullptr);
        // The script button needs both the curve on and dependency "10". The last case has "10"
        // with the curve at "0" and expects it hidden.
        EXPECT_EQ(panel->FindWindow(5102)->IsShown(), c.rows.script);
        EXPECT_EQ(Enabled(RowOf(panel, material.mColorCurveDepend)), c.rows.dependEnabled);
        EXPECT_EQ(Enabled(RowOf(panel, material.mColorCurveIndex)), c.rows.dependEnabled);
        EXPECT_FALSE(section->UpdateRows(panel)) << "a second call changes nothing";
    }
}

TEST_F(ParticleMaterialPanelTest, EachEditIsOneUndoStep) {
    MultiInputPanel_cls* panel = Build();
    // Empties the history so that the counts below cover the two edits alone.
    gUndoHistory->Clear();

    MultiInputRow* name = RowOf(panel, material.mCustomName);
    auto* text = dynamic_cast<wxTextCtrl*>(name->mainControl);
    ASSERT_NE(text, nullptr);
    // ChangeValue sends no text event, so the edit reaches the material through the Enter event
    // below. That event carries the control's ID, and ProcessEvent handles it before returning.
    text->ChangeValue("Dust");
    wxCommandEvent enter(wxEVT_TEXT_ENTER, text->GetId());
    panel->GetEventHandler()->ProcessEvent(enter);
    EXPECT_EQ(material.mCustomName.GetValue(), "Dust");
    EXPECT_EQ(gUndoHistory->GetCount(), 1);

    auto* kind = dynamic_cast<AtoiComboCtrl_cls*>(RowOf(panel, material.mBaseType)->mainControl);
    ASSERT_NE(kind, nullptr);
    kind->SetValue("Billboard Material");
    wxCommandEvent pick(wxEVT_COMBOBOX, kind->GetId());
    panel->GetEventHandler()->ProcessEvent(pick);
    EXPECT_EQ(material.mBaseType.GetInt(), 1);
    EXPECT_EQ(gUndoHistory->GetCount(), 2);

    // Undo takes the latest edit first: the kind goes back to 0 while the name stays "Dust", which
    // shows that the two edits are separate steps.
    gUndoHistory->Undo();
    EXPECT_EQ(material.mBaseType.GetInt(), 0);
    EXPECT_EQ(material.mCustomName.GetValue(), "Dust");
    gUndoHistory->Undo();
    EXPECT_EQ(material.mCustomName.GetValue(), "MaterialName");
    gUndoHistory->Redo();
    EXPECT_EQ(material.mCustomName.GetValue(), "Dust");
}

} // namespace
