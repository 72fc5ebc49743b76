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
#include "core/clscommandids.h"
#include "core/clsrequire.h"
#include "widgetctrl/clspopupmenuex.h"

namespace {

constexpr int kMenuIconSize = 36;

// Makes an entry for the menu without appending it: the caller must hand the result to Append,
// which takes ownership. A null art gives an entry with text alone. The bitmap is set here, before
// the entry joins the menu, since some wxWidgets ports ignore one set later.
wxMenuItem* NewItem(wxMenu& menu, int id, const wxString& label, const wxString& help, const char* art) {
    auto* item = new wxMenuItem(&menu, id, label, help);
    if (art) {
        const wxBitmap bitmap =
            wxArtProvider::GetBitmap(art, "wxART_OTHER_C", wxSize(kMenuIconSize, kMenuIconSize));
        // An art id that no provider knows gives an invalid bitmap; the entry then stays usable as
        // plain text.
        if (bitmap.IsOk()) item->SetBitmap(bitmap);
    }
    return item;
}

// One row of the tables below. The texts are kept untranslated and go through wxGetTranslation
// each time a menu is built, so the tables can be constant and still follow the current language.
struct MenuEntry {
    const char* label;
    const char* kind; // for the help text; null in the submenus
    // Doubles as the tool kind: AppendItems subtracts kToolMenuOffset from it to ask whether the
    // kind is built.
    int id;
    const char* art;
};

const MenuEntry kShapes[] = {
    {"Box", nullptr, CommandId::kMenuBox, "wxART_BOX"},
    {"Sphere", nullptr, CommandId::kMenuSphere, "wxART_SPHERE"},
    {"Plane", nullptr, CommandId::kMenuPlane, "wxART_PLANE"},
    {"Cone", nullptr, CommandId::kMenuCone, "wxART_CONE"},
    {"Cylinder", nullptr, CommandId::kMenuCylinder, "wxART_CYLINDER"},
    {"Grid", nullptr, CommandId::kMenuCustomGrid, "wxART_GRID_OBJ"},
};

const MenuEntry kLights[] = {
    {"Parallel Light", nullptr, CommandId::kMenuParallelLight, "wxART_LIGHT_0"},
    {"Point Light", nullptr, CommandId::kMenuPointLight, "wxART_LIGHT_1"},
    {"SpotLight", nullptr, CommandId::kMenuSpotLight, "wxART_LIGHT_2"},
};

const MenuEntry kObjects[] = {
    {"Camera", "Camera", CommandId::kMenuCamera, "wxART_NEW_CAMERA"},
    {"Mesh", "Mesh", CommandId::kMenuMesh, "wxART_MESH"},
    {"Text", "Text", CommandId::kMenuText, "wxART_NEW_TEXT"},
    {"Empty", "Empty", CommandId::kMenuEmpty, "wxART_NEW_EMPTY"},
    {"World", "World", CommandId::kMenuWorld, "wxART_NEW_WORLD"},
};

const MenuEntry kDataViewers[] = {
    {"VolumeBox", "Volume Box", CommandId::kMenuVolumeBox, "wxART_VOLUMEBOX"},
    {"Isosurface", "Isosurface", CommandId::kMenuIsosurface, "wxART_ISOSURFACE"},
    {"Particle", "Particle", CommandId::kMenuParticle, "wxART_PARTICLE"},
    {"Streamline", "Streamline", CommandId::kMenuStreamline, "wxART_STREAMLINE"},
    {"Height Field", "Height Field", CommandId::kMenuHeightField, "wxART_HEIGHTFIELD"},
};

template <size_t N> void AppendItems(wxMenu& menu, const MenuEntry (&items)[N]) {
    for (const MenuEntry& a : items) {
        // With untranslated texts, kind "Camera" gives the help text "Add:Camera"; a null kind
        // gives an empty one.
        const wxString help = a.kind ? _("Add") + ":" + wxGetTranslation(a.kind) : wxString();
        menu.Append(NewItem(menu, a.id, wxGetTranslation(a.label), help, a.art));
        // Kinds this build lacks are shown, disabled.
        menu.Enable(a.id, FrameMain_cls::IsToolKindBuilt(a.id - FrameMain_cls::kToolMenuOffset));
    }
}

// The entry takes sub over, so sub has to be allocated with new. It gets wxID_ANY because it only
// opens sub and sends no command of its own; like NewItem's, the result still has to be appended.
wxMenuItem* NewSubMenu(wxMenu& menu, const char* label, const char* art, wxMenu* sub) {
    wxMenuItem* item = NewItem(menu, wxID_ANY, wxGetTranslation(label), wxString(), art);
    item->SetSubMenu(sub);
    return item;
}

} // namespace

// An entry's id is kRecentMenuFirst plus the slot's index in mRecentFiles, not its place in the
// menu. With slots 0 and 2 filled and slot 1 empty, the ids are kRecentMenuFirst and
// kRecentMenuFirst + 2.
void FrameMain_cls::OnRecentDropDown(wxRibbonToolBarEvent& event) {
    const MainController& controller = REQUIRE_GLOBAL(gMainController);
    PopupMenuEX_cls menu(this);
    // Never more entries than menu ids, so the ids after the block stay free.
    const size_t count =
        std::min(controller.mRecentFiles.size(), static_cast<size_t>(kRecentMenuLast - kRecentMenuFirst + 1));
    for (size_t i = 0; i < count; ++i) {
        const wxString& path = controller.mRecentFiles[i];
        if (path.empty()) continue;
        // The label is the bare file name; the full path goes in the help text, which tells apart
        // files of the same name in different folders.
        menu.Append(NewItem(menu, kRecentMenuFirst + static_cast<int>(i), wxFileName(path).GetFullName(),
                            path, nullptr));
    }
    ShowMenu(event, menu);
}

void FrameMain_cls::OnSaveDropDown(wxRibbonToolBarEvent& event) {
    PopupMenuEX_cls menu(this);
    menu.Append(NewItem(menu, CommandId::kMenuSaveProjectAs, _("Save Project as"), _("Save Project as"),
                        "wxART_SAVE_FILE_AS"));
    ShowMenu(event, menu);
}

void FrameMain_cls::OnCacheMenu(wxRibbonToolBarEvent& event) {
    const ShortcutTable& shortcuts = REQUIRE_GLOBAL(gShortcutFrame);
    PopupMenuEX_cls menu(this);
    shortcuts.AppendMenuItem(menu, CommandId::kMenuClearTextureCache, wxString());
    shortcuts.AppendMenuItem(menu, CommandId::kMenuClearMeshCache, wxString());
    ShowMenu(event, menu);
}

void FrameMain_cls::OnInfoDropDown(wxRibbonToolBarEvent& event) {
    PopupMenuEX_cls menu(this);
    menu.Append(NewItem(menu, CommandId::kMenuStatusInfo, _("Status Info"), _("Status Info"), nullptr));
    menu.Append(NewItem(menu, CommandId::kMenuOpenGLInfo, _("OpenGL Info"), _("OpenGL Info"), nullptr));
    ShowMenu(event, menu);
}

// The labels "Object" and "Light" are passed untranslated, as NewSubMenu translates them.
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
