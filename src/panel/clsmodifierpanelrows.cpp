// The property rows of the modifier and data-processor kinds.
#include <wx/artprov.h>
#include <wx/intl.h>
#include <wx/window.h>

#include "core/clscommandids.h"
#include "modifier/clsarraycopypanel.h"
#include "modifier/clsmodifyapparentsizepanel.h"
#include "modifier/clsmodifyparticlesizepanel.h"
#include "modifier/clsnestedvolumepanel.h"
#include "modifier/clsparticledownsizingpanel.h"
#include "modifier/clsparticleexcludepanel.h"
#include "modifier/clsparticlefilteringpanel.h"
#include "modifier/clsparticlemerge.h"
#include "modifier/clsparticletweakpanel.h"
#include "modifier/clstexspacemodpanel.h"
#include "modifier/clstrackingpanel.h"
#include "modifier/clssequenceremappanel.h"
#include "modifier/clsstreamfiltering.h"
#include "modifier/clsstreamsetalpha.h"
#include "modifier/clsstreamtransform.h"
#include "modifier/clstrimming.h"
#include "modifier/clsvolumecoord.h"
#include "modifier/clsvolumecoordpanel.h"
#include "modifier/clsvolumemaskpanel.h"
#include "panel/clsmultiinputpanel.h"
#include "panel/clsmultiinputrow.h"
#include "param/clsmodifierfactory.h"
#include "sceneobj/clssceneobj.h"
#include "widgetctrl/clsbitmappanel.h"

namespace {

const wxString& SortWarning() {
    static const wxString text =
        _("Warning: Modification is performed during sorting process, but sorting is set to "
          "be ignored. See object property panel.");
    return text;
}

// A warning icon without a command of its own.
int AddWarningIcon(MultiInputPanel_cls& panel, int size) {
    const int row = panel.AddBitmapButton(wxID_ANY, "", size);
    panel.GetRow(row).label = "";
    return row;
}

void DressWarningIcon(MultiInputPanel_cls& panel, int row, const wxString& tip) {
    if (auto* icon = dynamic_cast<BitmapPanel_cls*>(panel.GetRow(row).mainControl)) {
        icon->SetImageNames(wxART_WARNING);
        icon->mSendsCommands = 0;
        icon->SetToolTip(tip);
    }
}

bool SortIsOff(const SceneObj_cls& object) {
    const ConfItem* sort = object.FindItem("SortType=");
    return sort && sort->GetInt() == 0;
}

} // namespace

MultiInputPanel_cls* SequenceRemapPanel_cls::CreateControls(wxWindow* parent) {
    auto* panel = new MultiInputPanel_cls(parent, GetName(), 0);
    panel->AddLineLabel(2, _("Option"));
    panel->AddInputRow(&mClamp, _("Clamp"));
    panel->AddInputRow(&mRepeat, _("Repeat"));
    panel->AddInputRow(&mRemap, _("Remap"));
    panel->BuildLayout();
    return panel;
}

MultiInputPanel_cls* ParticleTweakPanel_cls::CreateControls(wxWindow* parent) {
    auto* panel = new MultiInputPanel_cls(parent, GetName(), 0);
    panel->columnWidth = panel->labelWidth + 160;
    panel->AddLineLabel(3, _("Billboard Focus (YPR)"));
    for (ConfItem& angle : mFocus) {
        panel->pendingStep = 10;
        panel->AddInputRow(&angle, "");
    }
    panel->pendingChoices.Add("YPR");
    panel->pendingChoices.Add("RPY");
    panel->AddInputRow(&mBillboardRotOrder, _("Rotate Order"));
    const wxString saving = _("A few modifiers use them. If unchecked, you can save memory usage, but some "
                              "modifiers become invalid.");
    panel->AddLineLabel(1, _("Store Values*"));
    const int values = panel->AddInputRow(&mStoreValue, "");
    panel->AddLineLabel(1, _("Store ID(long long)"));
    const int ids = panel->AddInputRow(&mStoreIDLongLong, "");
    panel->AddLineLabel(2, _("Tex Atras"));
    panel->AddInputRow(&mTexAtrasX, "");
    panel->AddInputRow(&mTexAtrasY, "");
    panel->AddInputRow(&mShadowClipMax, _("Shadow Clip"));
    panel->BuildLayout();
    const wxString tips[2] = {_("Store values* in interpolated data structure.") + " " + saving,
                              _("Store ID(long long) in interpolated data structure.") + " " + saving};
    const int rows[2] = {values, ids};
    for (int i = 0; i < 2; ++i)
        if (wxWindow* box = panel->GetRow(rows[i]).mainControl) box->SetToolTip(tips[i]);
    return panel;
}

MultiInputPanel_cls* ParticleFilteringPanel_cls::CreateControls(wxWindow* parent) {
    auto* panel = new MultiInputPanel_cls(parent, GetName(), 0);
    for (const char* c :
         {"Show following particles", "Hide following particles", "Force showing", "Force Hiding"})
        panel->pendingChoices.Add(wxGetTranslation(c));
    panel->AddInputRow(&mFilteringType, _("FilteringType"));
    panel->AddLineLabel(2, _("Classify by"));
    for (const char* c : {"Particle index", "Particle ID", "Distance"})
        panel->pendingChoices.Add(wxGetTranslation(c));
    panel->AddInputRow(&mIndexType, "");
    mWarningRow = AddWarningIcon(*panel, 24);
    mDistanceRow = panel->AddLineLabel(2, "");
    for (const char* c : {"Less than", "Greater than"})
        panel->pendingChoices.Add(wxGetTranslation(c));
    panel->AddInputRow(&mDistanceType, "");
    panel->AddInputRow(&mCritDistance, _("Crit"));
    mListRow = panel->AddInputRow(&mFilteringString, _("Particles"));
    panel->BuildLayout();
    DressWarningIcon(*panel, mWarningRow, SortWarning());
    return panel;
}

bool ParticleFilteringPanel_cls::UpdateRowVisibility(MultiInputPanel_cls& panel, const SceneObj_cls& object) {
    const bool distance = mIndexType.GetInt() == 2;
    bool changed = ShowRow(panel, mWarningRow, distance && SortIsOff(object));
    // The distance line holds its two rows.
    for (int r = mDistanceRow; r >= 0 && r <= mDistanceRow + 2; ++r)
        changed = ShowRow(panel, r, distance) || changed;
    changed = ShowRow(panel, mListRow, !distance) || changed;
    return changed;
}

MultiInputPanel_cls* ParticleDownsizingPanel_cls::CreateControls(wxWindow* parent) {
    auto* panel = new MultiInputPanel_cls(parent, GetName(), 0);
    panel->pendingChoices.Add(_("by index"));
    panel->pendingChoices.Add(_("by ID"));
    panel->AddInputRow(&mDownsizeType, _("Downsizing Type"));
    panel->pendingClamp = 1;
    panel->pendingMin = 1;
    panel->pendingMax = 10000;
    panel->pendingStep = 3;
    panel->AddInputRow(&mDownsize, "");
    panel->BuildLayout();
    return panel;
}

MultiInputPanel_cls* ParticleExcludePanel_cls::CreateControls(wxWindow* parent) {
    auto* panel = new MultiInputPanel_cls(parent, GetName(), 0);
    if (ModifierFlagsOf(GetClassName()).particleRole == ParticleFrameRole::Merge) {
        panel->AddLineLabel(2, _("Target"));
        const int picker = panel->AddBitmapButton(CommandId::kObjectDropDown, "", 14);
        panel->GetRow(picker).eventText = GetName();
        panel->AddInputRow(&mTarget, "");
    } else {
        panel->AddInputRow(&mTarget, _("Target"));
    }
    panel->BuildLayout();
    return panel;
}

namespace {

void AddPowers(MultiInputPanel_cls& panel) {
    for (const char* c : {"power 0.5", "power 1", "power 1.5", "power 2"})
        panel.pendingChoices.Add(c);
}

void AddTypes(MultiInputPanel_cls& panel) {
    panel.pendingChoices.Add(_("All"));
    for (const char* c : {"type 0", "type 1", "type 2", "type 3"})
        panel.pendingChoices.Add(c);
}

} // namespace

MultiInputPanel_cls* ModifyApparentSizePanel_cls::CreateControls(wxWindow* parent) {
    auto* panel = new MultiInputPanel_cls(parent, GetName(), 0);
    panel->AddLineLabel(2, _("Target Type"));
    AddTypes(*panel);
    panel->AddInputRow(&mTargetType, "");
    mWarningRow = AddWarningIcon(*panel, 24);
    panel->AddLineLabel(2, "");
    panel->AddInputRow(&mLimitApparentMin, _("Limit Apparent Size Min"));
    panel->AddInputRow(&mModifyAlphaMin, _("Modify Alpha"));
    panel->AddLineLabel(2, _("Min Apparent"));
    panel->pendingMin = 0;
    panel->pendingMax = 1;
    panel->pendingStep = 0.01;
    panel->AddInputRow(&mMinApparent, "");
    AddPowers(*panel);
    panel->AddInputRow(&mPowerAlphaMin, "");
    panel->AddLineLabel(2, "");
    panel->AddInputRow(&mLimitApparentMax, _("Limit Apparent Size Max"));
    panel->AddInputRow(&mModifyAlphaMax, _("Modify Alpha"));
    panel->AddLineLabel(2, _("Max Apparent"));
    panel->pendingMin = 0;
    panel->pendingMax = 1;
    panel->pendingStep = 0.01;
    panel->AddInputRow(&mMaxApparent, "");
    AddPowers(*panel);
    panel->AddInputRow(&mPowerAlphaMax, "");
    panel->BuildLayout();
    DressWarningIcon(*panel, mWarningRow, SortWarning());
    return panel;
}

bool ModifyApparentSizePanel_cls::UpdateRowVisibility(MultiInputPanel_cls& panel,
                                                      const SceneObj_cls& object) {
    return ShowRow(panel, mWarningRow, SortIsOff(object));
}

MultiInputPanel_cls* ModifyParticleSizePanel_cls::CreateControls(wxWindow* parent) {
    auto* panel = new MultiInputPanel_cls(parent, GetName(), 0);
    panel->AddLineLabel(2, _("Target Type"));
    AddTypes(*panel);
    panel->AddInputRow(&mTargetType, "");
    panel->pendingChoices.Add(_("Size"));
    panel->pendingChoices.Add(_("Alpha"));
    panel->AddInputRow(&mTargetAttrib, "");
    panel->AddLineLabel(2, _("Dependency"));
    for (const char* c :
         {"Index depend", "Size depend", "ID depend", "Value0", "Value1", "Value2", "X", "Y", "Z"})
        panel->pendingChoices.Add(c);
    panel->AddInputRow(&mDependType, _("Dependency"));
    mWarningRow = AddWarningIcon(*panel, 24);
    panel->AddLineLabel(2, _("Color Curve"));
    panel->pendingMin = -1;
    panel->pendingMax = 8;
    panel->AddInputRow(&mColorCurveIndex, "");
    for (const char* c : {"R", "G", "B", "A"})
        panel->pendingChoices.Add(c);
    panel->pendingChoices.Add(_("Luminance"));
    panel->pendingChoices.Add(_("Brightness"));
    panel->AddInputRow(&mChannelType, "");
    panel->BuildLayout();
    DressWarningIcon(
        *panel, mWarningRow,
        _("Warning: To use Dependency Value*, option to store Values* must be enabled in Particke Teak "
          "Modifier"));
    return panel;
}

bool ModifyParticleSizePanel_cls::UpdateRowVisibility(MultiInputPanel_cls& panel) {
    const long long d = mDependType.GetInt();
    return ShowRow(panel, mWarningRow, d >= 3 && d <= 5);
}

MultiInputPanel_cls* ArrayCopyPanel_cls::CreateControls(wxWindow* parent) {
    auto* panel = new MultiInputPanel_cls(parent, GetName(), 0);
    panel->AddLineLabel(2, _("Target/Coord"));
    panel->AddInputRow(&mTarget, "");
    panel->pendingChoices.Add(_("local"));
    panel->pendingChoices.Add(_("parent"));
    panel->AddInputRow(&mCoord, "");
    const char* ranges[3] = {"X Min/Max", "Y Min/Max", "Z Min/Max"};
    int lines[3];
    for (int a = 0; a < 3; ++a) {
        lines[a] = panel->AddLineLabel(2, ranges[a]);
        for (ConfItem& end : mRange[a]) {
            panel->pendingStep = 4;
            panel->AddInputRow(&end, "");
        }
    }
    const char* axes[3] = {"X' Axis", "Y' Axis", "Z' Axis"};
    ConfItem* items[3] = {&mAxisX, &mAxisY, &mAxisZ};
    int axisRows[3];
    for (int a = 0; a < 3; ++a) {
        panel->pendingStep = 0.4;
        axisRows[a] = panel->AddInputRow(items[a], axes[a]);
    }
    panel->BuildLayout();
    panel->SetAxisColoursAt(lines[0], lines[1], lines[2]);
    for (int row : axisRows)
        panel->SetAxisColours(row);
    return panel;
}

MultiInputPanel_cls* TrackingPanel_cls::CreateControls(wxWindow* parent) {
    auto* panel = new MultiInputPanel_cls(parent, GetName(), 0);
    panel->AddLineLabel(2, _("Target"));
    const int picker = panel->AddBitmapButton(CommandId::kObjectDropDown, "", 14);
    panel->GetRow(picker).eventText = GetName();
    panel->AddInputRow(&mTarget, "");
    panel->AddLineLabel(2, _("Base Direction"));
    for (const char* c : {"+X", "-X", "+Y", "-Y", "+Z", "-Z"})
        panel->pendingChoices.Add(c);
    panel->AddInputRow(&mBaseDirection, "");
    for (const char* c : {"Object Z", "Target Z", "Global Z"})
        panel->pendingChoices.Add(wxGetTranslation(c));
    panel->AddInputRow(&mBaseTopDirection, "");
    mParticleRow = panel->AddLineLabel(2, _("Particle"));
    panel->AddInputRow(&mParticleTarget, "");
    for (const char* c : {"As Object", "Index", "ID"})
        panel->pendingChoices.Add(wxGetTranslation(c));
    panel->AddInputRow(&mParticleTargetType, "");
    panel->AddLineLabel(2, _("Influence/Rotate"));
    panel->pendingMin = 0;
    panel->pendingMax = 1;
    panel->pendingStep = 0.3;
    panel->AddInputRow(&mInfluence, "");
    panel->pendingStep = 10;
    panel->AddInputRow(&mRotate, "");
    panel->BuildLayout();
    return panel;
}

bool TrackingPanel_cls::UpdateRowVisibility(MultiInputPanel_cls& panel, bool targetIsParticle) {
    bool changed = false;
    for (int r = mParticleRow; r >= 0 && r <= mParticleRow + 2; ++r)
        changed = ShowRow(panel, r, targetIsParticle) || changed;
    return changed;
}

MultiInputPanel_cls* TexSpaceModPanel_cls::CreateControls(wxWindow* parent) {
    auto* panel = new MultiInputPanel_cls(parent, GetName(), 0);
    panel->AddInputRow(&mAdjustScale, _("Adjust Scale"));
    panel->pendingStep = 0.05;
    const int move = panel->AddInputRow(&mTranslate, _("Translate"));
    panel->pendingStep = 10;
    const int turn = panel->AddInputRow(&mRotate, _("Rotate"));
    panel->pendingStep = 0.1;
    const int scale = panel->AddInputRow(&mScale, _("Scale"));
    panel->BuildLayout();
    for (int row : {move, turn, scale})
        panel->SetAxisColours(row);
    return panel;
}

MultiInputPanel_cls* NestedVolumePanel_cls::CreateControls(wxWindow* parent) {
    auto* panel = new MultiInputPanel_cls(parent, GetName(), 0);
    panel->AddLineLabel(2, _("Target"));
    const int picker = panel->AddBitmapButton(CommandId::kObjectDropDown, "", 14);
    panel->GetRow(picker).eventText = GetName();
    panel->AddInputRow(&mTarget, "");
    panel->AddLineLabel(2, _("Size/Rim"));
    panel->AddInputRow(&mNestSize, "");
    panel->AddInputRow(&mNestRim, "");
    panel->pendingChoices.Add(_("Box"));
    panel->pendingChoices.Add(_("Sphere"));
    panel->AddInputRow(&mNestType, _("Nest Type"));
    panel->BuildLayout();
    return panel;
}

MultiInputPanel_cls* VolumeDownsizePanel_cls::CreateControls(wxWindow* parent) {
    auto* panel = new MultiInputPanel_cls(parent, GetName(), 0);
    panel->AddLineLabel(3, _("Downsize"));
    for (ConfItem& item : mDownsize) {
        panel->pendingClamp = 1;
        panel->pendingMin = 1;
        panel->pendingMax = 1e9;
        panel->pendingStep = 3;
        panel->AddInputRow(&item, "");
    }
    panel->BuildLayout();
    return panel;
}

MultiInputPanel_cls* TrimmingPanel_cls::CreateControls(wxWindow* parent, bool streamline) {
    auto* panel = new MultiInputPanel_cls(parent, GetName(), 0);
    int rows[3] = {0, 0, 0};
    ConfItem* ranges[3] = {&mXRange, &mYRange, &mZRange};
    const char* labels[3] = {"X Min/Max", "Y Min/Max", "Z Min/Max"};
    for (int a = 0; a < 3; ++a) {
        panel->pendingStep = 0.1;
        if (!streamline) {
            // A volume box is trimmed by fractions of its size.
            panel->pendingClamp = 1;
            panel->pendingMin = 0.0;
            panel->pendingMax = 1.0;
        }
        rows[a] = panel->AddInputRow(ranges[a], labels[a]);
    }
    if (streamline) {
        panel->AddLineLabel(2, _("Option"));
        panel->AddInputRow(&mGlobal, _("Global"));
        panel->AddInputRow(&mSmooth, _("Smooth"));
        for (const char* c : {"Box", "Sphere", "Cylinder"})
            panel->pendingChoices.Add(c);
        panel->AddInputRow(&mTrimType, _("Type"));
        panel->AddLineLabel(2, _("Width/Factor"));
        panel->AddInputRow(&mSmoothWidth, _("Smooth"));
        panel->AddInputRow(&mThinningFactor, _("Smooth"));
    }
    panel->BuildLayout();
    panel->SetAxisColoursAt(rows[0], rows[1], rows[2]);
    return panel;
}

MultiInputPanel_cls* StreamFilteringPanel_cls::CreateControls(wxWindow* parent) {
    auto* panel = new MultiInputPanel_cls(parent, GetName(), 0);
    for (const char* c : {"Show following Streams", "Hide following Streams", "Force showing"})
        panel->pendingChoices.Add(wxGetTranslation(c));
    panel->AddInputRow(&mFilteringType, _("FilteringType"));
    panel->AddInputRow(&mFilteringString, _("Streams"));
    panel->BuildLayout();
    return panel;
}

MultiInputPanel_cls* StreamSetAlphaPanel_cls::CreateControls(wxWindow* parent) {
    auto* panel = new MultiInputPanel_cls(parent, GetName(), 0);
    panel->pendingChoices.Add("Larger than crit");
    panel->pendingChoices.Add("Less than crit");
    panel->AddInputRow(&mSetAlphaType, "SetAlphaType");
    panel->pendingStep = 1.0;
    panel->AddInputRow(&mCrit, "Crit");
    panel->BuildLayout();
    return panel;
}

MultiInputPanel_cls* StreamTransformPanel_cls::CreateControls(wxWindow* parent) {
    auto* panel = new MultiInputPanel_cls(parent, GetName(), 0);
    panel->pendingStep = 1.0;
    const int move = panel->AddInputRow(&mOffset, "Offset");
    panel->pendingStep = 3.0;
    const int turn = panel->AddInputRow(&mRotate, "Rotate");
    for (const char* c : {"Z-Y-X", "Z-X-Y", "X-Y-Z", "X-Z-Y", "Y-X-Z", "Y-Z-X"})
        panel->pendingChoices.Add(c);
    panel->AddInputRow(&mRotateOrder, "Rotate Order");
    panel->pendingStep = 1.0;
    const int scale = panel->AddInputRow(&mScale, "Scale");
    panel->BuildLayout();
    for (int row : {move, turn, scale})
        panel->SetAxisColours(row);
    return panel;
}

MultiInputPanel_cls* VolumeCoordPanel_cls::CreateControls(wxWindow* parent) {
    auto* panel = new MultiInputPanel_cls(parent, GetName(), 0);
    panel->AddLineLabel(2, _("CoordType"));
    panel->pendingChoices.Add(_("Spherical"));
    panel->pendingChoices.Add(_("Custom"));
    panel->AddInputRow(&mCoordType, "");
    // The text editor opens the entry's custom code by this path.
    mEditRow = panel->AddButton(CommandId::kEditConfItem, _("Edit"), 60);
    panel->GetRow(mEditRow).eventText = GetListName() + "::CustomCoord";
    mRadiusRow = panel->AddLineLabel(2, "R Min/Max");
    panel->pendingStep = 1.0;
    panel->AddInputRow(&mRMin, "");
    panel->pendingStep = 1.0;
    panel->AddInputRow(&mRMax, "");
    mParamRow = panel->AddInputRow(&mCustomParam, _("Parameters"));
    panel->BuildLayout();
    return panel;
}

bool VolumeCoordPanel_cls::UpdateRowVisibility(MultiInputPanel_cls& panel) {
    const bool custom = mCoordType.GetInt() != VolumeCoord_cls::Coord_Spherical;
    bool changed = ShowRow(panel, mEditRow, custom);
    // The radius line holds its two rows.
    for (int r = mRadiusRow; r >= 0 && r <= mRadiusRow + 2; ++r)
        changed = ShowRow(panel, r, !custom) || changed;
    changed = ShowRow(panel, mParamRow, custom) || changed;
    return changed;
}

MultiInputPanel_cls* VolumeMaskPanel_cls::CreateControls(wxWindow* parent) {
    auto* panel = new MultiInputPanel_cls(parent, GetName(), 0);
    for (const char* c : {"Intersect", "Diffierence", "Add"})
        panel->pendingChoices.Add(c);
    panel->AddInputRow(&mMaskType, _("MaskType"));
    const char* labels[3] = {"X Min/Max", "Y Min/Max", "Z Min/Max"};
    for (int a = 0; a < 3; ++a) {
        panel->AddLineLabel(2, labels[a]);
        panel->pendingStep = 1.0;
        panel->AddInputRow(&mMinimum[a], "");
        panel->pendingStep = 1.0;
        panel->AddInputRow(&mMaximum[a], "");
    }
    panel->BuildLayout();
    return panel;
}
