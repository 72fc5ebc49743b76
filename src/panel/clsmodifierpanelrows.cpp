// The property rows of the modifier and data-processor kinds.
#include <wx/artprov.h>
#include <wx/intl.h>
#include <wx/window.h>

#include "core/clscommandids.h"
#include "modifier/clsarraycopypanel.h"
#include "modifier/clsbooleanmodifierpanel.h"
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
#include "panel/clsmodifierrows.h"
#include "panel/clsmultiinputpanel.h"
#include "panel/clsmultiinputrow.h"
#include "param/clsmodifierfactory.h"
#include "sceneobj/clssceneobj.h"
#include "sceneobj/clssceneobjfactory.h"
#include "widgetctrl/clsbitmappanel.h"

namespace {

// The text is translated once, on the first call, and kept for the life of the program, so a later
// change of language does not reach it. The reference stays valid for any caller.
const wxString& SortWarning() {
    static const wxString text =
        _("Warning: Modification is performed during sorting process, but sorting is set to "
          "be ignored. See object property panel.");
    return text;
}

// A warning icon without a command of its own.
int AddWarningIcon(MultiInputPanel_cls& panel, int size) {
    // The icon takes a row index like any input row, so it counts towards the number given to the
    // AddLineLabel call before it.
    const int row = panel.AddBitmapButton(wxID_ANY, "", size);
    panel.GetRow(row).label = "";
    return row;
}

// Split from AddWarningIcon because it needs the row's control, not just its index; the Build
// methods here call it after BuildLayout. A row whose mainControl is null or of another type is
// left as it is, since the cast then gives null.
void DressWarningIcon(MultiInputPanel_cls& panel, int row, const wxString& tip) {
    if (auto* icon = dynamic_cast<BitmapPanel_cls*>(panel.GetRow(row).mainControl)) {
        icon->SetImageNames(wxART_WARNING);
        icon->mSendsCommands = 0;
        icon->SetToolTip(tip);
    }
}

// Sorting counts as off only when the object has a "SortType=" item and its value is 0. An object
// without the item gives false, so its page shows no sort warning.
bool SortIsOff(const SceneObj_cls& object) {
    const ConfItem* sort = object.FindItem("SortType=");
    return sort && sort->GetInt() == 0;
}

} // namespace

// The pattern of the Build methods here: create the panel under the parent window, add rows bound
// to the addresses of the copy's own items, then call BuildLayout once after the last row.
// wxWidgets has a parent window destroy its children, so nothing here deletes the panel.
MultiInputPanel_cls* SequenceRemapRows::Build(SequenceRemapPanel_cls& copy, wxWindow* parent,
                                              const SceneObj_cls&) {
    auto* panel = new MultiInputPanel_cls(parent, copy.GetName(), 0);
    // The number is how many of the rows that follow share this line: Clamp and Repeat are the two
    // counted here, and Remap comes after them.
    panel->AddLineLabel(2, _("Option"));
    panel->AddInputRow(&copy.mClamp, _("Clamp"));
    panel->AddInputRow(&copy.mRepeat, _("Repeat"));
    panel->AddInputRow(&copy.mRemap, _("Remap"));
    panel->BuildLayout();
    return panel;
}

MultiInputPanel_cls* ParticleTweakRows::Build(ParticleTweakPanel_cls& copy, wxWindow* parent,
                                              const SceneObj_cls&) {
    auto* panel = new MultiInputPanel_cls(parent, copy.GetName(), 0);
    // The column is widened before any row is added; a label width of 100, for instance, gives a
    // column of 260.
    panel->columnWidth = panel->labelWidth + 160;
    panel->AddLineLabel(3, _("Billboard Focus (YPR)"));
    for (ConfItem& angle : copy.mFocus) {
        // The pending fields describe the next row to be added, so they are filled before its
        // AddInputRow call. The step is set inside the loop to give it to every angle.
        panel->pendingStep = 10;
        panel->AddInputRow(&angle, "");
    }
    // The position of a choice in this list is the number its item holds, so YPR is 0 and RPY is
    // 1. Reordering choices changes what saved values mean.
    panel->pendingChoices.Add("YPR");
    panel->pendingChoices.Add("RPY");
    panel->AddInputRow(&copy.mBillboardRotOrder, _("Rotate Order"));
    const wxString saving = _("A few modifiers use them. If unchecked, you can save memory usage, but some "
                              "modifiers become invalid.");
    panel->AddLineLabel(1, _("Store Values*"));
    // The row index is kept because the tooltip can be set only once the row's control is at hand,
    // after BuildLayout.
    const int values = panel->AddInputRow(&copy.mStoreValue, "");
    panel->AddLineLabel(1, _("Store ID(long long)"));
    const int ids = panel->AddInputRow(&copy.mStoreIDLongLong, "");
    panel->AddLineLabel(2, _("Tex Atras"));
    panel->AddInputRow(&copy.mTexAtrasX, "");
    panel->AddInputRow(&copy.mTexAtrasY, "");
    panel->AddInputRow(&copy.mShadowClipMax, _("Shadow Clip"));
    panel->BuildLayout();
    const wxString tips[2] = {_("Store values* in interpolated data structure.") + " " + saving,
                              _("Store ID(long long) in interpolated data structure.") + " " + saving};
    const int rows[2] = {values, ids};
    // Rows and tips run in parallel, values first and ids second. A row without a control simply
    // gets no tooltip.
    for (int i = 0; i < 2; ++i)
        if (wxWindow* box = panel->GetRow(rows[i]).mainControl) box->SetToolTip(tips[i]);
    return panel;
}

// Stores the indices of the rows that Update shows and hides. They are valid for the panel built
// here, so this object must not serve two panels at once.
MultiInputPanel_cls* ParticleFilteringRows::Build(ParticleFilteringPanel_cls& copy, wxWindow* parent,
                                                  const SceneObj_cls&) {
    auto* panel = new MultiInputPanel_cls(parent, copy.GetName(), 0);
    for (const char* c :
         {"Show following particles", "Hide following particles", "Force showing", "Force Hiding"})
        panel->pendingChoices.Add(wxGetTranslation(c));
    panel->AddInputRow(&copy.mFilteringType, _("FilteringType"));
    panel->AddLineLabel(2, _("Classify by"));
    // Distance has to stay third: Update recognises it by the value 2.
    for (const char* c : {"Particle index", "Particle ID", "Distance"})
        panel->pendingChoices.Add(wxGetTranslation(c));
    panel->AddInputRow(&copy.mIndexType, "");
    // Second of the two rows counted for the "Classify by" line, so the icon sits beside the index
    // type and can be hidden without touching it.
    mWarningRow = AddWarningIcon(*panel, 24);
    // Update reaches the two input rows below as this index plus 1 and plus 2, so nothing may be
    // added between them.
    mDistanceRow = panel->AddLineLabel(2, "");
    for (const char* c : {"Less than", "Greater than"})
        panel->pendingChoices.Add(wxGetTranslation(c));
    panel->AddInputRow(&copy.mDistanceType, "");
    panel->AddInputRow(&copy.mCritDistance, _("Crit"));
    mListRow = panel->AddInputRow(&copy.mFilteringString, _("Particles"));
    panel->BuildLayout();
    DressWarningIcon(*panel, mWarningRow, SortWarning());
    return panel;
}

bool ParticleFilteringRows::Update(ParticleFilteringPanel_cls& copy, MultiInputPanel_cls& panel,
                                   const SceneObj_cls& object) {
    const bool distance = copy.mIndexType.GetInt() == 2;
    // The warning needs both conditions: filtering by distance and a page object whose sorting is
    // set to 0. Classifying by index or ID never shows it.
    bool changed = ShowRow(panel, mWarningRow, distance && SortIsOff(object));
    // The distance line holds its two rows.
    for (int r = mDistanceRow; r >= 0 && r <= mDistanceRow + 2; ++r)
        changed = ShowRow(panel, r, distance) || changed;
    changed = ShowRow(panel, mListRow, !distance) || changed;
    return changed;
}

MultiInputPanel_cls* ParticleDownsizingRows::Build(ParticleDownsizingPanel_cls& copy, wxWindow* parent,
                                                   const SceneObj_cls&) {
    auto* panel = new MultiInputPanel_cls(parent, copy.GetName(), 0);
    panel->pendingChoices.Add(_("by index"));
    panel->pendingChoices.Add(_("by ID"));
    panel->AddInputRow(&copy.mDownsizeType, _("Downsizing Type"));
    // The clamp flag goes with the limits 1 to 10000, which leave out 0 and negative factors.
    // Clamp, limits and step are set after the type row so that they describe the factor row.
    panel->pendingClamp = 1;
    panel->pendingMin = 1;
    panel->pendingMax = 10000;
    panel->pendingStep = 3;
    panel->AddInputRow(&copy.mDownsize, "");
    panel->BuildLayout();
    return panel;
}

// One copy class serves two kinds, so the class name of the copy decides the layout. A merge gets
// a line with a picker button and the target field; any other kind gets the plain field.
MultiInputPanel_cls* ParticleExcludeRows::Build(ParticleExcludePanel_cls& copy, wxWindow* parent,
                                                const SceneObj_cls&) {
    auto* panel = new MultiInputPanel_cls(parent, copy.GetName(), 0);
    if (ModifierFlagsOf(copy.GetClassName()).particleRole == ParticleFrameRole::Merge) {
        panel->AddLineLabel(2, _("Target"));
        const int picker = panel->AddBitmapButton(CommandId::kObjectDropDown, "", 14);
        // The tracking and nested volume rows send the same command id from their pickers. The
        // copy's name as event text tells which entry the picked object is for.
        panel->GetRow(picker).eventText = copy.GetName();
        panel->AddInputRow(&copy.mTarget, "");
    } else {
        panel->AddInputRow(&copy.mTarget, _("Target"));
    }
    panel->BuildLayout();
    return panel;
}

namespace {

// Leaves four choices pending for the next AddInputRow call, so it must come directly before the
// row it serves. Position i is labelled with the power 0.5 * (i + 1): 0 is 0.5 and 3 is 2.
void AddPowers(MultiInputPanel_cls& panel) {
    for (const char* c : {"power 0.5", "power 1", "power 1.5", "power 2"})
        panel.pendingChoices.Add(c);
}

// "All" takes position 0 and shifts the types by one: "type 2" is stored as 3. Code that reads the
// value has to subtract 1 to get the type number.
void AddTypes(MultiInputPanel_cls& panel) {
    panel.pendingChoices.Add(_("All"));
    for (const char* c : {"type 0", "type 1", "type 2", "type 3"})
        panel.pendingChoices.Add(c);
}

} // namespace

// The minimum and the maximum get the same pair of lines: two switches, then the limit with its
// power list. Only the warning row is remembered, since no other row is hidden later.
MultiInputPanel_cls* ModifyApparentSizeRows::Build(ModifyApparentSizePanel_cls& copy, wxWindow* parent,
                                                   const SceneObj_cls&) {
    auto* panel = new MultiInputPanel_cls(parent, copy.GetName(), 0);
    panel->AddLineLabel(2, _("Target Type"));
    AddTypes(*panel);
    panel->AddInputRow(&copy.mTargetType, "");
    mWarningRow = AddWarningIcon(*panel, 24);
    panel->AddLineLabel(2, "");
    panel->AddInputRow(&copy.mLimitApparentMin, _("Limit Apparent Size Min"));
    panel->AddInputRow(&copy.mModifyAlphaMin, _("Modify Alpha"));
    panel->AddLineLabel(2, _("Min Apparent"));
    panel->pendingMin = 0;
    panel->pendingMax = 1;
    panel->pendingStep = 0.01;
    panel->AddInputRow(&copy.mMinApparent, "");
    AddPowers(*panel);
    panel->AddInputRow(&copy.mPowerAlphaMin, "");
    panel->AddLineLabel(2, "");
    panel->AddInputRow(&copy.mLimitApparentMax, _("Limit Apparent Size Max"));
    panel->AddInputRow(&copy.mModifyAlphaMax, _("Modify Alpha"));
    panel->AddLineLabel(2, _("Max Apparent"));
    // The range and step are given again for the maximum rather than relied on from the minimum
    // row above.
    panel->pendingMin = 0;
    panel->pendingMax = 1;
    panel->pendingStep = 0.01;
    panel->AddInputRow(&copy.mMaxApparent, "");
    AddPowers(*panel);
    panel->AddInputRow(&copy.mPowerAlphaMax, "");
    panel->BuildLayout();
    DressWarningIcon(*panel, mWarningRow, SortWarning());
    return panel;
}

// The copy is not looked at: whatever its settings are, the warning depends on the page object
// alone, unlike the distance filter's warning.
bool ModifyApparentSizeRows::Update(ModifyApparentSizePanel_cls&, MultiInputPanel_cls& panel,
                                    const SceneObj_cls& object) {
    return ShowRow(panel, mWarningRow, SortIsOff(object));
}

MultiInputPanel_cls* ModifyParticleSizeRows::Build(ModifyParticleSizePanel_cls& copy, wxWindow* parent,
                                                   const SceneObj_cls&) {
    auto* panel = new MultiInputPanel_cls(parent, copy.GetName(), 0);
    panel->AddLineLabel(2, _("Target Type"));
    AddTypes(*panel);
    panel->AddInputRow(&copy.mTargetType, "");
    panel->pendingChoices.Add(_("Size"));
    panel->pendingChoices.Add(_("Alpha"));
    panel->AddInputRow(&copy.mTargetAttrib, "");
    panel->AddLineLabel(2, _("Dependency"));
    // Update tests positions 3 to 5, which are Value0 to Value2 here. A choice inserted before
    // them would move the warning to the wrong entries.
    for (const char* c :
         {"Index depend", "Size depend", "ID depend", "Value0", "Value1", "Value2", "X", "Y", "Z"})
        panel->pendingChoices.Add(c);
    panel->AddInputRow(&copy.mDependType, _("Dependency"));
    mWarningRow = AddWarningIcon(*panel, 24);
    panel->AddLineLabel(2, _("Color Curve"));
    panel->pendingMin = -1;
    panel->pendingMax = 8;
    panel->AddInputRow(&copy.mColorCurveIndex, "");
    for (const char* c : {"R", "G", "B", "A"})
        panel->pendingChoices.Add(c);
    // These two follow the four colour channels, so Luminance is stored as 4 and Brightness as 5.
    panel->pendingChoices.Add(_("Luminance"));
    panel->pendingChoices.Add(_("Brightness"));
    panel->AddInputRow(&copy.mChannelType, "");
    panel->BuildLayout();
    DressWarningIcon(
        *panel, mWarningRow,
        _("Warning: To use Dependency Value*, option to store Values* must be enabled in Particke Teak "
          "Modifier"));
    return panel;
}

bool ModifyParticleSizeRows::Update(ModifyParticleSizePanel_cls& copy, MultiInputPanel_cls& panel,
                                    const SceneObj_cls&) {
    // Values 3, 4 and 5 are the three stored values; 2 (ID) and 6 (X) lie just outside and hide
    // the warning.
    const long long d = copy.mDependType.GetInt();
    return ShowRow(panel, mWarningRow, d >= 3 && d <= 5);
}

MultiInputPanel_cls* ArrayCopyRows::Build(ArrayCopyPanel_cls& copy, wxWindow* parent, const SceneObj_cls&) {
    auto* panel = new MultiInputPanel_cls(parent, copy.GetName(), 0);
    panel->AddLineLabel(2, _("Target/Coord"));
    panel->AddInputRow(&copy.mTarget, "");
    panel->pendingChoices.Add(_("local"));
    panel->pendingChoices.Add(_("parent"));
    panel->AddInputRow(&copy.mCoord, "");
    const char* ranges[3] = {"X Min/Max", "Y Min/Max", "Z Min/Max"};
    // Holds the indices of the line labels, while axisRows below holds those of the input rows
    // themselves. The two kinds are coloured by different calls at the end.
    int lines[3];
    for (int a = 0; a < 3; ++a) {
        lines[a] = panel->AddLineLabel(2, ranges[a]);
        for (ConfItem& end : copy.mRange[a]) {
            panel->pendingStep = 4;
            panel->AddInputRow(&end, "");
        }
    }
    const char* axes[3] = {"X' Axis", "Y' Axis", "Z' Axis"};
    // The three axes are separate members of the copy; this table lets one loop add them, in the
    // same order as the labels.
    ConfItem* items[3] = {&copy.mAxisX, &copy.mAxisY, &copy.mAxisZ};
    int axisRows[3];
    for (int a = 0; a < 3; ++a) {
        panel->pendingStep = 0.4;
        axisRows[a] = panel->AddInputRow(items[a], axes[a]);
    }
    panel->BuildLayout();
    // Colouring waits until BuildLayout has run, as in the other Build methods that colour rows.
    // This call takes the X, Y and Z lines in that order, whereas SetAxisColours below takes one
    // row at a time.
    panel->SetAxisColoursAt(lines[0], lines[1], lines[2]);
    for (int row : axisRows)
        panel->SetAxisColours(row);
    return panel;
}

MultiInputPanel_cls* TrackingRows::Build(TrackingPanel_cls& copy, wxWindow* parent, const SceneObj_cls&) {
    auto* panel = new MultiInputPanel_cls(parent, copy.GetName(), 0);
    panel->AddLineLabel(2, _("Target"));
    const int picker = panel->AddBitmapButton(CommandId::kObjectDropDown, "", 14);
    panel->GetRow(picker).eventText = copy.GetName();
    panel->AddInputRow(&copy.mTarget, "");
    panel->AddLineLabel(2, _("Base Direction"));
    // Plus and minus alternate, so the axis is the position divided by 2 and an odd position is
    // the negative direction: 3 is -Y.
    for (const char* c : {"+X", "-X", "+Y", "-Y", "+Z", "-Z"})
        panel->pendingChoices.Add(c);
    panel->AddInputRow(&copy.mBaseDirection, "");
    for (const char* c : {"Object Z", "Target Z", "Global Z"})
        panel->pendingChoices.Add(wxGetTranslation(c));
    panel->AddInputRow(&copy.mBaseTopDirection, "");
    // Update hides this line together with the two rows added right after it, so the three must
    // stay adjacent.
    mParticleRow = panel->AddLineLabel(2, _("Particle"));
    panel->AddInputRow(&copy.mParticleTarget, "");
    for (const char* c : {"As Object", "Index", "ID"})
        panel->pendingChoices.Add(wxGetTranslation(c));
    panel->AddInputRow(&copy.mParticleTargetType, "");
    panel->AddLineLabel(2, _("Influence/Rotate"));
    panel->pendingMin = 0;
    panel->pendingMax = 1;
    panel->pendingStep = 0.3;
    panel->AddInputRow(&copy.mInfluence, "");
    // Influence and rotation share a line but not a step: 0.3 for the first, 10 for the second.
    panel->pendingStep = 10;
    panel->AddInputRow(&copy.mRotate, "");
    panel->BuildLayout();
    return panel;
}

bool TrackingRows::Update(TrackingPanel_cls& copy, MultiInputPanel_cls& panel, const SceneObj_cls&) {
    // The particle line only means something while the target holds particles.
    const SceneObj_cls* target = copy.GetTargetObject();
    // Without a target, or with a target class the factory does not know, kind is null and the
    // particle line is hidden.
    const SceneObjKind* kind = target ? SceneObjFactory::FindFlags(target->GetClassName()) : nullptr;
    // The roles are a bit mask, so a target that has other roles besides the particle one still
    // passes.
    const bool targetIsParticle = kind && (kind->roles & SceneObjRole_Particle) != 0;
    bool changed = false;
    for (int r = mParticleRow; r >= 0 && r <= mParticleRow + 2; ++r)
        changed = ShowRow(panel, r, targetIsParticle) || changed;
    return changed;
}

MultiInputPanel_cls* TexSpaceModRows::Build(TexSpaceModPanel_cls& copy, wxWindow* parent,
                                            const SceneObj_cls&) {
    auto* panel = new MultiInputPanel_cls(parent, copy.GetName(), 0);
    panel->AddInputRow(&copy.mAdjustScale, _("Adjust Scale"));
    panel->pendingStep = 0.05;
    // The steps differ by row: 0.05 for the shift, 10 for the turn and 0.1 for the scale. The
    // three indices are kept for colouring; the Adjust Scale row is left out of it.
    const int move = panel->AddInputRow(&copy.mTranslate, _("Translate"));
    panel->pendingStep = 10;
    const int turn = panel->AddInputRow(&copy.mRotate, _("Rotate"));
    panel->pendingStep = 0.1;
    const int scale = panel->AddInputRow(&copy.mScale, _("Scale"));
    panel->BuildLayout();
    for (int row : {move, turn, scale})
        panel->SetAxisColours(row);
    return panel;
}

// A picked object reaches the entry through the inherited Pick, which sets "Target=" as one undo
// step.
MultiInputPanel_cls* NestedVolumeRows::Build(NestedVolumePanel_cls& copy, wxWindow* parent,
                                             const SceneObj_cls&) {
    auto* panel = new MultiInputPanel_cls(parent, copy.GetName(), 0);
    panel->AddLineLabel(2, _("Target"));
    const int picker = panel->AddBitmapButton(CommandId::kObjectDropDown, "", 14);
    panel->GetRow(picker).eventText = copy.GetName();
    panel->AddInputRow(&copy.mTarget, "");
    panel->AddLineLabel(2, _("Size/Rim"));
    panel->AddInputRow(&copy.mNestSize, "");
    panel->AddInputRow(&copy.mNestRim, "");
    panel->pendingChoices.Add(_("Box"));
    panel->pendingChoices.Add(_("Sphere"));
    panel->AddInputRow(&copy.mNestType, _("Nest Type"));
    panel->BuildLayout();
    return panel;
}

MultiInputPanel_cls* VolumeDownsizeRows::Build(VolumeDownsizePanel_cls& copy, wxWindow* parent,
                                               const SceneObj_cls&) {
    auto* panel = new MultiInputPanel_cls(parent, copy.GetName(), 0);
    panel->AddLineLabel(3, _("Downsize"));
    // Clamp, limits and step are set anew for each item, so every factor has the lower limit 1.
    // The upper limit of 1e9 still fits a 32-bit signed integer.
    for (ConfItem& item : copy.mDownsize) {
        panel->pendingClamp = 1;
        panel->pendingMin = 1;
        panel->pendingMax = 1e9;
        panel->pendingStep = 3;
        panel->AddInputRow(&item, "");
    }
    panel->BuildLayout();
    return panel;
}

// The choice of rows is made once, here, and the inherited Update never changes it. A panel built
// for one object kind therefore does not suit an object of the other kind.
MultiInputPanel_cls* TrimmingRows::Build(TrimmingPanel_cls& copy, wxWindow* parent,
                                         const SceneObj_cls& object) {
    // The streamline rows only for a streamline object, whose ranges are
    // also unlimited.
    const SceneObjKind* kind = SceneObjFactory::FindFlags(object.GetClassName());
    // A class the factory does not know gives a null kind and is treated like a volume, with the
    // ranges limited to 0 to 1.
    const bool streamline = kind && kind->drawGroup == SceneObjDrawGroup::Streamline;
    auto* panel = new MultiInputPanel_cls(parent, copy.GetName(), 0);
    int rows[3] = {0, 0, 0};
    ConfItem* ranges[3] = {&copy.mXRange, &copy.mYRange, &copy.mZRange};
    const char* labels[3] = {"X Min/Max", "Y Min/Max", "Z Min/Max"};
    for (int a = 0; a < 3; ++a) {
        panel->pendingStep = 0.1;
        if (!streamline) {
            // A volume box is trimmed by fractions of its size.
            panel->pendingClamp = 1;
            panel->pendingMin = 0.0;
            panel->pendingMax = 1.0;
        }
        // One item holds both ends of the range, so each axis needs a single input row and its
        // index serves for the colouring below.
        rows[a] = panel->AddInputRow(ranges[a], labels[a]);
    }
    if (streamline) {
        panel->AddLineLabel(2, _("Option"));
        panel->AddInputRow(&copy.mGlobal, _("Global"));
        panel->AddInputRow(&copy.mSmooth, _("Smooth"));
        for (const char* c : {"Box", "Sphere", "Cylinder"})
            panel->pendingChoices.Add(c);
        panel->AddInputRow(&copy.mTrimType, _("Type"));
        panel->AddLineLabel(2, _("Width/Factor"));
        panel->AddInputRow(&copy.mSmoothWidth, _("Smooth"));
        panel->AddInputRow(&copy.mThinningFactor, _("Smooth"));
    }
    panel->BuildLayout();
    panel->SetAxisColoursAt(rows[0], rows[1], rows[2]);
    return panel;
}

// No row depends on the filtering type, so the stream list stays visible for each of the three
// choices and no index has to be kept.
MultiInputPanel_cls* StreamFilteringRows::Build(StreamFilteringPanel_cls& copy, wxWindow* parent,
                                                const SceneObj_cls&) {
    auto* panel = new MultiInputPanel_cls(parent, copy.GetName(), 0);
    for (const char* c : {"Show following Streams", "Hide following Streams", "Force showing"})
        panel->pendingChoices.Add(wxGetTranslation(c));
    panel->AddInputRow(&copy.mFilteringType, _("FilteringType"));
    panel->AddInputRow(&copy.mFilteringString, _("Streams"));
    panel->BuildLayout();
    return panel;
}

MultiInputPanel_cls* StreamSetAlphaRows::Build(StreamSetAlphaPanel_cls& copy, wxWindow* parent,
                                               const SceneObj_cls&) {
    auto* panel = new MultiInputPanel_cls(parent, copy.GetName(), 0);
    // Position 0 selects values above the threshold and 1 those below it. These labels are passed
    // as they are, without translation.
    panel->pendingChoices.Add("Larger than crit");
    panel->pendingChoices.Add("Less than crit");
    panel->AddInputRow(&copy.mSetAlphaType, "SetAlphaType");
    panel->pendingStep = 1.0;
    panel->AddInputRow(&copy.mCrit, "Crit");
    panel->BuildLayout();
    return panel;
}

MultiInputPanel_cls* StreamTransformRows::Build(StreamTransformPanel_cls& copy, wxWindow* parent,
                                                const SceneObj_cls&) {
    auto* panel = new MultiInputPanel_cls(parent, copy.GetName(), 0);
    panel->pendingStep = 1.0;
    const int move = panel->AddInputRow(&copy.mOffset, "Offset");
    panel->pendingStep = 3.0;
    const int turn = panel->AddInputRow(&copy.mRotate, "Rotate");
    // The order list goes in between the rotation and the scale but is not coloured, which is why
    // the other three rows keep their own indices.
    for (const char* c : {"Z-Y-X", "Z-X-Y", "X-Y-Z", "X-Z-Y", "Y-X-Z", "Y-Z-X"})
        panel->pendingChoices.Add(c);
    panel->AddInputRow(&copy.mRotateOrder, "Rotate Order");
    panel->pendingStep = 1.0;
    const int scale = panel->AddInputRow(&copy.mScale, "Scale");
    panel->BuildLayout();
    for (int row : {move, turn, scale})
        panel->SetAxisColours(row);
    return panel;
}

MultiInputPanel_cls* VolumeCoordRows::Build(VolumeCoordPanel_cls& copy, wxWindow* parent,
                                            const SceneObj_cls&) {
    auto* panel = new MultiInputPanel_cls(parent, copy.GetName(), 0);
    panel->AddLineLabel(2, _("CoordType"));
    // Spherical and Custom must keep the order of the coordinate constants, because Update
    // compares the stored position with Coord_Spherical.
    panel->pendingChoices.Add(_("Spherical"));
    panel->pendingChoices.Add(_("Custom"));
    panel->AddInputRow(&copy.mCoordType, "");
    // The text editor opens the entry's custom code by this path.
    mEditRow = panel->AddButton(CommandId::kEditConfItem, _("Edit"), 60);
    panel->GetRow(mEditRow).eventText = copy.GetListName() + "::CustomCoord";
    // The two radius rows have to follow directly; Update addresses them as this index plus 1 and
    // plus 2.
    mRadiusRow = panel->AddLineLabel(2, "R Min/Max");
    panel->pendingStep = 1.0;
    panel->AddInputRow(&copy.mRMin, "");
    panel->pendingStep = 1.0;
    panel->AddInputRow(&copy.mRMax, "");
    mParamRow = panel->AddInputRow(&copy.mCustomParam, _("Parameters"));
    panel->BuildLayout();
    return panel;
}

bool VolumeCoordRows::Update(VolumeCoordPanel_cls& copy, MultiInputPanel_cls& panel, const SceneObj_cls&) {
    // Any value other than the spherical one counts as custom, so an unexpected number shows the
    // Edit button and the parameters instead of the radii.
    const bool custom = copy.mCoordType.GetInt() != VolumeCoord_cls::Coord_Spherical;
    bool changed = ShowRow(panel, mEditRow, custom);
    // The radius line holds its two rows.
    for (int r = mRadiusRow; r >= 0 && r <= mRadiusRow + 2; ++r)
        changed = ShowRow(panel, r, !custom) || changed;
    // The parameters and the radius line are opposites, so one of the two is on display for any
    // coordinate type.
    changed = ShowRow(panel, mParamRow, custom) || changed;
    return changed;
}

MultiInputPanel_cls* VolumeMaskRows::Build(VolumeMaskPanel_cls& copy, wxWindow* parent, const SceneObj_cls&) {
    auto* panel = new MultiInputPanel_cls(parent, copy.GetName(), 0);
    for (const char* c : {"Intersect", "Diffierence", "Add"})
        panel->pendingChoices.Add(c);
    panel->AddInputRow(&copy.mMaskType, _("MaskType"));
    const char* labels[3] = {"X Min/Max", "Y Min/Max", "Z Min/Max"};
    // Minimum and maximum are parallel arrays indexed by axis. Each pass adds one line with both
    // ends, so the rows run X min, X max, Y min and so on.
    for (int a = 0; a < 3; ++a) {
        panel->AddLineLabel(2, labels[a]);
        panel->pendingStep = 1.0;
        panel->AddInputRow(&copy.mMinimum[a], "");
        panel->pendingStep = 1.0;
        panel->AddInputRow(&copy.mMaximum[a], "");
    }
    panel->BuildLayout();
    return panel;
}

// Chosen over the inherited template when the entry is a ParticleMerge_cls; the using declaration
// in the struct keeps the template for other entries. The target goes through SetTargetName
// instead of a lookup of "Target=", so there is no missing-item case and the result is always
// true.
bool ParticleExcludeRows::Pick(ParticleMerge_cls& entry, const wxString& path) {
    entry.SetTargetName(path);
    return true;
}
