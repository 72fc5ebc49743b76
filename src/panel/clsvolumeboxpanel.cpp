/*
 * Builds the property rows through which a volume is edited and answers the buttons placed among
 * them. Panel builders bind each row to a field of the volume, its surface material or its format
 * by address, and the section methods group the panels for the page that hosts them. Row numbers
 * kept while building let a later refresh find its lines again, so building has to come first.
 * File buttons come back through DescribeFileChoice and the export and scale buttons through
 * RunPageCommand; both return false for an id they do not know.
 */
#include "panel/clsvolumeboxpanel.h"

#include <initializer_list>

#include <wx/intl.h>
#include <wx/window.h>

#include "core/clsapphooks.h"
#include "core/clscommandids.h"
#include "core/clsrequire.h"
#include "panel/clsmnumpainbase.h"
#include "panel/clsmultiinputpanel.h"
#include "panel/clsmultiinputrow.h"
#include "sceneobj/dataviewer/clsvolumebox.h"
#include "sceneobj/object/clsmaterial.h"
#include "simdata/clsvolumeformat.h"
#include "widgetctrl/clsbitmappanel.h"

namespace {

// An empty path, "None" and "NONE" all count as no path. The comparison is exact, so any other
// spelling is taken as a real path.
bool PathIsSet(const wxString& path) {
    return !path.empty() && path != "None" && path != "NONE";
}

} // namespace

// The same volume goes to both base pages and is kept here by reference, so it has to outlive the
// page.
VolumeBoxPage::VolumeBoxPage(VolumeBox_cls& volume)
    : DataViewerPage(volume), ExporterPage(volume), mObj(volume) {}

// Rows are added in the order they are to appear, and a list of choices goes in just before the
// row that uses it. BuildLayout comes last, once every row is known.
MultiInputPanel_cls* VolumeBoxPage::CreateQualityDataPanel(wxWindow* parent) {
    auto* panel = new MultiInputPanel_cls(parent, mObj.GetName(), 0);
    panel->AddLineLabel(2, _("Quality"));
    panel->AddInputRow(&mObj.mQuality, "");
    panel->AddInputRow(&mObj.mSubQuality, "");
    panel->AddChoices({_("More At Center"), _("More Near Side"), _("Biased Sampling")});
    panel->AddInputRow(&mObj.mThinOutType, "");
    panel->AddLineLabel(2, _("Factor/Crit"));
    panel->AddInputRow(&mObj.mThinOutFactor, "");
    panel->AddInputRow(&mObj.mThinOutCrit, "");
    panel->AddLineLabel(2, _("Data"));
    panel->AddInputRow(&mObj.mZStack, _("ZStack"));
    panel->AddInputRow(&mObj.mDataSequence, _("Data Sequence"));
    mPathLine = panel->AddLineLabel(2, _("File Path"));
    panel->AddInputRow(&mObj.mPath, "");
    // This id is answered by DescribeFileChoice, which names mPath as the item that belongs to the
    // chosen file.
    panel->AddButton(CommandId::kVolumeBoxFile, "..", 30);
    panel->AddLineLabel(2, _("Offset T/Z"));
    panel->AddInputRow(&mObj.mSeqOffset, "");
    panel->AddInputRow(&mObj.mSeqOffsetZ, "");
    panel->AddLineLabel(2, "");
    panel->AddButton(CommandId::kAutoScale, _("Auto Scale"), -1);
    panel->AddButton(CommandId::kReloadData, _("Reload"), -1);
    panel->BuildLayout();
    return panel;
}

// Leaves the numbers of the path line and the export button in members, because UpdateExportButton
// and the refresh in AfterPageRefresh work on this panel after it has been built.
MultiInputPanel_cls* VolumeBoxPage::CreateExporterPanel(wxWindow* parent) {
    auto* panel = new MultiInputPanel_cls(parent, "Exporter", 0);
    mPathRow = panel->AddLineLabel(2, _("File Path"));
    panel->AddInputRow(&mObj.mPathExporter, "");
    panel->AddButton(CommandId::kExporterFile, "..", 30);
    panel->AddLineLabel(2, "");
    panel->AddChoices({_("Snap Data"), _("Interpolated Data")});
    panel->AddInputRow(&mObj.mExportType, "");
    panel->AddChoices({"DF3", _("Image Sequence")});
    panel->AddInputRow(&mObj.mExportFileType, "");
    mExportButtonRow = panel->AddBitmapButton(CommandId::kExport, _("Export"), -1);
    panel->BuildLayout();
    // The cast gives null when the row has no control or one of another class; the styling is then
    // left out and the panel still works.
    if (auto* button = dynamic_cast<BitmapPanel_cls*>(panel->GetRow(mExportButtonRow).mainControl)) {
        // Drawn as a toggle: the row colour says whether an export runs.
        button->mBorder = 1;
        button->mPressHighlight = 1;
    }
    // Run once at the end of the build, so the button starts out with the current export state and
    // does not wait for the first page refresh.
    UpdateExportButton(*panel);
    return panel;
}

// Shader rows are bound to the volume itself, unlike the texture rows, which belong to its surface
// material.
MultiInputPanel_cls* VolumeBoxPage::CreateShaderPanel(wxWindow* parent) {
    auto* panel = new MultiInputPanel_cls(parent, "VolumeShader", 0);
    panel->labelWidth = 80;
    panel->AddLineLabel(2, _("Type/Delta"));
    panel->AddChoices(
        {_("Original"), _("Volume Basic"), _("Volume Phong"), _("Volume Scatter"), _("Volume Shadow Map")});
    panel->AddInputRow(&mObj.mShader, "");
    panel->AddInputRow(&mObj.mShaderDelta, "");
    panel->AddLineLabel(2, _("Qual./Scat."));
    panel->AddInputRow(&mObj.mShaderQuality, "");
    panel->AddInputRow(&mObj.mShaderFactor, "");
    panel->AddLineLabel(2, _("Shadow"));
    panel->AddInputRow(&mObj.mSelfShadow, _("Self Shadow"));
    // The limits have to be in place before the shadow factor's row is added: 0 to 32 in steps of
    // 0.3.
    panel->pendingClamp = 1;
    panel->pendingMin = 0;
    panel->pendingMax = 32;
    panel->pendingStep = 0.3;
    panel->AddInputRow(&mObj.mShadowFactor, "");
    panel->BuildLayout();
    return panel;
}

// The rows hold addresses inside the surface material, so that material has to stay alive as long
// as the panel uses them.
MultiInputPanel_cls* VolumeBoxPage::CreateTexturePanel(wxWindow* parent) {
    Material_cls& material = mObj.GetSurfaceMaterial();
    auto* panel = new MultiInputPanel_cls(parent, "Texture", 0);
    panel->labelWidth = 80;
    panel->AddLineLabel(2, _("Interpolate"));
    panel->AddChoices({_("Nearest"), _("Linear")});
    panel->AddInputRow(&material.mTexture.mTexFilter, "");
    panel->AddChoices({_("Clamp to Edge"), _("Repeat"), _("Clamp")});
    panel->AddInputRow(&material.mTexture.mTexWrap, "");
    panel->AddInputRow(&material.mVolumeTrim, _("Clipping"));
    panel->BuildLayout();
    return panel;
}

// Mixes two owners: "Discard 0" is a field of the volume, while blending, depth mask and culling
// are options of its material.
MultiInputPanel_cls* VolumeBoxPage::CreateOptionPanel(wxWindow* parent) {
    Material_cls& material = mObj.GetSurfaceMaterial();
    auto* panel = new MultiInputPanel_cls(parent, "Option", 0);
    panel->AddLineLabel(2, "");
    panel->AddInputRow(&mObj.mDiscard0, _("Discard 0"));
    panel->AddChoices({_("Alpha Blend"), _("Additive"), _("Mix")});
    panel->AddInputRow(&material.mOption.mBlendType, "");
    panel->AddLineLabel(2, "");
    panel->AddInputRow(&material.mOption.mDepthMask, _("Depth Mask"));
    panel->AddInputRow(&material.mOption.mCullBack, _("Cull Back"));
    panel->BuildLayout();
    return panel;
}

// Appends to the list, so sections already in it stay in front of these two.
void VolumeBoxPage::CreatePageSections(wxWindow* parent, std::vector<ObjectPageSection>& out) {
    out.push_back({CreateQualityDataPanel(parent), "VolumeBox", {}});
    out.push_back({CreateExporterPanel(parent), "Exporter", {}});
}

MultiInputPanel_cls* VolumeBoxPage::CreateDF3OptionPanel(wxWindow* parent) {
    // A gzip DF3 file's length cannot tell its voxel depth, so the user does.
    auto* panel = new MultiInputPanel_cls(parent, "DF3Option", 0);
    panel->AddChoices({"unsighed byte", "unsighed short", "float"});
    panel->AddInputRow(&mObj.GetFormat().mDF3GZBitType, _(".gz data type"));
    panel->BuildLayout();
    return panel;
}

MultiInputPanel_cls* VolumeBoxPage::CreateVDBPage(wxWindow* parent) {
    VolumeFormat_cls& format = mObj.GetFormat();
    auto* panel = new MultiInputPanel_cls(parent, "VDBOption", 0);
    panel->AddInputRow(&format.mVDBGridName, _("Grid Name"));
    // On a line of its own, so the check box's text is its only label.
    panel->AddLineLabel(1, " ");
    panel->AddInputRow(&format.mVDBUseInactive, _("Use inactive"));
    // The row number is kept because the controls for the tooltips are fetched from the finished
    // panel below.
    const int boxRow = panel->AddInputRow(&format.mVDBBoxSize, _("Box Size"));
    panel->BuildLayout();
    MultiInputRow& box = panel->GetRow(boxRow);
    // The box size may be spread over several fields. The extra ones and the main one get the same
    // hint, so it shows wherever the pointer rests.
    for (wxWindow* field : box.extraControls)
        field->SetToolTip(_("Box size. 0 for automatic"));
    if (box.mainControl) box.mainControl->SetToolTip(_("Box size. 0 for automatic"));
    return panel;
}

MultiInputPanel_cls* VolumeBoxPage::CreateInfoIndexPanel(wxWindow* parent) {
    auto* panel = new MultiInputPanel_cls(parent, "Volume.InfoIndex", 0);
    panel->AddInputRow(&mObj.mInfoIndex, "x-y-z");
    panel->BuildLayout();
    return panel;
}

void VolumeBoxPage::CreateInfoSections(wxWindow* parent, std::vector<ObjectPageSection>& out) {
    out.push_back({CreateInfoIndexPanel(parent), "Volume.InfoIndex", {}});
}

wxString VolumeBoxPage::InfoText() {
    return mObj.GetInfoText();
}

// Both the DF3 and the VDB options are added whatever file the volume uses; nothing here tests the
// format.
void VolumeBoxPage::CreateFormatSections(wxWindow* parent, std::vector<ObjectPageSection>& out) {
    out.push_back({CreateInterpolatePanel(parent), "Interpolate", {}});
    out.push_back({CreateDF3OptionPanel(parent), "DF3Option", {}});
    out.push_back({CreateVDBPage(parent), "VDBOption", {}});
}

// Finds the exporter section by the item it holds, not by its title. On a page without that
// section the result is null and nothing is updated.
void VolumeBoxPage::AfterPageRefresh(MNumPainBase_cls& sections) {
    if (MultiInputPanel_cls* exporter = sections.SectionHolding(&mObj.mPathExporter)) {
        CheckPathRow(*exporter);
        UpdateExportButton(*exporter);
    }
}

// Fills in the file dialog's details for the two ".." buttons. For any other id it returns false
// and leaves the output untouched.
bool VolumeBoxPage::DescribeFileChoice(int buttonId, ObjectPageFileChoice& out) {
    if (buttonId == CommandId::kVolumeBoxFile) {
        out.title = _("Select File Sequence");
        out.wildcard = "*|*.*";
        // A path already set wins over the remembered one. With mPath at "None" and a preference
        // of "/data/run1", the dialog starts at "/data/run1"; with a preference of "NONE",
        // startPath stays as the caller passed it.
        if (PathIsSet(mObj.mPath.GetValue())) {
            out.startPath = mObj.mPath.GetValue();
        } else {
            const wxString last = AppHooks::PreferenceText("LastFileVOLUME=");
            if (last != "NONE") out.startPath = last;
        }
        out.target = &mObj.mPath;
        return true;
    }
    if (buttonId == CommandId::kExporterFile) {
        out.title = _("Select File Sequence");
        out.wildcard = "*|*.*";
        // The exporter has no remembered path to fall back on, so without a path of its own
        // startPath is left alone.
        if (PathIsSet(mObj.mPathExporter.GetValue())) out.startPath = mObj.mPathExporter.GetValue();
        out.target = &mObj.mPathExporter;
        return true;
    }
    return false;
}

void VolumeBoxPage::ReloadOwnData() {
    mObj.ReleaseSnapshots();
}

// True tells the caller that the button was dealt with here. The file buttons are not among the
// cases, since DescribeFileChoice answers them.
bool VolumeBoxPage::RunPageCommand(int buttonId) {
    switch (buttonId) {
    case CommandId::kExport:
        PressExport();
        return true;
    case CommandId::kAutoScale:
        mObj.ApplyAutoScale();
        return true;
    default:
        return false;
    }
}

// One page edits two objects here: the texture rows write to the surface material, the shader rows
// to the volume, and the option rows to both. The colour curve panel is also handed the volume's
// mRepeatCC.
void VolumeBoxPage::CreateMaterialSections(wxWindow* parent, std::vector<ObjectPageSection>& out) {
    out.push_back({CreateTexturePanel(parent), "Texture", {}});
    out.push_back({CreateShaderPanel(parent), "VolumeShader", {}});
    out.push_back({CreateColorCurvePanel(parent, nullptr, &mObj.mRepeatCC), "ColorCurve", {}});
    out.push_back({CreateOptionPanel(parent), "Option", {}});
}
