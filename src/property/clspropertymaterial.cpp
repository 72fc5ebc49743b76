#include "property/clspropertymaterial.h"

#include <vector>

#include <wx/log.h>
#include <wx/sizer.h>

#include "core/clsapphooks.h"
#include "core/clscommandids.h"
#include "core/clsundohistory.h"
#include "panel/clsmnumpainbase.h"
#include "panel/clsmultiinputpanel.h"
#include "panel/clsobjectpage.h"
#include "panel/clspanelkind.h"
#include "sceneobj/object/clscolorcurve.h"
#include "property/clsproperty.h"
#include "sceneobj/clssceneobj.h"
#include "sceneobj/clssceneobjctrl.h"
#include "sceneobj/dataviewer/clsparticle.h"
#include "sceneobj/object/clsmaterialparticle.h"
#include "timeline/clscolorcurveeditor.h"
#include "widgetctrl/clsbitmappanel.h"
#include "widgetctrl/clsclipboardtext.h"

// clang-format off
wxBEGIN_EVENT_TABLE(PropertyMaterial_cls, wxPanelEX)
    EVT_BUTTON(CommandId::kPinToggle, PropertyMaterial_cls::OnPin)
    EVT_BUTTON(CommandId::kObjectDropDown, PropertyMaterial_cls::OnPickObject)
    EVT_MENU_RANGE(CommandId::kPickerNext, CommandId::kPickerLast, PropertyMaterial_cls::OnObjectPicked)
    EVT_BUTTON(CommandId::kMaterialEmitColour, PropertyMaterial_cls::OnMaterialColour)
    EVT_BUTTON(CommandId::kMaterialDiffuseColour, PropertyMaterial_cls::OnMaterialColour)
    EVT_BUTTON(CommandId::kMaterialAmbientColour, PropertyMaterial_cls::OnMaterialColour)
    EVT_BUTTON(CommandId::kMaterialSpecularColour, PropertyMaterial_cls::OnMaterialColour)
    EVT_BUTTON(CommandId::kMaterialEditScript, PropertyMaterial_cls::OnEditDependScript)
    EVT_BUTTON(CommandId::kSendCurve, PropertyMaterial_cls::OnSendCurveToEditor)
    EVT_BUTTON(CommandId::kMaterialAdd, PropertyMaterial_cls::OnNewMaterial)
    EVT_BUTTON(CommandId::kMaterialDelete, PropertyMaterial_cls::OnDeleteMaterial)
    EVT_MENU(CommandId::kCopyColour, PropertyMaterial_cls::OnCopyColour)
    EVT_MENU(CommandId::kPasteColour, PropertyMaterial_cls::OnPasteColour)
    EVT_MENU(CommandId::kCopyColourCurve, PropertyMaterial_cls::OnCopyColorCurve)
    EVT_MENU(CommandId::kPasteColourCurve, PropertyMaterial_cls::OnPasteColorCurve)
wxEND_EVENT_TABLE()
    // clang-format on

    namespace {

    // The number of colour curves of a data object, 0 for any other.
    int CountCurves(SceneObj_cls * object) {
        auto* data = dynamic_cast<DataViewerBase_cls*>(object);
        int count = 0;
        while (data && data->GetColorCurve(count))
            ++count;
        return count;
    }

    int CountParticleMaterials(SceneObj_cls * object) {
        auto* particle = dynamic_cast<Particle_cls*>(object);
        return particle ? particle->CountMaterials() : 0;
    }

} // namespace

PropertyMaterial_cls::PropertyMaterial_cls(Property_cls* host)
    : wxPanelEX(host, wxID_ANY, wxDefaultPosition, wxDefaultSize, wxTAB_TRAVERSAL), PropertyBase_cls(host) {
    SetPanelKind(PanelKind_PROPERTY_MATERIAL, -1);
    SetName(PanelKindKey(PanelKind_PROPERTY_MATERIAL));
    SetClassName("PropertyMaterial_cls");
    StartLinkedPage(mSettings, "PropertyMaterial", this);
    SetSizer(mPageSizer);
    SetLink(ActiveObjectLink());
    BuildForObject();
}

PropertyMaterial_cls::~PropertyMaterial_cls() {
    ClearSectionPanel(this);
}

ObjectPage* PropertyMaterial_cls::CurrentPage() const {
    return PageOfLinkedObject(mPage);
}

void PropertyMaterial_cls::ClearPage() {
    ClearSectionPanel(this);
    mPage.reset();
    mBuiltMaterials = mBuiltCurves = -1;
}

bool PropertyMaterial_cls::SectionsMatch() const {
    SceneObj_cls* object = GetLinkedObject();
    return CountParticleMaterials(object) == mBuiltMaterials && CountCurves(object) == mBuiltCurves;
}

void PropertyMaterial_cls::BuildForObject() {
    Freeze();
    ClearPage();
    SceneObj_cls* object = GetLinkedObject();
    if (object) {
        SetMinSize(wxDefaultSize);
        mSectionPanel = MakeSectionPanel(this, 1);
        mPage = ObjectPage::Create(*object);
        std::vector<ObjectPageSection> sections;
        mPage->CreateMaterialSections(mSectionPanel, sections);
        for (const ObjectPageSection& s : sections)
            if (s.panel) mSectionPanel->AddSection(s.panel, mClosedSections, s.name, false, true);
        mSectionPanel->ApplySectionStates(false);
        auto* sizer = new wxBoxSizer(wxVERTICAL);
        mSectionPanel->BuildLayout(sizer);
        mSectionPanel->SetSizer(sizer);
        mPageSizer->Add(mSectionPanel, 0, wxEXPAND);
        mPage->UpdatePageRows(*mSectionPanel);
        mSectionPanel->RefreshValues();
        mPage->AfterPageRefresh(*mSectionPanel);
        mBuiltMaterials = CountParticleMaterials(object);
        mBuiltCurves = CountCurves(object);
    }
    Thaw();
    Layout();
    if (wxWindow* parent = GetParent()) {
        parent->Layout();
        parent->FitInside();
    }
}

void PropertyMaterial_cls::RefreshPage(const wxString& request) {
    if (request != GetName() && request != "ALL") return;
    ObjectPage* page = CurrentPage();
    // Materials and curves added or deleted, undo and redo reach the page here.
    if (!page || !SectionsMatch()) {
        BuildForObject();
        return;
    }
    if (!mSectionPanel) return;
    page->UpdatePageRows(*mSectionPanel);
    mSectionPanel->RefreshValues();
    page->AfterPageRefresh(*mSectionPanel);
}

void PropertyMaterial_cls::OnPickObject(wxCommandEvent&) {
    mPicker.Build(this, wxString(), "ALL", wxString());
}

void PropertyMaterial_cls::OnObjectPicked(wxCommandEvent& event) {
    const wxString name = mPicker.GetPickedPath(event.GetId());
    if (name.empty()) return;
    Property_cls* host = GetHost();
    if (host) CallAfter([host, name] { host->SelectObject(name); });
}

MaterialParticle_cls* PropertyMaterial_cls::MaterialOfButton(wxObject* button, int* index) const {
    auto* particle = dynamic_cast<Particle_cls*>(GetLinkedObject());
    if (!particle) return nullptr;
    // The section holding the button is named after its material's index.
    for (auto* w = dynamic_cast<wxWindow*>(button); w && w != this; w = w->GetParent()) {
        auto* section = dynamic_cast<MultiInputPanel_cls*>(w);
        if (!section) continue;
        long n = -1;
        if (!section->GetName().StartsWith("Material.") || !section->GetName().Mid(9).ToLong(&n))
            return nullptr;
        MaterialParticle_cls* material = particle->GetMaterial(static_cast<int>(n));
        if (material && index) *index = static_cast<int>(n);
        return material;
    }
    return nullptr;
}

ConfItem* PropertyMaterial_cls::ColourItemOfButton(wxObject* button, int id) const {
    MaterialParticle_cls* material = MaterialOfButton(button);
    if (!material) return nullptr;
    switch (id) {
    case CommandId::kMaterialEmitColour:
        return &material->mEmit;
    case CommandId::kMaterialDiffuseColour:
        return &material->mDiffuse;
    case CommandId::kMaterialAmbientColour:
        return &material->mAmbient;
    case CommandId::kMaterialSpecularColour:
        return &material->mSpecular;
    default:
        return nullptr;
    }
}

void PropertyMaterial_cls::OnMaterialColour(wxCommandEvent& event) {
    MaterialParticle_cls* material = MaterialOfButton(event.GetEventObject());
    ConfItem* item = ColourItemOfButton(event.GetEventObject(), event.GetId());
    SceneObj_cls* object = GetLinkedObject();
    if (!material || !item || !object) return;
    const std::vector<float> colour = PickColour(item->GetColour());
    if (colour.empty()) return;
    item->SetFloatVector(colour);
    ApplyMaterialColours(*material);
}

void PropertyMaterial_cls::ApplyMaterialColours(MaterialParticle_cls& material) {
    SceneObj_cls* object = GetLinkedObject();
    if (!object) return;
    // Every key the colour sets is one step of the history.
    UndoHistory_cls& history = *gUndoHistory;
    history.OpenBlock("ClrChange");
    material.LinkParamFields(object->GetName());
    history.CloseBlock("ClrChange");
    RefreshPage("ALL");
}

void PropertyMaterial_cls::OnCopyColour(wxCommandEvent& event) {
    if (ConfItem* item = ColourItemOfButton(event.GetEventObject(), event.GetInt()))
        WriteClipboardText("COLOR=" + item->GetValue() + "\n");
}

void PropertyMaterial_cls::OnPasteColour(wxCommandEvent& event) {
    MaterialParticle_cls* material = MaterialOfButton(event.GetEventObject());
    ConfItem* item = ColourItemOfButton(event.GetEventObject(), event.GetInt());
    if (!material || !item) return;
    const wxString text = ReadClipboardText();
    double rgb[3];
    wxString why;
    if (!ParsePastedColour(text, rgb, &why)) {
        if (text.StartsWith("COLOR=")) wxLogWarning("The pasted colour is not taken: %s.", why);
        return;
    }
    item->SetFloatVector(
        {static_cast<float>(rgb[0]), static_cast<float>(rgb[1]), static_cast<float>(rgb[2])});
    ApplyMaterialColours(*material);
}

ColorCurve_cls* PropertyMaterial_cls::CurveOfButton(wxObject* button) const {
    auto* face = dynamic_cast<BitmapPanel_cls*>(button);
    auto* data = dynamic_cast<DataViewerBase_cls*>(GetLinkedObject());
    if (!face || !face->mColorCurve || !data) return nullptr;
    // The button draws the very curve it stands for; it must still be the object's.
    for (int n = 0; ColorCurve_cls* curve = data->GetColorCurve(n); ++n)
        if (curve == face->mColorCurve) return curve;
    return nullptr;
}

void PropertyMaterial_cls::OnCopyColorCurve(wxCommandEvent& event) {
    if (ColorCurve_cls* curve = CurveOfButton(event.GetEventObject())) {
        wxString text;
        curve->WriteBlock(text);
        WriteClipboardText(text);
    }
}

bool PropertyMaterial_cls::PasteCurveText(wxObject* button, const wxString& text) {
    ColorCurve_cls* curve = CurveOfButton(button);
    if (!curve || text.empty()) return false;
    // ApplyText refuses a text without the block's header line, so a stray
    // sentence on the clipboard neither replaces the curve nor records a step.
    if (!curve->ApplyText(text, GetLinkedObject()->GetCommandPath())) {
        wxLogWarning("The pasted text holds no readable colour curve; the curve is kept.");
        return false;
    }
    RefreshPage("ALL");
    return true;
}

void PropertyMaterial_cls::OnPasteColorCurve(wxCommandEvent& event) {
    PasteCurveText(event.GetEventObject(), ReadClipboardText());
}

void PropertyMaterial_cls::OnEditDependScript(wxCommandEvent& event) {
    int index = -1;
    if (!MaterialOfButton(event.GetEventObject(), &index)) return;
    AppHooks::Broadcast("SelectExpression",
                        wxString::Format("SceneObjCtrl::Obj::%s::Material.%d::CustomDependScript",
                                         GetLinkedObject()->GetName(), index));
}

void PropertyMaterial_cls::OnSendCurveToEditor(wxCommandEvent& event) {
    auto* button = dynamic_cast<BitmapPanel_cls*>(event.GetEventObject());
    SceneObj_cls* object = GetLinkedObject();
    auto* data = dynamic_cast<DataViewerBase_cls*>(object);
    if (!button || !button->mColorCurve || !data) return;
    // The button draws the very curve it sends; it must still be the object's.
    for (int n = 0; ColorCurve_cls* curve = data->GetColorCurve(n); ++n)
        if (curve == button->mColorCurve) {
            AppHooks::Broadcast("SelectColorCurve",
                                ObjectLinkPath(object->GetName()) + "::" + curve->GetName());
            return;
        }
}

void PropertyMaterial_cls::OnNewMaterial(wxCommandEvent&) {
    if (auto* particle = dynamic_cast<Particle_cls*>(GetLinkedObject())) {
        particle->CommandNewMaterial();
        RefreshPage("ALL");
    }
}

void PropertyMaterial_cls::OnDeleteMaterial(wxCommandEvent&) {
    auto* particle = dynamic_cast<Particle_cls*>(GetLinkedObject());
    if (!particle || particle->CountMaterials() < 2) return;
    particle->CommandDeleteMaterial(particle->CountMaterials() - 1);
    RefreshPage("ALL");
}
