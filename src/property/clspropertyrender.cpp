/*
 * Builds and runs the page for render settings: background, output image, shadows, motion blur,
 * ensemble sampling and the two buttons that start an output. The rows are bound directly to items
 * of global controllers, so the page keeps hardly any values itself, apart from the preset width
 * and height it displays. RefreshPage copies a chosen preset into the output size, while
 * UpdateRowVisibility and UpdateStatusColours derive the look of the page from the controllers.
 * Both render buttons pass through a chain of checks and questions before StartOutput hands over
 * to the time controller. Colours go to the colour provider as text, whether picked or pasted.
 */
#include "property/clspropertyrender.h"

#include <array>
#include <cstdint>

#include <wx/button.h>
#include <wx/filedlg.h>
#include <wx/filename.h>
#include <wx/log.h>
#include <wx/sizer.h>
#include <wx/textctrl.h>
#include <wx/utils.h>

#include "core/clsapphooks.h"
#include "core/clschoicevalues.h"
#include "core/clscommandids.h"
#include "core/clsenumnametable.h"
#include "core/clsrequire.h"
#include "core/clsusermessage.h"
#include "filter/clsrenderoutputsettings.h"
#include "glcanvas/clsglcanvas.h"
#include "glcanvas/clsview3d.h"
#include "mygl/clsensemblectrl.h"
#include "mygl/clsglinfo.h"
#include "param/clsmotionblurctrl.h"
#include "mygl/clsshadowmapctrl.h"
#include "mygl/clsshadowvolumectrl.h"
#include "param/clscolorprovider.h"
#include "panel/clsmnumpainbase.h"
#include "panel/clsmultiinputpanel.h"
#include "panel/clsmultiinputrow.h"
#include "panel/clspanelkind.h"
#include "param/clstimectrl.h"
#include "property/clscolourclipboardtext.h"
#include "property/clsproperty.h"
#include "sceneobj/clssceneobj.h"
#include "sceneobj/clssceneobjctrl.h"
#include "sceneobj/object/clsfogprop.h"
#include "sceneobj/object/clsworld.h"
#include "widgetctrl/clsfiledialogex.h"

// clang-format off
wxBEGIN_EVENT_TABLE(PropertyRender_cls, wxPanelEX)
    EVT_BUTTON(CommandId::kRenderBackgroundColour, PropertyRender_cls::OnPickBackgroundColour)
    EVT_BUTTON(CommandId::kRenderMaskColour, PropertyRender_cls::OnPickMaskColour)
    EVT_BUTTON(CommandId::kRenderOutputPath, PropertyRender_cls::OnSelectOutputPath)
    EVT_BUTTON(CommandId::kRenderSnap, PropertyRender_cls::OnRenderSnap)
    EVT_BUTTON(CommandId::kRenderAnim, PropertyRender_cls::OnRenderAnim)
    EVT_MENU(CommandId::kCopyColour, PropertyRender_cls::OnCopyColour)
    EVT_MENU(CommandId::kPasteColour, PropertyRender_cls::OnPasteColour)
wxEND_EVENT_TABLE()
// clang-format on

namespace {

// Indexed by the value of mImageType, so the order has to match the type list in
// BuildOutputSection: 2 gives "exr". The seventh entry there, "NONE", has no extension here.
const char* kExtensions[6] = {"png", "jpg", "exr", "tiff", "tga", "bmp"};

// Maps a swatch button to the name its colour has in the colour provider. Any other id gives an
// empty name, which the copy and paste methods take as nothing to do.
wxString ThemeNameOf(int buttonId) {
    if (buttonId == CommandId::kRenderBackgroundColour) return "GLBG";
    if (buttonId == CommandId::kRenderMaskColour) return "MaskBG";
    return wxString();
}

UserMessage::Answer AskYesNo(const wxString& text) {
    UserMessage::Question ask;
    ask.title = _("Warning");
    ask.text = text;
    return UserMessage::Ask(ask);
}
} // namespace

// The sections are built before the render buttons because BuildRenderButtons already colours the
// swatches and the path row. UpdateRowVisibility comes last, as it needs the panels and row
// numbers that the build methods store.
PropertyRender_cls::PropertyRender_cls(Property_cls* host)
    : wxPanelEX(host, wxID_ANY, wxDefaultPosition, wxDefaultSize, wxTAB_TRAVERSAL), PropertyBase_cls(host) {
    SetPanelKind(PanelKind_PROPERTY_RENDER, -1);
    SetClassName("PropertyRender_cls");
    // Starting values for display only; RefreshPage overwrites them as soon as a preset is in use.
    mPresetWidth.SetKeyAndValue("Width=", "640");
    mPresetHeight.SetKeyAndValue("Height=", "360");
    mPageSizer = new wxBoxSizer(wxVERTICAL);
    mSectionPanel = new MNumPainBase_cls(this, wxDefaultSize, false);
    mSectionPanel->SetName("Property_Render");
    mSectionPanel->hideFirstButton = 0;
    BuildBackgroundSection();
    BuildOutputSection();
    BuildShadowMapSection();
    BuildShadowVolumeSection();
    BuildMotionBlurSection();
    BuildEnsembleSection();
    auto* sections = new wxBoxSizer(wxVERTICAL);
    mSectionPanel->BuildLayout(sections);
    mSectionPanel->SetSizer(sections);
    mPageSizer->Add(mSectionPanel, 0, wxEXPAND);
    BuildRenderButtons();
    SetSizer(mPageSizer);
    UpdateRowVisibility();
}

PropertyRender_cls::~PropertyRender_cls() = default;

// Puts two colour swatches and the alpha choice in one section. The swatches have blank labels,
// since their background is what shows the colour; their row numbers are kept so that
// UpdateStatusColours can paint them.
void PropertyRender_cls::BuildBackgroundSection() {
    ColorProvider& colours = REQUIRE_GLOBAL(gColorProvider);
    auto* panel = new MultiInputPanel_cls(mSectionPanel, "BG", 0);
    panel->labelWidth = 120;
    panel->AddLineLabel(2, _("BG Color"));
    panel->pendingMenu = 0;
    mSwatchRows[0] = panel->AddButton(CommandId::kRenderBackgroundColour, " ", 30);
    panel->pendingMenu = 0;
    mSwatchRows[1] = panel->AddButton(CommandId::kRenderMaskColour, " ", 30);
    // The order fixes the stored value: IsBackgroundTransparent reads 0, the first entry, as
    // opaque.
    const wxString alpha[2] = {_("Not Transparent"), _("Transparent")};
    panel->AppendTexts(2, alpha);
    panel->AddInputRow(&colours.mGLBGAlphaType, _("BG Alpha"));
    panel->BuildLayout();
    mBackground = panel;
    mSectionPanel->AddSection(panel, mClosedSections, _("BG"), false, true);
}

// Offers the image size in two ways, as a preset of a given ratio or as free numbers, followed by
// path, type, alpha and stereo rows. All variants are created here, and UpdateRowVisibility picks
// those that apply.
void PropertyRender_cls::BuildOutputSection() {
    RenderOutputSettings& out = REQUIRE_GLOBAL(gRenderOutputSettings);
    auto* panel = new MultiInputPanel_cls(mSectionPanel, "Output", 0);
    panel->labelWidth = 120;
    // The position of a ratio is also the group number of its presets, so reordering this list
    // means reordering the preset groups too.
    const wxString ratios[4] = {"4:3", "16:9", "1:1", "2:1"};
    // Five cells share this line: the ratio list and one preset list per ratio, of which only the
    // list of the current ratio is visible.
    panel->AddLineLabel(5, _("Template"));
    panel->AppendTexts(4, ratios);
    panel->AddInputRow(&out.mSizeType, "");
    for (int g = 0; g < 4; ++g) {
        wxString names[ImageOutputPresets::kEntries];
        for (int e = 0; e < ImageOutputPresets::kEntries; ++e)
            names[e] = FormatImageSizePreset(out.presets, g, e);
        panel->AppendTexts(ImageOutputPresets::kEntries, names);
        // The four lists are bound to the same index item, so entry 2 stays entry 2 when the ratio
        // changes, but then stands for another size.
        mPresetRows[g] = panel->AddInputRow(&out.mSizeIndex, "");
    }
    panel->AddLineLabel(4, _("size"));
    // The same line holds two pairs of numbers: the page's own copies, shown while a preset is
    // active, and the real output size, shown when the index is 0.
    mOwnSizeRows[0] = panel->AddInputRow(&mPresetWidth, "", false);
    mOwnSizeRows[1] = panel->AddInputRow(&mPresetHeight, "", false);
    panel->SetNextRange(1, 16384, 0);
    mOutputSizeRows[0] = panel->AddInputRow(&out.mWidth, "");
    // A range holds for the next row that is added, so it has to be given again for the height.
    panel->SetNextRange(1, 16384, 0);
    mOutputSizeRows[1] = panel->AddInputRow(&out.mHeight, "");
    panel->AddLineLabel(2, "");
    mPathRow = panel->AddInputRow(&out.mFileFormat, "");
    panel->AddButton(CommandId::kRenderOutputPath, "..", 30);
    panel->AddLineLabel(2, _("ImageType"));
    // The first six must stay in the order of kExtensions. "NONE" has the value 6, which
    // OnOutputChanged leaves alone.
    const wxString types[7] = {"png", "jpg", "exr", "tiff", "tga", "bmp", "NONE"};
    panel->AppendTexts(7, types);
    panel->AddInputRow(&out.mImageType, "");
    // RGB is stored as 0, the value for which ConfirmTransparency asks its question.
    const wxString alphas[2] = {"RGB", "RGBA"};
    panel->AppendTexts(2, alphas);
    panel->AddInputRow(&out.mImageAlpha, "");
    // Combined is 0 and separate is 1; AskStereo relies on both values.
    const wxString stereo[2] = {_("Combined"), _("Separately")};
    panel->AppendTexts(2, stereo);
    panel->AddInputRow(&out.mStereoOutput, _("Stereo Output"));
    panel->AddLineLabel(1, _("Option"));
    panel->AddInputRow(&out.mRenderFromIn, _("Render From Start Frame"));
    panel->BuildLayout();
    // Enter in the path and any list choice make the extension follow the type.
    panel->AddChangeHook(this, &HookItem_cls::OnHook1, wxEVT_TEXT_ENTER, mPathRow, "FileFormat");
    panel->AddChangeHook(this, &HookItem_cls::OnHook1, wxEVT_COMBOBOX, -1, "Output");
    mOutput = panel;
    mSectionPanel->AddSection(panel, mClosedSections, _("Output"), false, true);
}

void PropertyRender_cls::BuildShadowMapSection() {
    ShadowMapCtrl_cls& s = REQUIRE_GLOBAL(gShadowMapCtrl);
    auto* panel = new MultiInputPanel_cls(mSectionPanel, "Shadow Map", 0);
    panel->AddLineLabel(2, _("Shadow Map"));
    panel->AddInputRow(&s.mUseShadowMap, _("Use"));
    panel->AddInputRow(&s.mFixShadowMap, _("Static Map"));
    // Eight names are read, so the "BufferSize" table must hold at least that many.
    panel->AppendTexts(8, REQUIRE_GLOBAL(gEnumNameTable).GetNames("BufferSize"));
    // The rows kept in mShadowMapRows are the ones that UpdateRowVisibility hides while the shadow
    // map is off. The line with the "Use" switch is not among them, so it can be turned on again.
    mShadowMapRows[0] = panel->AddInputRow(&s.mBufferSizeIdx, _("Buffer Size"));
    mShadowMapRows[1] = panel->AddInputRow(&s.mOrthoMapSize, _("Ortho Map Size"));
    mShadowMapRows[2] = panel->AddLineLabel(2, _("Clip Min/Max"));
    panel->AddInputRow(&s.mClipMin, "");
    panel->AddInputRow(&s.mClipMax, "");
    panel->BuildLayout();
    if (wxWindow* w = panel->GetRow(mShadowMapRows[1]).mainControl)
        w->SetToolTip(_("Size of shadow map for parallel light"));
    mShadowMap = panel;
    mSectionPanel->AddSection(panel, mClosedSections, _("Shadow Map"), false, true);
}

void PropertyRender_cls::BuildShadowVolumeSection() {
    ShadowVolumeCtrl& s = REQUIRE_GLOBAL(gShadowVolumeCtrl);
    auto* panel = new MultiInputPanel_cls(mSectionPanel, "Shadow Volume", 0);
    panel->AddLineLabel(1, _("Shadow Volume"));
    panel->AddInputRow(&s.mUseShadowVolume, _("Use"));
    mShadowVolumeRows[0] = panel->AddLineLabel(2, _("Length/Offset"));
    panel->AddInputRow(&s.mShadowVolumeLength, "");
    // Limits the offset only; the length row above was added before this range was set.
    panel->SetNextRange(0.00001, 0.01, 0.001);
    panel->AddInputRow(&s.mShadowVolumeOffset, "");
    mShadowVolumeRows[1] = panel->AddLineLabel(2, _("Option"));
    panel->AddInputRow(&s.mClipCheck, _("Check Clipping"));
    panel->AddInputRow(&s.mForClosed, _("Closed Object Only"));
    mShadowVolumeRows[2] = panel->AddLineLabel(1, " ");
    panel->AddInputRow(&s.mUseTransparentShadow, _("Transp. Shadow"));
    panel->BuildLayout();
    mShadowVolume = panel;
    mSectionPanel->AddSection(panel, mClosedSections, _("Shadow Volume"), false, true);
}

// Length accepts 0 to 4 and quality 1 to 32, each range being set just before its row. The line
// with both and the gamma row are hidden while the blur is off.
void PropertyRender_cls::BuildMotionBlurSection() {
    MotionBlurCtrl& m = REQUIRE_GLOBAL(gMotionBlurCtrl);
    auto* panel = new MultiInputPanel_cls(mSectionPanel, "Motion Blur", 0);
    panel->AddLineLabel(1, _("Motion Blur"));
    panel->AddInputRow(&m.mUseMotionBlur, _("Use"));
    mMotionBlurRows[0] = panel->AddLineLabel(2, _("Lenghth/Quality"));
    panel->SetNextRange(0, 4, 0.1);
    panel->AddInputRow(&m.mBlurLength, "");
    panel->SetNextRange(1, 32, 1);
    panel->AddInputRow(&m.mBlurQuality, "");
    mMotionBlurRows[1] = panel->AddInputRow(&m.mUseGammaForBlur, _("Gamma Correction"));
    panel->BuildLayout();
    mMotionBlur = panel;
    mSectionPanel->AddSection(panel, mClosedSections, _("Motion Blur"), false, true);
}

void PropertyRender_cls::BuildEnsembleSection() {
    EnsembleCtrl& e = REQUIRE_GLOBAL(gEnsembleCtrl);
    auto* panel = new MultiInputPanel_cls(mSectionPanel, "Ensemble", 0);
    panel->AddLineLabel(2, _("Ensemble"));
    panel->AddInputRow(&e.mUseEnsemble, _("Use"));
    mEnsembleRows[0] = panel->AddInputRow(&e.mEnsembleHalf, _("Half Size Buffer"));
    mEnsembleRows[1] = panel->AddLineLabel(2, _("Sample Number"));
    // The sample number starts at 1, so the row cannot ask for an ensemble without samples.
    panel->SetNextRange(1, 511, 4);
    panel->AddInputRow(&e.mSampleNum, "");
    panel->AddInputRow(&e.mUseGamma, _("Gamma Correction"));
    panel->BuildLayout();
    mEnsemble = panel;
    mSectionPanel->AddSection(panel, mClosedSections, _("Ensemble"), false, true);
}

// This panel is a child of the page and not of the section panel, so the buttons stay below the
// sections and are not folded away with them.
void PropertyRender_cls::BuildRenderButtons() {
    mButtons = new MultiInputPanel_cls(this, "PropertyRender", 0);
    mButtons->AddLineLabel(2, "");
    mSnapRow = mButtons->AddButton(CommandId::kRenderSnap, _("Render Snap"), -1);
    mAnimRow = mButtons->AddButton(CommandId::kRenderAnim, _("Render Anim"), -1);
    mButtons->BuildLayout();
    mPageSizer->Add(mButtons, 0, wxEXPAND);
    UpdateStatusColours();
}

// Besides redrawing, this is where a preset takes effect. Index 0 means a free size and is left as
// it is. For another index the looked-up size goes to the display items and to the output settings
// alike: a result of 1280 by 720 sets both widths to 1280 and both heights to 720.
void PropertyRender_cls::RefreshPage(const wxString& request) {
    if (request != "PropertyRender" && request != "PROPERTY_RENDER" && request != "ALL") return;
    UpdateRowVisibility();
    RenderOutputSettings& out = REQUIRE_GLOBAL(gRenderOutputSettings);
    int32_t w = -1, h = -1;
    const long long index = out.mSizeIndex.GetInt();
    // A lookup that fails or yields a width of -1 leaves the former size in place.
    if (index != 0 &&
        out.presets.Lookup(static_cast<int>(out.mSizeType.GetInt()), static_cast<int>(index), w, h) &&
        w != -1) {
        // Straight into the items: the preset choice itself was the undo step.
        mPresetWidth.SetInt(w);
        mPresetHeight.SetInt(h);
        out.mWidth.SetInt(w);
        out.mHeight.SetInt(h);
    }
    mButtons->RefreshValues();
    // Runs on each refresh because the output mode, the colours and the existence of the folder
    // can change without any action on this page.
    UpdateStatusColours();
    mSectionPanel->RefreshValues();
}

// Compares the rows with the current settings and lays the page out again only if one of them was
// switched.
void PropertyRender_cls::UpdateRowVisibility() {
    const RenderOutputSettings& out = REQUIRE_GLOBAL(gRenderOutputSettings);
    bool changed = false;
    const bool preset = out.mSizeIndex.GetInt() != 0;
    for (int k = 0; k < 2; ++k) {
        // The |= always evaluates its right side, so each row is still updated after an earlier
        // one has reported a change.
        changed |= ShowRow(mOutput, mOwnSizeRows[k], preset);
        changed |= ShowRow(mOutput, mOutputSizeRows[k], !preset);
    }
    // With mSizeType at 1 the list for 16:9 is shown and the other three are hidden.
    for (int g = 0; g < 4; ++g)
        changed |= ShowRow(mOutput, mPresetRows[g], out.mSizeType.GetInt() == g);
    const bool map = REQUIRE_GLOBAL(gShadowMapCtrl).mUseShadowMap.GetInt() != 0;
    for (int r : mShadowMapRows)
        changed |= ShowRow(mShadowMap, r, map);
    const bool volume = REQUIRE_GLOBAL(gShadowVolumeCtrl).mUseShadowVolume.GetInt() != 0;
    for (int r : mShadowVolumeRows)
        changed |= ShowRow(mShadowVolume, r, volume);
    const bool blur = REQUIRE_GLOBAL(gMotionBlurCtrl).mUseMotionBlur.GetInt() != 0;
    for (int r : mMotionBlurRows)
        changed |= ShowRow(mMotionBlur, r, blur);
    const bool ensemble = REQUIRE_GLOBAL(gEnsembleCtrl).mUseEnsemble.GetInt() != 0;
    for (int r : mEnsembleRows)
        changed |= ShowRow(mEnsemble, r, ensemble);
    if (changed) {
        // Laid out from the inside to the outside, since each container needs the new size of what
        // it holds. The background section is left out because none of its rows are switched.
        for (MultiInputPanel_cls* p : {mOutput, mShadowMap, mShadowVolume, mMotionBlur, mEnsemble})
            p->Layout();
        mSectionPanel->Layout();
        Layout();
        if (GetParent()) GetParent()->Layout();
        Refresh();
    }
}

// The alpha choice alone does not decide: active fog with its overwrite option set makes the
// background count as opaque even when "Transparent" is chosen.
bool PropertyRender_cls::IsBackgroundTransparent() {
    if (REQUIRE_GLOBAL(gColorProvider).mGLBGAlphaType.GetInt() == 0) return false;
    const SceneObj_cls* world = REQUIRE_GLOBAL(gSceneObjCtrl).mRoot.FindActiveWorld();
    // The role is tested before the static_cast, which does no check of its own.
    if (world && world->HasRole(SceneObjRole_World)) {
        const FogProp_cls& fog = static_cast<const World_cls*>(world)->GetFogProp();
        if (fog.mFogType.GetInt() != FogType_None && fog.mFogOverwrite.GetInt() != 0) return false;
    }
    return true;
}

namespace {
// A button that has no colour of its own keeps its plain look untouched: the
// toolkit would give it a style of its own even for "no colour".
void SetButtonColour(wxWindow& button, const wxColour& colour) {
    // A button that was coloured before gets past this test with an invalid colour too, which is
    // how its highlight is taken off after an output.
    if (!colour.IsOk() && !button.UseBgCol()) return;
    button.SetBackgroundColour(colour);
}
} // namespace

// Paints three kinds of state: the swatches in their theme colours, the render buttons while an
// output runs, and the path row in the error colour when its folder is missing.
void PropertyRender_cls::UpdateStatusColours() {
    const ColorProvider& colours = REQUIRE_GLOBAL(gColorProvider);
    const wxString names[2] = {"GLBG", "MaskBG"};
    for (int k = 0; k < 2; ++k)
        if (mBackground && mSwatchRows[k] >= 0)
            if (wxWindow* b = mBackground->GetRow(mSwatchRows[k]).mainControl) {
                b->SetBackgroundColour(colours.GetColour(names[k]));
                b->Refresh();
            }
    const TimeCtrl& time = REQUIRE_GLOBAL(gTimeCtrl);
    if (mButtons) {
        // Any output run lights this button; the snap button below also needs the single-frame
        // flag, so a single image lights both.
        if (wxWindow* anim = mButtons->GetRow(mAnimRow).mainControl)
            SetButtonColour(*anim, time.mOutputMode ? colours.GetColour("Active") : wxNullColour);
        if (wxWindow* snap = mButtons->GetRow(mSnapRow).mainControl)
            SetButtonColour(*snap, time.mOutputMode && time.mSingleFrameOutput ? colours.GetColour("Active")
                                                                               : wxNullColour);
    }
    if (mOutput && mPathRow >= 0) {
        // Only the folder is tested, not the file. Normalising resolves "~", dots and relative
        // paths first, on a local copy, so the text in the row is not altered.
        wxFileName name(REQUIRE_GLOBAL(gRenderOutputSettings).mFileFormat.GetValue());
        name.Normalize(wxPATH_NORM_DOTS | wxPATH_NORM_TILDE | wxPATH_NORM_ABSOLUTE);
        const bool exists = wxFileName::DirExists(name.GetPath());
        mOutput->GetRow(mPathRow).SetBackgroundColour(exists ? wxNullColour : colours.GetColour("Error"));
    }
}

// Makes the extension in the path follow the image type: "shot.png" with type 2 becomes
// "shot.exr". A path that already fits is not written again.
void PropertyRender_cls::OnOutputChanged() {
    RenderOutputSettings& out = REQUIRE_GLOBAL(gRenderOutputSettings);
    const long long type = out.mImageType.GetInt();
    if (type < 0 || type >= 6) return;
    const wxString ext = kExtensions[type];
    wxFileName name(out.mFileFormat.GetValue());
    if (name.GetExt() == ext) return;
    name.SetExt(ext);
    mOutput->SetRowValue(mPathRow, name.GetFullPath());
}

// Shared by both swatches. The provider takes colours as text from 0 to 255, so each component is
// scaled and rounded by adding 0.5 before the cast: 0.5 gives 127.5, then 128.
void PropertyRender_cls::PickThemeColour(const wxString& name) {
    ColorProvider& colours = REQUIRE_GLOBAL(gColorProvider);
    const std::vector<float> picked = PickColour(colours.GetColour(name));
    // Anything but three components, such as an empty result, leaves the colour as it was.
    if (picked.size() != 3) return;
    colours.SetColourText(name, wxString::Format("%d %d %d", static_cast<int>(picked[0] * 255.0f + 0.5f),
                                                 static_cast<int>(picked[1] * 255.0f + 0.5f),
                                                 static_cast<int>(picked[2] * 255.0f + 0.5f)));
    UpdateStatusColours();
    AppHooks::PostRequest("VIEW3D");
}

void PropertyRender_cls::OnPickBackgroundColour(wxCommandEvent&) {
    PickThemeColour("GLBG");
}

void PropertyRender_cls::OnPickMaskColour(wxCommandEvent&) {
    PickThemeColour("MaskBG");
}

void PropertyRender_cls::OnSelectOutputPath(wxCommandEvent&) {
    FileDialogEX& files = REQUIRE_GLOBAL(gFileDialogEX);
    // The dialog is shared with other pages, so a second request is ignored while it is open.
    if (files.showing || !files.Create(this, 1)) return;
    files.dialog->SetMessage(_("Select output file path"));
    files.SetWildcard("IMAGE");
    const wxString last = AppHooks::PreferenceText("LastFileIMG=");
    if (!last.empty()) files.SetStartPath(wxPathOnly(last), wxFileNameFromPath(last));
    if (files.RunModal() == wxID_OK) {
        mOutput->SetRowValue(mPathRow, files.GetPath());
        // The picked name may carry another extension than the selected image type, so it is
        // brought into line at once.
        OnOutputChanged();
    }
    files.Finish();
}

// Returns true when the output may go on. The question comes up only if the background is
// transparent and the alpha choice is RGB, in which case the transparency would be lost.
bool PropertyRender_cls::ConfirmTransparency() {
    if (!IsBackgroundTransparent() || REQUIRE_GLOBAL(gRenderOutputSettings).mImageAlpha.GetInt() != 0)
        return true;
    return AskYesNo(_("BG is transparent, but File format is not RGBA. Continue?")) ==
           UserMessage::Answer::Yes;
}

// Finds the view to render and reports through the parameter whether it produces stereo. It tells
// the user itself why it fails, so callers simply stop on false.
bool PropertyRender_cls::FindActiveView(bool& stereo) {
    stereo = false;
    const int id = AppHooks::GetActiveViewId();
    // The active id may belong to a window of another class, which the dynamic_cast turns into
    // null, the same result as for -1.
    auto* view = id == -1 ? nullptr : dynamic_cast<View3D_cls*>(wxWindow::FindWindowById(id));
    if (!view) {
        UserMessage::Tell(UserMessage::Kind::Error, _("Warning"), _("No Active 3DView Panel"));
        return false;
    }
    stereo = view->IsStereoOutput();
    // A size the GL context cannot render is refused before anything is drawn.
    if (const GLCanvas_cls* canvas = view->GetCanvas()) {
        const std::array<int32_t, 2> size = canvas->GetOutputImageSize();
        const wxString refusal =
            RenderOutputSettings::CheckOutputSize(size[0], size[1], REQUIRE_GLOBAL(gGLInfo).maxTextureSize);
        // An empty text means the size is accepted.
        if (!refusal.empty()) {
            wxLogError("%s", refusal);
            UserMessage::Tell(UserMessage::Kind::Error, _("Warning"), refusal);
            return false;
        }
    }
    return true;
}

// Asks only for a stereo view whose setting is still 0, combined. Only an explicit No switches to
// separate images; any other answer keeps the setting.
void PropertyRender_cls::AskStereo(bool stereo) {
    RenderOutputSettings& out = REQUIRE_GLOBAL(gRenderOutputSettings);
    if (!stereo || out.mStereoOutput.GetInt() != 0) return;
    if (AskYesNo(_("Output combined stereogram ?")) == UserMessage::Answer::No) {
        out.mStereoOutput.SetValue("1");
        // The item was set directly, so the row has to be told to show it.
        mOutput->RefreshValues();
    }
}

void PropertyRender_cls::StartOutput(bool singleImage) {
    TimeCtrl& time = REQUIRE_GLOBAL(gTimeCtrl);
    // A playback that runs is not an output run: starting one through the
    // play toggle would switch the playback off instead.
    if (time.IsPlaying() && !time.mOutputMode) time.StopPlay();
    time.StartOutputPlay(singleImage);
    UpdateStatusColours();
}

// The checks that can refuse come first, and AskStereo, which may change a setting, runs only once
// they have all passed.
void PropertyRender_cls::OnRenderSnap(wxCommandEvent&) {
    if (!REQUIRE_GLOBAL(gRenderOutputSettings).CheckOutputFolder()) {
        UserMessage::Tell(UserMessage::Kind::Warning, _("Warning"), _("Filepath is invalid"));
        return;
    }
    bool stereo = false;
    if (!FindActiveView(stereo)) return;
    if (!ConfirmTransparency()) return;
    AskStereo(stereo);
    StartOutput(true);
}

// Does the same as the snap handler for a range of frames, but first makes sure that the path has
// a place for the frame number.
void PropertyRender_cls::OnRenderAnim(wxCommandEvent&) {
    RenderOutputSettings& out = REQUIRE_GLOBAL(gRenderOutputSettings);
    if (!out.CheckOutputFolder()) {
        UserMessage::Tell(UserMessage::Kind::Information, _("Warning"), _("Filepath is invalid"));
        return;
    }
    FileSequence_cls& sequence = out.GetFileSequence();
    // A digit count of -1 marks a path without a frame number, where the frames could not get
    // separate names. Any answer but Yes ends the attempt.
    if (sequence.mDigitCount == -1) {
        if (AskYesNo(_("Not Sequence. Append 4-digit tag ?")) != UserMessage::Answer::Yes) return;
        wxFileName name(sequence.mPath);
        const wxString ext = name.GetExt();
        name.ClearExt();
        // The tag goes before the extension: "/out/shot.png" becomes "/out/shot%04d.png", in which
        // frame 12 is written as 0012.
        wxString tagged = name.GetFullPath() + "%04d";
        if (!ext.empty()) tagged << "." << ext;
        sequence.SetFileName(tagged, 0);
        // The row gets the same text as the sequence, so the user sees the name that will be used.
        mOutput->SetRowValue(mPathRow, tagged);
    }
    if (!ConfirmTransparency()) return;
    bool stereo = false;
    if (!FindActiveView(stereo)) return;
    AskStereo(stereo);
    StartOutput(false);
}

// The event's integer holds the id of the swatch button, not that of the menu entry.
void PropertyRender_cls::OnCopyColour(wxCommandEvent& event) {
    const wxString name = ThemeNameOf(event.GetInt());
    if (name.empty()) return;
    const std::vector<float> c = REQUIRE_GLOBAL(gColorProvider).GetColourRGBA(name, false);
    // Three components are needed; a fourth, the alpha, is not copied.
    if (c.size() < 3) return;
    WriteClipboardText(FormatColourClipboardText(c[0], c[1], c[2]));
}

void PropertyRender_cls::OnPasteColour(wxCommandEvent& event) {
    const wxString name = ThemeNameOf(event.GetInt());
    if (name.empty()) return;
    const wxString text = ReadClipboardText();
    // Another program's text on the clipboard is no colour: nothing to say.
    if (!text.StartsWith("COLOR=")) return;
    PasteColourText(event.GetInt(), text);
}

// Returns true only if the colour was set. The text must parse as exactly three components; if it
// does not, the reason is logged and the old colour stays. The button id and text come as
// parameters, so the clipboard is not touched here.
bool PropertyRender_cls::PasteColourText(int buttonId, const wxString& text) {
    const wxString name = ThemeNameOf(buttonId);
    if (name.empty()) return false;
    std::vector<float> c;
    wxString why;
    if (!ParseColourClipboardText(text, 3, 3, c, &why)) {
        wxLogMessage("The colour \"%s\" was not pasted: %s.", text, why);
        return false;
    }
    REQUIRE_GLOBAL(gColorProvider)
        .SetColourText(name,
                       wxString::Format("%d %d %d", static_cast<int>(c[0] * 255.0f),
                                        static_cast<int>(c[1] * 255.0f), static_cast<int>(c[2] * 255.0f)));
    UpdateStatusColours();
    AppHooks::PostRequest("VIEW3D");
    return true;
}
