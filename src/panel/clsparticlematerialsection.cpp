// The particle material's section of the material page and the rules that
// show, hide, enable and disable its rows.
#include "panel/clsparticlematerialsection.h"

#include <initializer_list>

#include <wx/intl.h>
#include <wx/stattext.h>
#include <wx/window.h>

#include "core/clschoicevalues.h"
#include "core/clscommandids.h"
#include "core/clsenumnametable.h"
#include "core/clsrequire.h"
#include "panel/clsmultiinputpanel.h"
#include "panel/clsmultiinputrow.h"
#include "sceneobj/object/clsmaterialparticle.h"
#include "widgetctrl/clsbitmappanel.h"

namespace {

// Command ids, the same for every material: the page knows the material by
// the section that holds the pressed button.
constexpr int kCmdAddMaterial = CommandId::kMaterialAdd;
constexpr int kCmdDeleteMaterial = CommandId::kMaterialDelete;
constexpr int kCmdEmitColour = CommandId::kMaterialEmitColour;
constexpr int kCmdDiffuseColour = CommandId::kMaterialDiffuseColour;
constexpr int kCmdAmbientColour = CommandId::kMaterialAmbientColour;
constexpr int kCmdSpecularColour = CommandId::kMaterialSpecularColour;
constexpr int kCmdEditScript = CommandId::kMaterialEditScript;

} // namespace

ParticleMaterialSection::ParticleMaterialSection(MaterialParticle_cls& material, const wxString& name)
    : mMaterial(&material), mName(name) {}

// Adds the rows line by line and remembers the indices that UpdateRows and ShowSwatches need
// later. Those two also rely on the order of neighbouring rows and on the positions of choices, so
// inserting a row or a choice here can mean changing them as well. The material must still exist
// when this is called.
MultiInputPanel_cls* ParticleMaterialSection::Build(wxWindow* parent, bool showAddButton,
                                                    bool showDeleteButton) {
    MaterialParticle_cls& mat = *mMaterial;
    auto* panel = new MultiInputPanel_cls(parent, mName, 0);

    panel->labelWidth = 120;
    // Name and base type take two places and each optional button one more, so with both buttons
    // the line holds 4.
    panel->AddLineLabel(2 + (showAddButton ? 1 : 0) + (showDeleteButton ? 1 : 0), "");
    panel->AddInputRow(&mat.mCustomName, "");
    panel->AddChoices({_("Point Material"), _("Billboard Material"), _("Sphere Material")});
    panel->AddInputRow(&mat.mBaseType, "");
    if (showAddButton) panel->AddButton(kCmdAddMaterial, "+", 30);
    // Stays -1 without a delete button, which skips the button's artwork at the end.
    int deleteRow = -1;
    if (showDeleteButton) deleteRow = panel->AddBitmapButton(kCmdDeleteMaterial, "Delete", 24);

    panel->AddLineLabel(3, "");
    // UpdateRows tests for index 1, the colour curve, to decide whether the dependency rows are
    // enabled.
    panel->AddChoices({_("Constant Color"), _("Use Color Curve")});
    panel->AddInputRow(&mat.mColorCurveType, "");
    // The position in this list is the stored value. "Lua Script" is the eleventh entry, index 10,
    // which UpdateRows compares against, so new entries may only be added after it.
    panel->AddChoices({"Index depend", "Size depend", "ID depend", "Value0", "Value1", "Value2", "X depend",
                       "Y depend", "Z depend", "Sort index", "Lua Script"});
    mRowDepend = panel->AddInputRow(&mat.mColorCurveDepend, _("Dependency"));
    // Must directly follow the dependency row, because UpdateRows reaches it as mRowDepend + 1.
    panel->AddInputRow(&mat.mColorCurveIndex, "");

    panel->labelWidth = 80;
    mLineScript = panel->AddLineLabel(2, "Lua Script");
    panel->AddButton(kCmdEditScript, _("Edit"), 60);

    // The point, billboard and sphere shader rows must follow this label in that order: UpdateRows
    // finds them at offsets 1, 2 and 3 and shows the one for the base type. The blend type after
    // them is shared by all.
    mLineShader = panel->AddLineLabel(4, _("Shader"));
    panel->AddEnumChoices("ShaderParticlePoint", 4);
    panel->AddInputRow(&mat.mShaderTypePoint, "");
    panel->AddEnumChoices("ShaderParticleBillboard", 5);
    panel->AddInputRow(&mat.mShaderTypeBillboard, "");
    panel->AddEnumChoices("ShaderParticleSphere", 5);
    panel->AddInputRow(&mat.mShaderTypeSphere, "");
    panel->AddEnumChoices("BlendType", 3);
    panel->AddInputRow(&mat.mBlendType, "");

    mLineLod = panel->AddLineLabel(2, "LOD");
    panel->AddInputRow(&mat.mLODThreshold, _("Threshold"));
    panel->AddInputRow(&mat.mLODCritRadius, _("Crit Radius"));

    panel->AddLineLabel(1, "");
    mRowFlat = panel->AddInputRow(&mat.mShaderFlat, _("Flat"));

    mLineToon = panel->AddLineLabel(2, _("Threshold/Bold"));
    panel->AddInputRow(&mat.mToonThreshold, "");
    panel->AddInputRow(&mat.mToonBoldness, "");

    panel->AddLineLabel(3, _("SizeFactor"));
    panel->AddChoices({_("Use Data"), _("Constant(1)")});
    panel->AddInputRow(&mat.mSizeType, "");
    // The sphere size row must come next, since it is addressed as mRowSizePoint + 1. It serves
    // billboards as well as spheres.
    mRowSizePoint = panel->AddInputRow(&mat.mSizeFactorPoint, "");
    panel->AddInputRow(&mat.mSizeFactorSphere, "");

    // A colour line: the three components and the button that opens the
    // colour picker; returns the line's row.
    auto colourLine = [&](const wxString& label, ConfItem& item, int command, int& button) {
        const int line = panel->AddLineLabel(2, label);
        // Set before the row it applies to, and limits the colour components to 0 to 1.
        panel->SetNextRange(0, 1, 0.1);
        panel->AddInputRow(&item, "");
        panel->pendingMenu = 0;
        button = panel->AddBitmapButton(command, " ", 30);
        return line;
    };
    // The returned line is dropped because the emit line is never hidden; only its button is
    // remembered, for the swatch. The other three lines are kept so that UpdateRows can switch
    // them.
    colourLine(_("Emit Script"), mat.mEmit, kCmdEmitColour, mRowEmitButton);
    mLineAmbient = colourLine(_("Ambient"), mat.mAmbient, kCmdAmbientColour, mRowAmbientButton);
    mLineDiffuse = colourLine(_("Diffuse"), mat.mDiffuse, kCmdDiffuseColour, mRowDiffuseButton);
    mLineSpecular = colourLine(_("Specular"), mat.mSpecular, kCmdSpecularColour, mRowSpecularButton);

    panel->AddLineLabel(2, _("Alpha"));
    panel->AddChoices({_("No Modify"), _("Square Inverse")});
    panel->AddInputRow(&mat.mAlphaType, "");
    panel->AddInputRow(&mat.mAlphaFactor, "");

    // Visible only while the alpha type is 1, "Square Inverse".
    mLineAlphaMod = panel->AddLineLabel(2, _("Base/Max"));
    panel->AddInputRow(&mat.mAlphaModBase, "");
    panel->SetNextRange(0, 4, 0.0);
    panel->AddInputRow(&mat.mAlphaModMax, "");

    panel->AddLineLabel(2, _("Texture"));
    panel->AddChoices({_("Not Use"), _("Use Texture")});
    panel->AddInputRow(&mat.mTextureType, "");
    panel->AddInputRow(&mat.mTextureIndex, "");

    panel->RebuildLayout();
    // The colour buttons show only their colour.
    for (int row : {mRowEmitButton, mRowAmbientButton, mRowDiffuseButton, mRowSpecularButton})
        if (ValidRow(panel, row) && panel->GetRow(row).mainControl)
            panel->GetRow(row).mainControl->SetToolTip(_("Choose a colour; right-click to copy or paste it"));
    if (deleteRow >= 0) {
        if (auto* button = dynamic_cast<BitmapPanel_cls*>(panel->GetRow(deleteRow).mainControl)) {
            const wxString pressed = "wxART_CLOSE_PANEL_P";
            button->SetImageNames("wxART_CLOSE_PANEL", &pressed);
            button->SetDisabledArt("wxART_CLOSE_PANEL_D");
        }
    }
    // Brings visibility and enabling in line with the material's current values before the panel
    // is handed out.
    UpdateRows(panel);
    return panel;
}

// Derives the state of the dependent rows from the material alone, so it can be called after any
// change and as often as needed. Returns whether a row's visibility changed, and false without a
// panel or when the material is gone.
bool ParticleMaterialSection::UpdateRows(MultiInputPanel_cls* panel) const {
    if (!panel || !mMaterial) return false;
    const MaterialParticle_cls& mat = *mMaterial;
    bool changed = false;
    // The |= calls ShowRow every time; a short-circuiting || would stop updating rows after the
    // first change.
    auto show = [&](int index, bool on) { changed |= ShowRow(panel, index, on); };

    const bool curve = mat.mColorCurveType.GetInt() == 1;
    // Enabling does not feed into the changed flag, as a greyed row keeps its place in the layout.
    EnableRow(panel, mRowDepend, curve);
    // Without the check, a missing row of -1 would turn into index 0 and affect an unrelated row.
    if (mRowDepend >= 0) EnableRow(panel, mRowDepend + 1, curve);

    show(mLineAlphaMod, mat.mAlphaType.GetInt() == 1);

    const long long kind = mat.mBaseType.GetInt();
    show(mRowFlat, kind != ParticleBase_Point && kind != ParticleBase_Billboard);

    // An unset index must stay -1 here too instead of becoming 0, 1 or 2. With the shader label at
    // row 12, the three shader rows are 13, 14 and 15.
    const int rowPointShader = mLineShader >= 0 ? mLineShader + 1 : -1;
    const int rowBillboardShader = mLineShader >= 0 ? mLineShader + 2 : -1;
    const int rowSphereShader = mLineShader >= 0 ? mLineShader + 3 : -1;
    const int rowSizeSphere = mRowSizePoint >= 0 ? mRowSizePoint + 1 : -1;
    bool colourLines = false;
    // Each case sets the same seven rows, so nothing remains from the previous base type. For a
    // sphere with the toon shader, the sphere shader, the sphere size and the toon line are shown,
    // while the point and billboard rows and the LOD line are hidden.
    switch (kind) {
    case ParticleBase_Point:
        show(mRowSizePoint, true);
        show(rowSizeSphere, false);
        show(rowPointShader, true);
        show(rowBillboardShader, false);
        show(rowSphereShader, false);
        show(mLineToon, false);
        show(mLineLod, false);
        // Points show ambient, diffuse and specular only with the pseudo-sphere shader; billboards
        // and spheres show them with every shader.
        colourLines = mat.mShaderTypePoint.GetInt() == PointShader_PseudoSphere;
        break;
    case ParticleBase_Billboard:
        show(mRowSizePoint, false);
        show(rowSizeSphere, true);
        show(rowPointShader, false);
        show(rowBillboardShader, true);
        show(rowSphereShader, false);
        show(mLineToon, false);
        show(mLineLod, mat.mShaderTypeBillboard.GetInt() == BillboardShader_Lod);
        colourLines = true;
        break;
    case ParticleBase_Sphere:
        show(mRowSizePoint, false);
        show(rowSizeSphere, true);
        show(rowPointShader, false);
        show(rowBillboardShader, false);
        show(rowSphereShader, true);
        show(mLineLod, false);
        show(mLineToon, mat.mShaderTypeSphere.GetInt() == SphereShader_Toon);
        colourLines = true;
        break;
    // For any other base type the shader, size, toon and LOD rows stay as they were, and the three
    // colour lines are hidden below.
    default:
        break;
    }
    show(mLineAmbient, colourLines);
    show(mLineDiffuse, colourLines);
    show(mLineSpecular, colourLines);

    // Needs both conditions: a dependency left at 10 does not show the script line while a
    // constant colour is selected.
    show(mLineScript, curve && mat.mColorCurveDepend.GetInt() == 10);
    // A new layout is only worth its cost when a row appeared or vanished.
    if (changed) panel->Layout();
    return changed;
}

// Paints the colour buttons in the material's current colours. Build does not call it, so the
// caller has to do so after building and again when a colour changes.
void ParticleMaterialSection::ShowSwatches(MultiInputPanel_cls* panel) const {
    if (!mMaterial) return;
    // Pairs each button row remembered by Build with its colour item. The items are held by
    // reference, so the colours are read at the moment of painting.
    const struct {
        int row;
        const ConfItem& item;
    } swatches[] = {{mRowEmitButton, mMaterial->mEmit},
                    {mRowAmbientButton, mMaterial->mAmbient},
                    {mRowDiffuseButton, mMaterial->mDiffuse},
                    {mRowSpecularButton, mMaterial->mSpecular}};
    for (const auto& s : swatches) {
        // A button that has no row in this panel is passed over, and the remaining ones are still
        // painted.
        if (!ValidRow(panel, s.row)) continue;
        MultiInputRow& row = panel->GetRow(s.row);
        row.SetBackgroundColour(s.item.GetColour());
        // The new background only becomes visible when the control is repainted.
        if (row.mainControl) row.mainControl->Refresh();
    }
}
