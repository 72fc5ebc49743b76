#pragma once
// The main window's ribbon: two pages of icon-only tool bars.
#include <cstddef>
#include <memory>
#include <vector>

class wxFrame;
class wxRibbonBar;
class wxRibbonToolBar;
class RibbonPage_cls;

class RibbonBar {
public:
    // Builds the whole ribbon as a child of the main window; the caller puts
    // GetBarWindow() at the top of its sizer.
    static std::unique_ptr<RibbonBar> Build(wxFrame& frame);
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
    void AddTools();

    wxFrame& mFrame;
    wxRibbonBar* mBar = nullptr;         // a child window of the frame
    std::vector<RibbonPage_cls*> mPages; // children of mBar, in page order
    int mPage = 0;                       // where tools go while the ribbon is built
    int mToolBar = 0;
};
