// The camera's property panels and the rules that show and hide their rows.
#include <cmath>

#include <wx/intl.h>
#include <wx/log.h>
#include <wx/textctrl.h>

#include "core/clschoicevalues.h"
#include "core/clscommandids.h"
#include "core/clsconflistcontainer.h"
#include "core/clsenumnametable.h"
#include "core/clsrequire.h"
#include "panel/clsmnumpainbase.h"
#include "panel/clsmultiinputpanel.h"
#include "panel/clsmultiinputrow.h"
#include "sceneobj/object/clscamera.h"
#include "panel/clscamerapanel.h"
#include "sceneobj/object/clscameraprop.h"
#include "sceneobj/object/clsfocalblurprop.h"
#include "sceneobj/object/clsstereoprop.h"
#include "widgetctrl/clstypednumber.h"

namespace {
// The settings are pending ones for the next row, so call this directly before the AddInputRow it
// is meant for.
void NextNumber(MultiInputPanel_cls* panel, double lo, double hi, double step, bool noUndo) {
    panel->SetNextRange(lo, hi, step);
    panel->pendingNoUndo = noUndo ? 1 : 0;
}

// A zero angle, size or image side would break the view: such a value is
// refused before the row applies it, and the field shows the value it keeps.
// A text that is no number at all, or a number the field cannot hold, is the
// row's to tell. Bound after the row's own handler, this one runs first (the
// last bound handler of an id is called first).
void GuardField(MultiInputPanel_cls* panel, const MultiInputRow& row) {
    if (!row.mainControl || !row.item) return;
    panel->Bind(
        wxEVT_TEXT_ENTER,
        [panel](wxCommandEvent& event) {
            // The row is looked up by id when the event arrives, so the handler holds no reference
            // into the panel's row storage.
            const MultiInputRow& current = panel->FindRowById(event.GetId());
            auto* text = dynamic_cast<wxTextCtrl*>(current.mainControl);
            double typed = 1.0;
            // Skipping the event passes it on to the row's own handler. Typing 45 is skipped and
            // applied there, unreadable text is skipped and reported there, and only a readable 0
            // stays here to be refused.
            if (!text || !current.item ||
                !TypedNumber::Taken(TypedNumber::ReadReal(text->GetValue(), typed)) || typed != 0.0) {
                event.Skip();
                return;
            }
            wxLogMessage("%s%s refused: \"%s\" is not a usable value; it stays %s",
                         current.item->mOwner->GetListName(), current.item->mKey, text->GetValue(),
                         current.item->mValue);
            // ChangeValue sends no text event, so putting the old value back does not look like
            // another edit.
            text->ChangeValue(current.item->mValue);
        },
        row.mainControl->GetId());
}
} // namespace

CameraPage::CameraPage(Camera_cls& camera) : ObjectPage(camera), mObj(camera) {}

// The type has two rows bound to the same item, one beside the angle and one beside the
// orthographic size. UpdateCameraPanelState shows one line or the other, so the choice is
// reachable in either mode.
MultiInputPanel_cls* CameraPage::CreateCameraPanel(wxWindow* parent) {
    CameraProp_cls& p = *mObj.mCameraProp;
    auto* panel = new MultiInputPanel_cls(parent, "Camera", 0);
    // The mRow members keep row indices. A line's fields directly follow its label, so the type is
    // at +1 and the angle at +2; CreatePageSections relies on these offsets.
    mRowAngleLine = panel->AddLineLabel(2, _("Type/AngleV"));
    panel->AddEnumChoices("CameraType", 7);
    panel->AddInputRow(&mObj.mType, "");
    NextNumber(panel, 1, 360, 10, true);
    panel->AddInputRow(&p.mAngleV, "");
    mRowOrthoLine = panel->AddLineLabel(2, _("Type/SizeOrthoV"));
    panel->AddEnumChoices("CameraType", 7);
    panel->AddInputRow(&mObj.mType, "");
    NextNumber(panel, 1, 360, 10, true);
    panel->AddInputRow(&p.mSizeOrthoV, "");
    panel->AddEnumChoices("BufferSize", 8);
    mRowBuffer = panel->AddInputRow(&p.mBufSizeIdx, _("1st Buffer"));
    NextNumber(panel, -180, 180, 10, true);
    mRowTilt = panel->AddInputRow(&p.mTiltAngle, _("Tilt Angle"));
    mRowClipLine = panel->AddLineLabel(2, _("Clip Min/Max"));
    panel->AddInputRow(&p.mClipMin, "");
    panel->AddInputRow(&p.mClipMax, "");
    panel->AddLineLabel(2, _("Passepartout"));
    panel->AddInputRow(&p.mPassepartout, _("Passepartout"));
    panel->AddInputRow(&p.mCenterGuide, _("Center Guide"));
    panel->AddInputRow(&p.mOverwriteGeometry, _("Overwrite"));
    panel->AddLineLabel(2, _("width/height"));
    NextNumber(panel, 4, 16384, 0, false);
    panel->AddInputRow(&p.mWidth, "");
    NextNumber(panel, 4, 16384, 0, false);
    panel->AddInputRow(&p.mHeight, "");
    panel->BuildLayout();
    // Only the four items for which zero is unusable get a guard; tilt and the clip distances may
    // be zero. This runs after BuildLayout because a guard is bound to the row's finished control.
    for (size_t i = 0; i < panel->GetRowCount(); ++i) {
        MultiInputRow& row = panel->GetRow(static_cast<int>(i));
        if (row.item == &p.mAngleV || row.item == &p.mSizeOrthoV || row.item == &p.mWidth ||
            row.item == &p.mHeight)
            GuardField(panel, row);
    }
    UpdateCameraPanelState(panel);
    return panel;
}

// Returns whether a row changed its visibility, and lays the panel out again only in that case.
// The |= operator does not short-circuit, so each ShowRow call is made.
bool CameraPage::UpdateCameraPanelState(MultiInputPanel_cls* panel) {
    const long long type = mObj.mType.GetInt();
    bool changed = false;
    changed |= ShowRow(panel, mRowAngleLine, type != CameraType_Orthographic);
    changed |= ShowRow(panel, mRowOrthoLine, type == CameraType_Orthographic);
    // Relies on the order of the enum: the buffer size is shown for Fisheye4 and every type
    // numbered after it.
    changed |= ShowRow(panel, mRowBuffer, type >= CameraType_Fisheye4);
    if (changed && panel) panel->Layout();
    return changed;
}

MultiInputPanel_cls* CameraPage::CreateFocalBlurPanel(wxWindow* parent) {
    FocalBlurProp_cls& p = *mObj.mFocalBlurProp;
    auto* panel = new MultiInputPanel_cls(parent, "Focal Blur", 0);
    panel->AddLineLabel(1, _("Focal Blur"));
    panel->AddInputRow(&p.mFocalBlur, _("Ensemble Blur"));
    panel->AddEnumChoices("FocalBlurType", 4);
    mRowBlurType = panel->AddInputRow(&p.mFocusType, _("Type"));
    mRowTargetLine = panel->AddLineLabel(2, _("Target"));
    const int button = panel->AddBitmapButton(CommandId::kObjectDropDown, "", 14);
    panel->GetRow(button).bitmapStyle = 0;
    panel->GetRow(button).vCentre = 1;
    panel->AddInputRow(&p.mFocusObj, "");
    mRowSizeLine = panel->AddLineLabel(2, _("Size/Distance"));
    panel->AddInputRow(&p.mBlurSize, "");
    panel->AddInputRow(&p.mBlurDistance, "");
    panel->BuildLayout();
    // PickTargetItem compares its requester with this name, so the two strings must stay the same.
    if (wxWindow* w = panel->GetRow(button).mainControl) w->SetName("FocalBlurObj");
    UpdateFocalBlurPanelState(panel);
    return panel;
}

// Only the target line depends on a value, the focus type; the blur type and size lines are kept
// visible.
bool CameraPage::UpdateFocalBlurPanelState(MultiInputPanel_cls* panel) {
    bool changed = false;
    changed |= ShowRow(panel, mRowBlurType, true);
    changed |= ShowRow(panel, mRowSizeLine, true);
    changed |=
        ShowRow(panel, mRowTargetLine, mObj.mFocalBlurProp->mFocusType.GetInt() == FocalBlurType_Object);
    if (changed && panel) panel->Layout();
    return changed;
}

MultiInputPanel_cls* CameraPage::CreateStereoPanel(wxWindow* parent) {
    StereoProp_cls& p = *mObj.mStereoProp;
    auto* panel = new MultiInputPanel_cls(parent, "Stereogram", 0);
    panel->AddEnumChoices("StereoType", 3);
    panel->AddInputRow(&p.mStereoType, _("Camera Setting"));
    panel->AddEnumChoices("EyeType", 8);
    mRowEyeType = panel->AddInputRow(&p.mEyeType, _("Stereogram Type"));
    mRowParallaxLine = panel->AddLineLabel(2, _("Angle/Parallax"));
    panel->AddInputRow(&p.mToeAngle, "");
    panel->AddInputRow(&p.mParallax, "");
    panel->BuildLayout();
    UpdateStereoPanelState(panel);
    return panel;
}

// With no stereo type chosen, both the eye type and the angle and parallax line are hidden,
// leaving just the choice that turns them on.
bool CameraPage::UpdateStereoPanelState(MultiInputPanel_cls* panel) {
    const bool on = mObj.mStereoProp->mStereoType.GetInt() != StereoType_None;
    bool changed = false;
    changed |= ShowRow(panel, mRowParallaxLine, on);
    changed |= ShowRow(panel, mRowEyeType, on);
    if (changed && panel) panel->Layout();
    return changed;
}

// The panels have to be created first, because creating them sets the row indices used in the
// lists. The offsets count from a line's label, so mRowClipLine + 1 and + 2 are the two clip
// fields and mRowParallaxLine + 2 is the parallax, after the toe angle. A row inserted into one of
// these lines shifts them.
void CameraPage::CreatePageSections(wxWindow* parent, std::vector<ObjectPageSection>& out) {
    MultiInputPanel_cls* camera = CreateCameraPanel(parent);
    out.push_back({camera, _("Camera"), {mRowAngleLine + 2, mRowClipLine + 1, mRowClipLine + 2, mRowTilt}});
    MultiInputPanel_cls* blur = CreateFocalBlurPanel(parent);
    out.push_back({blur, _("Focal Blur"), {mRowSizeLine + 1, mRowSizeLine + 2}});
    MultiInputPanel_cls* stereo = CreateStereoPanel(parent);
    out.push_back({stereo, _("Stereogram"), {mRowParallaxLine + 2}});
}

// Refreshes the shown texts with the values at time t. The group names must match those in
// ApplyPageValues, which writes the same items back.
void CameraPage::PullPageValues(double t) {
    mObj.mCameraProp->UpdateParamTexts(t);
    mObj.mFocalBlurProp->StoreGroupText(t, "Size", mObj.mFocalBlurProp->mBlurSize);
    mObj.mFocalBlurProp->StoreGroupText(t, "Distance", mObj.mFocalBlurProp->mBlurDistance);
    mObj.mStereoProp->StoreGroupText(t, "Parallax", mObj.mStereoProp->mParallax);
}

bool CameraPage::UpdatePageRows(MNumPainBase_cls& sections) {
    // The sections are looked up by the untranslated names given to the panels' constructors, not
    // by their translated titles.
    bool changed = UpdateCameraPanelState(sections.FindSection("Camera"));
    changed |= UpdateStereoPanelState(sections.FindSection("Stereogram"));
    changed |= UpdateFocalBlurPanelState(sections.FindSection("Focal Blur"));
    return changed;
}

// Covers the values that go through the panel setters, each under the camera's name and its group
// name. Other rows, such as the orthographic size, toe angle and image size, are not written here.
void CameraPage::ApplyPageValues() {
    const wxString name = mObj.GetName();
    mObj.mFocalBlurProp->SetScalarFromPanel(name, "Size", mObj.mFocalBlurProp->mBlurSize);
    mObj.mFocalBlurProp->SetScalarFromPanel(name, "Distance", mObj.mFocalBlurProp->mBlurDistance);
    mObj.mStereoProp->SetScalarFromPanel(name, "Parallax", mObj.mStereoProp->mParallax);
    mObj.mCameraProp->SetScalarFromPanel(name, "AngleV", mObj.mCameraProp->mAngleV);
    mObj.mCameraProp->SetScalarFromPanel(name, "TiltAngle", mObj.mCameraProp->mTiltAngle);
    // Both clip limits share one group, so they are written together as a pair.
    mObj.mCameraProp->SetPairFromPanel(name, "Clip Min/Max", mObj.mCameraProp->mClipMin,
                                       mObj.mCameraProp->mClipMax);
}

ConfItem* CameraPage::PickTargetItem(const wxString& requester) {
    // Only the focal blur button has a target item here; any other requester gets null, which the
    // caller must expect.
    return requester == "FocalBlurObj" ? &mObj.mFocalBlurProp->mFocusObj : nullptr;
}
