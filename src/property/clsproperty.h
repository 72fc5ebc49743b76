#pragma once
// The dockable property panel: eight pages stacked in one column of which an
// icon strip shows one. Refresh words and notifications reach the pages only
// through it; it knows each page by its slot and its page base.
#include <array>

#include "core/clsconfitem.h"
#include "core/clsconflistcontainer.h"
#include "panel/clswxpanelex.h"

class IconSelector_cls;
class PropertyBase_cls;
class PropertyObject_cls;
class PropertyRender_cls;
class SplittableWindow_cls;
class TextButton_cls;
class wxBoxSizer;

class Property_cls : public wxPanelEX {
public:
    static constexpr int kPageCount = 8;
    // Slots of the pages, also the selector's index.
    enum Slot : int {
        Slot_Render = 0,
        Slot_Scene = 1,
        Slot_Object = 2,
        Slot_Material = 3,
        Slot_Modifier = 4,
        Slot_DataProc = 5,
        Slot_Format = 6,
        Slot_Info = 7,
    };

    explicit Property_cls(wxWindow* parent);
    explicit Property_cls(SplittableWindow_cls* leaf);
    ~Property_cls() override;

    void ShowSelectedPage();
    void OnSelectorPicked(wxCommandEvent& event);
    void OnNotifyPages(const wxString& message, const wxString& arg, int force);
    // Links every object-linked page to the object, pinned ones included.
    void SelectObject(const wxString& name);
    void OnViewButton(wxCommandEvent& event);

    // The page of a slot, built on first request (a page nobody has shown
    // costs nothing to make or to close), or null for a slot out of range.
    PropertyBase_cls* GetPage(int slot);
    PropertyObject_cls* GetObjectPage();
    PropertyRender_cls* GetRenderPage();
    IconSelector_cls* GetSelector() const { return mSelector; }
    // The shown slot, -1 for none.
    int GetShownSlot() const;

    ConfListContainer_cls mSettings;
    ConfItem mSelectorItem{ConfItemKind_Text};

    // Scrolls the pages; the pages not shown are shown to the toolkit for the
    // move (see the definition).
    void ScrollWindow(int dx, int dy, const wxRect* rect = nullptr) override;

protected:
    void OnRefreshWord(const wxString& word) override;
    void OnNotify(const wxString& message, const wxString& arg) override { OnNotifyPages(message, arg, 0); }
    ConfListContainer_cls* SettingsList() override { return &mSettings; }
    void OnBeforeWriteSettings() override;
    void OnSettingsRead() override;

private:
    void Build();
    // Makes the page of a slot if it is not there yet, in its sizer place,
    // and links it as the notifications so far would have.
    PropertyBase_cls* EnsurePage(int slot);
    // Follows "SelectObject", "RenameObject" and "DeleteObject" on mSelectedLink.
    void TrackSelectedLink(const wxString& message, const wxString& arg);
    IconSelector_cls* mSelector = nullptr;
    TextButton_cls* mViewButton = nullptr;
    // Child windows of the panel; empty slots wait for their pages.
    std::array<PropertyBase_cls*, kPageCount> mPages{};
    wxBoxSizer* mColumn = nullptr;
    // The last "SelectObject" path sent to the object-linked pages (kept
    // across renames and deletes), replayed to a page built later; empty
    // while none was sent.
    wxString mSelectedLink;
    PropertyObject_cls* mObjectPage = nullptr;
    PropertyRender_cls* mRenderPage = nullptr;
    wxDECLARE_EVENT_TABLE();
};
