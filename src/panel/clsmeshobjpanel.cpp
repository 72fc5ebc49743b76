// The property sections of a mesh object.
#include <wx/intl.h>

#include "core/clsapphooks.h"
#include "core/clscommandids.h"
#include "panel/clsmultiinputpanel.h"
#include "sceneobj/object/clsmeshobj.h"
#include "panel/clsmeshobjpanel.h"

// The base gets the mesh as a general object, while mObj keeps the concrete type needed to reach
// the mesh's own items.
MeshObjPage::MeshObjPage(MeshObj_cls& mesh) : ObjectPage(mesh), mObj(mesh) {}

// The panel carries the mesh's own name, whereas CreatePageSections registers it under the fixed
// name "Mesh".
MultiInputPanel_cls* MeshObjPage::CreateMeshPanel(wxWindow* parent) {
    auto* panel = new MultiInputPanel_cls(parent, mObj.GetName(), 0);
    panel->AddLineLabel(2, _("File Path"));
    panel->AddInputRow(&mObj.mPath, "");
    panel->AddButton(CommandId::kMeshFile, "..", 30);
    panel->pendingChoices.Add(_("Material Color"));
    panel->pendingChoices.Add(_("Original Color"));
    panel->AddInputRow(&mObj.mUseMaterial, _("Base Color"));
    panel->AddLineLabel(2, _("Option"));
    panel->AddInputRow(&mObj.mXRay, _("X-Ray"));
    panel->AddInputRow(&mObj.mCastShadow, _("Cast Shadow"));
    panel->AddButton(CommandId::kReloadData, _("Reload"), -1);
    panel->BuildLayout();
    return panel;
}

MultiInputPanel_cls* MeshObjPage::CreateWavefrontFormatPanel(wxWindow* parent) {
    auto* panel = new MultiInputPanel_cls(parent, "Format.Wavefront", 0);
    // The labels reach the translation through a variable, so they are looked up one at a time
    // when the panel is built.
    for (const char* label : {"x-y-z", "y-z-x", "z-x-y", "x-z-y (*)", "z-y-x (*)", "y-x-z (*)"})
        panel->pendingChoices.Add(wxGetTranslation(label));
    panel->AddInputRow(&mObj.mWavefrontCoord, _("Coordinates"));
    panel->AddLineLabel(1, _("Option"));
    panel->AddInputRow(&mObj.mWavefrontUseEmit, _("Use emission as ambient"));
    panel->BuildLayout();
    return panel;
}

void MeshObjPage::CreatePageSections(wxWindow* parent, std::vector<ObjectPageSection>& out) {
    out.push_back({CreateMeshPanel(parent), "Mesh", {}});
}

// Answers for the mesh file button alone; false for another id leaves out untouched.
bool MeshObjPage::DescribeFileChoice(int buttonId, ObjectPageFileChoice& out) {
    if (buttonId != CommandId::kMeshFile) return false;
    out.title = _("Select Wavefront .obj file");
    out.wildcard = "obj|*.obj";
    // The file shown now, else the last mesh file chosen anywhere.
    if (!mObj.mLastLoadedPath.empty() && mObj.mLastLoadedPath != "None") {
        // The start is the path last loaded, not the text now in the path row, which may differ.
        // "None" marks no file here, while the preference uses "NONE"; when neither gives a path,
        // startPath keeps the value it came with.
        out.startPath = mObj.mLastLoadedPath;
    } else {
        const wxString last = AppHooks::PreferenceText("LastFileMESH=");
        if (last != "NONE") out.startPath = last;
    }
    // Names the item the choice is meant for; the path itself is not changed here.
    out.target = &mObj.mPath;
    return true;
}

void MeshObjPage::ReloadOwnData() {
    mObj.Reload();
}

wxString MeshObjPage::InfoText() {
    return mObj.GetInfoText();
}

void MeshObjPage::CreateFormatSections(wxWindow* parent, std::vector<ObjectPageSection>& out) {
    // Kept apart from CreatePageSections, so the format rows are built only when this hook is
    // called.
    out.push_back({CreateWavefrontFormatPanel(parent), "Format.Wavefront", {}});
}
