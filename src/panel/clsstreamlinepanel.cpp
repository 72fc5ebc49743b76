// The property sections of a streamline object.
#include "panel/clsstreamlinepanel.h"

#include <wx/intl.h>

#include "core/clscommandids.h"
#include "panel/clsmaterialsections.h"
#include "panel/clsmultiinputpanel.h"
#include "sceneobj/dataviewer/clsstreamline.h"
#include "sceneobj/object/clsmaterialstreamline.h"
#include "sceneobj/object/clsstreamlineprop.h"
#include "simdata/clsstreamlineformat.h"
#include "panel/clsmnumpainbase.h"
#include "panel/clsmultiinputrow.h"

StreamlinePage::StreamlinePage(Streamline_cls& streamline) : DataViewerPage(streamline), mObj(streamline) {}

MultiInputPanel_cls* StreamlinePage::CreateDataPanel(wxWindow* parent) {
    auto* panel = new MultiInputPanel_cls(parent, mObj.GetName(), 0);
    panel->AddLineLabel(2, _("File Path"));
    panel->AddInputRow(&mObj.mPath, "");
    panel->AddButton(CommandId::kStreamlineFile, "..", 30);
    panel->AddLineLabel(2, _("Offset"));
    panel->AddInputRow(&mObj.mSeqOffset, "");
    panel->AddInputRow(&mObj.mDataSequence, _("Sequential"));
    panel->AddLineLabel(1, _("Option"));
    panel->AddInputRow(&mObj.mXRay, _("XRay"));
    panel->AddButton(CommandId::kReloadData, _("Reload"), 60);
    panel->BuildLayout();
    return panel;
}

MultiInputPanel_cls* StreamlinePage::CreateLinePanel(wxWindow* parent) {
    auto* panel = new MultiInputPanel_cls(parent, "LineProperty", 0);
    panel->AddLineLabel(2, _("Line Width/Dissolve"));
    // The first StreamlineProp_cls among the attributes supplies the width row, and the loop stops
    // there so that only one is made. Without such an attribute the panel has just the dissolve
    // choice. The limits are set inside the match, otherwise they would still be pending when the
    // dissolve row is added.
    for (int i = 0; i < mObj.GetAttributeCount(); ++i)
        if (auto* prop = dynamic_cast<StreamlineProp_cls*>(mObj.GetAttributeAt(i))) {
            panel->pendingClamp = 1;
            panel->pendingMin = 0;
            panel->pendingMax = 128;
            panel->pendingStep = 10;
            panel->AddInputRow(&prop->mLineWidth, "");
            break;
        }
    for (const char* c : {"No Dissolve", "Dissolve", "Full Dissolve"})
        panel->pendingChoices.Add(c);
    panel->AddInputRow(&mObj.mDissolve, "");
    panel->BuildLayout();
    return panel;
}

MultiInputPanel_cls* StreamlinePage::CreateShaderPanel(wxWindow* parent) {
    auto* panel = new MultiInputPanel_cls(parent, "StreamlineShader", 0);
    panel->pendingChoices.Add("Streamline Basic");
    panel->pendingChoices.Add("Streamline Polygon Line");
    panel->AddInputRow(&mObj.mStreamlineShader, _("Streamline Shader"));
    // Without a first material there is no item to bind, so the row is left out.
    // UpdateMaterialRows therefore looks the row up by its item instead of relying on a position.
    if (MaterialStreamline_cls* material = mObj.GetStreamlineMaterial(0)) {
        panel->pendingChoices.Add("Segment UV");
        panel->pendingChoices.Add("Streamline UV");
        panel->AddInputRow(&material->mMappingType, _("Mapping Type"));
    }
    panel->BuildLayout();
    return panel;
}

MultiInputPanel_cls* StreamlinePage::CreateFormatMainPanel(wxWindow* parent) {
    auto* panel = new MultiInputPanel_cls(parent, "Format.Main", 0);
    panel->labelWidth = 100;
    panel->pendingChoices.Add("Verion 0 (xyz u index)");
    panel->pendingChoices.Add("Version1 (xyz u value index)");
    panel->AddInputRow(&mObj.GetFormat().mVersion, "");
    panel->BuildLayout();
    return panel;
}

void StreamlinePage::CreateFormatSections(wxWindow* parent, std::vector<ObjectPageSection>& out) {
    out.push_back({CreateInterpolatePanel(parent), "Interpolate", {}});
    out.push_back({CreateFormatMainPanel(parent), "Format.Main", {}});
}

// The fixed part of the page, which needs no material apart from the optional mapping row of the
// shader section.
void StreamlinePage::CreatePageSections(wxWindow* parent, std::vector<ObjectPageSection>& out) {
    out.push_back({CreateDataPanel(parent), mObj.GetName(), {}});
    out.push_back({CreateColorCurvePanel(parent, &mObj.mUseColorCurve, &mObj.mRepeatCC), "ColorCurve", {}});
    out.push_back({CreateLinePanel(parent), "LineProperty", {0}});
    out.push_back({CreateShaderPanel(parent), "StreamlineShader", {}});
}

void StreamlinePage::CreateMaterialSections(wxWindow* parent, std::vector<ObjectPageSection>& out) {
    out.push_back({CreateLinePanel(parent), "LineProperty", {0}});
    // Sections of the previous build describe rows of that build, so they go before new ones are
    // recorded.
    mMaterialSections.clear();
    const int count = mObj.CountMaterials();
    for (int n = 0; n < count; ++n) {
        MaterialStreamline_cls* material = mObj.GetStreamlineMaterial(n);
        material->UpdateParamTexts();
        // UpdateMaterialSwatches later finds the panel by this same name, for example "Material.0"
        // for the first material.
        const wxString name = wxString::Format("Material.%d", n);
        // The buttons appear on the last material only. With one material it gets just the add
        // button; with three, the section for n = 2 gets both, which fits RunMaterialCommand
        // deleting the highest index.
        const bool last = n == count - 1;
        // The section is stored before Build is called on it, because Build records the row of the
        // colour button in the section itself. Building a temporary would lose that row and
        // ShowSwatch would paint nothing.
        mMaterialSections.emplace_back(*material, name);
        out.push_back({mMaterialSections.back().Build(parent, last, last && count > 1), name, {}});
    }
    out.push_back({CreateShaderPanel(parent), "StreamlineShader", {}});
    MaterialStreamline_cls* first = mObj.GetStreamlineMaterial(0);
    // With no material the texture and option sections are left out, while the line, shader and
    // colour curve sections still appear.
    if (first) {
        int pathLine = -1;
        out.push_back({MaterialSections::Texture(*first, parent, pathLine), "Texture", {}});
    }
    out.push_back({CreateColorCurvePanel(parent, &mObj.mUseColorCurve, &mObj.mRepeatCC), "ColorCurve", {}});
    if (first) out.push_back({MaterialSections::Option(*first, parent, false), "Option", {}});
}

bool StreamlinePage::DescribeFileChoice(int buttonId, ObjectPageFileChoice& out) {
    // For a button of another kind the result is false and out is left untouched, so it may be
    // read only after true.
    if (buttonId != CommandId::kStreamlineFile) return false;
    out.title = _("Select a streamline file");
    out.wildcard = "*.*";
    out.startPath = mObj.mPath.GetValue();
    // Points at the object's own path item, so the object must stay alive while the choice is
    // open.
    out.target = &mObj.mPath;
    return true;
}

void StreamlinePage::ReloadOwnData() {
    mObj.ReloadOwnData();
}

wxString StreamlinePage::InfoText() {
    return mObj.GetInfoText();
}

// ---------------------------------------------------------------- material page

int StreamlinePage::CountMaterials() const {
    return mObj.CountMaterials();
}

// Only the first material's texture is offered; the result is null when the object has no such
// material.
MaterialTexture_cls* StreamlinePage::MaterialSectionTexture() {
    return mObj.GetStreamlineMaterial(0);
}

// Updates the parameter texts of every material for time t, whereas CreateMaterialSections calls
// UpdateParamTexts without a time.
bool StreamlinePage::PullMaterialFields(double t) {
    for (int n = 0; n < mObj.CountMaterials(); ++n)
        mObj.GetStreamlineMaterial(n)->UpdateParamTexts(t);
    return true;
}

bool StreamlinePage::ApplyMaterialFields() {
    mObj.LinkParamFields();
    return true;
}

// Returns true when the texture or the shader section reports a change, and false at once without
// a first material. A section that is not on the page is skipped.
bool StreamlinePage::UpdateMaterialRows(MNumPainBase_cls& sections) {
    MaterialStreamline_cls* first = mObj.GetStreamlineMaterial(0);
    if (!first) return false;
    bool changed = false;
    if (MultiInputPanel_cls* texture = sections.FindSection("Texture"))
        changed |= MaterialSections::UpdateStreamlineTexture(mObj, texture, first->mPathLine);
    if (MultiInputPanel_cls* shader = sections.FindSection("StreamlineShader")) {
        // Found by the address of the item it is bound to. The value stays -1 when the panel has
        // no row for the present first material.
        int mapping = -1;
        for (size_t i = 0; i < shader->GetRowCount(); ++i)
            if (shader->GetRow(static_cast<int>(i)).item == &first->mMappingType)
                mapping = static_cast<int>(i);
        // The mapping row is wanted only while the shader item holds 1. The panel is laid out
        // again only when ShowRow returns true.
        const bool here = ShowRow(shader, mapping, mObj.mStreamlineShader.GetInt() == 1);
        if (here) shader->Layout();
        changed |= here;
    }
    return changed;
}

bool StreamlinePage::UpdateMaterialSwatches(MNumPainBase_cls& sections) {
    // Only sections whose material the object still holds (the page is
    // rebuilt when materials change).
    for (int n = 0; n < mObj.CountMaterials(); ++n) {
        const MaterialStreamline_cls* material = mObj.GetStreamlineMaterial(n);
        // Sections are matched by material address, not by index, so a shifted list cannot paint
        // one material's colour on another's button. GetMaterial gives null for a deleted
        // material, and the test of material keeps two nulls from matching.
        for (const StreamlineMaterialSection& section : mMaterialSections)
            if (material && section.GetMaterial() == material)
                section.ShowSwatch(sections.FindSection(section.GetName()));
    }
    return true;
}

// Gives the item a picked colour belongs to, or null for another button or a material that does
// not exist.
ConfItem* StreamlinePage::MaterialColourItem(int materialIndex, int buttonId) {
    if (buttonId != CommandId::kMaterialEmitColour) return nullptr;
    MaterialStreamline_cls* material = mObj.GetStreamlineMaterial(materialIndex);
    return material ? &material->mEmit : nullptr;
}

// The material index is ignored, because adding needs none and deleting takes the last material,
// the one whose section shows the delete button. False tells the caller that nothing was done.
bool StreamlinePage::RunMaterialCommand(int buttonId, int) {
    switch (buttonId) {
    case CommandId::kMaterialAdd:
        mObj.CommandNewMaterial();
        return true;
    case CommandId::kMaterialDelete:
        // The last material stays: drawing and the rows need one.
        if (mObj.CountMaterials() < 2) return false;
        // The highest index goes: with three materials that is 2, and the first two keep their
        // numbers and section names.
        mObj.CommandDeleteMaterial(mObj.CountMaterials() - 1);
        return true;
    default:
        return false;
    }
}
