/*
 * Joins a dockable panel with a settings list: SettingsList() hands out the panel itself, and the
 * protected hooks pass refresh words and font steps on to the public methods. The tree is a child
 * window that reads its font size back from here.
 */
#pragma once
// The dockable outliner panel: its bar ("View" and "Select" menus, zoom,
// split and hide buttons) over the tree view of the scene's objects.
#include "core/clsconfitem.h"
#include "core/clsconflistcontainer.h"
#include "panel/clswxpanelex.h"

class OutlinerMain_cls;
class SplittableWindow_cls;
class TextButton_cls;

class Outliner_cls : public wxPanelEX, public ConfListContainer_cls {
public:
    explicit Outliner_cls(wxWindow* parent);
    explicit Outliner_cls(SplittableWindow_cls* leaf);
    ~Outliner_cls() override;

    void ChangeFontSize(int step);
    void OnRefresh(const wxString& tag);
    OutlinerMain_cls* GetTree() const { return mTree; }

    void OnViewButton(wxCommandEvent& event);
    void OnSelectButton(wxCommandEvent& event);
    void OnDeselect(wxCommandEvent& event);
    void OnSize(wxSizeEvent& event);

    // The tree clamps what it reads from here to 0 to 6, so a value of 9 draws with size 6.
    ConfItem mFontSize{ConfItemKind_Int};

protected:
    void OnRefreshWord(const wxString& word) override { OnRefresh(word); }
    void OnNotify(const wxString& message, const wxString& arg) override;
    ConfListContainer_cls* SettingsList() override { return this; }
    void OnChangeFontSize(int step) override { ChangeFontSize(step); }

private:
    void Build();
    OutlinerMain_cls* mTree = nullptr;
    TextButton_cls* mViewButton = nullptr;
    TextButton_cls* mSelectButton = nullptr;
    wxDECLARE_EVENT_TABLE();
};
