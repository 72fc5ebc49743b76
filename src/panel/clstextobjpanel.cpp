// The property section of a text object.
#include <wx/intl.h>
#include <wx/window.h>

#include "core/clscommandids.h"
#include "panel/clsmnumpainbase.h"
#include "panel/clsmultiinputpanel.h"
#include "sceneobj/object/clstextobj.h"
#include "panel/clstextobjpanel.h"
#include "sceneobj/object/clstextprop.h"

TextObjPage::TextObjPage(TextObj_cls& text) : ObjectPage(text), mObj(text) {}

// Keeps the indexes of the file label, text and scale rows for later calls. The closing
// UpdateTextPanelState call matches the fresh rows to the current external-link setting.
MultiInputPanel_cls* TextObjPage::CreateTextPanel(wxWindow* parent) {
    auto* panel = new MultiInputPanel_cls(parent, "Text", 0);
    TextProp_cls& prop = *mObj.mTextProp;
    panel->AddInputRow(&prop.mExternal, _("External Link"));
    // UpdateTextPanelState shows or hides this row and the two after it by offset, so a row
    // inserted here changes what it hides.
    mFileLine = panel->AddLineLabel(2, "");
    panel->AddInputRow(&prop.mPath, "");
    panel->AddButton(CommandId::kTextFile, "..", 30);
    panel->AddLineLabel(2, _("Text"));
    mTextRow = panel->AddInputRow(&prop.mText, _("Text"));
    panel->AddBitmapButton(CommandId::kTextFont, "Font", 24);
    mScaleRow = panel->AddInputRow(&prop.mScale, _("Scale"));
    panel->AddInputRow(&prop.mTracking, _("Auto Tracking"));
    panel->AddLineLabel(2, _("Option"));
    panel->AddInputRow(&mObj.mXRay, _("X-Ray"));
    panel->AddInputRow(&mObj.mDepthTest, _("Depth Test"));
    panel->BuildLayout();
    UpdateTextPanelState(*panel);
    return panel;
}

// With an external link the file rows show and the text row is disabled; without one it is the
// reverse. The result reports visibility changes only, since enabling controls needs no new
// layout.
bool TextObjPage::UpdateTextPanelState(MultiInputPanel_cls& panel) const {
    const bool external = mObj.mTextProp->mExternal.GetInt() != 0;
    bool changed = false;
    // Show stands before the "or" so that it still runs for later rows once one has changed.
    for (int row : {mFileLine, mFileLine + 1, mFileLine + 2})
        if (row >= 0 && static_cast<size_t>(row) < panel.GetRowCount())
            changed = panel.GetRow(row).Show(external) || changed;
    if (mTextRow >= 0 && static_cast<size_t>(mTextRow) < panel.GetRowCount())
        for (wxWindow* control : panel.GetRow(mTextRow).Controls())
            control->Enable(!external);
    if (changed) panel.Layout();
    return changed;
}

void TextObjPage::CreatePageSections(wxWindow* parent, std::vector<ObjectPageSection>& out) {
    MultiInputPanel_cls* panel = CreateTextPanel(parent);
    // mScaleRow is set by CreateTextPanel, so the panel has to be created before this entry is
    // filled.
    out.push_back({panel, "Text", {mScaleRow}});
}

// Shares the "Scale" key and item with ApplyPageValues; keep the two in step.
void TextObjPage::PullPageValues(double t) {
    mObj.mTextProp->StoreGroupText(t, "Scale", mObj.mTextProp->mScale);
}

// False both when there is no "Text" section and when no row changed visibility.
bool TextObjPage::UpdatePageRows(MNumPainBase_cls& sections) {
    MultiInputPanel_cls* panel = sections.FindSection("Text");
    return panel && UpdateTextPanelState(*panel);
}

void TextObjPage::ApplyPageValues() {
    mObj.mTextProp->SetScalarFromPanel(mObj.GetName(), "Scale", mObj.mTextProp->mScale);
}

// Leaves out untouched for other buttons. A stored path of "None" counts as no path, and the
// target points at the object's own path item.
bool TextObjPage::DescribeFileChoice(int buttonId, ObjectPageFileChoice& out) {
    if (buttonId != CommandId::kTextFile) return false;
    out.title = _("Select Text file");
    out.wildcard = "text|*.txt|*|*";
    const wxString path = mObj.mTextProp->mPath.GetValue();
    out.startPath = (!path.empty() && path != "None") ? path : wxString();
    out.target = &mObj.mTextProp->mPath;
    return true;
}

ConfItem* TextObjPage::FontItem(int buttonId) {
    return buttonId == CommandId::kTextFont ? &mObj.mTextProp->mFontDesc : nullptr;
}
