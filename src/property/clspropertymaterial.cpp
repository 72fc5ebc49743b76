/*
 * Shows and edits the material of the linked object: colours, shader, textures, colour curves and
 * links. BuildForObject takes the sections of the object's ObjectPage and adds "Coloring" and
 * "Shader" where they apply. Colour values travel through page-owned items: PullValues copies them
 * from the material at the current time, ApplyValues writes them back. Edits that add or remove
 * something go through the undo history or the ObjectPage and end in RebuildSoon, after which
 * RefreshPage compares counts and rebuilds if they differ.
 */
#include "property/clspropertymaterial.h"

#include <vector>

#include <wx/filedlg.h>
#include <wx/filefn.h>
#include <wx/intl.h>
#include <wx/log.h>
#include <wx/sizer.h>
#include <wx/stattext.h>
#include <wx/textctrl.h>

#include "core/clsapphooks.h"
#include "core/clscommandids.h"
#include "core/clsenumnametable.h"
#include "core/clsrequire.h"
#include "core/clsundohistory.h"
#include "panel/clsmnumpainbase.h"
#include "panel/clsmultiinputpanel.h"
#include "panel/clsmultiinputrow.h"
#include "panel/clsobjectpage.h"
#include "panel/clspanelkind.h"
#include "param/clsattribute.h"
#include "param/clsparamgroup.h"
#include "param/clstimectrl.h"
#include "property/clsproperty.h"
#include "sceneobj/clssceneobj.h"
#include "sceneobj/clssceneobjctrl.h"
#include "sceneobj/object/clscolorcurve.h"
#include "sceneobj/object/clsmaterial.h"
#include "core/clschoicevalues.h"
#include "timeline/clscolorcurveeditor.h"
#include "widgetctrl/clsbitmappanel.h"
#include "widgetctrl/clsclipboardtext.h"
#include "widgetctrl/clsfiledialogex.h"

// clang-format off
wxBEGIN_EVENT_TABLE(PropertyMaterial_cls, wxPanelEX)
    EVT_BUTTON(CommandId::kPinToggle, PropertyMaterial_cls::OnPin)
    EVT_BUTTON(CommandId::kObjectDropDown, PropertyMaterial_cls::OnPickObject)
    EVT_BUTTON(CommandId::kClearLink, PropertyMaterial_cls::OnClearLink)
    EVT_BUTTON(CommandId::kMaterialAdd, PropertyMaterial_cls::OnNewMaterial)
    EVT_BUTTON(CommandId::kColouringAmbient, PropertyMaterial_cls::OnColouringColour)
    EVT_BUTTON(CommandId::kColouringDiffuse, PropertyMaterial_cls::OnColouringColour)
    EVT_BUTTON(CommandId::kColouringSpecular, PropertyMaterial_cls::OnColouringColour)
    EVT_BUTTON(CommandId::kMaterialTextureFile, PropertyMaterial_cls::OnSelectTexture)
    EVT_BUTTON(CommandId::kMaterialTextureClear, PropertyMaterial_cls::OnClearTexture)
    EVT_BUTTON(CommandId::kClearLinkedVolume, PropertyMaterial_cls::OnClearLinkedVolume)
    EVT_BUTTON(CommandId::kSelectTexture, PropertyMaterial_cls::OnSelectParticleTexture)
    EVT_BUTTON(CommandId::kSelectTexture + 1, PropertyMaterial_cls::OnSelectParticleTexture)
    EVT_BUTTON(CommandId::kSelectTexture + 2, PropertyMaterial_cls::OnSelectParticleTexture)
    EVT_BUTTON(CommandId::kMaterialEditScript, PropertyMaterial_cls::OnEditDependScript)
    EVT_BUTTON(CommandId::kMaterialEmitColour, PropertyMaterial_cls::OnMaterialColour)
    EVT_BUTTON(CommandId::kMaterialDiffuseColour, PropertyMaterial_cls::OnMaterialColour)
    EVT_BUTTON(CommandId::kMaterialAmbientColour, PropertyMaterial_cls::OnMaterialColour)
    EVT_BUTTON(CommandId::kMaterialSpecularColour, PropertyMaterial_cls::OnMaterialColour)
    EVT_BUTTON(CommandId::kSendCurve, PropertyMaterial_cls::OnSendCurveToEditor)
    EVT_BUTTON(CommandId::kAddCurve, PropertyMaterial_cls::OnNewColorCurve)
    EVT_BUTTON(CommandId::kDeleteCurve, PropertyMaterial_cls::OnDeleteColorCurve)
    EVT_BUTTON(CommandId::kAddTexture, PropertyMaterial_cls::OnAddTextureSlot)
    EVT_BUTTON(CommandId::kDeleteTexture, PropertyMaterial_cls::OnRemoveTextureSlot)
    EVT_BUTTON(CommandId::kMaterialDelete, PropertyMaterial_cls::OnDeleteMaterial)
    EVT_MENU_RANGE(CommandId::kPickerNext, CommandId::kPickerLast, PropertyMaterial_cls::OnObjectPicked)
    EVT_MENU(CommandId::kCopyColour, PropertyMaterial_cls::OnCopyColour)
    EVT_MENU(CommandId::kPasteColour, PropertyMaterial_cls::OnPasteColour)
    EVT_MENU(CommandId::kCopyColourCurve, PropertyMaterial_cls::OnCopyColorCurve)
    EVT_MENU(CommandId::kPasteColourCurve, PropertyMaterial_cls::OnPasteColorCurve)
wxEND_EVENT_TABLE()
// clang-format on

namespace {

void CloseArt(MultiInputPanel_cls* panel, int index, int margin) {
    // Rows that do not exist, or whose control is not a BitmapPanel_cls, are passed over.
    if (!ValidRow(panel, index)) return;
    if (auto* button = dynamic_cast<BitmapPanel_cls*>(panel->GetRow(index).mainControl)) {
        const wxString pressed = "wxART_CLOSE_PANEL_P";
        button->SetImageNames("wxART_CLOSE_PANEL", &pressed);
        button->SetDisabledArt("wxART_CLOSE_PANEL_D");
        button->mMargin = wxSize(margin, margin);
        button->Refresh();
    }
}

// The group's values at time t into the item, as its text.
void PullGroup(Attribute_cls& attribute, const char* group, ConfItem& item, double t) {
    // A missing group leaves the item untouched, so it keeps its default or the value pulled last.
    if (ParamGroup* g = attribute.FindParamGroup(group)) item.SetValue(g->EvaluateText(t, true));
}

void SetButtonColour(MultiInputPanel_cls* panel, int index, const wxColour& colour) {
    if (!ValidRow(panel, index)) return;
    MultiInputRow& row = panel->GetRow(index);
    row.SetBackgroundColour(colour);
    // The row takes the colour, but its control has to be told to repaint before the change shows.
    if (row.mainControl) row.mainControl->Refresh();
}

} // namespace

PropertyMaterial_cls::PropertyMaterial_cls(Property_cls* host)
    : wxPanelEX(host, wxID_ANY, wxDefaultPosition, wxDefaultSize, wxTAB_TRAVERSAL), PropertyBase_cls(host) {
    SetPanelKind(PanelKind_PROPERTY_MATERIAL, -1);
    SetName(PanelKindKey(PanelKind_PROPERTY_MATERIAL));
    SetClassName("PropertyMaterial_cls");
    StartLinkedPage(mSettings, "PropertyMaterial", this);
    // These values stand until a material that has the group of that name is pulled.
    mShininess.SetKeyAndValue("Shininess=", "24");
    mAlpha.SetKeyAndValue("Alpha=", "1");
    mStrength.SetKeyAndValue("Strength=", "1");
    mNoLink.SetKeyAndValue("Link=", "None");
    // mNoLink has its value by now, as the link row is bound to it. The panel must also exist
    // before BuildForObject, which puts the object's link item into that row.
    BuildLinkPanel();
    mPageSizer->Add(mLinkPanel, 0, wxEXPAND);
    SetSizer(mPageSizer);
    SetLink(ActiveObjectLink());
    BuildForObject();
}

PropertyMaterial_cls::~PropertyMaterial_cls() {
    // The rows are bound to members such as mAmbient, so the panel is destroyed here, before those
    // members go. The wxPanelEX destructor runs after them.
    ClearSectionPanel(this);
}

ObjectPage* PropertyMaterial_cls::CurrentPage() const {
    return PageOfLinkedObject(mPage);
}

// Made once and kept for the life of the page, unlike the section panel. The link row changes its
// item instead: mNoLink while there is no link, the object's own item after a build that finds
// one.
void PropertyMaterial_cls::BuildLinkPanel() {
    mLinkPanel = new MultiInputPanel_cls(this, "PropertyMaterialLink", 0);
    mLinkPanel->labelWidth = 80;
    mLinkPanel->AddLineLabel(3, _("Link"));
    const int picker = mLinkPanel->AddBitmapButton(CommandId::kObjectDropDown, "", 14);
    mLinkPanel->GetRow(picker).bitmapStyle = 0;
    // The same word is the tag OnObjectPicked tests for; the two must stay equal.
    mLinkPanel->GetRow(picker).eventText = "Link";
    mLinkInputRow = mLinkPanel->AddInputRow(&mNoLink, "");
    mLinkClearRow = mLinkPanel->AddBitmapButton(CommandId::kClearLink, _("Clear"), 24);
    mLinkPanel->BuildLayout();
    CloseArt(mLinkPanel, mLinkClearRow, 4);
    mLinkPanel->AddChangeHook(this, &HookItem_cls::OnHook1, wxEVT_TEXT_ENTER, -1, mLinkPanel->GetName());
    mLinkPanel->GetRow(mLinkInputRow).Show(false);
    mLinkPanel->GetRow(mLinkClearRow).Show(false);
}

MultiInputPanel_cls* PropertyMaterial_cls::BuildColoringSection(bool light) {
    // Bound to page-owned items: the hook writes them into the groups as
    // keys, so the rows themselves record nothing.
    auto* panel = new MultiInputPanel_cls(mSectionPanel, "Coloring", 1);
    panel->labelWidth = 80;
    const wxString labels[3] = {_("Ambient"), _("Diffuse"), _("Specular")};
    ConfItem* items[3] = {&mAmbient, &mDiffuse, &mSpecular};
    // The three button ids follow each other in the order ambient, diffuse, specular, and
    // ColourItemOfButton relies on that order. The row numbers are kept so that UpdateSwatches can
    // find the buttons again.
    for (int i = 0; i < 3; ++i) {
        panel->AddLineLabel(2, labels[i]);
        panel->SetNextRange(0, 1, 0.1);
        panel->AddInputRow(items[i], "");
        panel->pendingMenu = 0;
        mRows.colourButton[i] = panel->AddBitmapButton(CommandId::kColouringAmbient + i, "", 30);
    }
    mRows.alphaShine = panel->AddLineLabel(2, _("Alpha/Shine"));
    panel->SetNextRange(0, 127, 0.2);
    panel->AddInputRow(&mAlpha, "");
    panel->SetNextRange(0, 127, 50);
    panel->AddInputRow(&mShininess, "");
    panel->pendingStep = 0.1;
    mRows.strength = panel->AddInputRow(&mStrength, _("Strength"));
    panel->BuildLayout();
    // Both rows are built for either case and one is hidden: a light shows its strength, a surface
    // its alpha and shininess.
    panel->GetRow(mRows.strength).Show(light);
    panel->GetRow(mRows.alphaShine).Show(!light);
    panel->AddChangeHook(this, &HookItem_cls::OnHook2, wxEVT_TEXT_ENTER, -1, panel->GetName());
    return panel;
}

// Unlike the Coloring rows, these are bound directly to the material's own items, so the panel
// must not be used once the material is deleted; SectionsMatch checks for that before a refresh.
MultiInputPanel_cls* PropertyMaterial_cls::BuildShaderSection(Material_cls& material, bool heightField) {
    auto* panel = new MultiInputPanel_cls(mSectionPanel, "Shader", 0);
    panel->labelWidth = 100;
    const EnumNameTable_cls& names = REQUIRE_GLOBAL(gEnumNameTable);
    panel->AddLineLabel(2, _("Shader"));
    // A height field has no shader type to choose and gets the Flat box in that place. For other
    // kinds Flat is a row of its own, whose number is kept because the type decides whether it
    // shows.
    if (heightField) {
        panel->AddInputRow(&material.mShaderFlat, _("Flat"));
    } else {
        panel->AppendTexts(7, names.GetNames("ShaderObject"));
        panel->AddInputRow(&material.mShaderType, "");
    }
    panel->AppendTexts(3, names.GetNames("ShaderDissolve"));
    panel->AddInputRow(&material.mShaderDissolve, "");
    if (!heightField) mRows.flat = panel->AddInputRow(&material.mShaderFlat, _("Flat"));
    mRows.toon = panel->AddLineLabel(2, _("Threshold/Bold"));
    panel->SetNextRange(0, 1, 0.1);
    panel->AddInputRow(&material.mToonThreshold, "");
    panel->SetNextRange(0, 1, 0.1);
    panel->AddInputRow(&material.mToonBoldness, "");
    mRows.volume = panel->AddLineLabel(3, _("VolumeBox"));
    const int picker = panel->AddBitmapButton(CommandId::kObjectDropDown, "", 14);
    panel->GetRow(picker).bitmapStyle = 0;
    // OnObjectPicked compares the tag with this word to aim the choice at mLinkedVolume.
    panel->GetRow(picker).eventText = "LinkedVolume";
    mRows.volumeInput = panel->AddInputRow(&material.mLinkedVolume, "");
    const int clear = panel->AddBitmapButton(CommandId::kClearLinkedVolume, _("Clear"), 24);
    mRows.ignoreAlpha = panel->AddInputRow(&material.mOption.mIgnoreAlphaForCR, _("Ignore Alpha"));
    panel->BuildLayout();
    CloseArt(panel, clear, 4);
    panel->AddChangeHook(this, &HookItem_cls::OnHook1, wxEVT_COMBOBOX, -1, panel->GetName());
    return panel;
}

ConfItem* PropertyMaterial_cls::LinkItemOf() const {
    ObjectPage* page = CurrentPage();
    // Null covers two cases that callers treat alike: no page that fits the object, or a kind
    // without a link.
    return page ? page->MaterialLinkItem() : nullptr;
}

void PropertyMaterial_cls::ClearPage() {
    if (mLinkPanel && ValidRow(mLinkPanel, mLinkInputRow)) {
        // The link panel outlives the object, so its row must let go of the object's item here, or
        // later refreshes would read an item that may be gone.
        mLinkPanel->GetRow(mLinkInputRow).item = &mNoLink;
        mLinkPanel->GetRow(mLinkInputRow).Show(false);
        mLinkPanel->GetRow(mLinkClearRow).Show(false);
        mLinkPanel->Layout();
    }
    ClearSectionPanel(this);
    mPage.reset();
    // The numbers belong to rows of the panel just destroyed.
    mRows = Rows();
    // -1 is no real count, so nothing matches until the next build stores the counts.
    mBuiltMaterials = mBuiltCurves = mBuiltTextureSlots = -1;
}

bool PropertyMaterial_cls::SectionsMatch() const {
    // The counts are those stored at the end of the last build: with 2 curves built and 1 left
    // after an undo, the page has to be rebuilt. The link panel is asked separately because it is
    // not part of mSectionPanel.
    ObjectPage* page = CurrentPage();
    // A material or curve deleted and another made in its place keeps the
    // counts: the rows of the deleted one tell.
    return page && page->CountMaterials() == mBuiltMaterials && page->CountColorCurves() == mBuiltCurves &&
           page->CountTextureSlots() == mBuiltTextureSlots && !SectionsHoldDeletedData() &&
           !(mLinkPanel && mLinkPanel->HoldsDeletedData());
}

void PropertyMaterial_cls::BuildForObject() {
    Freeze();
    ClearPage();
    SceneObj_cls* object = GetLinkedObject();
    if (object) {
        SetMinSize(wxDefaultSize);
        mSectionPanel = MakeSectionPanel(this, 1);
        mPage = ObjectPage::Create(*object);
        // Has to follow the creation of mPage, since PullValues works through CurrentPage and
        // returns early without it. The page's items then hold current values before rows are
        // bound to them.
        PullValues();
        std::vector<ObjectPageSection> sections;
        mPage->CreateMaterialSections(mSectionPanel, sections);
        Material_cls* surface = SurfaceMaterialOf(*object);
        const bool light = mPage->ColouringIsLight();
        // Coloring goes in front of whatever the kind supplied.
        if (surface || light)
            sections.insert(sections.begin(), {BuildColoringSection(light), "Coloring", {}});
        const ObjectPage::ShaderRows shaderRows = mPage->MaterialShaderRows();
        if (surface && shaderRows != ObjectPage::ShaderRows::None) {
            // Just before the options, or last.
            auto at = sections.begin();
            // With Coloring, Texture and Option present, Shader lands third and Option moves to
            // fourth; without Option it is appended.
            while (at != sections.end() && at->name != "Option")
                ++at;
            sections.insert(at,
                            {BuildShaderSection(*surface, shaderRows == ObjectPage::ShaderRows::HeightField),
                             "Shader",
                             {}});
        }
        for (const ObjectPageSection& s : sections) {
            // A kind may list a section without a panel; there is nothing to add or hook then.
            if (!s.panel) continue;
            mSectionPanel->AddSection(s.panel, mClosedSections, s.name, false, true);
            // Rows bound to the materials' text fields are written as keys.
            if (mPage->MaterialSectionIsMirrored(s.name))
                s.panel->AddChangeHook(this, &HookItem_cls::OnHook2, wxEVT_TEXT_ENTER, -1, s.name);
            // A typed texture path shows or hides the rows that need an image.
            if (s.name == "Texture")
                s.panel->AddChangeHook(this, &HookItem_cls::OnHook1, wxEVT_TEXT_ENTER, -1, s.name);
            // The choice in this list decides which rows of the section are of use, so a change
            // has to update their visibility.
            if (s.name == "StreamlineShader")
                s.panel->AddChangeHook(this, &HookItem_cls::OnHook1, wxEVT_COMBOBOX, -1, s.name);
        }
        // The row now points into the object itself and keeps doing so until ClearPage puts
        // mNoLink back.
        if (ConfItem* link = LinkItemOf()) {
            MultiInputRow& input = mLinkPanel->GetRow(mLinkInputRow);
            input.item = link;
            input.RefreshValue();
            input.Show(true);
            mLinkPanel->GetRow(mLinkClearRow).Show(true);
            mLinkPanel->Layout();
        }
        mSectionPanel->ApplySectionStates(false);
        auto* sizer = new wxBoxSizer(wxVERTICAL);
        mSectionPanel->BuildLayout(sizer);
        mSectionPanel->SetSizer(sizer);
        mPageSizer->Add(mSectionPanel, 0, wxEXPAND);
        mPage->UpdatePageRows(*mSectionPanel);
        UpdateRowVisibility();
        // AfterPageRefresh and the swatches follow RefreshValues here and in RefreshPage alike;
        // keep that order in both places.
        mSectionPanel->RefreshValues();
        mPage->AfterPageRefresh(*mSectionPanel);
        UpdateSwatches();
        // Stored once the sections stand, as the state SectionsMatch compares with at the next
        // refresh.
        mBuiltMaterials = mPage->CountMaterials();
        mBuiltCurves = mPage->CountColorCurves();
        mBuiltTextureSlots = mPage->CountTextureSlots();
    }
    Thaw();
    Layout();
    if (wxWindow* parent = GetParent()) {
        parent->Layout();
        parent->FitInside();
    }
}

void PropertyMaterial_cls::RebuildSoon() {
    // Several requests before the queued call runs end in one refresh.
    if (mRebuildPending) return;
    mRebuildPending = true;
    // Button handlers call this, and a rebuild destroys the section that holds their button.
    // Queued, it runs after the handler has returned.
    CallAfter([this] {
        // Cleared before the refresh, so a request made during it queues another one instead of
        // being lost.
        mRebuildPending = false;
        RefreshPage("ALL");
    });
}

void PropertyMaterial_cls::RefreshPage(const wxString& request) {
    if (request != GetName() && request != "ALL") return;
    ObjectPage* page = CurrentPage();
    // Materials, curves and texture slots added or deleted, undo and redo
    // reach the page here.
    if (!page || !SectionsMatch()) {
        // The build already pulls the values and updates rows and swatches, so nothing is left to
        // do after it.
        BuildForObject();
        return;
    }
    if (!mSectionPanel) return;
    // Comes before the rows are refreshed, because the Coloring rows show the page's items and not
    // the material itself.
    PullValues();
    UpdateRowVisibility();
    page->UpdatePageRows(*mSectionPanel);
    mLinkPanel->RefreshValues();
    mSectionPanel->RefreshValues();
    page->AfterPageRefresh(*mSectionPanel);
    UpdateSwatches();
}

void PropertyMaterial_cls::UpdateRowVisibility() {
    SceneObj_cls* object = GetLinkedObject();
    ObjectPage* page = CurrentPage();
    if (!object || !page || !mSectionPanel) return;
    bool changed = false;
    if (MultiInputPanel_cls* shader = mSectionPanel->FindSection("Shader")) {
        if (Material_cls* material = SurfaceMaterialOf(*object)) {
            const long long t = material->mShaderType.GetInt();
            const bool heightField = page->MaterialShaderRows() == ObjectPage::ShaderRows::HeightField;
            // Type 3 shows both Flat and the threshold row, types 2 and 4 show Flat alone, and
            // type 6 shows the volume link and Ignore Alpha. A height field shows Flat and hides
            // the other three.
            const bool flat = heightField || t == 2 || t == 3 || t == 4;
            bool here = ShowRow(shader, mRows.flat, flat);
            // The |= form makes each call run. With || the later rows would keep their old state
            // as soon as one row had changed.
            here |= ShowRow(shader, mRows.toon, !heightField && t == 3);
            here |= ShowRow(shader, mRows.volume, !heightField && t == 6);
            here |= ShowRow(shader, mRows.ignoreAlpha, !heightField && t == 6);
            if (here) shader->Layout();
            changed |= here;
        }
    }
    changed |= page->UpdateMaterialRows(*mSectionPanel);
    // Layout goes from the inside out, section panel, page, parent, and is skipped when no row
    // changed.
    if (changed) {
        mSectionPanel->Layout();
        Layout();
        if (wxWindow* parent = GetParent()) parent->Layout();
    }
}

void PropertyMaterial_cls::PullValues() {
    SceneObj_cls* object = GetLinkedObject();
    ObjectPage* page = CurrentPage();
    // Pages can be built before the time control exists; the items then keep the values they have.
    if (!object || !page || !gTimeCtrl) return;
    const double t = REQUIRE_GLOBAL(gTimeCtrl).GetCurrentTime(false);
    // True means the kind filled its own fields, and the groups below are not read.
    if (page->PullMaterialFields(t)) return;
    Attribute_cls* material = object->GetMaterial();
    // What remains concerns lights and objects with a surface material; for others the items stay
    // as they are.
    if (!material || (!page->ColouringIsLight() && !SurfaceMaterialOf(*object))) return;
    PullGroup(*material, "Ambient", mAmbient, t);
    PullGroup(*material, "Diffuse", mDiffuse, t);
    PullGroup(*material, "Specular", mSpecular, t);
    PullGroup(*material, "Strength", mStrength, t);
    // Shininess is read only together with Alpha. ApplyValues uses the same test, so the two
    // methods must change together.
    if (material->FindParamGroup("Alpha")) {
        PullGroup(*material, "Shininess", mShininess, t);
        PullGroup(*material, "Alpha", mAlpha, t);
    }
}

// Writes the whole set of values, not just the edited one. An item that is out of date would
// therefore overwrite a newer value in the material, which is why the colour handlers pull first.
void PropertyMaterial_cls::ApplyValues(bool asBlock) {
    SceneObj_cls* object = GetLinkedObject();
    if (!object) return;
    const wxString name = object->GetName();
    UndoHistory_cls& history = REQUIRE_GLOBAL(gUndoHistory);
    // Puts whatever the writes below record into one block. No return may be added before
    // CloseBlock, or the block would stay open.
    if (asBlock) history.OpenBlock("ClrChange");
    Attribute_cls* material = object->GetMaterial();
    ObjectPage* page = CurrentPage();
    // The condition does the work: ApplyMaterialFields writes the fields of kinds that have their
    // own and returns true, which skips the groups.
    if (page && page->ApplyMaterialFields()) {
        // The kind wrote its own sections' fields.
    } else if (page && material && (page->ColouringIsLight() || SurfaceMaterialOf(*object))) {
        material->SetVector3FromPanel(name, "Ambient", mAmbient);
        material->SetVector3FromPanel(name, "Diffuse", mDiffuse);
        material->SetVector3FromPanel(name, "Specular", mSpecular);
        if (material->FindParamGroup("Alpha")) {
            material->SetScalarFromPanel(name, "Shininess", mShininess);
            material->SetScalarFromPanel(name, "Alpha", mAlpha);
        }
        // Strength has a test of its own because a material may lack that group.
        if (material->FindParamGroup("Strength")) material->SetScalarFromPanel(name, "Strength", mStrength);
    }
    if (asBlock) history.CloseBlock("ClrChange");
    AppHooks::PostRequest("VIEW3D");
}

void PropertyMaterial_cls::UpdateSwatches() {
    ObjectPage* page = CurrentPage();
    if (!page || !mSectionPanel) return;
    // Kinds with their own colour buttons paint them here and return true; the three Coloring
    // buttons are left for the others.
    if (page->UpdateMaterialSwatches(*mSectionPanel)) return;
    if (MultiInputPanel_cls* coloring = mSectionPanel->FindSection("Coloring")) {
        const ConfItem* items[3] = {&mAmbient, &mDiffuse, &mSpecular};
        for (int i = 0; i < 3; ++i)
            SetButtonColour(coloring, mRows.colourButton[i], items[i]->GetColour());
    }
}

void PropertyMaterial_cls::OnRowsChanged(wxCommandEvent&) {
    UpdateRowVisibility();
    Layout();
}

void PropertyMaterial_cls::OnValuesEntered(wxCommandEvent&) {
    // No PullValues before this: it would replace the value just typed with the one still stored
    // in the material.
    ApplyValues(false);
    UpdateSwatches();
}

// ---------------------------------------------------------------- picker and links

void PropertyMaterial_cls::OnPickObject(wxCommandEvent& event) {
    SceneObj_cls* object = GetLinkedObject();
    // The drop-down buttons share one command id and differ in the event's string: it is empty for
    // the header, and "Link" or "LinkedVolume" for the two link rows.
    const wxString tag = event.GetString();
    if (tag.empty() || !object) {
        // The header's drop-down chooses the object the page shows.
        mPicker.Build(this, wxString(), "ALL", wxString());
        return;
    }
    ObjectPage* page = CurrentPage();
    // The tag comes back as mPicker.purpose when an entry is chosen. The kind names which objects
    // the menu offers, with "SOLID" when there is no page to ask.
    mPicker.Build(this, tag, page ? page->MaterialLinkList() : wxString("SOLID"), object->GetName());
}

void PropertyMaterial_cls::OnObjectPicked(wxCommandEvent& event) {
    const wxString name = mPicker.GetPickedPath(event.GetId());
    if (name.empty()) return;
    const wxString tag = mPicker.purpose;
    if (tag.empty()) {
        Property_cls* host = GetHost();
        // Deferred because the selection rebuilds this page while its menu event is still being
        // handled.
        if (host) CallAfter([host, name] { host->SelectObject(name); });
        return;
    }
    // A link picked for an object that went while the menu was open has
    // nowhere to go.
    SceneObj_cls* object = GetLinkedObject();
    if (!object) return;
    ConfItem* target = nullptr;
    if (tag == "LinkedVolume") {
        // The target is looked up at the moment of choice, not remembered from when the menu was
        // opened.
        if (Material_cls* material = SurfaceMaterialOf(*object)) target = &material->mLinkedVolume;
    } else if (tag == "Link") {
        target = LinkItemOf();
    }
    // Reached with null when the object has no surface material, its kind has no link, or the tag
    // is neither of the two.
    if (!target) return;
    target->SetValueUndoable(name);
    RebuildSoon();
}

void PropertyMaterial_cls::OnClearLink(wxCommandEvent&) {
    // While the row is bound to mNoLink there is no link of the object to clear.
    if (!GetLinkedObject() || mLinkPanel->GetRow(mLinkInputRow).item == &mNoLink) return;
    mLinkPanel->SetRowValue(mLinkInputRow, "None");
    RebuildSoon();
}

void PropertyMaterial_cls::OnClearLinkedVolume(wxCommandEvent&) {
    MultiInputPanel_cls* shader = mSectionPanel ? mSectionPanel->FindSection("Shader") : nullptr;
    // The Shader section may be missing, so shader can be null here; ValidRow has to run before
    // the row is used.
    if (!GetLinkedObject() || !ValidRow(shader, mRows.volumeInput)) return;
    shader->SetRowValue(mRows.volumeInput, "None");
    RebuildSoon();
}

// ---------------------------------------------------------------- colours

ConfItem* PropertyMaterial_cls::ColourItemOfButton(wxObject* button, int id) const {
    SceneObj_cls* object = GetLinkedObject();
    if (!object) return nullptr;
    switch (id) {
    case CommandId::kColouringAmbient:
        // The method is const, but its callers write the chosen colour into the item, hence the
        // cast here and in the next two cases.
        return &const_cast<PropertyMaterial_cls*>(this)->mAmbient;
    case CommandId::kColouringDiffuse:
        return &const_cast<PropertyMaterial_cls*>(this)->mDiffuse;
    case CommandId::kColouringSpecular:
        return &const_cast<PropertyMaterial_cls*>(this)->mSpecular;
    default:
        break;
    }
    ObjectPage* page = CurrentPage();
    // Buttons outside Coloring belong to the kind, which finds the item from the material's index
    // and the button's id. The index is -1 when the button is in no numbered material section.
    return page ? page->MaterialColourItem(MaterialIndexOfButton(button), id) : nullptr;
}

void PropertyMaterial_cls::ApplyColours() {
    // The order matters: RefreshPage pulls the stored values into the items, so refreshing first
    // would discard the new colour before it was written.
    ApplyValues(true);
    RefreshPage("ALL");
}

void PropertyMaterial_cls::OnColouringColour(wxCommandEvent& event) {
    // The colours as they are now: an undo may have changed them since the
    // last refresh, and every material's fields are written back.
    PullValues();
    ConfItem* item = ColourItemOfButton(event.GetEventObject(), event.GetId());
    if (!item) return;
    const std::vector<float> colour = PickColour(item->GetColour());
    // An empty list means the user cancelled; neither the item nor the history is touched.
    if (colour.empty()) return;
    item->SetFloatVector(colour);
    ApplyColours();
}

void PropertyMaterial_cls::OnMaterialColour(wxCommandEvent& event) {
    OnColouringColour(event);
}

void PropertyMaterial_cls::OnCopyColour(wxCommandEvent& event) {
    // The event's id is the menu command here, so the id of the button under the menu comes from
    // GetInt(). OnPasteColour reads it the same way.
    if (ConfItem* item = ColourItemOfButton(event.GetEventObject(), event.GetInt()))
        WriteClipboardText("COLOR=" + item->GetValue() + "\n");
}

void PropertyMaterial_cls::OnPasteColour(wxCommandEvent& event) {
    // ApplyColours writes the other colours back along with the pasted one, so they must be
    // current first.
    PullValues();
    ConfItem* item = ColourItemOfButton(event.GetEventObject(), event.GetInt());
    if (!item) return;
    const wxString text = ReadClipboardText();
    double rgb[3];
    wxString why;
    if (!ParsePastedColour(text, rgb, &why)) {
        // The warning is kept for text that claims to be a colour by starting with "COLOR="; other
        // clipboard text is ignored without a message.
        if (text.StartsWith("COLOR=")) wxLogWarning("The pasted colour is not taken: %s.", why);
        return;
    }
    item->SetFloatVector(
        {static_cast<float>(rgb[0]), static_cast<float>(rgb[1]), static_cast<float>(rgb[2])});
    ApplyColours();
}

// ---------------------------------------------------------------- textures

void PropertyMaterial_cls::OnSelectTexture(wxCommandEvent&) {
    SceneObj_cls* object = GetLinkedObject();
    MultiInputPanel_cls* section = mSectionPanel ? mSectionPanel->FindSection("Texture") : nullptr;
    ObjectPage* page = CurrentPage();
    MaterialTexture_cls* texture = object && page ? page->MaterialSectionTexture() : nullptr;
    if (!section || !texture) return;
    // The row is found by the item it is bound to, so it does not depend on where the section
    // places it.
    const int row = section->RowOfItem(&texture->mTexturePath);
    FileDialogEX& files = REQUIRE_GLOBAL(gFileDialogEX);
    // Create comes last in the test, so a missing row or a dialog already showing returns before
    // anything is created that Finish would have to close.
    if (row < 0 || files.showing || !files.Create(this, 1)) return;
    files.dialog->SetMessage(_("Select Texture"));
    files.SetWildcard("IMAGE");
    // An OK without a chosen file leaves the path as it is.
    if (files.RunModal() == wxID_OK && !files.GetPath().empty()) section->SetRowValue(row, files.GetPath());
    // Runs after OK and cancel alike, to pair with Create.
    files.Finish();
    RefreshPage("ALL");
}

void PropertyMaterial_cls::OnClearTexture(wxCommandEvent&) {
    SceneObj_cls* object = GetLinkedObject();
    MultiInputPanel_cls* section = mSectionPanel ? mSectionPanel->FindSection("Texture") : nullptr;
    ObjectPage* page = CurrentPage();
    MaterialTexture_cls* texture = object && page ? page->MaterialSectionTexture() : nullptr;
    if (!section || !texture) return;
    // Set through the row, as in OnSelectTexture; "None" stands for no texture.
    section->SetRowValue(section->RowOfItem(&texture->mTexturePath), "None");
    RefreshPage("ALL");
}

void PropertyMaterial_cls::OnSelectParticleTexture(wxCommandEvent& event) {
    ObjectPage* page = CurrentPage();
    MultiInputPanel_cls* section = mSectionPanel ? mSectionPanel->FindSection("Material.Common") : nullptr;
    // The distance from kSelectTexture is the slot: kSelectTexture + 2 gives slot 2. The event
    // table binds three such ids, 0 to 2.
    ConfItem* path = page ? page->TextureSlotItem(event.GetId() - CommandId::kSelectTexture) : nullptr;
    if (!section || !path) return;
    const int row = section->RowOfItem(path);
    FileDialogEX& files = REQUIRE_GLOBAL(gFileDialogEX);
    // The dialog is shared with the other texture button, so one that is already showing stops
    // this call as well.
    if (row < 0 || files.showing || !files.Create(this, 1)) return;
    files.dialog->SetMessage(_("Select Texture"));
    files.SetWildcard("IMAGE");
    if (files.RunModal() == wxID_OK && !files.GetPath().empty()) section->SetRowValue(row, files.GetPath());
    files.Finish();
    RefreshPage("ALL");
}

void PropertyMaterial_cls::OnAddTextureSlot(wxCommandEvent& event) {
    RunMaterialCommand(event);
}

void PropertyMaterial_cls::OnRemoveTextureSlot(wxCommandEvent& event) {
    RunMaterialCommand(event);
}

void PropertyMaterial_cls::RunMaterialCommand(wxCommandEvent& event) {
    ObjectPage* page = CurrentPage();
    // Adding, deleting and script editing all pass through here: the kind tells the commands apart
    // by id and returns true when the page has to be refreshed.
    if (page && page->RunMaterialCommand(event.GetId(), MaterialIndexOfButton(event.GetEventObject())))
        RebuildSoon();
}

// ---------------------------------------------------------------- materials

int PropertyMaterial_cls::MaterialIndexOfButton(wxObject* button) const {
    // The section holding the button is named after its material's index.
    for (auto* w = dynamic_cast<wxWindow*>(button); w && w != this; w = w->GetParent()) {
        auto* section = dynamic_cast<MultiInputPanel_cls*>(w);
        // The button may sit inside other windows, so the climb goes on until the first
        // MultiInputPanel_cls; that one decides.
        if (!section) continue;
        long n = -1;
        // "Material." has 9 characters, so "Material.12" leaves "12" and gives 12.
        // "Material.Common" starts the same way but holds no number and gives -1, as does
        // "Coloring".
        if (!section->GetName().StartsWith("Material.") || !section->GetName().Mid(9).ToLong(&n)) return -1;
        return static_cast<int>(n);
    }
    return -1;
}

void PropertyMaterial_cls::OnEditDependScript(wxCommandEvent& event) {
    RunMaterialCommand(event);
}

void PropertyMaterial_cls::OnNewMaterial(wxCommandEvent& event) {
    RunMaterialCommand(event);
}

void PropertyMaterial_cls::OnDeleteMaterial(wxCommandEvent& event) {
    RunMaterialCommand(event);
}

// ---------------------------------------------------------------- colour curves

ColorCurve_cls* PropertyMaterial_cls::CurveOfButton(wxObject* button) const {
    auto* face = dynamic_cast<BitmapPanel_cls*>(button);
    ObjectPage* page = CurrentPage();
    ColorCurve_cls* drawn = face ? face->GetColorCurve() : nullptr;
    // A button of another class, one that draws no curve, or a page that no longer fits the object
    // ends here.
    if (!drawn || !page) return nullptr;
    // The button draws the very curve it stands for; it must still be the object's.
    for (int n = 0; ColorCurve_cls* curve = page->ColorCurveAt(n); ++n)
        if (curve == drawn) return curve;
    return nullptr;
}

void PropertyMaterial_cls::OnCopyColorCurve(wxCommandEvent& event) {
    if (ColorCurve_cls* curve = CurveOfButton(event.GetEventObject())) {
        wxString text;
        // The copied text is the curve's own block, the form PasteCurveText hands to ApplyText.
        curve->WriteBlock(text);
        WriteClipboardText(text);
    }
}

bool PropertyMaterial_cls::PasteCurveText(wxObject* button, const wxString& text) {
    ColorCurve_cls* curve = CurveOfButton(button);
    // A curve is found only through a current page, which requires a linked object, so
    // GetLinkedObject() gives one in the call below.
    if (!curve || text.empty()) return false;
    // ApplyText refuses a text without the block's header line, so a stray
    // sentence on the clipboard neither replaces the curve nor records a step.
    if (!curve->ApplyText(text, GetLinkedObject()->GetCommandPath())) {
        wxLogWarning("The pasted text holds no readable colour curve; the curve is kept.");
        return false;
    }
    // Reached only when the text was taken, so a refused paste leaves the page alone.
    RefreshPage("ALL");
    return true;
}

void PropertyMaterial_cls::OnPasteColorCurve(wxCommandEvent& event) {
    PasteCurveText(event.GetEventObject(), ReadClipboardText());
}

void PropertyMaterial_cls::OnSendCurveToEditor(wxCommandEvent& event) {
    // Used only when CurveOfButton finds a curve, which implies that the object exists.
    SceneObj_cls* object = GetLinkedObject();
    if (ColorCurve_cls* curve = CurveOfButton(event.GetEventObject()))
        AppHooks::Broadcast("SelectColorCurve", ObjectLinkPath(object->GetName()) + "::" + curve->GetName());
}

void PropertyMaterial_cls::OnNewColorCurve(wxCommandEvent&) {
    ObjectPage* page = CurrentPage();
    SceneObj_cls* object = GetLinkedObject();
    if (!page || !object || !page->EditsColorCurves()) return;
    // With 3 curves the first name tried ends in ".3"; if an attribute or data process already has
    // it, the next one tried ends in ".4".
    int number = page->CountColorCurves();
    wxString name = _("ColorCurve") + wxString::Format(".%d", number);
    // A curve that was renamed or deleted may leave the number taken.
    while (object->HasAttributeNamed(name) || object->HasDataProcNamed(name))
        name = _("ColorCurve") + wxString::Format(".%d", ++number);
    const wxString base = ObjectLinkPath(object->GetName());
    UndoHistory_cls& history = REQUIRE_GLOBAL(gUndoHistory);
    // The first text undoes the step and the second does it. Nothing is created by Record itself:
    // Step(+1) runs the "New" command, so the first run and a later redo take the same path.
    history.Record(base + "::Delete::ColorCurve::" + name, base + "::New::ColorCurve::" + name);
    history.Step(+1);
    RebuildSoon();
}

void PropertyMaterial_cls::OnDeleteColorCurve(wxCommandEvent&) {
    ObjectPage* page = CurrentPage();
    SceneObj_cls* object = GetLinkedObject();
    if (!page || !object || !page->EditsColorCurves()) return;
    // The button names no curve, so the last one is the one to go.
    const int count = page->CountColorCurves();
    // The rows and the drawing take the first curve: one always stays.
    if (count < 2) return;
    ColorCurve_cls* curve = page->ColorCurveAt(count - 1);
    const wxString base = ObjectLinkPath(object->GetName());
    // Name and text are taken while the curve still exists; the pointer must not be used after the
    // "Delete" step below.
    const wxString name = curve->GetName();
    wxString block;
    curve->WriteBlock(block);
    block.Trim(true);
    UndoHistory_cls& history = REQUIRE_GLOBAL(gUndoHistory);
    // Two steps in one block, so that one undo brings back the curve with its content.
    history.OpenBlock("ColorCurveDelete");
    // Doing this step changes nothing; it exists for its undo text, which holds the curve's
    // values. Undo runs backwards, so the "New" of the second step makes the curve first and this
    // text then fills it. Swapped, the values would arrive before there was a curve to take them.
    history.Record(base + "::" + block, base + "::Skip");
    history.Step(+1);
    history.Record(base + "::New::ColorCurve::" + name, base + "::Delete::ColorCurve::" + name);
    history.Step(+1);
    history.CloseBlock("ColorCurveDelete");
    // Deferred because the clicked button lies in the section that the rebuild destroys.
    RebuildSoon();
}
