// The property sections of a mesh object.
#include <wx/intl.h>

#include "core/clsapphooks.h"
#include "core/clscommandids.h"
#include "panel/clsmultiinputpanel.h"
#include "sceneobj/object/clsmeshobj.h"

// The choices are queued before the row that shows them, so their order gives the index: 0 for the
// material's colour, 1 for the file's own. The ".." and "Reload" buttons carry only command ids;
// what the first one opens is described by DescribeFileChoice.
MultiInputPanel_cls* MeshObj_cls::CreateMeshPanel(wxWindow* parent) {
    auto* panel = new MultiInputPanel_cls(parent, GetName(), 0);
    panel->AddLineLabel(2, _("File Path"));
    panel->AddInputRow(&mPath, "");
    panel->AddButton(CommandId::kMeshFile, "..", 30);
    panel->pendingChoices.Add(_("Material Color"));
    panel->pendingChoices.Add(_("Original Color"));
    panel->AddInputRow(&mUseMaterial, _("Base Color"));
    panel->AddLineLabel(2, _("Option"));
    panel->AddInputRow(&mXRay, _("X-Ray"));
    panel->AddInputRow(&mCastShadow, _("Cast Shadow"));
    panel->AddButton(CommandId::kReloadData, _("Reload"), -1);
    panel->BuildLayout();
    return panel;
}

MultiInputPanel_cls* MeshObj_cls::CreateWavefrontFormatPanel(wxWindow* parent) {
    auto* panel = new MultiInputPanel_cls(parent, "Format.Wavefront", 0);
    // The position in this list is the value of the choice. As axis permutations, the first three
    // are cyclic, while the starred ones swap two axes and so reverse handedness.
    for (const char* label : {"x-y-z", "y-z-x", "z-x-y", "x-z-y (*)", "z-y-x (*)", "y-x-z (*)"})
        panel->pendingChoices.Add(wxGetTranslation(label));
    panel->AddInputRow(&mWavefrontCoord, _("Coordinates"));
    panel->AddLineLabel(1, _("Option"));
    panel->AddInputRow(&mWavefrontUseEmit, _("Use emission as ambient"));
    panel->BuildLayout();
    return panel;
}

void MeshObj_cls::CreatePageSections(wxWindow* parent, std::vector<ObjectPageSection>& out) {
    out.push_back({CreateMeshPanel(parent), "Mesh", {}});
}

// False for another button leaves `out` untouched.
bool MeshObj_cls::DescribeFileChoice(int buttonId, ObjectPageFileChoice& out) {
    if (buttonId != CommandId::kMeshFile) return false;
    out.title = _("Select Wavefront .obj file");
    out.wildcard = "obj|*.obj";
    // The file shown now, else the last mesh file chosen anywhere.
    if (!mLastLoadedPath.empty() && mLastLoadedPath != "None") {
        out.startPath = mLastLoadedPath;
    } else {
        // This preference spells its empty mark "NONE", the loaded path spells it "None". With
        // neither path usable, startPath keeps the caller's value.
        const wxString last = AppHooks::PreferenceText("LastFileMESH=");
        if (last != "NONE") out.startPath = last;
    }
    // Points at the member itself, so the description must not outlive this object.
    out.target = &mPath;
    return true;
}
