/*
 * Builds the two page sections of an isosurface and answers the page's questions about them. The
 * input rows are given the object's own items, so the threshold is the value that needs extra
 * steps: PullPageValues refreshes the parameter texts for a time, and ApplyPageValues writes the
 * typed value back through the property. Row numbers remembered while building are used afterwards
 * to reach the threshold and export rows. Buttons come back as command ids, and the link picker as
 * a window name.
 */
#include "panel/clsisosurfacepanel.h"

#include <wx/intl.h>
#include <wx/window.h>

#include "core/clscommandids.h"
#include "core/clsrequire.h"
#include "panel/clsmnumpainbase.h"
#include "panel/clsmultiinputpanel.h"
#include "panel/clsmultiinputrow.h"
#include "sceneobj/dataviewer/clsisosurface.h"
#include "sceneobj/object/clsisosurfprop.h"
#include "widgetctrl/clsbitmappanel.h"

namespace {
// The window name the property page knows a volume-link picker by.
const char* const kVolumeLinkPicker = "VolumeLink";
} // namespace

IsosurfacePage::IsosurfacePage(Isosurface_cls& isosurface)
    : DataViewerPage(isosurface), ExporterPage(isosurface), mObj(isosurface) {}

MultiInputPanel_cls* IsosurfacePage::CreateIsosurfacePanel(wxWindow* parent) {
    auto* panel = new MultiInputPanel_cls(parent, mObj.GetName(), 0);
    panel->AddLineLabel(2, _("Link"));
    const int picker = panel->AddBitmapButton(CommandId::kObjectDropDown, "", 14);
    panel->GetRow(picker).bitmapStyle = 0;
    panel->GetRow(picker).vCentre = 1;
    panel->AddInputRow(&mObj.mVolumeLink, "");
    panel->AddLineLabel(2, _("Threshold"));
    // The typed value becomes a key of the "Threshold" group (ApplyPageValues),
    // which is what undo takes back; the text item only mirrors it.
    panel->pendingNoUndo = 1;
    mThresholdRow = panel->AddInputRow(&mObj.GetIsosurfProp().mThreshold, "");
    panel->pendingChoices.Add(_("No Optimize"));
    panel->pendingChoices.Add(_("Optimize"));
    panel->AddInputRow(&mObj.mOptimize, "");
    panel->AddLineLabel(2, _("Option"));
    panel->AddInputRow(&mObj.mXRay, _("X-Ray"));
    panel->AddInputRow(&mObj.mCastShadow, _("Cast Shadow"));
    panel->AddLineLabel(1, " ");
    panel->AddInputRow(&mObj.mUseVBO, _("Use VBO"));
    panel->BuildLayout();
    // The control is named after BuildLayout because the row has no control to name earlier.
    // PickTargetItem compares against this same name, so the two must stay in step.
    if (wxWindow* w = panel->GetRow(picker).mainControl) w->SetName(kVolumeLinkPicker);
    return panel;
}

MultiInputPanel_cls* IsosurfacePage::CreateExporterPanel(wxWindow* parent) {
    auto* panel = new MultiInputPanel_cls(parent, "Exporter", 0);
    mPathRow = panel->AddLineLabel(2, _("File Path"));
    panel->AddInputRow(&mObj.mPathExporter, "");
    panel->AddButton(CommandId::kExporterFile, "..", 30);
    panel->AddLineLabel(2, "");
    mExportButtonRow = panel->AddBitmapButton(CommandId::kExport, _("Export"), -1);
    panel->BuildLayout();
    if (auto* button = dynamic_cast<BitmapPanel_cls*>(panel->GetRow(mExportButtonRow).mainControl)) {
        // Drawn as a toggle: the row colour says whether an export runs.
        button->mBorder = 1;
        button->mPressHighlight = 1;
    }
    // Sets the button's state at once, so it does not wait for the first AfterPageRefresh.
    UpdateExportButton(*panel);
    return panel;
}

void IsosurfacePage::CreatePageSections(wxWindow* parent, std::vector<ObjectPageSection>& out) {
    // Built before the section entry is made, because the build sets mThresholdRow, which the
    // entry lists.
    MultiInputPanel_cls* rows = CreateIsosurfacePanel(parent);
    out.push_back({rows, "Isosurface", {mThresholdRow}});
    out.push_back({CreateExporterPanel(parent), "Exporter", {}});
}

void IsosurfacePage::PullPageValues(double t) {
    mObj.GetIsosurfProp().UpdateParamTexts(t);
}

void IsosurfacePage::ApplyPageValues() {
    IsosurfProp_cls& prop = mObj.GetIsosurfProp();
    prop.SetScalarFromPanel(mObj.GetName(), "Threshold", prop.mThreshold);
}

// The exporter section may be absent, in which case there is nothing to update.
void IsosurfacePage::AfterPageRefresh(MNumPainBase_cls& sections) {
    if (MultiInputPanel_cls* exporter = sections.FindSection("Exporter")) {
        CheckPathRow(*exporter);
        UpdateExportButton(*exporter);
    }
}

// Leaves out untouched for other buttons. An empty path, "None" or "NONE" counts as no file chosen
// and leaves startPath as the caller set it; the comparison is case-sensitive, so "none" would be
// passed on as a path.
bool IsosurfacePage::DescribeFileChoice(int buttonId, ObjectPageFileChoice& out) {
    if (buttonId != CommandId::kExporterFile) return false;
    out.title = _("Select File Sequence");
    out.wildcard = "*.obj|*.obj";
    const wxString path = mObj.mPathExporter.GetValue();
    if (!path.empty() && path != "None" && path != "NONE") out.startPath = path;
    out.target = &mObj.mPathExporter;
    return true;
}

// Compares the text of the name, not the pointer; null means the requester is not the picker of
// this page.
ConfItem* IsosurfacePage::PickTargetItem(const wxString& requester) {
    return requester == kVolumeLinkPicker ? &mObj.mVolumeLink : nullptr;
}

// The result tells the caller whether the command was this page's; false means nothing was done.
bool IsosurfacePage::RunPageCommand(int buttonId) {
    if (buttonId != CommandId::kExport) return false;
    PressExport();
    return true;
}
