// The main window's drop-down menus. Each is built anew, shown, and gone when
// the popup returns; a chosen item comes back to the window as a menu command.
#include <algorithm>
#include <cstddef>

#include <wx/artprov.h>
#include <wx/filename.h>
#include <wx/intl.h>
#include <wx/menu.h>
#include <wx/ribbon/toolbar.h>

#include "app/clsmaincontroller.h"
#include "widgetctrl/clsshortcuttable.h"
#include "misc/clsframemain.h"
#include "core/clsrequire.h"
#include "widgetctrl/clspopupmenuex.h"

namespace {

constexpr int kMenuIconSize = 36;

wxMenuItem* NewItem(wxMenu& menu, int id, const wxString& label, const wxString& help, const char* art) {
    auto* item = new wxMenuItem(&menu, id, label, help);
    if (art) {
        const wxBitmap bitmap =
            wxArtProvider::GetBitmap(art, "wxART_OTHER_C", wxSize(kMenuIconSize, kMenuIconSize));
        if (bitmap.IsOk()) item->SetBitmap(bitmap);
    }
    return item;
}

struct MenuEntry {
    const char* label;
    const char* kind; // for the help text; null in the submenus
    int id;
    const char* art;
};

const MenuEntry kShapes[] = {
    {"Box", nullptr, 6014, "wxART_BOX"},           {"Sphere", nullptr, 6015, "wxART_SPHERE"},
    {"Plane", nullptr, 6016, "wxART_PLANE"},       {"Cone", nullptr, 6017, "wxART_CONE"},
    {"Cylinder", nullptr, 6018, "wxART_CYLINDER"}, {"Grid", nullptr, 6021, "wxART_GRID_OBJ"},
};

const MenuEntry kLights[] = {
    {"Parallel Light", nullptr, 6023, "wxART_LIGHT_0"},
    {"Point Light", nullptr, 6024, "wxART_LIGHT_1"},
    {"SpotLight", nullptr, 6025, "wxART_LIGHT_2"},
};

const MenuEntry kObjects[] = {
    {"Camera", "Camera", 6026, "wxART_NEW_CAMERA"}, {"Mesh", "Mesh", 6019, "wxART_MESH"},
    {"Text", "Text", 6020, "wxART_NEW_TEXT"},       {"Empty", "Empty", 6027, "wxART_NEW_EMPTY"},
    {"World", "World", 6028, "wxART_NEW_WORLD"},
};

const MenuEntry kDataViewers[] = {
    {"VolumeBox", "Volume Box", 6031, "wxART_VOLUMEBOX"},
    {"Isosurface", "Isosurface", 6032, "wxART_ISOSURFACE"},
    {"Particle", "Particle", 6033, "wxART_PARTICLE"},
    {"Streamline", "Streamline", 6034, "wxART_STREAMLINE"},
    {"Height Field", "Height Field", 6035, "wxART_HEIGHTFIELD"},
};

template <size_t N> void AppendItems(wxMenu& menu, const MenuEntry (&items)[N]) {
    for (const MenuEntry& a : items) {
        const wxString help = a.kind ? _("Add") + ":" + wxGetTranslation(a.kind) : wxString();
        menu.Append(NewItem(menu, a.id, wxGetTranslation(a.label), help, a.art));
        // Kinds this build lacks are shown, disabled.
        menu.Enable(a.id, FrameMain_cls::IsToolKindBuilt(a.id - FrameMain_cls::kToolMenuOffset));
    }
}

wxMenuItem* NewSubMenu(wxMenu& menu, const char* label, const char* art, wxMenu* sub) {
    wxMenuItem* item = NewItem(menu, wxID_ANY, wxGetTranslation(label), wxString(), art);
    item->SetSubMenu(sub);
    return item;
}

} // namespace

void FrameMain_cls::OnRecentDropDown(wxRibbonToolBarEvent& event) {
    const MainController& controller = REQUIRE_GLOBAL(gMainController);
    PopupMenuEX_cls menu(this);
    // Never more entries than menu ids, so the ids after the block stay free.
    const size_t count =
        std::min(controller.mRecentFiles.size(), static_cast<size_t>(kRecentMenuLast - kRecentMenuFirst + 1));
    for (size_t i = 0; i < count; ++i) {
        const wxString& path = controller.mRecentFiles[i];
        if (path.empty()) continue;
        menu.Append(NewItem(menu, kRecentMenuFirst + static_cast<int>(i), wxFileName(path).GetFullName(),
                            path, nullptr));
    }
    ShowMenu(event, menu);
}

void FrameMain_cls::OnSaveDropDown(wxRibbonToolBarEvent& event) {
    PopupMenuEX_cls menu(this);
    menu.Append(NewItem(menu, 6005, _("Save Project as"), _("Save Project as"), "wxART_SAVE_FILE_AS"));
    ShowMenu(event, menu);
}

void FrameMain_cls::OnCacheMenu(wxRibbonToolBarEvent& event) {
    const ShortcutTable& shortcuts = REQUIRE_GLOBAL(gShortcutFrame);
    PopupMenuEX_cls menu(this);
    shortcuts.AppendMenuItem(menu, 6011, wxString());
    shortcuts.AppendMenuItem(menu, 6012, wxString());
    ShowMenu(event, menu);
}

void FrameMain_cls::OnInfoDropDown(wxRibbonToolBarEvent& event) {
    PopupMenuEX_cls menu(this);
    menu.Append(NewItem(menu, 6040, _("Status Info"), _("Status Info"), nullptr));
    menu.Append(NewItem(menu, 6039, _("OpenGL Info"), _("OpenGL Info"), nullptr));
    ShowMenu(event, menu);
}

void FrameMain_cls::OnAddObjectMenu(wxRibbonToolBarEvent& event) {
    PopupMenuEX_cls menu(this);
    // The menu owns its submenus and deletes them with itself.
    auto* shapes = new wxMenu;
    AppendItems(*shapes, kShapes);
    auto* lights = new wxMenu;
    AppendItems(*lights, kLights);
    menu.Append(NewSubMenu(menu, "Object", "wxART_NEW_OBJ", shapes));
    menu.Append(NewSubMenu(menu, "Light", "wxART_NEW_LAMP", lights));
    AppendItems(menu, kObjects);
    menu.AppendSeparator();
    AppendItems(menu, kDataViewers);
    ShowMenu(event, menu);
}
