#pragma once
// The main window's ribbon: two pages of icon-only tool bars.
#include <cstddef>
#include <memory>
#include <vector>

#include <wx/ribbon/buttonbar.h>

class wxFrame;
class wxRibbonBar;
class wxRibbonToolBar;
class RibbonPage_cls;

class RibbonBar {
public:
    // One place on the ribbon. Id 0 is a separator; a tool on page -1 is not
    // on the ribbon (menus and shortcut keys reach it).
    struct Tool {
        int page;
        int bar;
        int id;
        const char* art;
        wxRibbonButtonKind kind;
        const char* addedObject; // "Data" tools: the object the tool adds, for its help text
    };

    // Builds the whole ribbon with the given tools, in order, as a child of
    // the main window; the caller puts GetBarWindow() at the top of its sizer.
    static std::unique_ptr<RibbonBar> Build(wxFrame& frame, const std::vector<Tool>& tools);
    ~RibbonBar();
    RibbonBar(const RibbonBar&) = delete;
    RibbonBar& operator=(const RibbonBar&) = delete;

    wxRibbonBar* GetBarWindow() const { return mBar; }
    // The main window the ribbon belongs to.
    wxFrame& GetFrame() const { return mFrame; }
    size_t GetPageCount() const { return mPages.size(); }
    // Null when out of range.
    RibbonPage_cls* GetPage(size_t page) const;
    // Page 0 holds tool bars 0 to 3, page 1 tool bar 0; null when absent.
    wxRibbonToolBar* GetToolBar(int page, int bar) const;
    // Sets (on) or clears the help texts of the tools the "Frame" shortcut
    // table maps, on all five tool bars; the other tools keep theirs.
    void UpdateToolHelp(bool on);

private:
    explicit RibbonBar(wxFrame& frame);
    void AddTools(const std::vector<Tool>& tools);

    wxFrame& mFrame;
    wxRibbonBar* mBar = nullptr;         // a child window of the frame
    std::vector<RibbonPage_cls*> mPages; // children of mBar, in page order
    int mPage = 0;                       // where tools go while the ribbon is built
    int mToolBar = 0;
};
