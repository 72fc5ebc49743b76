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

const int kIconSize = 36;

// One place on the ribbon, in building order. Id 0 is a separator.
struct RibbonTool {
    int page;
    int bar;
    int id;
    const char* art;
    wxRibbonButtonKind kind;
    const char* addedObject; // "Data" tools: the object the tool adds, for its help text
};

const RibbonTool kTools[] = {
    {0, 0, 5005, "wxART_OPEN_FILE", wxRIBBON_BUTTON_NORMAL, nullptr},
    {0, 0, 5006, "wxART_OPEN_HISTORY", wxRIBBON_BUTTON_HYBRID, nullptr},
    {0, 0, 5007, "wxART_SAVE_FILE", wxRIBBON_BUTTON_HYBRID, nullptr},
    {0, 0, 0, nullptr, wxRIBBON_BUTTON_NORMAL, nullptr},
    {0, 0, 5009, "wxART_SCENE", wxRIBBON_BUTTON_NORMAL, nullptr},
    {0, 0, 0, nullptr, wxRIBBON_BUTTON_NORMAL, nullptr},
    {0, 0, 5010, "wxART_UNDO", wxRIBBON_BUTTON_NORMAL, nullptr},
    {0, 0, 5011, "wxART_REDO", wxRIBBON_BUTTON_NORMAL, nullptr},
    {0, 1, 5034, "wxART_VOLUMEBOX", wxRIBBON_BUTTON_NORMAL, "Volume Box"},
    {0, 1, 5035, "wxART_ISOSURFACE", wxRIBBON_BUTTON_NORMAL, "Isosurface"},
    {0, 1, 5036, "wxART_PARTICLE", wxRIBBON_BUTTON_NORMAL, "Particle"},
    {0, 1, 5037, "wxART_STREAMLINE", wxRIBBON_BUTTON_NORMAL, "Streamline"},
    {0, 1, 5038, "wxART_HEIGHTFIELD", wxRIBBON_BUTTON_NORMAL, "Height Field"},
    {0, 2, 5016, "wxART_NEW_OBJ", wxRIBBON_BUTTON_HYBRID, nullptr},
    {0, 2, 5032, "wxART_DUPLICATE", wxRIBBON_BUTTON_NORMAL, nullptr},
    {0, 2, 5033, "wxART_CLEAR", wxRIBBON_BUTTON_NORMAL, nullptr},
    {0, 3, 5012, "wxART_PREFERENCE", wxRIBBON_BUTTON_NORMAL, nullptr},
    {0, 3, 5013, "wxART_MEMORY", wxRIBBON_BUTTON_HYBRID, nullptr},
    {1, 0, 5041, "wxART_TIPS", wxRIBBON_BUTTON_TOGGLE, nullptr},
    {1, 0, 0, nullptr, wxRIBBON_BUTTON_NORMAL, nullptr},
    {1, 0, 5039, "wxART_INFO", wxRIBBON_BUTTON_HYBRID, nullptr},
    {1, 0, 5040, "wxART_HELP", wxRIBBON_BUTTON_NORMAL, nullptr},
};

// The tool bars in the order their help texts are updated.
const int kToolBars[][2] = {{0, 0}, {0, 1}, {0, 2}, {0, 3}, {1, 0}};

// The icon of an art id; a missing icon file leaves a blank button rather
// than no ribbon.
wxBitmap ToolIcon(const char* art) {
    wxBitmap bitmap = wxArtProvider::GetBitmap(art, "wxART_OTHER_C", wxSize(kIconSize, kIconSize));
    if (bitmap.IsOk()) return bitmap;
    wxLogWarning("Ribbon icon %s is missing; its button is left blank", art);
    wxImage blank(kIconSize, kIconSize);
    blank.InitAlpha();
    for (int y = 0; y < kIconSize; ++y)
        for (int x = 0; x < kIconSize; ++x)
            blank.SetAlpha(x, y, 0);
    return wxBitmap(blank);
}

} // namespace

RibbonBar::RibbonBar(wxFrame& frame) : mFrame(frame) {}

RibbonBar::~RibbonBar() = default;

std::unique_ptr<RibbonBar> RibbonBar::Build(wxFrame& frame) {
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
    ribbon->mPages.push_back(new RibbonPage_cls(ribbon->mBar, _("Home"), homePanels));
    ribbon->mPages.push_back(new RibbonPage_cls(ribbon->mBar, _("Help"), helpPanels));
    ribbon->AddTools();
    ribbon->mBar->Realize();
    return ribbon;
}

void RibbonBar::AddTools() {
    for (const RibbonTool& tool : kTools) {
        mPage = tool.page;
        mToolBar = tool.bar;
        wxRibbonToolBar* bar = GetToolBar(mPage, mToolBar);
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
    if (page < 0 || bar < 0) return nullptr;
    RibbonPage_cls* p = GetPage(static_cast<size_t>(page));
    return p ? p->GetToolBar(static_cast<size_t>(bar)) : nullptr;
}

void RibbonBar::UpdateToolHelp(bool on) {
    const ShortcutTable& shortcuts = REQUIRE_GLOBAL(gShortcutFrame);
    for (const auto& place : kToolBars)
        if (wxRibbonToolBar* bar = GetToolBar(place[0], place[1])) shortcuts.UpdateToolHelp(*bar, on);
}
