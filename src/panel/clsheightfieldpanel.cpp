// The property sections of a height field object.
#include "panel/clsheightfieldpanel.h"

#include <wx/intl.h>

#include "core/clscommandids.h"
#include "core/clsenumnametable.h"
#include "core/clsrequire.h"
#include "panel/clsmultiinputpanel.h"
#include "sceneobj/dataviewer/clsheightfield.h"

HeightFieldPage::HeightFieldPage(HeightField_cls& heightField)
    : DataViewerPage(heightField), mObj(heightField) {}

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
    out.push_back({CreateColorCurvePanel(parent, &mObj.mUseColorCurve, nullptr), "ColorCurve", {}});
}

wxString HeightFieldPage::InfoText() {
    return mObj.GetInfoText();
}

bool HeightFieldPage::DescribeFileChoice(int buttonId, ObjectPageFileChoice& out) {
    if (buttonId != CommandId::kHeightFieldFile) return false;
    out.title = _("Select an image file");
    out.wildcard = "*.*";
    out.startPath = mObj.mPath.GetValue();
    out.target = &mObj.mPath;
    return true;
}

void HeightFieldPage::ReloadOwnData() {
    mObj.ReloadOwnData();
}
