// The property sections of a height field object.
#include "panel/clsheightfieldpanel.h"

#include <wx/intl.h>

#include "core/clscommandids.h"
#include "core/clsenumnametable.h"
#include "core/clsrequire.h"
#include "panel/clsmnumpainbase.h"
#include "panel/clsmultiinputpanel.h"
#include "panel/clsmultiinputrow.h"
#include "panel/clsrowstatuscolour.h"
#include "sceneobj/dataviewer/clsheightfield.h"
#include "simdata/clsimagesequence.h"
#include "sceneobj/object/clsmaterial.h"

// The base class keeps its own private reference to the same object under the same name; this one
// has the derived type, which the rows need.
HeightFieldPage::HeightFieldPage(HeightField_cls& heightField)
    : DataViewerPage(heightField), mObj(heightField) {}

// The rows edit the object's own items directly, with no copy in between as the filter pages have.
// The index of the path line is stored in the object.
MultiInputPanel_cls* HeightFieldPage::CreateHeightFieldPanel(wxWindow* parent) {
    auto* panel = new MultiInputPanel_cls(parent, mObj.GetName(), 0);
    mObj.mPathLine = panel->AddLineLabel(2, _("File Path"));
    panel->AddInputRow(&mObj.mPath, "");
    panel->AddButton(CommandId::kHeightFieldFile, "..", 30);
    panel->AddLineLabel(2, _("Offset"));
    panel->AddInputRow(&mObj.mSeqOffset, "");
    panel->AddInputRow(&mObj.mDataSequence, _("Image Sequence"));
    panel->AddLineLabel(2, _("Rim/Channel"));
    panel->AddInputRow(&mObj.mUseRim, _("Rim"));
    // The channel names have to be appended before the row for mChannel is added, as they are
    // meant for that next row.
    panel->AppendTexts(5, REQUIRE_GLOBAL(gEnumNameTable).GetNames("HFChannel"));
    panel->AddInputRow(&mObj.mChannel, "");
    panel->AddLineLabel(2, _("Option"));
    panel->AddInputRow(&mObj.mXRay, _("X-Ray"));
    panel->AddInputRow(&mObj.mCastShadow, _("Cast Shadow"));
    panel->AddButton(CommandId::kReloadData, _("Reload"), 60);
    panel->BuildLayout();
    return panel;
}

void HeightFieldPage::CreatePageSections(wxWindow* parent, std::vector<ObjectPageSection>& out) {
    out.push_back({CreateHeightFieldPanel(parent), mObj.GetName(), {}});
}

void HeightFieldPage::CreateMaterialSections(wxWindow* parent, std::vector<ObjectPageSection>& out) {
    // Texture and options as for any surface, with the colour curve (and
    // its switch) after the texture.
    AddSurfaceMaterialSections(parent, out, true);
    // Looks for the section named "Option" and inserts the curve before it: sections A, Option
    // become A, ColorCurve, Option. If there is no such section, the curve goes to the end. The
    // search has to follow AddSurfaceMaterialSections(), which supplies the surface sections.
    auto at = out.begin();
    while (at != out.end() && at->name != "Option")
        ++at;
    out.insert(at, {CreateColorCurvePanel(parent, &mObj.mUseColorCurve, nullptr), "ColorCurve", {}});
}

wxString HeightFieldPage::InfoText() {
    return mObj.GetInfoText();
}

bool HeightFieldPage::DescribeFileChoice(int buttonId, ObjectPageFileChoice& out) {
    // For any other button the output is left untouched and false is returned.
    if (buttonId != CommandId::kHeightFieldFile) return false;
    out.title = _("Select an image file");
    out.wildcard = "*.*";
    out.startPath = mObj.mPath.GetValue();
    // Points at the object's own item, so the filled structure must not be used after the object
    // is gone.
    out.target = &mObj.mPath;
    return true;
}

void HeightFieldPage::ReloadOwnData() {
    mObj.ReloadOwnData();
}

void HeightFieldPage::AfterPageRefresh(MNumPainBase_cls& sections) {
    for (MultiInputPanel_cls* section : sections.sections)
        for (size_t i = 0; i < section->GetRowCount(); ++i) {
            // The path row is found by the address of its item, not by a stored index, so it is
            // recognised wherever it stands among the sections. The first match ends the search.
            if (section->GetRow(static_cast<int>(i)).item != &mObj.mPath) continue;
            const wxString path = mObj.mPath.GetValue();
            // An empty path, "None" and "NONE" count as no choice and give no error. The
            // comparison is case-sensitive, so "none" is treated as a chosen path.
            const bool chosen = !path.empty() && path != "None" && path != "NONE";
            const ImageSequence_cls& files = mObj.GetSequence();
            // A chosen path that yields 0 steps gives status 0; one with 12 steps, or no choice,
            // gives 1.
            const bool ok = !chosen || files.GetStepCount() > 0;
            SetRowStatusColour(section, static_cast<int>(i), ok ? 1 : 0, files.mPathReplaced ? 1 : 0);
            return;
        }
}

MaterialTexture_cls* HeightFieldPage::MaterialSectionTexture() {
    Material_cls* material = SurfaceMaterialOf(mObj);
    // The result points into the material, which still owns the texture; it is null when the
    // object has no surface material.
    return material ? &material->mTexture : nullptr;
}
