// The property sections of a streamline object.
#include "panel/clsstreamlinepanel.h"

#include <wx/intl.h>

#include "core/clscommandids.h"
#include "panel/clsmultiinputpanel.h"
#include "sceneobj/dataviewer/clsstreamline.h"
#include "sceneobj/object/clsmaterialstreamline.h"
#include "sceneobj/object/clsstreamlineprop.h"
#include "simdata/clsstreamlineformat.h"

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

void StreamlinePage::CreatePageSections(wxWindow* parent, std::vector<ObjectPageSection>& out) {
    out.push_back({CreateDataPanel(parent), mObj.GetName(), {}});
    out.push_back({CreateColorCurvePanel(parent, &mObj.mUseColorCurve, &mObj.mRepeatCC), "ColorCurve", {}});
    out.push_back({CreateLinePanel(parent), "LineProperty", {0}});
    out.push_back({CreateShaderPanel(parent), "StreamlineShader", {}});
}

bool StreamlinePage::DescribeFileChoice(int buttonId, ObjectPageFileChoice& out) {
    if (buttonId != CommandId::kStreamlineFile) return false;
    out.title = _("Select a streamline file");
    out.wildcard = "*.*";
    out.startPath = mObj.mPath.GetValue();
    out.target = &mObj.mPath;
    return true;
}

void StreamlinePage::ReloadOwnData() {
    mObj.ReloadOwnData();
}
