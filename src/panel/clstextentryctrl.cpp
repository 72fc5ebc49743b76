/*
 * Edits the text behind one link in a panel: a parameter group's expression, a settings item or a
 * named text, depending on the target mode. GetLinkedText resolves the link, ReloadFromLink puts
 * the text into the editor and remembers it as loaded, and ApplyText writes the editor's text
 * back. mChanged marks edits not yet applied, and comparing the linked text with the loaded one
 * lets those edits survive unrelated refreshes. When another item is selected, ConfirmApply must
 * run before SetLink and ReloadFromLink, because it applies to the link still set.
 */
#include "panel/clstextentryctrl.h"

#include <memory>
#include <string>

#include <wx/artprov.h>
#include <wx/bmpbuttn.h>
#include <wx/combobox.h>
#include <wx/filedlg.h>
#include <wx/log.h>
#include <wx/menu.h>
#include <wx/richtext/richtextctrl.h>
#include <wx/sizer.h>
#include <wx/splitter.h>
#include <wx/stattext.h>
#include <wx/utils.h>

#include "core/clscommandids.h"
#include "core/clsenumnametable.h"
#include "core/clsfileloader.h"
#include "core/clsrecordtext.h"
#include "core/clsrequire.h"
#include "core/clstokenizer.h"
#include "core/clsundohistory.h"
#include "core/clsusermessage.h"
#include "panel/clspanelbar.h"
#include "panel/clspanelkind.h"
#include "param/clscolorprovider.h"
#include "param/clsparamgroup.h"
#include "sceneobj/clskeypath.h"
#include "sceneobj/clssceneobjctrl.h"
#include "sceneobj/clstextdata.h"
#include "sceneobj/clstextdatactrl.h"
#include "widgetctrl/clsbitmappanel.h"
#include "widgetctrl/clsfiledialogex.h"
#include "widgetctrl/clsshortcuttable.h"
#include "widgetctrl/text/clscompletiontree.h"

// clang-format off
wxBEGIN_EVENT_TABLE(TextEntryCtrl_cls, wxPanelEX)
    EVT_BUTTON(CommandId::kPinToggle, TextEntryCtrl_cls::OnPinButton)
    EVT_BUTTON(CommandId::kTextClear, TextEntryCtrl_cls::OnClearText)
    EVT_BUTTON(CommandId::kTextUndo, TextEntryCtrl_cls::OnUndo)
    EVT_BUTTON(CommandId::kTextRedo, TextEntryCtrl_cls::OnRedo)
    EVT_BUTTON(CommandId::kTextCopy, TextEntryCtrl_cls::OnCopy)
    EVT_BUTTON(CommandId::kTextCut, TextEntryCtrl_cls::OnCut)
    EVT_BUTTON(CommandId::kTextPaste, TextEntryCtrl_cls::OnPaste)
    EVT_BUTTON(CommandId::kTextOpen, TextEntryCtrl_cls::OnTextOpen)
    EVT_BUTTON(CommandId::kTextSave, TextEntryCtrl_cls::OnTextSave)
    EVT_BUTTON(CommandId::kTextApply, TextEntryCtrl_cls::OnApply)
    EVT_BUTTON(CommandId::kObjectDropDown, TextEntryCtrl_cls::OnLinkButton)
    EVT_MENU(CommandId::kRenameText, TextEntryCtrl_cls::OnRenameText)
    EVT_MENU(CommandId::kDeleteText, TextEntryCtrl_cls::OnDeleteText)
    EVT_MENU(CommandId::kShowUndo, TextEntryCtrl_cls::OnShowUndo)
    EVT_MENU_RANGE(CommandId::kCompletionNext, CommandId::kCompletionLast, TextEntryCtrl_cls::OnCompletionMenu)
    EVT_MENU_RANGE(CommandId::kPickerNext, CommandId::kPickerLast, TextEntryCtrl_cls::OnPickerMenu)
    EVT_TIMER(wxID_ANY, TextEntryCtrl_cls::OnTimer)
    EVT_IDLE(TextEntryCtrl_cls::OnIdle)
wxEND_EVENT_TABLE()
// clang-format on

namespace {
constexpr int kWholeList = 999999;
const char* const kNoLink = "None";
// Becomes the link when the linked text is deleted, or when a change of target mode leaves the old
// link pointing at nothing.
const char* const kLostText = "dummy";
const char* const kNoMessage = "message";

// Gives the third part of a scene path, so "SceneObjCtrl::Obj::Box::Expression" yields "Box". A
// path with another first part yields an empty string, which keeps names of general texts from
// being taken for objects.
wxString SceneObjectOfPath(const wxString& path) {
    wxString rest = path;
    if (TakeFirstToken(rest, "::") != "SceneObjCtrl") return wxString();
    TakeFirstToken(rest, "::");
    return TakeFirstToken(rest, "::");
}
} // namespace

TextEntryCtrl_cls::TextEntryCtrl_cls(wxWindow* parent) : wxPanelEX(parent), TextEntryBase_cls(this) {
    // The settings come first because Build ends by showing the link, which is one of them.
    RegisterSettings();
    Build();
}

TextEntryCtrl_cls::~TextEntryCtrl_cls() {
    DestroyEditor();
}

void TextEntryCtrl_cls::RegisterSettings() {
    SetListName("TextEntryCtrl");
    AddItem(&mLinkedItem, "LinkedItem=", kNoLink, "");
    AddItem(&mPinned, "Pinned=", "0", "");
    AddItem(&mTxtTargetMode, "TxtTargetMode=", "0", "");
    AddItem(&mMode, "Mode=", "0", "");
}

void TextEntryCtrl_cls::Build() {
    SetPanelKind(PanelKind_TEXT_EDITOR, -1);
    // The position of a label is the number stored in "Mode=": Lua 0, GLSL 1, Text 2. Reordering
    // the labels would change the meaning of settings already saved, and GetEditorMode relies on
    // the same numbers.
    mModeLabels.Add("Lua");
    mModeLabels.Add("GLSL");
    mModeLabels.Add(_("Text"));
    // The same holds here for "TxtTargetMode=": 0 is an expression or settings item of the scene,
    // 1 a named text.
    mTargetLabels.Add(_("Expression"));
    mTargetLabels.Add(_("General"));

    auto* column = new wxBoxSizer(wxVERTICAL);
    auto* bar = new PanelBar_cls(this);
    bar->SetPanelKind(PanelKind_CHILDPANEL, PanelKind_TEXT_EDITOR);
    SetBar(bar);
    auto* barRow = new wxBoxSizer(wxHORIZONTAL);
    AddKindSelector(barRow);
    mModeChoice = new wxComboBox(bar, wxID_ANY, mModeLabels[0], wxDefaultPosition, wxSize(80, -1),
                                 mModeLabels, wxCB_READONLY | wxCB_DROPDOWN, wxDefaultValidator, "comboBox");
    mTargetChoice =
        new wxComboBox(bar, wxID_ANY, mTargetLabels[0], wxDefaultPosition, wxSize(140, -1), mTargetLabels,
                       wxCB_READONLY | wxCB_DROPDOWN, wxDefaultValidator, "comboBox");
    barRow->Add(mModeChoice, 0, wxEXPAND);
    barRow->Add(mTargetChoice, 0, wxEXPAND);
    barRow->AddStretchSpacer();
    PanelBar_cls::AddHideShowButtons(bar, barRow);
    PanelBar_cls::AddSplitButtons(bar, barRow);
    bar->SetSizer(barRow);
    column->Add(bar, 0, wxEXPAND);

    auto* linkRow = new wxBoxSizer(wxHORIZONTAL);
    mPinButton = CreatePinButton(this);
    linkRow->Add(mPinButton, 0, 0);
    mLinkLabel =
        new wxStaticText(this, wxID_ANY, kLostText, wxDefaultPosition, wxDefaultSize, 0, "staticText");
    linkRow->Add(mLinkLabel, 0, wxALIGN_CENTER_VERTICAL);
    linkRow->AddSpacer(4);
    linkRow->Add(CreateDropdownButton(this, CommandId::kObjectDropDown), 0, wxALIGN_CENTER_VERTICAL);
    column->Add(linkRow, 0, wxEXPAND);

    auto* buttonRow = new wxBoxSizer(wxHORIZONTAL);
    const struct {
        int id;
        const char* art;
        const char* tip;
        int spaceAfter; // 0 none, 8 pixels, -1 a stretch
    } buttons[] = {{CommandId::kTextOpen, "wxART_OPEN_FILE", "Open Text", 0},
                   {CommandId::kTextSave, "wxART_SAVE_FILE_AS", "Save Text", 8},
                   {CommandId::kTextClear, "wxART_CLEAR", "Clear Text", 8},
                   {CommandId::kTextUndo, "wxART_UNDO", "Undo", 0},
                   {CommandId::kTextRedo, "wxART_REDO", "Redo", 8},
                   {CommandId::kTextCopy, "wxART_TEXT_COPY", "Copy to clipboard", 0},
                   {CommandId::kTextCut, "wxART_TEXT_CUT", "Cut to clipboard", 0},
                   {CommandId::kTextPaste, "wxART_TEXT_PASTE", "Paste from clipboard", -1},
                   {CommandId::kTextApply, "wxART_TEXT_APPLY", "Apply Text", 0}};
    for (const auto& b : buttons) {
        auto* button = new wxBitmapButton(
            this, b.id, wxArtProvider::GetBitmap(b.art, "wxART_OTHER_C", wxSize(24, 24)), wxDefaultPosition,
            wxSize(32, 32), wxBU_AUTODRAW, wxDefaultValidator, "button");
        button->SetToolTip(wxGetTranslation(b.tip));
        buttonRow->Add(button, 0, 0);
        if (b.spaceAfter > 0) buttonRow->AddSpacer(b.spaceAfter);
        if (b.spaceAfter < 0) buttonRow->AddStretchSpacer();
    }
    column->Add(buttonRow, 0, wxEXPAND);

    mSplitter = new wxSplitterWindow(this, wxID_ANY, wxDefaultPosition, wxDefaultSize, wxSP_3D, "splitter");
    // A minimum above zero also keeps the user from dragging the sash to the edge and so removing
    // one of the panes.
    mSplitter->SetMinimumPaneSize(16);
    // The editor already exists with another parent, and a splitter can only show windows that are
    // its own children.
    mEditor->Reparent(mSplitter);
    mMessageLabel =
        new wxStaticText(mSplitter, wxID_ANY, kNoMessage, wxDefaultPosition, wxDefaultSize, 0, "staticText");
    // A negative position counts from the bottom, so the message pane starts 40 pixels high.
    mSplitter->SplitHorizontally(mEditor, mMessageLabel, -40);
    // With gravity 1 the upper pane takes all of a height change, and the message pane keeps its
    // height.
    mSplitter->SetSashGravity(1.0);
    column->Add(mSplitter, 1, wxEXPAND);
    SetSizer(column);

    AttachMarkup(mEditor, this);
    // Bound on the editor itself, since key presses do not travel up to the panel's event table,
    // and a text event caught at the panel could also come from the combo boxes.
    mEditor->Bind(wxEVT_KEY_DOWN, &TextEntryCtrl_cls::OnTextKeyDown, this);
    mEditor->Bind(wxEVT_CHAR, &TextEntryCtrl_cls::OnTextChar, this);
    mEditor->Bind(wxEVT_CHAR_HOOK, &TextEntryCtrl_cls::OnTextCharHook, this);
    mEditor->Bind(wxEVT_TEXT, &TextEntryCtrl_cls::OnTextChanged, this);
    mLinkLabel->Bind(wxEVT_RIGHT_DOWN, &TextEntryCtrl_cls::OnLinkLabelRightDown, this);
    mModeChoice->Bind(wxEVT_COMBOBOX, &TextEntryCtrl_cls::OnModeChoice, this);
    mTargetChoice->Bind(wxEVT_COMBOBOX, &TextEntryCtrl_cls::OnTargetChoice, this);
    ShowLinkLabel();
}

TextTargetMode TextEntryCtrl_cls::GetTargetMode() const {
    // A stored value other than 1 counts as Expression, so the result can always index
    // mTargetLabels.
    return mTxtTargetMode.GetInt() == 1 ? TextTargetMode::General : TextTargetMode::Expression;
}

TextEditorMode TextEntryCtrl_cls::GetEditorMode() const {
    const long long m = mMode.GetInt();
    // A stored number other than 1 or 2, such as 7, falls back to Lua, which keeps the mode a
    // valid index into mModeLabels.
    return m == 1 ? TextEditorMode::GLSL : (m == 2 ? TextEditorMode::Text : TextEditorMode::Lua);
}

wxString TextEntryCtrl_cls::GetLinkLabelText() const {
    return mLinkLabel->GetLabel();
}

void TextEntryCtrl_cls::ShowLinkLabel() {
    // The star marks unapplied edits and is part of the label only, so GetLinkLabelText may return
    // "*Name" while GetLink gives "Name". The new width shifts the drop-down button beside the
    // label, hence the layout.
    mLinkLabel->SetLabel(mChanged ? "*" + GetLink() : GetLink());
    Layout();
}

void TextEntryCtrl_cls::SetLink(const wxString& link) {
    mLinkedItem.SetValue(link);
    ShowLinkLabel();
}

// Resolves the link under the current target mode. When nothing is found the result is false, the
// text is empty and the message is the default one, and ReloadFromLink shows exactly that.
bool TextEntryCtrl_cls::GetLinkedText(wxString& text, wxString& message) const {
    text.clear();
    message = kNoMessage;
    const wxString& link = GetLink();
    if (GetTargetMode() == TextTargetMode::General) {
        // Also read while the panel is built, possibly before the texts exist.
        const TextData* data = gTextDataCtrl ? gTextDataCtrl->FindByName(link) : nullptr;
        if (!data) return false;
        text = data->GetText();
        message = "General Text";
        return true;
    }
    const SceneObjCtrl& scene = REQUIRE_GLOBAL(gSceneObjCtrl);
    // A parameter group is tried before a settings item. ApplyText looks in the same order, so a
    // text is written back to the place it was read from.
    if (const ParamGroup* group = scene.FindParamGroupByPath(link)) {
        text = group->mExpression.GetValue();
        message = "nt, seq, sub, frame = Normalized Time, Index, Subindex, Scene Frame\n" +
                  group->GetDimNamesText() + " = members";
        return true;
    }
    if (const ConfItem* item = scene.FindConfItemByPath(link)) {
        text = item->GetValue();
        const wxString key = item->GetKey();
        // Only items holding one of these scripts have a help text: the key "Classify=" matches
        // the kind "Classify". For other items the default message stays.
        for (const char* kind : {"Classify", "CustomDependScript", "CustomCoord"})
            if (key == wxString(kind) + "=" && gEnumNameTable)
                message = REQUIRE_GLOBAL(gEnumNameTable).GetScriptKindHelpText(kind);
        return true;
    }
    return false;
}

bool TextEntryCtrl_cls::LinkExists() const {
    wxString text, message;
    return GetLinkedText(text, message);
}

void TextEntryCtrl_cls::ReloadFromLink() {
    wxString text, message;
    // Whether the link was found is remembered along with the text, because a missing item and an
    // existing empty one both give an empty text.
    mLoadedFound = GetLinkedText(text, message);
    mLoadedText = text;
    mMessageLabel->SetLabel(message);
    // SetValue raises a text event just as typing does. The flag makes OnTextChanged ignore it,
    // otherwise every load would be marked as an edit.
    mReloading = true;
    mEditor->SetValue(text);
    mReloading = false;
    mChanged = false;
    ShowLinkLabel();
}

void TextEntryCtrl_cls::ReloadIfLinkedChanged() {
    wxString text, message;
    const bool found = GetLinkedText(text, message);
    if (found == mLoadedFound && text == mLoadedText) return; // the item is as loaded: keep the edits
    // The user is asked only when edits would be lost. With "a" loaded and "b" in the editor, an
    // item now holding "c" raises the question, while an item now holding "b" does not. After Yes
    // the reload reads back what was applied; after No it replaces the edits.
    if (mChanged && found && text != mEditor->GetValue()) ConfirmApply();
    ReloadFromLink();
}

void TextEntryCtrl_cls::OnTextChanged(wxCommandEvent& event) {
    // Only the first edit after a load or apply has to update the label; later ones find mChanged
    // already set.
    if (!mReloading && !mChanged) {
        mChanged = true;
        ShowLinkLabel();
    }
    event.Skip();
}

void TextEntryCtrl_cls::ConfirmApply() {
    // With a link that leads nowhere there is no place to apply the text to, so no question is
    // asked.
    if (!LinkExists() || !mChanged) return;
    UserMessage::Question q;
    q.title = GetLink();
    q.text = _("Text is changed. Apply them before exit ?");
    // Answers other than Yes leave the linked item as it is.
    q.fallback = UserMessage::Answer::No;
    if (UserMessage::Ask(q) == UserMessage::Answer::Yes) ApplyText();
}

void TextEntryCtrl_cls::ApplyText() {
    // Text and link are copied before anything is written, because the write may set off
    // notifications that reload the editor or move the link.
    const wxString text = mEditor->GetValue();
    const wxString link = GetLink();
    if (GetTargetMode() == TextTargetMode::General) {
        TextData* data = REQUIRE_GLOBAL(gTextDataCtrl).FindByName(link);
        // A text that no longer exists is skipped; the check below then fails and the edits stay
        // marked as changed.
        if (data) data->GetTextItem()->SetValueUndoable(text);
    } else {
        SceneObjCtrl& scene = REQUIRE_GLOBAL(gSceneObjCtrl);
        if (scene.FindParamGroupByPath(link)) {
            SetParamGroupTextByPath(link, "Expression=", text);
        } else if (ConfItem* item = scene.FindConfItemByPath(link)) {
            item->SetValueUndoable(text);
        }
    }
    // Whether or not a refresh reaches this panel afterwards, the editor
    // knows what it applied: when the owner now holds the editor's text, the
    // text is the loaded one and no longer changed.
    wxString held, message;
    // The link is compared as well, since the write may have led to another one being set. If the
    // owner holds something other than the text given to it, mChanged stays set.
    if (GetLink() == link && GetLinkedText(held, message) && held == text) {
        mLoadedFound = true;
        mLoadedText = held;
        mChanged = false;
        ShowLinkLabel();
    }
}

void TextEntryCtrl_cls::OnNotify(const wxString& message, const wxString& arg) {
    // A notification from outside is not forced, so a pinned editor does not follow a selection
    // made elsewhere.
    OnNotify(message, arg, false);
}

void TextEntryCtrl_cls::OnNotify(const wxString& message, const wxString& arg, bool forced) {
    const wxString link = GetLink();
    if (message == "DeleteObject") {
        // Only the loss of the linked object concerns the editor.
        if (GetTargetMode() != TextTargetMode::Expression || SceneObjectOfPath(link) != arg) return;
        // No question about unapplied edits here: the object is going away, so there is nothing
        // left to apply them to.
        SetLink(kNoLink);
        ReloadFromLink();
    } else if (message == "RenameObject") {
        // The argument is the old name, "::" and the new name; taking the first part leaves the
        // new name in rest.
        wxString rest = arg;
        const wxString oldName = TakeFirstToken(rest, "::");
        if (GetTargetMode() != TextTargetMode::Expression || SceneObjectOfPath(link) != oldName) return;
        // The item keeps its text: only the path follows the new name.
        wxString tail = link;
        // With the link "SceneObjCtrl::Obj::Box::Expression" and the argument "Box::Ball", owner
        // becomes "Obj" and tail ends as "Expression", which gives
        // "SceneObjCtrl::Obj::Ball::Expression". A link that names only the object has an empty
        // tail and gets no trailing "::".
        TakeFirstToken(tail, "::");
        const wxString owner = TakeFirstToken(tail, "::");
        TakeFirstToken(tail, "::");
        SetLink("SceneObjCtrl::" + owner + "::" + rest + (tail.empty() ? wxString() : "::" + tail));
    } else if (message == "SelectExpression" || message == "SelectConfItem" || message == "SelectText") {
        // A pin blocks the selection unless it is forced. Selecting the item already linked does
        // nothing, so a second click on it cannot discard edits.
        if ((!forced && mPinned.GetInt() == 1) || arg == link) return;
        ConfirmApply();
        SetLink(arg);
        ReloadFromLink();
    } else if (message == "NewText") {
        // A new text is taken up only by an editor in General mode whose own link leads nowhere;
        // an editor showing a text keeps it.
        if (GetTargetMode() != TextTargetMode::General || LinkExists()) return;
        ConfirmApply();
        SetLink(arg);
        ReloadFromLink();
    } else if (message == "DeleteText") {
        if (arg != link) return;
        SetLink(kLostText);
        ReloadFromLink();
    } else if (message == "ChangeText") {
        // Goes through the comparing reload, so the notification caused by this editor's own apply
        // does not load the same text again.
        if (arg == link) ReloadIfLinkedChanged();
    } else if (message == "RenameText") {
        wxString rest = arg;
        if (TakeFirstToken(rest, "::") != link) return;
        SetLink(rest);
        // The text under the new name normally equals the loaded one, so edits in progress survive
        // the rename.
        ReloadIfLinkedChanged();
    }
}

void TextEntryCtrl_cls::OnRefreshWord(const wxString& word) {
    if (word != "TEXT_EDITOR" && word != "ALL") return;
    const int target = static_cast<int>(GetTargetMode());
    // The box is set only when it shows something else, so a refresh does not touch it needlessly.
    if (mTargetChoice->GetValue() != mTargetLabels[target]) mTargetChoice->SetValue(mTargetLabels[target]);
    ReloadIfLinkedChanged();
}

// Brings the controls in line with settings just read. The reload is unconditional, as the link
// itself may be a different one now.
void TextEntryCtrl_cls::OnSettingsRead() {
    mModeChoice->SetValue(mModeLabels[static_cast<int>(GetEditorMode())]);
    mTargetChoice->SetValue(mTargetLabels[static_cast<int>(GetTargetMode())]);
    mPinButton->mStateIndex = mPinned.GetInt() == 1 ? 1 : 0;
    mPinButton->Refresh();
    ReloadFromLink();
}

// ---------------------------------------------------------------- choosing the link

void TextEntryCtrl_cls::OnModeChoice(wxCommandEvent& event) {
    const int index = mModeLabels.Index(mModeChoice->GetValue());
    // A label that is not in the list leaves the stored mode alone.
    if (index != wxNOT_FOUND) mMode.SetValue(wxString::Format("%d", index));
    event.Skip();
}

void TextEntryCtrl_cls::OnTargetChoice(wxCommandEvent& event) {
    const int index = mTargetLabels.Index(mTargetChoice->GetValue());
    if (index != wxNOT_FOUND) {
        mTxtTargetMode.SetValue(wxString::Format("%d", index));
        // LinkExists judges the link by the new mode, so the mode must be stored first. A scene
        // path, for example, is then looked up among the named texts, and when nothing has that
        // name the link is given up.
        if (!LinkExists()) SetLink(kLostText);
        ReloadFromLink();
    }
    event.Skip();
}

void TextEntryCtrl_cls::OnPinButton(wxCommandEvent& event) {
    mPinned.SetValue(event.GetInt() != 0 ? "1" : "0");
}

void TextEntryCtrl_cls::OnLinkButton(wxCommandEvent&) {
    // The menu offers what the current mode can link to: scene objects, or the named texts.
    if (GetTargetMode() == TextTargetMode::Expression)
        mPicker.BuildObjectList(this);
    else
        mPicker.BuildTextList(this);
}

void TextEntryCtrl_cls::OnPickerMenu(wxCommandEvent& event) {
    const wxString path = mPicker.GetPickedPath(event.GetId());
    // An empty path means that the chosen entry is not a linkable item; the code after this block
    // handles the "New Text" entry.
    if (!path.empty()) {
        if (GetTargetMode() == TextTargetMode::Expression)
            OnNotify("SelectExpression", "SceneObjCtrl::Obj::" + path, true);
        else
            OnNotify("SelectText", path, true);
        return;
    }
    // k is the entry's place on the page shown, and pageStart turns it into a place in the whole
    // list: with pageStart 20 the third entry has k = 2 and is label 22. Ids below the first entry
    // give a negative k and are ignored.
    const int k = event.GetId() - CommandId::kPickerFirstEntry;
    if (k < 0 || GetTargetMode() != TextTargetMode::General) return;
    const size_t i = static_cast<size_t>(mPicker.pageStart + k);
    if (i < mPicker.labels.size() && mPicker.labels[i] == _("New Text"))
        OnNotify("SelectText", REQUIRE_GLOBAL(gTextDataCtrl).NewTextUndoable(), false);
}

// ---------------------------------------------------------------- the linked named text

void TextEntryCtrl_cls::OnLinkLabelRightDown(wxMouseEvent&) {
    // Renaming and deleting act on the linked named text, so the menu opens only when there is
    // one.
    if (GetTargetMode() != TextTargetMode::General || !LinkExists()) return;
    wxMenu menu;
    menu.Append(CommandId::kRenameText, _("Rename"));
    menu.Append(CommandId::kDeleteText, _("Delete"));
    PopupMenu(&menu);
}

void TextEntryCtrl_cls::OnRenameText(wxCommandEvent&) {
    BeginRename(this, GetLink(), mLinkLabel->GetPosition(), wxSize(180, 24));
    renaming = 1;
    BindEditorEvents([this](const wxString& name) { CommitRename(name); });
    mShortcutsOff = true;
    // Shortcuts are suspended while the name is typed, otherwise its letters could run commands.
    REQUIRE_GLOBAL(gShortcutFrame).SetSuspended(true);
}

void TextEntryCtrl_cls::CommitRename(const wxString& name) {
    // Set whatever the outcome, so the rename counts as finished even when nothing is renamed.
    done = 1;
    // The mode and link are tested again, because the text may have vanished while the name was
    // being typed. The link itself is not changed here; the "RenameText" notification does that.
    if (GetTargetMode() == TextTargetMode::General && LinkExists())
        REQUIRE_GLOBAL(gTextDataCtrl).RenameTextUndoable(GetLink(), name);
}

void TextEntryCtrl_cls::OnDeleteText(wxCommandEvent&) {
    REQUIRE_GLOBAL(gTextDataCtrl).DeleteTextUndoable(GetLink());
}

void TextEntryCtrl_cls::OnShowUndo(wxCommandEvent&) {
    wxString text;
    REQUIRE_GLOBAL(gUndoHistory).DumpRedoList(text, kWholeList);
    mEditor->SetValue(text);
}

// ---------------------------------------------------------------- editing buttons

void TextEntryCtrl_cls::OnClearText(wxCommandEvent&) {
    // Cutting, not just clearing, leaves the old text on the clipboard.
    mEditor->SelectAll();
    mEditor->Cut();
}
void TextEntryCtrl_cls::OnUndo(wxCommandEvent&) {
    mEditor->Undo();
}
void TextEntryCtrl_cls::OnRedo(wxCommandEvent&) {
    mEditor->Redo();
}
void TextEntryCtrl_cls::OnCopy(wxCommandEvent&) {
    mEditor->Copy();
}
void TextEntryCtrl_cls::OnCut(wxCommandEvent&) {
    mEditor->Cut();
}
void TextEntryCtrl_cls::OnPaste(wxCommandEvent&) {
    mEditor->Paste();
}
void TextEntryCtrl_cls::OnApply(wxCommandEvent&) {
    ApplyText();
}

// ---------------------------------------------------------------- files

bool TextEntryCtrl_cls::OpenTextFile(const wxString& path) {
    std::unique_ptr<char[]> buffer;
    uint64_t length = 0;
    // A script or text of the user's, not data: never refused for the data
    // that fill the memory account.
    if (!LoadTextBuffer(buffer, path, length, kProjectTextLimits)) {
        wxLogMessage("Read File Fails %s", RecordText::Path(path));
        return false;
    }
    // The loader counts the terminating zero it appends. Texts are UTF-8; a
    // file that is not reads one byte a character.
    const size_t bytes = length > 0 ? static_cast<size_t>(length - 1) : 0;
    wxString text = wxString::FromUTF8(buffer.get(), bytes);
    // FromUTF8 gives an empty string for invalid input. Testing bytes tells that case from a file
    // that really is empty.
    if (text.empty() && bytes > 0) text = wxString::From8BitData(buffer.get(), bytes);
    // Runs without mReloading, so the file's text counts as an edit: the link stays, and the
    // linked item changes only when the text is applied.
    mEditor->SetValue(text);
    return true;
}

// Writes a file only. The linked item and mChanged are untouched, so saved text can still be
// waiting to be applied.
bool TextEntryCtrl_cls::SaveTextFile(const wxString& path) {
    const std::string bytes = mEditor->GetValue().utf8_string();
    wxBusyCursor busy;
    if (WriteFileAtomically(path, bytes)) return true;
    UserMessage::Tell(
        UserMessage::Kind::Error, _("Save Text"),
        wxString::Format(_("The text could not be saved to %s; the file there was left as it was."), path));
    return false;
}

void TextEntryCtrl_cls::OnTextOpen(wxCommandEvent&) {
    FileDialogEX& files = REQUIRE_GLOBAL(gFileDialogEX);
    if (!files.Create(this, 1)) return;
    files.dialog->SetMessage("Select text file");
    files.SetWildcard("text(*.txt)|*.txt|all|*");
    // The dialog object is shared, so the answer and path are fetched before Finish, and Finish
    // runs after a cancel too. The file is read only once the dialog is done with.
    const bool ok = files.RunModal() == wxID_OK;
    const wxString path = files.GetPath();
    files.Finish();
    if (ok) OpenTextFile(path);
}

void TextEntryCtrl_cls::OnTextSave(wxCommandEvent&) {
    FileDialogEX& files = REQUIRE_GLOBAL(gFileDialogEX);
    if (!files.Create(this, 6)) return;
    files.dialog->SetMessage("Select text file");
    files.SetWildcard("text(*.txt)|*.txt|all|*");
    const bool ok = files.RunModal() == wxID_OK;
    const wxString path = files.GetPath();
    files.Finish();
    // The file is written after the shared dialog has been finished, so an error message does not
    // appear while it is still in use.
    if (ok) SaveTextFile(path);
}

// ---------------------------------------------------------------- keys, completion, brackets

void TextEntryCtrl_cls::Complete(const wxString& insert) {
    switch (GetEditorMode()) {
    case TextEditorMode::Lua:
        CompleteLua(insert);
        break;
    case TextEditorMode::GLSL:
        // The base is named because this class's one-argument Complete hides the base's version
        // that takes a completion tree. Lua goes through its own method, and plain text has no
        // completion.
        TextEntryBase_cls::Complete(REQUIRE_GLOBAL(gGlslCompletion), insert);
        break;
    case TextEditorMode::Text:
        break;
    }
}

void TextEntryCtrl_cls::OnTextKeyDown(wxKeyEvent& event) {
    // The modifiers must be Ctrl alone, so Ctrl+Shift+Space passes on. Returning without Skip
    // keeps the key from reaching the editor as input.
    if (event.GetModifiers() == wxMOD_CONTROL && event.GetKeyCode() == WXK_SPACE) {
        Complete(wxString());
        return;
    }
    event.Skip();
}

void TextEntryCtrl_cls::OnTextCharHook(wxKeyEvent& event) {
    // The hook sees a key before the editor does, so the bracket highlight is taken back before
    // the key can alter the text it covers.
    if (IsHighlighted()) RestoreHighlight();
    // A key that ran a shortcut is not skipped, so it is not typed into the text as well.
    if (!RunTextShortcut(event, PanelKindKey(PanelKind_TEXT_EDITOR))) event.Skip();
}

void TextEntryCtrl_cls::OnTextChar(wxKeyEvent& event) {
    const int c = event.GetUnicodeKey();
    // At this point the bracket is not yet in the text; the editor inserts it after Skip. The
    // check is therefore only requested here and made in OnIdle.
    if (c == ')' || c == ']' || c == '}') mCheckRequested = true;
    event.Skip();
}

void TextEntryCtrl_cls::OnCompletionMenu(wxCommandEvent& event) {
    if (event.GetId() == CommandId::kCompletionNext) {
        // The page on show is still open while its entry is handled.
        CallAfter([this] { mPopup.ShowNextPage(); });
        return;
    }
    // The id is turned into an entry number on the page shown. An empty item means there is
    // nothing to insert, and calling Complete with it would act like Ctrl+Space.
    const wxString item = mPopup.DisplayItemOfEntry(event.GetId() - CommandId::kCompletionFirst);
    if (!item.empty()) Complete(item);
}

void TextEntryCtrl_cls::OnTimer(wxTimerEvent&) {
    // Ends the highlight when no key press has done so already.
    if (IsHighlighted()) RestoreHighlight();
}

void TextEntryCtrl_cls::OnIdle(wxIdleEvent& event) {
    if (mCheckRequested) {
        HighlightMatchingBracket();
        // Clearing the request here makes several brackets typed before one idle event share a
        // single check.
        mCheckRequested = false;
    }
    // CommitRename only records that the name is done. The rename is finished from here, after the
    // event that committed the name has returned.
    FinishRename(mLinkLabel, this);
    event.Skip();
}
