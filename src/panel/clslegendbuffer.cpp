/*
 * Gives the property page a working copy of a legend filter and builds the rows that edit it.
 * Construction registers the copy's own settings and then fills them from the source; the panel's
 * rows are bound to those settings, not to the source's. The source is held by reference and
 * supplies the panel's title and the name its buttons carry, so it must outlive this object.
 */
#include "panel/clslegendbuffer.h"

#include <wx/intl.h>

#include "core/clscommandids.h"
#include "filter/clslegend.h"
#include "panel/clsfilterpanelrows.h"
#include "panel/clsmultiinputpanel.h"
#include "widgetctrl/clsbitmappanel.h"

namespace {

// Does nothing when the row's control is missing or of another type; an empty disabled name leaves
// the disabled art as it is.
void SetArt(MultiInputPanel_cls& panel, int row, const wxString& art, const wxString& pressed,
            const wxString& disabled) {
    if (auto* button = dynamic_cast<BitmapPanel_cls*>(panel.GetRow(row).mainControl)) {
        button->SetImageNames(art, &pressed);
        if (!disabled.empty()) button->SetDisabledArt(disabled);
    }
}

} // namespace

LegendBuffer_cls::LegendBuffer_cls(Legend_cls& source) : FilterBase_cls(source), mSource(source) {
    // Registered before the copy, so that the items exist when the values arrive.
    AddSettings(*this, "");
    CopyValuesFrom(source);
}

LegendBuffer_cls::~LegendBuffer_cls() {
    // Runs while the settings members still exist: LegendSettings is the later base and is
    // destroyed before FilterBase_cls.
    ClearItems();
}

MultiInputPanel_cls* LegendBuffer_cls::CreatePanel(wxWindow* parent) {
    auto* panel = new MultiInputPanel_cls(parent, mSource.GetName(), 0);
    // Kept hidden until the layout and the icons are done, so the half-built rows and bare
    // captions do not show.
    panel->Hide();
    panel->AddLineLabel(3, _("Target"));
    // The page finds the filter of each button by its name.
    const int picker = panel->AddBitmapButton(CommandId::kObjectDropDown, "", 14);
    // An object-picker arrow, as every picker of the pages.
    panel->GetRow(picker).bitmapStyle = 0;
    panel->GetRow(picker).vCentre = 1;
    // The picker, clear and font buttons each carry this name; a new button that acts on the
    // filter needs it as well.
    panel->GetRow(picker).eventText = mSource.GetName();
    panel->AddInputRow(&mTarget, "");
    const int clear = panel->AddBitmapButton(CommandId::kLegendClearTarget, _("Clear"), 24);
    panel->GetRow(clear).eventText = mSource.GetName();
    panel->AddLineLabel(3, _("Time"));
    panel->AddInputRow(&mUseTime, _("Display"));
    panel->AddInputRow(&mFormatTime, "");
    const int font = panel->AddBitmapButton(CommandId::kLegendFont, _("Font"), 24);
    panel->GetRow(font).eventText = mSource.GetName();
    panel->AddLineLabel(2, _("Offset"));
    FilterPanelRows::AddNumber(*panel, mTimeOffsetX, "", 0.0, 1.0, 0.1);
    FilterPanelRows::AddNumber(*panel, mTimeOffsetY, "", 0.0, 1.0, 0.1);
    FilterPanelRows::AddNumber(*panel, mTimeScale, _("Scale"), 0.2, 4.0, 0.2);
    panel->AddLineLabel(1, _("Color Curve"));
    panel->AddInputRow(&mUseClrCurve, _("Display"));
    panel->AddLineLabel(2, _("Offset"));
    FilterPanelRows::AddNumber(*panel, mClrCurveOffsetX, "", 0.0, 1.0, 0.1);
    FilterPanelRows::AddNumber(*panel, mClrCurveOffsetY, "", 0.0, 1.0, 0.1);
    panel->AddLineLabel(2, _("Scale"));
    FilterPanelRows::AddNumber(*panel, mClrCurveScaleX, "", 0.2, 4.0, 0.1);
    FilterPanelRows::AddNumber(*panel, mClrCurveScaleY, "", 0.2, 4.0, 0.1);
    panel->AddLineLabel(2, _("Tics Font Size"));
    FilterPanelRows::AddNumber(*panel, mClrCurveTicFontSize, "", 0.0, 6.0, 3.0);
    FilterPanelRows::AddNumber(*panel, mClrCurveTicScale, "", 1.0, 4.0, 3.0);
    panel->BuildLayout();
    // The buttons exist only once the layout made them: without their icons
    // they would show their captions, which do not fit their width.
    SetArt(*panel, clear, "wxART_CLOSE_PANEL", "wxART_CLOSE_PANEL_P", "wxART_CLOSE_PANEL_D");
    // The font button gets no disabled art, unlike the clear button.
    SetArt(*panel, font, "wxART_FONT", "wxART_FONT_P", "");
    panel->Show();
    return panel;
}
