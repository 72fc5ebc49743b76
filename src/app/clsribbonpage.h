#pragma once
// One ribbon page: a panel per label, each holding one tool bar.
#include <vector>

#include <wx/arrstr.h>
#include <wx/ribbon/page.h>

class wxRibbonBar;
class wxRibbonPanel;
class wxRibbonToolBar;

class RibbonPage_cls : public wxRibbonPage {
public:
    RibbonPage_cls(wxRibbonBar* parent, const wxString& label, const wxArrayString& panelLabels);
    ~RibbonPage_cls() override;

    size_t GetPanelCount() const { return mPanels.size(); }
    // Null when out of range.
    wxRibbonPanel* GetPanel(size_t index) const;
    wxRibbonToolBar* GetToolBar(size_t index) const;

private:
    // The windows are children of the page; the vectors only view them.
    std::vector<wxRibbonPanel*> mPanels;
    std::vector<wxRibbonToolBar*> mToolBars;
};
