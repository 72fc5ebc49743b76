/*
 * Gives a property page a private copy of a filter's settings and of its base colour at the
 * current time, and carries edits back. The constructor fills the copy through SyncFromFilter,
 * CreatePanel binds the rows to the copy's own items, and edits reach the source only when
 * ApplyPanelValues runs. ApplyBaseColor bypasses the copy and writes keys straight to a filter.
 * The copy holds a plain reference, so the source must outlive it.
 */
#include "panel/clsssaobuffer.h"

#include <wx/intl.h>

#include "core/clscommandids.h"
#include "core/clsrequire.h"
#include "core/clsundohistory.h"
#include "filter/clsssao.h"
#include "panel/clsfilterpanelrows.h"
#include "panel/clsmultiinputpanel.h"
#include "param/clsparam.h"
#include "param/clsparamgroup.h"
#include "param/clstimectrl.h"

SSAOBuffer_cls::SSAOBuffer_cls(SSAO_cls& source) : FilterBase_cls(source), mSource(source) {
    AddSettings(*this, "");
    // Black stays in place when the source has no base colour group, because SyncFromFilter then
    // returns before it sets the colour.
    mBaseColor.SetRealVector("", "0 0 0");
    SyncFromFilter();
}

SSAOBuffer_cls::~SSAOBuffer_cls() {
    ClearItems();
}

void SSAOBuffer_cls::SyncFromFilter() {
    CopyValuesFrom(mSource);
    ParamGroup* group = mSource.FindParamGroup(kBaseColorGroup);
    if (!group) return;
    std::vector<float> colour;
    for (double v : group->Evaluate(REQUIRE_GLOBAL(gTimeCtrl).GetCurrentTime(true), false))
        colour.push_back(static_cast<float>(v));
    // Forces exactly three components whatever the group yields: 0.2 0.4 becomes 0.2 0.4 0, and a
    // fourth value is dropped.
    colour.resize(3, 0.0f);
    mBaseColor.SetFloatVector(colour);
}

void SSAOBuffer_cls::ApplyPanelValues() {
    mSource.ApplyChangesFrom(*this);
    FilterPanelRows::ApplyGroupValues(mSource, kBaseColorGroup, mBaseColor);
}

void SSAOBuffer_cls::ApplyBaseColor(SSAO_cls& source, float red, float green, float blue) {
    ParamGroup* group = source.FindParamGroup(kBaseColorGroup);
    if (!group) return;
    const TimeCtrl& time = REQUIRE_GLOBAL(gTimeCtrl);
    const double t = time.GetCurrentTime(false);
    // A "DefaultKey=" the selector does not offer leaves these: a linear key.
    int type = 1;
    double ease = 1.0;
    time.GetDefaultKey(type, ease);
    UndoHistory_cls& history = REQUIRE_GLOBAL(gUndoHistory);
    // Closed under the same name, so a pick that changes nothing leaves no step.
    history.OpenBlock("ClrChange");
    const float wanted[3] = {red, green, blue};
    for (size_t i = 0; i < 3 && i < group->mDims.size(); ++i) {
        Param& channel = group->mDims[i];
        // The stored value is narrowed to float before the test. A stored double 0.1 and a picked
        // 0.1f differ as doubles, and would otherwise set a key on a channel nobody changed.
        if (static_cast<float>(channel.ValueAt(t)) == wanted[i]) continue;
        channel.SetValueAtTime(t, wanted[i],
                               "FilterCtrl::" + source.GetName() + "::" + kBaseColorGroup +
                                   "::" + channel.GetName(),
                               type, ease);
    }
    history.CloseBlock("ClrChange");
}

MultiInputPanel_cls* SSAOBuffer_cls::CreatePanel(wxWindow* parent) {
    auto* panel = new MultiInputPanel_cls(parent, mSource.GetName(), 0);
    panel->Hide();
    panel->AddLineLabel(1, _("Type"));
    FilterPanelRows::AddChoice(*panel, mType, "", {_("Darken"), _("Lighten"), _("Both")});
    panel->AddLineLabel(2, _("Quality/Factor"));
    FilterPanelRows::AddNumber(*panel, mQuality, "", 1.0, kMaxQuality, 1.0);
    FilterPanelRows::AddNumber(*panel, mFactor, "", 0.0, 4.0, 1.0);
    panel->AddLineLabel(1, _("Sampling Radius"));
    FilterPanelRows::AddNumber(*panel, mRadius, "", 0.0, kMaxRadius, 0.0);
    panel->AddLineLabel(2, _("Color"));
    FilterPanelRows::AddNumber(*panel, mBaseColor, "", 0.0, 1.0, 0.1);
    // The page paints the button in the base colour and answers it with a
    // colour chooser for this filter.
    mColourRow = panel->AddBitmapButton(CommandId::kSSAOColour, " ", 30);
    // The button's event carries the filter's name.
    panel->GetRow(mColourRow).eventText = mSource.GetName();
    panel->BuildLayout();
    panel->Show();
    return panel;
}
