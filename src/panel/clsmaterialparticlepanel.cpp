// The particle material's section of the material page and the rules that
// show, hide, enable and disable its rows.
#include <initializer_list>

#include <wx/intl.h>
#include <wx/stattext.h>
#include <wx/window.h>

#include "core/clschoicevalues.h"
#include "core/clscommandids.h"
#include "core/clsenumnametable.h"
#include "core/clsrequire.h"
#include "panel/clsmaterialsections.h"
#include "panel/clsmultiinputpanel.h"
#include "panel/clsmultiinputrow.h"
#include "sceneobj/object/clsmaterialparticle.h"
#include "widgetctrl/clsbitmappanel.h"

namespace {

// Command ids, the same for every material: the page knows the material by
// the section that holds the pressed button.
constexpr int kCmdAddMaterial = CommandId::kMaterialAdd;
// The page's handlers get the same id from each material's delete button, so the id alone does not
// tell which material is meant.
constexpr int kCmdDeleteMaterial = CommandId::kMaterialDelete;
constexpr int kCmdEmitColour = CommandId::kMaterialEmitColour;
constexpr int kCmdDiffuseColour = CommandId::kMaterialDiffuseColour;
constexpr int kCmdAmbientColour = CommandId::kMaterialAmbientColour;
constexpr int kCmdSpecularColour = CommandId::kMaterialSpecularColour;
constexpr int kCmdEditScript = CommandId::kMaterialEditScript;

// Queues texts for the next AddInputRow. Their order matters, because UpdateParticleMaterial
// compares the items with positions counted from 0: "Use Color Curve" is the second text of its
// list and is tested as 1.
void AddChoices(MultiInputPanel_cls* panel, std::initializer_list<wxString> texts) {
    for (const wxString& t : texts)
        panel->pendingChoices.Add(t);
}

// The count says how many names to take from the table's list for that type, so it must not be
// larger than the number of names held there.
void AddEnumChoices(MultiInputPanel_cls* panel, const wxString& typeName, int count) {
    panel->AppendTexts(count, REQUIRE_GLOBAL(gEnumNameTable).GetNames(typeName));
}

// Sets the limits for the input row added after it, so it has to be called directly before that
// row.
void NextRange(MultiInputPanel_cls* panel, double lo, double hi, double step) {
    panel->pendingClamp = 1;
    panel->pendingMin = lo;
    panel->pendingMax = hi;
    panel->pendingStep = step;
}

// The label follows the controls, so a disabled row reads as one.

} // namespace

// Builds the rows in a fixed order and stores the numbers of those that change later in the
// material. UpdateParticleMaterial finds several rows by counting on from a stored number, so
// inserting or moving a row here means checking the offsets there as well.
MultiInputPanel_cls* MaterialSections::ParticleMaterial(MaterialParticle_cls& mat, wxWindow* parent,
                                                        const wxString& panelName, int, bool showAddButton,
                                                        bool showDeleteButton) {
    mat.mPanelName = panelName;
    auto* panel = new MultiInputPanel_cls(parent, panelName, 0);

    panel->labelWidth = 120;
    // The line has to announce as many cells as follow it: name and base type make 2, and each
    // optional button adds one, so with both buttons it is 4.
    panel->AddLineLabel(2 + (showAddButton ? 1 : 0) + (showDeleteButton ? 1 : 0), "");
    panel->AddInputRow(&mat.mCustomName, "");
    AddChoices(panel, {_("Point Material"), _("Billboard Material"), _("Sphere Material")});
    panel->AddInputRow(&mat.mBaseType, "");
    if (showAddButton) panel->AddButton(kCmdAddMaterial, "+", 30);
    // Stays -1 when there is no delete button, which makes the image setup after the layout skip
    // it.
    int deleteRow = -1;
    if (showDeleteButton) deleteRow = panel->AddBitmapButton(kCmdDeleteMaterial, "Delete", 24);

    panel->AddLineLabel(3, "");
    AddChoices(panel, {_("Constant Color"), _("Use Color Curve")});
    panel->AddInputRow(&mat.mColorCurveType, "");
    // The position in this list is the stored dependency. "Index depend" is 0 and "Lua Script",
    // the eleventh text, is 10, the number UpdateParticleMaterial tests to show the script line;
    // new entries before it would shift that.
    AddChoices(panel, {"Index depend", "Size depend", "ID depend", "Value0", "Value1", "Value2", "X depend",
                       "Y depend", "Z depend", "Sort index", "Lua Script"});
    mat.mRowDepend = panel->AddInputRow(&mat.mColorCurveDepend, _("Dependency"));
    // Has no stored number of its own: it is reached as mRowDepend + 1 and so has to stay directly
    // after the dependency row.
    panel->AddInputRow(&mat.mColorCurveIndex, "");

    panel->labelWidth = 80;
    mat.mLineScript = panel->AddLineLabel(2, "Lua Script");
    panel->AddButton(kCmdEditScript, _("Edit"), 60);

    // The point, billboard and sphere shader inputs must follow in this order, as they are found
    // at this line plus 1, 2 and 3. The blend type comes last and is not switched by the base
    // type.
    mat.mLineShader = panel->AddLineLabel(4, _("Shader"));
    AddEnumChoices(panel, "ShaderParticlePoint", 4);
    panel->AddInputRow(&mat.mShaderTypePoint, "");
    AddEnumChoices(panel, "ShaderParticleBillboard", 5);
    panel->AddInputRow(&mat.mShaderTypeBillboard, "");
    AddEnumChoices(panel, "ShaderParticleSphere", 5);
    panel->AddInputRow(&mat.mShaderTypeSphere, "");
    AddEnumChoices(panel, "BlendType", 3);
    panel->AddInputRow(&mat.mBlendType, "");

    mat.mLineLod = panel->AddLineLabel(2, "LOD");
    panel->AddInputRow(&mat.mLODThreshold, _("Threshold"));
    panel->AddInputRow(&mat.mLODCritRadius, _("Crit Radius"));

    panel->AddLineLabel(1, "");
    mat.mRowFlat = panel->AddInputRow(&mat.mShaderFlat, _("Flat"));

    mat.mLineToon = panel->AddLineLabel(2, _("Threshold/Bold"));
    panel->AddInputRow(&mat.mToonThreshold, "");
    panel->AddInputRow(&mat.mToonBoldness, "");

    panel->AddLineLabel(3, _("SizeFactor"));
    AddChoices(panel, {_("Use Data"), _("Constant(1)")});
    panel->AddInputRow(&mat.mSizeType, "");
    // Only this size row is stored; the sphere size directly after it is taken as mRowSizePoint +
    // 1. The update shows one of the two, depending on the base type.
    mat.mRowSizePoint = panel->AddInputRow(&mat.mSizeFactorPoint, "");
    panel->AddInputRow(&mat.mSizeFactorSphere, "");

    // A colour line: the three components and the button that opens the
    // colour picker.
    auto colourLine = [&](const wxString& label, ConfItem& item, int command, int& line, int& button) {
        // line and button are references to the material's own fields, so each call below leaves
        // its row numbers there: the line for showing and hiding, the button for the tooltip.
        line = panel->AddLineLabel(2, label);
        NextRange(panel, 0, 1, 0.1);
        panel->AddInputRow(&item, "");
        panel->pendingMenu = 0;
        button = panel->AddBitmapButton(command, " ", 30);
    };
    colourLine(_("Emit Script"), mat.mEmit, kCmdEmitColour, mat.mLineEmit, mat.mRowEmitButton);
    colourLine(_("Ambient"), mat.mAmbient, kCmdAmbientColour, mat.mLineAmbient, mat.mRowAmbientButton);
    colourLine(_("Diffuse"), mat.mDiffuse, kCmdDiffuseColour, mat.mLineDiffuse, mat.mRowDiffuseButton);
    colourLine(_("Specular"), mat.mSpecular, kCmdSpecularColour, mat.mLineSpecular, mat.mRowSpecularButton);

    panel->AddLineLabel(2, _("Alpha"));
    AddChoices(panel, {_("No Modify"), _("Square Inverse")});
    panel->AddInputRow(&mat.mAlphaType, "");
    panel->AddInputRow(&mat.mAlphaFactor, "");

    mat.mLineAlphaMod = panel->AddLineLabel(2, _("Base/Max"));
    panel->AddInputRow(&mat.mAlphaModBase, "");
    NextRange(panel, 0, 4, 0.0);
    panel->AddInputRow(&mat.mAlphaModMax, "");

    panel->AddLineLabel(2, _("Texture"));
    AddChoices(panel, {_("Not Use"), _("Use Texture")});
    panel->AddInputRow(&mat.mTextureType, "");
    panel->AddInputRow(&mat.mTextureIndex, "");

    panel->RebuildLayout();
    // The colour buttons show only their colour.
    for (int row : {mat.mRowEmitButton, mat.mRowAmbientButton, mat.mRowDiffuseButton, mat.mRowSpecularButton})
        if (ValidRow(panel, row) && panel->GetRow(row).mainControl)
            panel->GetRow(row).mainControl->SetToolTip(_("Choose a colour; right-click to copy or paste it"));
    if (deleteRow >= 0) {
        // A control of another class gives null here, and the button then keeps the look it was
        // created with.
        if (auto* button = dynamic_cast<BitmapPanel_cls*>(panel->GetRow(deleteRow).mainControl)) {
            const wxString pressed = "wxART_CLOSE_PANEL_P";
            button->SetImageNames("wxART_CLOSE_PANEL", &pressed);
            button->SetDisabledArt("wxART_CLOSE_PANEL_D");
        }
    }
    // The rows were added regardless of the current values, so one update brings the new section
    // in line with them before it is returned.
    UpdateParticleMaterial(mat, panel);
    return panel;
}

// Brings the visible and enabled rows in line with the material's current values. It derives
// everything from those values, so it can be repeated at will; the result is true only when a row
// was shown or hidden, not when one was merely enabled or disabled.
bool MaterialSections::UpdateParticleMaterial(MaterialParticle_cls& mat, MultiInputPanel_cls* panel) {
    if (!panel) return false;
    bool changed = false;
    auto show = [&](int index, bool on) { changed |= ShowRow(panel, index, on); };

    const bool curve = mat.mColorCurveType.GetInt() == 1;
    EnableRow(panel, mat.mRowDepend, curve);
    // The check keeps an unset number from turning into a real row: -1 + 1 would be 0, the first
    // row of the panel.
    if (mat.mRowDepend >= 0) EnableRow(panel, mat.mRowDepend + 1, curve);

    show(mat.mLineAlphaMod, mat.mAlphaType.GetInt() == 1);

    const long long kind = mat.mBaseType.GetInt();
    // Written as an exclusion, so a base type other than point and billboard shows the row,
    // including a value the switch below does not know.
    show(mat.mRowFlat, kind != ParticleBase_Point && kind != ParticleBase_Billboard);

    // An unset line gives -1 for the derived rows too instead of a wrong row near the top. With
    // the shader line at 9, the three inputs are rows 10, 11 and 12.
    const int rowPointShader = mat.mLineShader >= 0 ? mat.mLineShader + 1 : -1;
    const int rowBillboardShader = mat.mLineShader >= 0 ? mat.mLineShader + 2 : -1;
    const int rowSphereShader = mat.mLineShader >= 0 ? mat.mLineShader + 3 : -1;
    const int rowSizeSphere = mat.mRowSizePoint >= 0 ? mat.mRowSizePoint + 1 : -1;
    bool colourLines = false;
    // Each known kind sets both the rows it shows and those it hides, since the previous kind may
    // have left them in the opposite state. A new kind has to do the same for the size, shader,
    // toon and LOD rows.
    switch (kind) {
    case ParticleBase_Point:
        show(mat.mRowSizePoint, true);
        show(rowSizeSphere, false);
        show(rowPointShader, true);
        show(rowBillboardShader, false);
        show(rowSphereShader, false);
        show(mat.mLineToon, false);
        show(mat.mLineLod, false);
        // Points use the ambient, diffuse and specular lines with the pseudo-sphere shader only;
        // billboards and spheres show them with any shader.
        colourLines = mat.mShaderTypePoint.GetInt() == PointShader_PseudoSphere;
        break;
    case ParticleBase_Billboard:
        show(mat.mRowSizePoint, false);
        show(rowSizeSphere, true);
        show(rowPointShader, false);
        show(rowBillboardShader, true);
        show(rowSphereShader, false);
        show(mat.mLineToon, false);
        show(mat.mLineLod, mat.mShaderTypeBillboard.GetInt() == BillboardShader_Lod);
        colourLines = true;
        break;
    case ParticleBase_Sphere:
        show(mat.mRowSizePoint, false);
        show(rowSizeSphere, true);
        show(rowPointShader, false);
        show(rowBillboardShader, false);
        show(rowSphereShader, true);
        show(mat.mLineLod, false);
        show(mat.mLineToon, mat.mShaderTypeSphere.GetInt() == SphereShader_Toon);
        colourLines = true;
        break;
    default:
        // An unknown kind leaves the size, shader, toon and LOD rows as they were, while
        // colourLines stays false and hides the three lighting colours.
        break;
    }
    show(mat.mLineAmbient, colourLines);
    show(mat.mLineDiffuse, colourLines);
    show(mat.mLineSpecular, colourLines);

    // Both conditions are needed, because the dependency keeps its value while the curve is off: a
    // stored 10 with constant colour must not show the script line.
    show(mat.mLineScript, curve && mat.mColorCurveDepend.GetInt() == 10);
    if (changed) panel->Layout();
    return changed;
}
