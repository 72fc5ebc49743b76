/*
 * Sets up a boolean's settings and key groups and describes its state as signature text. Entry
 * copies go through SignatureWithOwner and live entries through GetShapeSignature; both end in
 * ShapeSignature, so the shape part is built in the same way for either. ParticleFlags and
 * VolumeFlags give the factory the hooks of the two forms. Page edits return through
 * ApplyPanelValues, which writes settings before keys.
 */
#include "modifier/clsbooleanmodifier.h"

#include <functional>
#include <memory>
#include <vector>

#include "modifier/clsbooleanmodifierpanel.h"
#include "modifier/clsmodifierscene.h"
#include "modifier/clsparticlebooleanexe.h"
#include "param/clsattributesnapshot.h"
#include "param/clsparamgroup.h"
#include "simdata/clsbooleantarget.h"
#include "simdata/clsobjectstatecopy.h"

namespace {

const char* const kBooleanRefresh = "VIEW3D::PROPERTY_DATAPROC";
const char* const kRangeGroups[3] = {"X Min/Max", "Y Min/Max", "Z Min/Max"};

// A group's values at t joined by blanks.
wxString BooleanGroupText(ParamGroup* g, double t) {
    wxString s;
    // A missing group adds no text. Otherwise each value ends with a blank, so 0 and 1 give "0 1 "
    // and cannot run together.
    if (!g) return s;
    for (double v : g->Evaluate(t, true))
        s << wxString::Format("%g ", v);
    return s;
}

// The shape part of a signature, with the target's part already made.
wxString ShapeSignature(long long shape, const std::function<ParamGroup*(const char*)>& group, double t,
                        const Matrix44d_cls& owner, const wxString& target) {
    wxString s;
    // Each shape adds only its own inputs, so moving the target does not change the signature of a
    // box. An unknown shape adds nothing.
    switch (shape) {
    case BooleanShape_Box:
        for (const char* g : kRangeGroups)
            s << BooleanGroupText(group(g), t);
        break;
    case BooleanShape_Sphere:
        s << BooleanGroupText(group("Radius"), t) << target;
        break;
    case BooleanShape_Object:
        s << MatrixSignature(owner) << ' ' << target;
        break;
    default:
        break;
    }
    return s;
}

} // namespace

BooleanModifier_cls::BooleanModifier_cls(const wxString& className, const wxString& name,
                                         const wxString& objectName)
    : ModifierBase_cls(className, name) {
    AddItem(&mBooleanType, "BooleanType=", "0", kBooleanRefresh);
    AddItem(&mBooleanShape, "BooleanShape=", "0", kBooleanRefresh);
    AddItem(&mBooleanObject, "BooleanObject=", "None", kBooleanRefresh);
    SetPropPath(name, objectName);
    // The default box runs from 0 to 1 on each axis.
    for (const char* g : kRangeGroups)
        AddParamGroup(CreateParamGroup(g, "Min", "Max"), 0.0, 1.0, 0.0);
    AddScalarParamGroup("Radius", "R", 1.0);
}

BooleanModifier_cls::~BooleanModifier_cls() = default;

std::unique_ptr<Attribute_cls> BooleanModifier_cls::CreateParticle(const wxString& name,
                                                                   const wxString& objectName) {
    return std::make_unique<BooleanModifier_cls>("ParticleBoolean_cls", name, objectName);
}

std::unique_ptr<Attribute_cls> BooleanModifier_cls::CreateVolume(const wxString& name,
                                                                 const wxString& objectName) {
    return std::make_unique<BooleanModifier_cls>("VolumeBoolean_cls", name, objectName);
}

ModifierFlags BooleanModifier_cls::ParticleFlags() {
    ModifierFlags f;
    // The owner's matrix comes with the resolved target.
    f.particleSignature = [](const AttributeSnapshot& entry, double t) {
        // Without a resolved target there is no owner matrix to take, and the identity stands in
        // for it.
        return SignatureWithOwner(entry, t, entry.target ? entry.target->ownerWorld : Matrix44d_cls());
    };
    f.particleWalk = ParticleBooleanExe_cls::RunWalk;
    f.particleBeforeKeys = true;
    f.shapeTarget = true;
    return f;
}

// Unlike ParticleFlags, this sets no signature hook. GetSignature takes the owner's matrix from
// the state copy, not from the target.
ModifierFlags BooleanModifier_cls::VolumeFlags() {
    ModifierFlags f;
    f.dataProc = true;
    f.shapeTarget = true;
    f.volumeRole = VolumeRole::Boolean;
    return f;
}

Matrix44d_cls BooleanModifier_cls::FindTargetObject(const AttributeSnapshot& entry) {
    return entry.target ? entry.target->inverse : Matrix44d_cls();
}

wxString BooleanModifier_cls::GetTargetSignature(const AttributeSnapshot& entry) {
    // The identity's signature keeps the text in the same form when there is no target.
    return entry.target ? entry.target->signature : MatrixSignature(Matrix44d_cls());
}

wxString BooleanModifier_cls::GetSignature(const ObjectStateCopy_cls& state, const AttributeSnapshot& entry,
                                           double time) {
    return SignatureWithOwner(entry, time, state.worldMatrix);
}

wxString BooleanModifier_cls::SignatureWithOwner(const AttributeSnapshot& entry, double time,
                                                 const Matrix44d_cls& owner) {
    if (!IsEntryOn(entry)) return wxString();
    wxString s;
    // Counters stand for the settings, so an edit to any of them shows without comparing values.
    // The separator keeps counters 1 and 12 ("::1::12") apart from 11 and 2 ("::11::2").
    for (const ConfItem* item : entry.mSettings.GetItems())
        s << "::" << item->mChangeCounter;
    s << ShapeSignature(
        SnapInt(entry, "BooleanShape="), [&entry](const char* g) { return entry.FindParamGroup(g); }, time,
        owner, GetTargetSignature(entry));
    return s;
}

wxString BooleanModifier_cls::GetShapeSignature(SceneObj_cls& owner, double time) {
    const ModifierSceneAccess& scene = GetModifierSceneAccess();
    const long long shape = mBooleanShape.GetInt();
    wxString target;
    Matrix44d_cls world;
    // A box uses neither the target nor the owner's matrix, so neither is asked for. When a scene
    // function is not installed, its default stays: empty text or the identity.
    if (shape == BooleanShape_Sphere || shape == BooleanShape_Object) {
        // The result is used without a null test, which relies on shapeTarget never returning
        // null.
        if (scene.shapeTarget) target = scene.shapeTarget(mBooleanObject.GetValue(), time)->signature;
        if (scene.worldMatrix) world = scene.worldMatrix(owner, time);
    }
    // Holds the shape part alone: no change counters, and no test of whether the entry is on.
    return ShapeSignature(
        shape, [this](const char* g) { return FindParamGroup(g); }, time, world, target);
}

void BooleanModifier_cls::SetTargetName(const wxString& name) {
    mBooleanObject.SetValueUndoable(name);
}

void BooleanModifier_cls::ApplyPanelValues(BooleanModifierPanel_cls& panel, SceneObj_cls& owner) {
    // Keeps the undo block open until the method returns, so settings, ranges and radius form one
    // step.
    const ModifierUndoStep step("ApplyModifierPanel");
    ApplyChangesFrom(panel);
    // The panel's range array is flat, with the minimum at 2 * axis and the maximum after it: axis
    // 1 reads items 2 and 3 into "Y Min/Max".
    for (int axis = 0; axis < 3; ++axis)
        SetValuesFromObjectPanel(kRangeGroups[axis],
                                 {static_cast<float>(panel.mRange[2 * axis].GetDouble()),
                                  static_cast<float>(panel.mRange[2 * axis + 1].GetDouble())},
                                 owner);
    SetValuesFromObjectPanel("Radius", {static_cast<float>(panel.mRadius.GetDouble())}, owner);
}
