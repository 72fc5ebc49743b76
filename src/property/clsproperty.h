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

    // The page of a slot, or null for a slot no page fills yet.
    PropertyBase_cls* GetPage(int slot) const { return mPages[static_cast<size_t>(slot)]; }
    PropertyObject_cls* GetObjectPage() const { return mObjectPage; }
    PropertyRender_cls* GetRenderPage() const { return mRenderPage; }
    IconSelector_cls* GetSelector() const { return mSelector; }
    // The shown slot, -1 for none.
    int GetShownSlot() const;

    ConfListContainer_cls mSettings;
    ConfItem mSelectorItem{ConfItemKind_Text};

protected:
    void OnRefreshWord(const wxString& word) override;
    void OnNotify(const wxString& message, const wxString& arg) override { OnNotifyPages(message, arg, 0); }
    ConfListContainer_cls* SettingsList() override { return &mSettings; }
    void OnBeforeWriteSettings() override;
    void OnSettingsRead() override;

private:
    void Build();
    IconSelector_cls* mSelector = nullptr;
    TextButton_cls* mViewButton = nullptr;
    // Child windows of the panel; empty slots wait for their pages.
    std::array<PropertyBase_cls*, kPageCount> mPages{};
    PropertyObject_cls* mObjectPage = nullptr;
    PropertyRender_cls* mRenderPage = nullptr;
    wxDECLARE_EVENT_TABLE();
};
