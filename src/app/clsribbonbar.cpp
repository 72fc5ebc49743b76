/*
 * Creates a two-page ribbon under the main frame and fills its tool bars from a list of tools
 * supplied by the caller. Build makes the pages first, because AddTools looks up each tool's bar
 * by page and bar number, and it realizes the bar last. The windows belong to their wx parents, so
 * this object only points to them.
 */
#include "app/clsribbonbar.h"

#include <wx/arrstr.h>
#include <wx/artprov.h>
#include <wx/bitmap.h>
#include <wx/frame.h>
#include <wx/image.h>
#include <wx/intl.h>
#include <wx/log.h>
#include <wx/ribbon/bar.h>
#include <wx/ribbon/toolbar.h>

#include "app/clsribbonpage.h"
#include "widgetctrl/clsshortcuttable.h"
#include "core/clsrequire.h"

namespace {

// Width and height in pixels, used for the art request and for the blank substitute alike, so a
// missing icon does not change the button's size.
const int kIconSize = 36;

// The tool bars in the order their help texts are updated.
const int kToolBars[][2] = {{0, 0}, {0, 1}, {0, 2}, {0, 3}, {1, 0}};

// The icon of an art id; a missing icon file leaves a blank button rather
// than no ribbon.
wxBitmap ToolIcon(const char* art) {
    wxBitmap bitmap = wxArtProvider::GetBitmap(art, "wxART_OTHER_C", wxSize(kIconSize, kIconSize));
    if (bitmap.IsOk()) return bitmap;
    wxLogWarning("Ribbon icon %s is missing; its button is left blank", art);
    wxImage blank(kIconSize, kIconSize);
    // A new image has no alpha channel; InitAlpha adds one, and the loop then makes each pixel
    // fully transparent.
    blank.InitAlpha();
    for (int y = 0; y < kIconSize; ++y)
        for (int x = 0; x < kIconSize; ++x)
            blank.SetAlpha(x, y, 0);
    return wxBitmap(blank);
}

} // namespace

RibbonBar::RibbonBar(wxFrame& frame) : mFrame(frame) {}

RibbonBar::~RibbonBar() = default;

std::unique_ptr<RibbonBar> RibbonBar::Build(wxFrame& frame, const std::vector<Tool>& tools) {
    std::unique_ptr<RibbonBar> ribbon(new RibbonBar(frame));
    ribbon->mBar =
        new wxRibbonBar(&frame, wxID_ANY, wxDefaultPosition, wxDefaultSize, wxRIBBON_BAR_DEFAULT_STYLE);
    wxArrayString homePanels;
    homePanels.Add(_("Home"));
    homePanels.Add(_("Data"));
    homePanels.Add(_("Object"));
    homePanels.Add(_("Preference"));
    wxArrayString helpPanels;
    helpPanels.Add(_("Help"));
    // The push order fixes the page numbers that tools refer to: 0 is Home, whose four labels give
    // bars 0 to 3, and 1 is Help with bar 0.
    ribbon->mPages.push_back(new RibbonPage_cls(ribbon->mBar, _("Home"), homePanels));
    ribbon->mPages.push_back(new RibbonPage_cls(ribbon->mBar, _("Help"), helpPanels));
    ribbon->AddTools(tools);
    // Realize lays out the ribbon from its current contents, so it follows the adding of the
    // tools.
    ribbon->mBar->Realize();
    return ribbon;
}

void RibbonBar::AddTools(const std::vector<Tool>& tools) {
    for (const Tool& tool : tools) {
        mPage = tool.page;
        mToolBar = tool.bar;
        wxRibbonToolBar* bar = GetToolBar(mPage, mToolBar);
        // A tool on page -1 finds no bar and is passed over here.
        if (!bar) continue;
        if (tool.id == 0) {
            bar->AddSeparator();
            continue;
        }
        bar->AddTool(tool.id, ToolIcon(tool.art), wxNullBitmap, wxString(), tool.kind, nullptr);
        if (tool.addedObject)
            bar->SetToolHelpString(tool.id, _("Add") + ":" + wxGetTranslation(tool.addedObject));
    }
}

RibbonPage_cls* RibbonBar::GetPage(size_t page) const {
    return page < mPages.size() ? mPages[page] : nullptr;
}

wxRibbonToolBar* RibbonBar::GetToolBar(int page, int bar) const {
    // Negative numbers are turned away before the casts to size_t, which would make them huge.
    if (page < 0 || bar < 0) return nullptr;
    RibbonPage_cls* p = GetPage(static_cast<size_t>(page));
    return p ? p->GetToolBar(static_cast<size_t>(bar)) : nullptr;
}

void RibbonBar::UpdateToolHelp(bool on) {
    const ShortcutTable& shortcuts = REQUIRE_GLOBAL(gShortcutFrame);
    for (const auto& place : kToolBars)
        if (wxRibbonToolBar* bar = GetToolBar(place[0], place[1])) shortcuts.UpdateToolHelp(*bar, on);
}
