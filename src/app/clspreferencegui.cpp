/*
 * Builds a notebook window whose input rows are bound to ConfItem settings, those of the global
 * mouse preferences and of the owning preferences object, next to two lists that show shortcut
 * tables. The constructor makes the pages one after another, and in each builder rows are added
 * first, then laid out, and only then given tooltips or a change hook. The mouse page has to come
 * before the shortcut pages, which take their size from it. Later, a template choice or an
 * activated list row changes a shortcut table, and the list rows concerned are then refreshed from
 * that table.
 */
#include "app/clspreferencegui.h"

#include <initializer_list>

#include <wx/artprov.h>
#include <wx/dirdlg.h>
#include <wx/filename.h>
#include <wx/intl.h>
#include <wx/listctrl.h>
#include <wx/notebook.h>
#include <wx/panel.h>
#include <wx/sizer.h>

#include "widgetctrl/clsmousepreference.h"
#include "app/clspreference.h"
#include "app/clsshortcutchangedialog.h"
#include "widgetctrl/clsshortcuttable.h"
#include "core/clsapphooks.h"
#include "core/clsrequire.h"
#include "panel/clsmultiinputpanel.h"
#include "widgetctrl/clsuifonts.h"
#include "widgetctrl/clswxlistctrlex.h"

// The list handler is bound to wxID_ANY because the two lists are created without a fixed id;
// OnShortcutActivated compares ids to tell them apart.
wxBEGIN_EVENT_TABLE(PreferenceGUI_cls, wxFrameEX)
    EVT_BUTTON(PreferenceGUI_cls::kSearchPathFromId, PreferenceGUI_cls::OnSearchPathFromButton)
    EVT_BUTTON(PreferenceGUI_cls::kSearchPathToId, PreferenceGUI_cls::OnEmptyButton)
    EVT_LIST_ITEM_ACTIVATED(wxID_ANY, PreferenceGUI_cls::OnShortcutActivated)
    EVT_SIZE(PreferenceGUI_cls::OnSize)
wxEND_EVENT_TABLE()

namespace {

// Adds a choice row whose entries are the given texts.
int AddChoiceRow(MultiInputPanel_cls& panel, ConfItem& item, const wxString& label,
                 std::initializer_list<wxString> choices) {
    // The texts must be queued before AddInputRow is called for their row. Their order matters,
    // since the item holds the chosen index: for the text template 0 is Custom, 1 Default and 2
    // Emacs Like, the numbers OnTextTemplateChanged tests.
    for (const wxString& c : choices)
        panel.pendingChoices.Add(c);
    return panel.AddInputRow(&item, label);
}

// Lays the rows out while hidden. A scrolled panel asks for no size of its
// own, so the page asks for what its rows need.
void BuildPage(MultiInputPanel_cls& page) {
    page.Hide();
    page.BuildLayout();
    // The sizer's minimum is read after BuildLayout so that it counts the rows; a page without a
    // sizer keeps its own minimum.
    if (wxSizer* sizer = page.GetSizer()) page.SetMinSize(sizer->GetMinSize());
    page.Show();
}

// The row is the number AddInputRow returned. A row whose control is null is skipped silently, so
// callers do this after BuildPage.
void SetRowToolTip(MultiInputPanel_cls& panel, int row, const wxString& tip) {
    if (wxWindow* control = panel.GetRow(row).mainControl) control->SetToolTip(tip);
}

} // namespace

// With a resource directory of /opt/app this gives /opt/app/Resource/SHORTCUT/TextEmacs.txt, as
// AppendDir adds its parts after the existing directories.
wxString TextEmacsTemplatePath() {
    wxFileName path(AppHooks::GetResourceDir(), "TextEmacs.txt");
    path.AppendDir("Resource");
    path.AppendDir("SHORTCUT");
    return path.GetFullPath();
}

// The owner must not be null: the page builders called from here dereference mOwner unchecked to
// bind rows to its items.
PreferenceGUI_cls::PreferenceGUI_cls(Preference_cls* owner, wxWindow* parent)
    : wxFrameEX(parent, _("Preference"), wxDefaultPosition, wxDefaultSize,
                wxCAPTION | wxCLOSE_BOX | wxCLIP_CHILDREN | wxFRAME_FLOAT_ON_PARENT),
      mOwner(owner) {
    SetName("frameEX");
    mHideOnClose = 1;
    SetBackgroundColour(wxColour("WHEAT"));
    const wxBitmap icon = wxArtProvider::GetBitmap("wxART_PREFERENCE", "wxART_OTHER_C");
    // Without the art the frame simply keeps its default icon. SetIcon needs a wxIcon, hence the
    // conversion from the bitmap.
    if (icon.IsOk()) {
        wxIcon i;
        i.CopyFromBitmap(icon);
        SetIcon(i);
    }

    // The notebook is the parent of the pages, so it has to exist before the first builder runs.
    mNotebook = new wxNotebook(this, wxID_ANY, wxDefaultPosition, wxDefaultSize, 0, "notebook");
    mNotebook->SetFont(UiFont(0));
    BuildMousePage();
    mNotebook->AddPage(mMousePage, _("Mouse"));
    BuildPerformancePage();
    mNotebook->AddPage(mPerformancePage, _("Performance"));
    BuildGLPage();
    mNotebook->AddPage(mGLPage, "GL");
    BuildShortcutPage(mShortcutPanel, mShortcutRows, mFrameList, "Shortcut", gShortcutFrame,
                      &HookItem_cls::OnHook1);
    mNotebook->AddPage(mShortcutPanel, _("Shortcut"));
    // OnHook2 is the hook this class overrides to call OnTextTemplateChanged, so a new choice in
    // this page's template row ends up there.
    BuildShortcutPage(mTextPanel, mTextRows, mTextList, "Text Editor", gShortcutText, &HookItem_cls::OnHook2);
    mNotebook->AddPage(mTextPanel, _("Text Editor"));

    auto* sizer = new wxBoxSizer(wxVERTICAL);
    sizer->Add(mNotebook, 1, wxEXPAND);
    // Fitting comes last, when the pages have been added and the minimum sizes set by BuildPage
    // can count towards the frame's size.
    SetSizerAndFit(sizer);
}

PreferenceGUI_cls::~PreferenceGUI_cls() {
    // The owner's pointer is cleared only if it still names this window, so a newer window would
    // not be lost. After ForgetOwner mOwner is null and a destroyed owner is not touched.
    if (mOwner && mOwner->mWindow == this) mOwner->mWindow = nullptr;
}

void PreferenceGUI_cls::BuildMousePage() {
    MousePreference& mouse = REQUIRE_GLOBAL(gMousePreference);
    mMousePage = new MultiInputPanel_cls(mNotebook, "PREFERENCE_MOUSE", 0);
    MultiInputPanel_cls& p = *mMousePage;
    p.columnWidth = 460;
    // As a named variable the list keeps its texts alive for the whole function, so each action's
    // row can share them. The index is what gets stored: 0 is the left button and 3 is Not
    // Assigned.
    const std::initializer_list<wxString> buttons = {_("Left Mouse BTN"), _("Middle Mouse BTN"),
                                                     _("Right Mouse BTN"), _("Not Assigned")};
    // Ties one label to the two items it edits. The references point into the global mouse
    // preferences, so the rows change those settings and not copies.
    struct Action {
        const char* label;
        ConfItem& button;
        ConfItem& modifiers;
    };
    const Action actions[] = {
        {"Gyration", mouse.mGyration, mouse.mGyrationMod},
        {"Zoom", mouse.mZoom, mouse.mZoomMod},
        {"Move Center", mouse.mCenter, mouse.mCenterMod},
        {"Move Item", mouse.mItem, mouse.mItemMod},
        {"Move with Snap", mouse.mItemSnap, mouse.mItemSnapMod},
        {"Menu", mouse.mMenu, mouse.mMenuMod},
        {"Item Selection", mouse.mHitTest, mouse.mHitTestMod},
        {"Select Additive", mouse.mHitTestAdd, mouse.mHitTestAddMod},
        {"Innertia", mouse.mInertia, mouse.mInertiaMod},
    };
    for (const Action& a : actions) {
        p.AddLineLabel(2, wxGetTranslation(a.label));
        // The proportion is a setting of the panel and not an argument, so it is set before each
        // row is added: the button choice gets 2 parts of the width to 1 for the modifiers.
        p.proportion = 2;
        AddChoiceRow(p, a.button, "", buttons);
        p.proportion = 1;
        p.AddInputRow(&a.modifiers, _("Shift Ctrl Alt"));
    }
    AddChoiceRow(p, mouse.mMButtonEmulate, _("MButton Emulate"),
                 {_("Left BTN + Shift"), _("Left BTN + Ctrl"), _("Left BTN + Alt"), _("Not Assigned")});
    p.AddLineLabel(2, _("Invert"));
    p.AddInputRow(&mouse.mZoomInvert, _("Zoom"));
    p.AddInputRow(&mouse.mGyrationInvert, _("Gyration"));
    BuildPage(p);
}

void PreferenceGUI_cls::BuildPerformancePage() {
    Preference_cls& pref = *mOwner;
    mPerformancePage = new MultiInputPanel_cls(mNotebook, "PREFERENCE_PERFORMANCE", 0);
    MultiInputPanel_cls& p = *mPerformancePage;
    p.labelWidth = 180;
    p.AddInputRow(&pref.mMemoryLimitMB, _("Memory Limit(MB)"));
    p.AddInputRow(&pref.mMemoryLimitTexMB, _("Texture Limit(MB)"));
    p.AddInputRow(&pref.mPrefetchLength, _("Prefetch Length"));
    p.AddInputRow(&pref.mParticleMax, _("Particle Max (x1000)"));
    p.AddInputRow(&pref.mRelativePath, _("Relative Path"));
    // The row number is kept because the tooltip can be attached only after BuildPage.
    const int remapRow = p.AddInputRow(&pref.mImageInterpTimeRemap, _("Consider Time Remap"));
    p.AddLineLabel(2, _("2nd Search Path: From"));
    p.AddInputRow(&pref.mReplacePathFrom, "");
    p.AddButton(kSearchPathFromId, "..", 30);
    p.AddLineLabel(2, _("2nd Search Path: To"));
    p.AddInputRow(&pref.mReplacePathTo, "");
    p.AddButton(kSearchPathToId, "..", 30);
    p.AddInputRow(&pref.mParamForDebugInt, "Param for debug");
    BuildPage(p);
    SetRowToolTip(p, remapRow,
                  _("If unchecked, one of the two renderings for image interpolation would be skipped when "
                    "substep is 0 for better performance.\nMust be checked if you use time remap."));
}

void PreferenceGUI_cls::BuildGLPage() {
    Preference_cls& pref = *mOwner;
    mGLPage = new MultiInputPanel_cls(mNotebook, "PREFERENCE_GL", 0);
    MultiInputPanel_cls& p = *mGLPage;
    p.labelWidth = 180;
    AddChoiceRow(p, pref.mGLDepthIndex, "Depth", {"GL_DEPTH24_STENCIL8", "GL_DEPTH32F_STENCIL8"});
    // Both row numbers are kept for the tooltips set at the end, after the page is laid out.
    const int vboRow = p.AddInputRow(&pref.mParticleVBOMax, "Particle VBO Max (x1000)");
    const int staticRow = p.AddInputRow(&pref.mParticleStaticBuffer, "VBO Static Buffer (x1000)");
    p.AddLineLabel(2, _("Clip Min/Max"));
    p.AddInputRow(&pref.mGLDepthMin, "");
    p.AddInputRow(&pref.mGLDepthMax, "");
    BuildPage(p);
    SetRowToolTip(p, vboRow, _("Max particle number for single VBO Buffer"));
    SetRowToolTip(p, staticRow,
                  _("Max particle to store as static buffer. Proper size depends on GPU Memory size."));
}

// Hands its results back through the three pointer references, which are the window's own members.
// The input rows sit at their natural height above the list, which takes the remaining space.
void PreferenceGUI_cls::BuildShortcutPage(wxPanel*& page, MultiInputPanel_cls*& rows, wxListCtrlEX*& list,
                                          const wxString& name, ShortcutTable* table,
                                          HookItem_cls::Operation hook) {
    Preference_cls& pref = *mOwner;
    // Reads the mouse page, so BuildMousePage must have run. The same size is then the list's
    // minimum, which keeps the shortcut pages at least that large.
    const wxSize size = mMousePage->GetBestSize();
    page = new wxPanel(mNotebook, wxID_ANY, wxDefaultPosition, size, wxTAB_TRAVERSAL, "panel");
    auto* box = new wxBoxSizer(wxVERTICAL);
    rows = new MultiInputPanel_cls(page, name, 0);
    // The table pointer, not the page name, decides which template item and which choices the row
    // gets.
    const bool frame = table == gShortcutFrame;
    const int row = frame ? AddChoiceRow(*rows, pref.mShortcutTemplate, _("Template"),
                                         {_("Custom"), _("Defalut"), _("Blender Like")})
                          : AddChoiceRow(*rows, pref.mTextShortcutTemplate, _("Template"),
                                         {_("Custom"), _("Default"), _("Emacs Like")});
    BuildPage(*rows);
    // The hook is tied to the template row's number and to combo box events, so changes elsewhere
    // on the page do not trigger it.
    rows->AddChangeHook(this, hook, wxEVT_COMBOBOX, row, name);
    box->Add(rows, 0, wxEXPAND);
    list = new wxListCtrlEX(page);
    list->SetMinSize(size);
    // A null table leaves the list empty, but the page is still built.
    if (table) table->FillList(*list);
    box->Add(list, 1, wxEXPAND);
    page->SetSizer(box);
}

// The names compared are those given when the panels were made, such as "PREFERENCE_GL" for the GL
// page alone. Template rows on the shortcut pages are not covered, and an unknown name does
// nothing.
void PreferenceGUI_cls::RefreshPages(const wxString& request) {
    for (MultiInputPanel_cls* page : {mMousePage, mPerformancePage, mGLPage})
        if (page && (request == "ALL" || request == page->GetName())) page->RefreshValues();
}

void PreferenceGUI_cls::OnTextTemplateChanged(wxCommandEvent&) {
    ShortcutTable& table = REQUIRE_GLOBAL(gShortcutText);
    // The choice is read from the item and not from the event, so the item must already hold the
    // new value when the hook runs. Without an owner it counts as 0, Custom, which leaves the
    // table's entries as they are.
    const long long chosen = mOwner ? mOwner->mTextShortcutTemplate.GetInt() : 0;
    if (chosen == 1) table.ResetTextDefaults();
    // The template's section alone is applied: loading it as a document
    // would replace the project, its path and the undo history.
    if (chosen == 2) table.ReadTemplateFile(TextEmacsTemplatePath());
    // A template can change several entries at once, so -1 is passed in place of a single row
    // number.
    if (mTextList) table.RefreshListRows(*mTextList, -1);
}

void PreferenceGUI_cls::OnSearchPathFromButton(wxCommandEvent&) {
    wxDirDialog dialog(this, "message", "", wxDD_DEFAULT_STYLE, wxDefaultPosition, wxDefaultSize,
                       "wxDirCtrl");
    // Cancelling leaves the path alone. The value is set on the item, not on the control, so the
    // pages have to be re-read afterwards to show it.
    if (dialog.ShowModal() == wxID_OK && mOwner) mOwner->mReplacePathFrom.SetValueUndoable(dialog.GetPath());
    RefreshPages("ALL");
}

void PreferenceGUI_cls::OnEmptyButton(wxCommandEvent&) {}

void PreferenceGUI_cls::OnShortcutActivated(wxListEvent& event) {
    wxListCtrlEX* list = nullptr;
    ShortcutTable* table = nullptr;
    // Both lists report here, and the event's id selects the list together with its table, so that
    // a row number is never applied to the other table.
    if (mTextList && event.GetId() == mTextList->GetId()) {
        list = mTextList;
        table = gShortcutText;
    } else if (mFrameList && event.GetId() == mFrameList->GetId()) {
        list = mFrameList;
        table = gShortcutFrame;
    }
    if (!list || !table || event.GetIndex() < 0) return;
    const long row = event.GetIndex();
    // The row number is used directly as the entry index, so the list must keep the table's order;
    // sorting it would edit the wrong entry. False means that the key did not change and there is
    // nothing to redraw.
    if (!EditShortcut(*table, static_cast<size_t>(row), this)) return;
    // Taking a key from another entry changes two rows. If entry 2 takes the key of entry 5, row 5
    // is refreshed first and then row 2; -1 means no entry lost its key.
    if (table->GetLastCleared() != -1) table->RefreshListRows(*list, table->GetLastCleared());
    table->RefreshListRows(*list, row);
}

void PreferenceGUI_cls::OnSize(wxSizeEvent& event) {
    Layout();
    // Skip lets the event go on to the handlers of the base classes.
    event.Skip();
}
