/*
 * Keeps a page's link to a scene object as a text path and looks the object up again at each use,
 * so no object pointer is stored here. StartLinkedPage comes first: it makes the sizer and the
 * header label that SetLink and ClearSectionPanel then work on. A notification arrives in
 * OnNotify, which may change the path and calls the page's own BuildForObject. That fills
 * mSectionPanel, and PageOfLinkedObject later tells whether the kind page made for it still fits
 * the linked object.
 */
#include "property/clspropertybase.h"

#include <wx/colordlg.h>
#include <wx/sizer.h>
#include <wx/stattext.h>
#include <wx/utils.h>

#include "core/clscommandids.h"
#include "core/clsconflistcontainer.h"
#include "core/clsrequire.h"
#include "core/clstokenizer.h"
#include "panel/clsmnumpainbase.h"
#include "panel/clsobjectpage.h"
#include "widgetctrl/clsuifonts.h"
#include "sceneobj/clssceneobj.h"
#include "sceneobj/clssceneobjctrl.h"
#include "widgetctrl/clsbitmappanel.h"
#include "widgetctrl/clsvcenter.h"
#include "widgetctrl/clswxcolourdialogex.h"

wxString ObjectLinkPath(const wxString& name) {
    return "SceneObjCtrl::Obj::" + name;
}

PropertyBase_cls::PropertyBase_cls(Property_cls* host) : mHost(host) {}

PropertyBase_cls::~PropertyBase_cls() = default;

SceneObj_cls* PropertyBase_cls::GetLinkedObject() const {
    wxString path = mLinkedObject.GetValue();
    if (path.empty() || path == "None" || !gSceneObjCtrl) return nullptr;
    // From "SceneObjCtrl::Obj::Ball" these two calls drop "SceneObjCtrl" and "Obj", which leaves
    // "Ball" for the name.
    TakeFirstToken(path, "::");
    TakeFirstToken(path, "::");
    const wxString name = TakeFirstToken(path, "::");
    if (name.empty()) return nullptr;
    const ParentObj_cls& root = REQUIRE_GLOBAL(gSceneObjCtrl).mRoot;
    for (int i = 0; i < root.GetChildCount(); ++i) {
        SceneObj_cls* top = root.GetChild(i);
        // FindByName is asked before the top object's own name is compared; the first match in
        // child order wins.
        if (SceneObj_cls* hit = top->FindByName(name)) return hit;
        if (top->GetName() == name) return top;
    }
    return nullptr;
}

MNumPainBase_cls* PropertyBase_cls::MakeSectionPanel(wxWindow* page, int follow) {
    auto* panel = new MNumPainBase_cls(page, wxDefaultSize, false);
    panel->hideFirstButton = 0;
    if (follow == 1) {
        // The prefix is fixed when the panel is made, so a renamed object needs a new panel;
        // OnNotify builds the page again after a rename.
        const SceneObj_cls* object = GetLinkedObject();
        panel->dragPrefix = ObjectLinkPath(object ? object->GetName() : wxString());
    } else {
        panel->dragPrefix = "SceneObjCtrl::None";
    }
    return panel;
}

wxSizer* PropertyBase_cls::MakeHeaderRow(wxWindow* page) {
    auto* row = new wxBoxSizer(wxHORIZONTAL);
    row->Add(CreatePinButton(page), 0, 0);
    mHeaderLabel =
        new wxStaticText(page, wxID_ANY, "dummy", wxDefaultPosition, wxDefaultSize, 0, "staticText");
    row->Add(mHeaderLabel, 0, wxEXPAND);
    row->AddSpacer(4);
    row->Add(new VCenter_cls(CreateDropdownButton(page, CommandId::kObjectDropDown)), 0, wxEXPAND);
    row->AddStretchSpacer();
    return row;
}

void PropertyBase_cls::OnPinButton(wxCommandEvent& event) {
    mPinned.SetInt(event.GetInt() != 0 ? 1 : 0);
}

void PropertyBase_cls::SetLink(const wxString& path) {
    mLinkedObject.SetValue(path);
    // The label is missing until MakeHeaderRow has run; the link is stored either way.
    if (mHeaderLabel) mHeaderLabel->SetLabel(path);
}

bool PropertyBase_cls::SectionsHoldDeletedData() const {
    return mSectionPanel && mSectionPanel->HoldsDeletedData();
}

void PropertyBase_cls::ClearSectionPanel(wxWindow* page) {
    page->SetMinSize(wxDefaultSize);
    if (mSectionPanel) {
        if (mPageSizer) mPageSizer->Detach(mSectionPanel);
        mSectionPanel->Destroy();
        // Callers test this pointer for "no sections", and a repeated call must not destroy the
        // panel twice.
        mSectionPanel = nullptr;
    }
    page->Layout();
}

void PropertyBase_cls::OnNotify(const wxString& message, const wxString& arg, int force) {
    wxString link = mLinkedObject.GetValue();
    const wxString owner = TakeFirstToken(link, "::");
    TakeFirstToken(link, "::");
    const wxString linkedName = link;
    if (message == "DeleteObject") {
        if (owner != "SceneObjCtrl") return;
        // The name decides just about the link: the page is built again even when another object
        // was deleted.
        if (linkedName == arg) SetLink("None");
        BuildForObject();
    } else if (message == "RenameObject") {
        if (owner != "SceneObjCtrl") return;
        // Names never hold "::", so the first one separates old from new.
        const int cut = arg.Find("::");
        // "Ball::Cube" has its cut at 4, so the old name is Left(4), "Ball", and the new one
        // Mid(6), "Cube". Without "::" the new name is empty and the link stays.
        const wxString oldName = cut == wxNOT_FOUND ? arg : arg.Left(static_cast<size_t>(cut));
        const wxString newName = cut == wxNOT_FOUND ? wxString() : arg.Mid(static_cast<size_t>(cut) + 2);
        if (linkedName == oldName && !newName.empty()) SetLink(ObjectLinkPath(newName));
        BuildForObject();
    } else if (message == "SelectObject") {
        // A pinned page takes another object only when forced. The path it already shows passes,
        // so announcing the same object again rebuilds a pinned page too.
        if (force == 0 && mPinned.GetInt() != 0 && arg != mLinkedObject.GetValue()) return;
        SetLink(arg);
        BuildForObject();
        RefreshPage("ALL");
    }
}

std::vector<float> PickColour(const wxColour& start) {
    wxColourDialogEX& dialog = REQUIRE_GLOBAL(gColourDialogEX);
    dialog.SetColour(start);
    const wxPoint mouse = wxGetMousePosition();
    // With the mouse at (800, 600) this asks for a 545 by 385 box at (550, 350), which
    // FitRectOnScreen may then change.
    const wxRect placed = FitRectOnScreen(wxRect(mouse.x - 250, mouse.y - 250, 545, 385));
    dialog.SetSize(placed);
    if (dialog.ShowModal() == wxID_CANCEL) return {};
    const wxColour c = dialog.GetColourData().GetColour();
    // 255 becomes 1.0 and 51 becomes 0.2.
    return {c.Red() / 255.0f, c.Green() / 255.0f, c.Blue() / 255.0f};
}

void PropertyBase_cls::StartLinkedPage(ConfListContainer_cls& settings, const char* listName,
                                       wxWindow* page) {
    settings.SetListName(listName);
    settings.AddItem(&mLinkedObject, "LinkedObject=", "None", "");
    settings.AddItem(&mPinned, "Pinned=", "0", "");
    mPageSizer = new wxBoxSizer(wxVERTICAL);
    // The header row is item 0 of the sizer. The page still has to pass mPageSizer to SetSizer
    // itself.
    mPageSizer->Add(MakeHeaderRow(page), 0, wxEXPAND);
}

wxString PropertyBase_cls::ActiveObjectLink() {
    // Asked while pages are built, possibly before the scene exists.
    const SceneObj_cls* active = gSceneObjCtrl ? gSceneObjCtrl->GetActiveObject() : nullptr;
    return active ? ObjectLinkPath(active->GetName()) : wxString("None");
}

ObjectPage* PropertyBase_cls::PageOfLinkedObject(const std::unique_ptr<ObjectPage>& page) const {
    const SceneObj_cls* object = GetLinkedObject();
    // The page watches its object: a deleted one never matches, even when a
    // new object of that name was given its address.
    if (!page || !object || object != page->GetObject() || object->GetClassName() != page->GetKind())
        return nullptr;
    return page.get();
}
