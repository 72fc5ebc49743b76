/*
 * Gives the property page its own copy of a focal blur filter's settings and the rows that edit
 * it. It declares no sync or apply method, so the general templates in clsfiltersection.h copy and
 * write back its settings.
 */
#include "panel/clsfocalblurbuffer.h"

#include <wx/intl.h>

#include "panel/clsfilterpanelrows.h"
#include "filter/clsfocalblur.h"
#include "panel/clsmultiinputpanel.h"

FocalBlurBuffer_cls::FocalBlurBuffer_cls(FocalBlur_cls& source) : FilterBase_cls(source), mSource(source) {
    // The settings must be registered before CopyValuesFrom() so that there are items to receive
    // the values.
    AddSettings(*this, "");
    CopyValuesFrom(source);
}

FocalBlurBuffer_cls::~FocalBlurBuffer_cls() {
    ClearItems();
}

MultiInputPanel_cls* FocalBlurBuffer_cls::CreatePanel(wxWindow* parent) {
    auto* panel = new MultiInputPanel_cls(parent, mSource.GetName(), 0);
    panel->Hide();
    panel->AddLineLabel(2, _("Quality"));
    FilterPanelRows::AddNumber(*panel, mQuality, "", 1.0, -1.0, 1.0);
    FilterPanelRows::AddChoice(*panel, mType, "", {_("Simple"), _("High Quality")});
    panel->AddLineLabel(1, _("Gamma Correction"));
    panel->AddInputRow(&mUseGamma, _("Use"));
    panel->BuildLayout();
    panel->Show();
    return panel;
}
