// The particle object's property sections (data, exporter, common material,
// information, colour curves, interpolation), how they follow the object's
// state, and its part of the object page.
#include <initializer_list>

#include <wx/intl.h>
#include <wx/window.h>

#include "core/clsapphooks.h"
#include "core/clschoicevalues.h"
#include "core/clscommandids.h"
#include "core/clsenumnametable.h"
#include "core/clsrequire.h"
#include "core/clsusermessage.h"
#include "mygl/clstexturecache.h"
#include "param/clscolorprovider.h"
#include "panel/clsmnumpainbase.h"
#include "panel/clsmultiinputpanel.h"
#include "panel/clsmultiinputrow.h"
#include "panel/clsrowstatuscolour.h"
#include "sceneobj/dataviewer/clsparticle.h"
#include "panel/clsparticlepanel.h"
#include "sceneobj/object/clscolorcurve.h"
#include "sceneobj/object/clsmaterialparticle.h"
#include "simdata/clsparticleforrender.h"
#include "simdata/clsparticleformat.h"
#include "simdata/clsparticlesequence.h"
#include "simdata/clsparticlesnap.h"
#include "widgetctrl/clsbitmappanel.h"

namespace {

// Short names for the ids the buttons below send. A press comes back as a bare id, to
// RunPageCommand, DescribeFileChoice or RunMaterialCommand, so an id used for a new button also
// needs a case in one of them.
constexpr int kCmdInfoSearch = CommandId::kParticleInfoSearch;
constexpr int kCmdSendCurve = CommandId::kSendCurve;
constexpr int kCmdDeleteCurve = CommandId::kDeleteCurve;
constexpr int kCmdAddCurve = CommandId::kAddCurve;
constexpr int kCmdReload = CommandId::kReloadData;
constexpr int kCmdExport = CommandId::kExport;
constexpr int kCmdExportFormat = CommandId::kExportFormat;
constexpr int kCmdEditClassify = CommandId::kEditClassify;
constexpr int kCmdSelectData = CommandId::kParticleDataFile;
constexpr int kCmdSelectExport = CommandId::kParticleExportFile;
constexpr int kCmdAddTexture = CommandId::kAddTexture;
constexpr int kCmdDeleteTexture = CommandId::kDeleteTexture;
// A base rather than a single id: texture line k sends kCmdSelectTexture + k. With up to three
// lines, the two ids after this one are taken as well.
constexpr int kCmdSelectTexture = CommandId::kSelectTexture;
// The curve buttons' ids run up to the delete button's.

void SetTip(MultiInputPanel_cls* panel, int index, const wxString& tip) {
    // Rows without a control are skipped silently, so callers set their tips after BuildLayout.
    if (ValidRow(panel, index) && panel->GetRow(index).mainControl)
        panel->GetRow(index).mainControl->SetToolTip(tip);
}

// Gives a delete button the close-panel art for its normal, pressed and disabled states. A margin
// of 0 keeps the button's own margin, as the texture lines do; the colour curves pass 3. A row
// whose control is no BitmapPanel_cls is left as it is.
void CloseArt(MultiInputPanel_cls* panel, int index, int margin) {
    if (!ValidRow(panel, index)) return;
    if (auto* button = dynamic_cast<BitmapPanel_cls*>(panel->GetRow(index).mainControl)) {
        const wxString pressed = "wxART_CLOSE_PANEL_P";
        button->SetImageNames("wxART_CLOSE_PANEL", &pressed);
        button->SetDisabledArt("wxART_CLOSE_PANEL_D");
        if (margin > 0) button->mMargin = wxSize(margin, margin);
        button->Refresh();
    }
}

// Empty, "None" and "NONE" all mean that no path was chosen. The comparison heeds case, so "none"
// would count as a real path.
bool PathIsSet(const wxString& path) {
    return !path.empty() && path != "None" && path != "NONE";
}

} // namespace

// ---------------------------------------------------------------- sections

ParticlePage::ParticlePage(Particle_cls& particle)
    : DataViewerPage(particle), ExporterPage(particle), mObj(particle) {}

// Rows join the line begun by the last AddLineLabel, and AddChoices is called just before the
// input row it serves. The order of the calls is therefore the layout, and moving one call alone
// changes which row gets the choices.
MultiInputPanel_cls* ParticlePage::CreateDataPanel(wxWindow* parent) {
    auto* panel = new MultiInputPanel_cls(parent, mObj.GetName(), 0);
    panel->AddLineLabel(2, _("Classify"));
    panel->AddChoices({_("Use Type"), _("Expression")});
    panel->AddInputRow(&mObj.mClassifyType, "");
    panel->AddButton(kCmdEditClassify, _("Edit"), 120);

    panel->AddLineLabel(2, _("Sort"));
    // UpdatePageRows compares the stored number with the ParticleSort_ constants, so the order of
    // these texts has to agree with them.
    panel->AddChoices({_("Not Use"), "View-Z", "View-Z inverse", "Distance", "Distance inverse", "type",
                       _("Object"), _("Distance (skip sort)")});
    panel->AddInputRow(&mObj.mSortType, _("Sort"));
    panel->AddInputRow(&mObj.mDepthMask, _("Depth Mask"));
    // This row and the next are remembered because UpdatePageRows shows them only for some sort
    // types. The numbers come from AddInputRow itself, so rows added above them need no change
    // elsewhere.
    mPanelRows.sortFrequency = panel->AddInputRow(&mObj.mSortFrequency, _("Sort Frequency"));
    mPanelRows.sortObject = panel->AddInputRow(&mObj.mSortObject, _("Sort Object"));

    mPanelRows.pathLine = panel->AddLineLabel(2, _("File Path"));
    panel->AddInputRow(&mObj.mPath, "");
    panel->AddButton(kCmdSelectData, "..", 30);

    panel->AddLineLabel(2, _("Offset"));
    const int offset = panel->AddInputRow(&mObj.mSeqOffset, _("Offset"));
    panel->AddInputRow(&mObj.mDataSequence, _("Data Sequence"));

    panel->AddLineLabel(2, _("Option"));
    panel->AddInputRow(&mObj.mCastShadow, _("Cast Shadow"));
    panel->AddInputRow(&mObj.mTwistRandom, _("Random Twist"));
    panel->AddInputRow(&mObj.mStatic, _("Static Data"));
    panel->AddButton(kCmdReload, _("Reload"), -1);
    panel->BuildLayout();
    // Has to follow BuildLayout: SetTip does nothing for a row that has no control yet.
    SetTip(panel, offset, _("Offset for file sequence index"));
    return panel;
}

// mPathRow and mExportButtonRow are inherited and are set here for the inherited code that looks
// after the path row and the export button. AfterPageRefresh later calls that code with the same
// panel.
MultiInputPanel_cls* ParticlePage::CreateExporterPanel(wxWindow* parent) {
    auto* panel = new MultiInputPanel_cls(parent, "Exporter", 0);
    mPathRow = panel->AddLineLabel(2, _("File Path"));
    panel->AddInputRow(&mObj.mPathExporter, "");
    panel->AddButton(kCmdSelectExport, "..", 30);
    panel->AddLineLabel(2, "");
    // The position of a choice is the number stored: 0 is the snapshot and 1 the interpolated
    // frame. DescribeExportFormat branches on that 0, so the order must stay.
    panel->AddChoices({_("Snap Data"), _("Interpolated Data")});
    panel->AddInputRow(&mObj.mExportType, "");
    panel->AddChoices({_("Horizontal"), _("Vertical")});
    panel->AddInputRow(&mObj.mExportDir, "");
    panel->AddLineLabel(2, "");
    mExportButtonRow = panel->AddBitmapButton(kCmdExport, _("Export"), -1);
    mPanelRows.exportFormat = panel->AddButton(kCmdExportFormat, _("Format"), 90);
    panel->BuildLayout();
    if (auto* button = dynamic_cast<BitmapPanel_cls*>(panel->GetRow(mExportButtonRow).mainControl)) {
        // Drawn as a toggle: the row colour says whether an export runs.
        button->mBorder = 1;
        button->mPressHighlight = 1;
    }
    // Gives the button its state at once; otherwise it would wait for the next AfterPageRefresh.
    UpdateExportButton(*panel);
    return panel;
}

// Holds what all materials of the object share: shader, textures and point settings. Adding or
// removing a texture slot changes the number of lines, which only a new build of this panel can
// show.
MultiInputPanel_cls* ParticlePage::CreateMaterialCommonPanel(wxWindow* parent) {
    auto* panel = new MultiInputPanel_cls(parent, "Material.Common", 0);
    panel->labelWidth = 80;
    panel->AddLineLabel(2, _("Shader"));
    panel->AddEnumChoices("ShaderDissolve", 3);
    panel->AddInputRow(&mObj.mDissolve, "");
    panel->AddChoices({_("1 pass"), _("2 pass")});
    panel->AddInputRow(&mObj.mTwoPass, "");

    const int slots = static_cast<int>(mObj.mTextureNum.GetInt());
    std::vector<int> deleteRows;
    // Runs over all three entries even when fewer slots are in use, so that lines left from an
    // earlier build go back to -1. With 2 slots, entries 0 and 1 get a line and entry 2 stays -1.
    for (int k = 0; k < 3; ++k) {
        mPanelRows.textureLine[k] = -1;
        if (k >= slots) continue;
        const bool last = k == slots - 1;
        mPanelRows.textureLine[k] = panel->AddLineLabel(4, wxString::Format("%s %d", _("Texture"), k));
        // Must stay the first row after the label: CheckTextureRows finds this input as the
        // label's row number plus one.
        panel->AddInputRow(&mObj.mTexturePath[k], "");
        panel->AddButton(kCmdSelectTexture + k, "..", 30);
        panel->AddButton(kCmdAddTexture, "+", 30, last && slots < 3);
        deleteRows.push_back(panel->AddBitmapButton(kCmdDeleteTexture, "Delete", 24, last && k > 0));
    }

    mPanelRows.pointSizeLine = panel->AddLineLabel(2, _("Point Size"));
    // The second choice is stored as 1, the value for which UpdateMaterialRows enables the
    // distance row below.
    panel->AddChoices({_("Constant size"), _("Depend on distance")});
    panel->AddInputRow(&mObj.mDependDistance, "");
    panel->SetNextRange(0, 1000);
    mPanelRows.distanceBase = panel->AddInputRow(&mObj.mDistanceBase, "");
    panel->SetNextRange(0, 100);
    mPanelRows.pointSize = panel->AddInputRow(&mObj.mPointSizeFactor, _("Point Size"));
    panel->SetNextRange(0, 1);
    mPanelRows.alphaCrit = panel->AddInputRow(&mObj.mAlphaCrit, _("Alpha Crit"));
    panel->SetNextRange(0, 4);
    mPanelRows.sphereDepth = panel->AddInputRow(&mObj.mSphereDepth, _("Division Depth"));
    panel->BuildLayout();
    // The art goes on the finished controls, so the row numbers were collected above and are used
    // only after BuildLayout.
    for (int row : deleteRows)
        CloseArt(panel, row, 0);
    SetTip(panel, mPanelRows.distanceBase, _("Show particles at this distance as n pixeled dot"));
    SetTip(panel, mPanelRows.alphaCrit, _("Ignore particles with size-depend-alpha less than this value"));
    return panel;
}

// The two lines are independent: the first picks a particle by index, while Search reads the ID
// row through SearchInfoID and reports the matching index without changing the first row.
MultiInputPanel_cls* ParticlePage::CreateInfoIndexPanel(wxWindow* parent) {
    auto* panel = new MultiInputPanel_cls(parent, "Particle.InfoIndex", 0);
    panel->AddInputRow(&mObj.mInfoIndex, _("Particle Index"));
    panel->AddLineLabel(2, _("ID Search"));
    panel->AddInputRow(&mObj.mInfoID, _("Particle ID"));
    panel->AddButton(kCmdInfoSearch, _("Search"), 60);
    panel->BuildLayout();
    return panel;
}

MultiInputPanel_cls* ParticlePage::CreateColorCurvePanel(wxWindow* parent) {
    auto* panel = new MultiInputPanel_cls(parent, "ColorCurve", 0);
    panel->labelWidth = 100;
    int count = 0;
    // The object gives no count here, so curves are probed from 0 until one is null. With curves
    // 0, 1 and 2 the loop stops at 3.
    while (mObj.GetColorCurve(count))
        ++count;
    // The two row numbers of one curve's line, kept because the button faces can be set only after
    // BuildLayout.
    struct Faces {
        int send;
        int remove;
    };
    // Entry i belongs to curve i, since both loops walk the curves in the same order. Skipping a
    // curve in the first loop would give later buttons the wrong curve.
    std::vector<Faces> faces;
    for (int i = 0; i < count; ++i) {
        const bool last = i == count - 1;
        const Attribute_cls& curve = *mObj.GetColorCurve(i);
        panel->AddLineLabel(3, curve.GetName());
        // Every curve's button sends the same command; the page knows the
        // curve by the button, which draws it.
        panel->pendingMenu = 1;
        const int send = panel->AddBitmapButton(kCmdSendCurve, "Send to Editor", -1);
        // Add is active only on the last line and below nine curves; delete only on the last line
        // and with at least two. With 9 curves the last line can delete but not add; with 1 it can
        // add but not delete.
        panel->AddButton(kCmdAddCurve, "+", 30, last && count < 9);
        const int remove = panel->AddBitmapButton(kCmdDeleteCurve, "Delete", 24, last && count >= 2);
        faces.push_back({send, remove});
    }
    panel->BuildLayout();
    for (int i = 0; i < count; ++i) {
        if (auto* face = dynamic_cast<BitmapPanel_cls*>(panel->GetRow(faces[i].send).mainControl)) {
            face->mMargin = wxSize(1, 1);
            face->SetColorCurve(mObj.GetColorCurve(i));
        }
        CloseArt(panel, faces[i].remove, 3);
    }
    return panel;
}

// Built for both the material page and the format page, and each build overwrites
// mPanelRows.idWarning. That works for either panel because the same rows are added in the same
// order, giving the same number. Rows added on only one of the two pages would break UpdateIDRows
// on the other.
MultiInputPanel_cls* ParticlePage::CreateInterpolationPanel(wxWindow* parent) {
    // Recorded in the undo history like every other row of the object.
    auto* panel = new MultiInputPanel_cls(parent, "Interpolate", 0);
    panel->AddLineLabel(3, _("Interpolation"));
    panel->AddEnumChoices("InterpType", 5);
    panel->AddInputRow(&mObj.mInterpType, "");
    // "by index" is stored as 0 and "by ID" as 1; the warning tests here and in UpdateIDRows
    // depend on this order.
    panel->AddChoices({_("by index"), _("by ID")});
    panel->AddInputRow(&mObj.mInterpolateBy, "");
    // An icon rather than a button, hence no command id of its own. Below, its command sending and
    // hover highlight are turned off too, so that it only shows its tooltip.
    mPanelRows.idWarning = panel->AddBitmapButton(wxID_ANY, "", 24);
    panel->AddLineLabel(1, " ");
    panel->AddInputRow(&mObj.mUseImageInterp, _("Use Image Interpolation"));
    panel->AddLineLabel(1, " ");
    panel->AddInputRow(&mObj.mUseTimelagInterp, _("Use Timelag Interpolation"));
    panel->AddLineLabel(2, _("Disappear"));
    panel->AddChoices({_("Constant size"), _("Decrease size"), _("Set to 0"), _("Stocastic")});
    panel->AddInputRow(&mObj.mVanishSizeType, "");
    panel->AddChoices({_("Constant location"), _("Extrapolate location")});
    panel->AddInputRow(&mObj.mExtrapolateType, "");
    panel->BuildLayout();
    if (auto* icon = dynamic_cast<BitmapPanel_cls*>(panel->GetRow(mPanelRows.idWarning).mainControl)) {
        const wxString pressed = "wxART_WARNING";
        icon->SetImageNames("wxART_WARNING", &pressed);
        icon->mMargin = wxSize(4, 4);
        icon->mSendsCommands = 0;
        icon->mHoverHighlight = 0;
        icon->SetToolTip(_("Warning: Sorting data with ID by index, or sorting data without ID by ID."));
    }
    // True when format and choice disagree. A format with IDs and choice 0 gives true == true, so
    // the warning shows; a format without IDs and choice 0 gives false == true, so it is hidden.
    // For the values 0 and 1 this agrees with UpdateIDRows.
    const bool wrong = FormatHasIDs() == (mObj.mInterpolateBy.GetInt() == 0);
    panel->GetRow(mPanelRows.idWarning).Show(wrong);
    // The row's visibility changed after BuildLayout, so the panel is arranged once more before it
    // is returned.
    panel->Layout();
    return panel;
}

// ---------------------------------------------------------------- state

bool ParticlePage::FormatHasIDs() const {
    // Looks only at the body fields, by exact name. The binary form spells the type out as
    // "ID(int)", while text uses plain "ID" for the same purpose, so the names differ by data
    // type. Any other data type counts as having no IDs, and choosing "by ID" then brings up the
    // warning.
    const ParticleFormat_cls& f = *mObj.mFormat;
    switch (f.mDataType.GetInt()) {
    case kParticleDataBinary:
        return f.BodyHasField("ID(int)", kParticleDataBinary) ||
               f.BodyHasField("ID(long long)", kParticleDataBinary);
    case kParticleDataText:
        return f.BodyHasField("ID", kParticleDataText) || f.BodyHasField("ID(long long)", kParticleDataText);
    default:
        return false;
    }
}

// Call it after the format's fields or the interpolation choice change. FindSection looks the
// panel up by the name "Interpolate", so that name must match the one given when the section was
// added to the page.
bool ParticlePage::UpdateIDRows(MNumPainBase_cls& sections) {
    MultiInputPanel_cls* panel = sections.FindSection("Interpolate");
    if (!ValidRow(panel, mPanelRows.idWarning)) return false;
    const bool byId = mObj.mInterpolateBy.GetInt() == 1;
    // With IDs in the format the warning shows unless "by ID" is chosen; without them it shows
    // only for "by ID".
    const bool show = FormatHasIDs() ? !byId : byId;
    const bool changed = panel->GetRow(mPanelRows.idWarning).Show(show);
    // A hidden or shown row changes the panel's height, so the host is laid out after the panel.
    // When nothing changed both are skipped.
    if (changed) {
        panel->Layout();
        sections.Layout();
    }
    return changed;
}

// Reads the current paths and colours each time and keeps nothing itself, so it can be repeated
// after any change to a texture or a material colour.
void ParticlePage::CheckTextureRows(MNumPainBase_cls& sections) {
    if (MultiInputPanel_cls* common = sections.FindSection("Material.Common")) {
        const ColorProvider& colours = REQUIRE_GLOBAL(gColorProvider);
        const int slots = static_cast<int>(mObj.mTextureNum.GetInt());
        // The slot number may already have grown while the page still has the old lines; such
        // slots have -1 as their line and are passed over. The limit of 3 keeps k inside
        // textureLine.
        for (int k = 0; k < slots && k < 3; ++k) {
            const int input = mPanelRows.textureLine[k] + 1;
            // The label is tested apart from the input row: a missing line has -1, and -1 + 1 is
            // 0, which could be a valid row and would be coloured by mistake.
            if (mPanelRows.textureLine[k] < 0 || !ValidRow(common, input)) continue;
            const int state = REQUIRE_GLOBAL(gTextureCache).Lookup(mObj.mTexturePath[k].GetValue());
            // White is the plain state and also resets a row coloured earlier, so a corrected path
            // loses its error colour on the next call.
            wxColour colour = *wxWHITE;
            if (state == 0)
                colour = colours.GetColour("Error");
            else if (state == 2)
                colour = colours.GetColour("Warning");
            MultiInputRow& row = common->GetRow(input);
            row.SetBackgroundColour(colour);
            if (row.mainControl) row.mainControl->Refresh();
        }
    }
    // Goes through LiveMaterialSection so that a section whose material was deleted or replaced is
    // not painted before the page is rebuilt.
    for (int n = 0; n < mObj.CountMaterials(); ++n)
        if (const ParticleMaterialSection* material = LiveMaterialSection(n))
            material->ShowSwatches(sections.FindSection(material->GetName()));
}

wxString ParticlePage::DescribeExportFormat() {
    const int dir = static_cast<int>(mObj.mExportDir.GetInt());
    if (mObj.mExportType.GetInt() == 0) {
        ParticleSnap_cls* snap = mObj.GetCurrentSnap();
        return snap ? snap->DescribeRawLayout(dir) : wxString();
    }
    // The frame is read only after this wait, so the order matters. The snapshot is tested in this
    // branch as well: without one the answer is empty, and ShowExportFormat then opens no box.
    mObj.WaitForPrepareNext();
    if (!mObj.GetCurrentSnap()) return wxString();
    return mObj.mCurrent->DescribeRawLayout(dir);
}

void ParticlePage::ShowExportFormat() {
    const wxString text = DescribeExportFormat();
    if (!text.empty()) UserMessage::Tell(UserMessage::Kind::Information, _("Format"), text);
}

// Names the script by its path in the settings tree. For an object "P" and index 2 the text is
// "SceneObjCtrl::Obj::P::Material.2::CustomDependScript". The index is not checked here;
// RunMaterialCommand does that before calling.
void ParticlePage::EditDependScript(int materialIndex) {
    AppHooks::Broadcast("SelectExpression",
                        wxString::Format("SceneObjCtrl::Obj::%s::Material.%d::CustomDependScript",
                                         mObj.GetName(), materialIndex));
}

// ---------------------------------------------------------------- object page

void ParticlePage::CreatePageSections(wxWindow* parent, std::vector<ObjectPageSection>& out) {
    out.push_back({CreateDataPanel(parent), "Particle", {}});
    out.push_back({CreateExporterPanel(parent), "Exporter", {}});
}

// The names given here are the keys by which FindSection later finds the panels, so
// "Material.Common", "Interpolate" and the material names must stay as the update methods spell
// them.
void ParticlePage::CreateMaterialSections(wxWindow* parent, std::vector<ObjectPageSection>& out) {
    out.push_back({CreateMaterialCommonPanel(parent), "Material.Common", {}});
    // The old sections hold row numbers of panels from the previous build. Clearing also ends
    // every pointer LiveMaterialSection returned, so none may be kept across a build.
    mMaterialSections.clear();
    const int count = mObj.CountMaterials();
    for (int n = 0; n < count; ++n) {
        MaterialParticle_cls* material = mObj.GetMaterial(n);
        if (!material) continue;
        // Brings the parameter texts up to date before Build makes the rows that show them.
        material->UpdateParamTexts();
        const wxString name = wxString::Format("Material.%d", n);
        // Only the last material's section gets the add button, and the delete button only when
        // there is another material. With 3 materials, "Material.2" has both and the others
        // neither.
        const bool last = n == count - 1;
        mMaterialSections.emplace_back(*material, name);
        // Build runs on the section already stored in the vector, because it records there the row
        // numbers that UpdateRows and ShowSwatches need later.
        out.push_back({mMaterialSections.back().Build(parent, last, last && count > 1), name, {}});
    }
    out.push_back({CreateColorCurvePanel(parent), "ColorCurve", {}});
    out.push_back({CreateInterpolationPanel(parent), "Interpolate", {}});
}

// Finds the panel by an item it holds, not by name, and returns false on a page without the data
// section. Sorting by object, for example, hides the frequency row and shows the object row; with
// "Not Use" both are hidden.
bool ParticlePage::UpdatePageRows(MNumPainBase_cls& sections) {
    MultiInputPanel_cls* panel = sections.SectionHolding(&mObj.mSortType);
    if (!panel) return false;
    const long long sort = mObj.mSortType.GetInt();
    bool changed = false;
    if (ValidRow(panel, mPanelRows.sortFrequency))
        changed |= panel->GetRow(mPanelRows.sortFrequency)
                       .Show(sort == ParticleSort_ViewZ || sort == ParticleSort_ViewZInverse);
    if (ValidRow(panel, mPanelRows.sortObject))
        changed |= panel->GetRow(mPanelRows.sortObject).Show(sort == ParticleSort_Object);
    // Only this panel is laid out here; the returned true lets the caller arrange what surrounds
    // it.
    if (changed) panel->Layout();
    return changed;
}

// Each part runs only if its section is on the page, so the method can be called for pages that
// show just one of them or neither.
void ParticlePage::AfterPageRefresh(MNumPainBase_cls& sections) {
    if (MultiInputPanel_cls* data = sections.SectionHolding(&mObj.mPath)) {
        const FileSequence_cls& files = *mObj.mSequence;
        // A path not chosen yet is no error; a chosen one is good once files
        // were found for it.
        const bool ok = !PathIsSet(mObj.mPath.GetValue()) || files.mFileCount > 0;
        // With "None" as the path, ok is true even with no files; with a chosen path and
        // mFileCount at 0 it is false. The last argument tells separately whether the path was
        // replaced.
        SetRowStatusColour(data, data->RowOfItem(&mObj.mPath), ok ? 1 : 0, files.mPathReplaced ? 1 : 0);
    }
    if (MultiInputPanel_cls* exporter = sections.SectionHolding(&mObj.mPathExporter)) {
        CheckPathRow(*exporter);
        UpdateExportButton(*exporter);
    }
}

// Fills in the dialog for the two path buttons and returns false for any other id, leaving `out`
// untouched. The target is the item that receives the chosen path, so it must belong to the same
// button as the title and start path.
bool ParticlePage::DescribeFileChoice(int buttonId, ObjectPageFileChoice& out) {
    if (buttonId == kCmdSelectData) {
        out.title = _("Select File Sequence");
        out.wildcard = "*|*.*";
        // Tests the path already applied, not the text in the row, since the start path is then
        // taken from the sequence.
        if (PathIsSet(mObj.mAppliedPath)) {
            out.startPath = mObj.mSequence->FileSequence_cls::mPath;
        } else {
            // "NONE" from the preferences means there is no last path; startPath then keeps what
            // the caller had in it.
            const wxString last = AppHooks::PreferenceText("LastFilePARTICLE=");
            if (last != "NONE") out.startPath = last;
        }
        out.target = &mObj.mPath;
        return true;
    }
    if (buttonId == kCmdSelectExport) {
        out.title = _("Select File Sequence");
        out.wildcard = "*|*.*";
        if (PathIsSet(mObj.mPathExporter.GetValue())) out.startPath = mObj.mPathExporter.GetValue();
        out.target = &mObj.mPathExporter;
        return true;
    }
    return false;
}

void ParticlePage::ReloadOwnData() {
    mObj.ReloadOwnData();
}

// True means the id was handled here. Ids of the path buttons fall to the default, as they are
// answered by DescribeFileChoice.
bool ParticlePage::RunPageCommand(int buttonId) {
    switch (buttonId) {
    case kCmdExport:
        PressExport();
        return true;
    case kCmdExportFormat:
        ShowExportFormat();
        return true;
    case kCmdInfoSearch:
        SearchInfoID();
        return true;
    case kCmdEditClassify:
        AppHooks::Broadcast("SelectExpression", "SceneObjCtrl::Obj::" + mObj.GetName() + "::Classify");
        return true;
    default:
        return false;
    }
}

void ParticlePage::CreateInfoSections(wxWindow* parent, std::vector<ObjectPageSection>& out) {
    out.push_back({CreateInfoIndexPanel(parent), "Particle.InfoIndex", {}});
}

wxString ParticlePage::InfoText() {
    return mObj.GetInfoText();
}

void ParticlePage::SearchInfoID() {
    const int64_t id = mObj.mInfoID.GetInt();
    // Before the first frame is prepared the frame holds no particles.
    const int64_t index = mObj.GetCurrentFrame().FindIndexByID(id);
    const wxString text = index < 0 ? _("Not Found")
                                    : wxString::Format("index:%lld ID:%lld", static_cast<long long>(index),
                                                       static_cast<long long>(id));
    UserMessage::Tell(UserMessage::Kind::Information, _("ID Search"), text);
}

void ParticlePage::CreateFormatSections(wxWindow* parent, std::vector<ObjectPageSection>& out) {
    // Replaces the format panel of an earlier build. The callback holds `this`, which stays valid
    // because the page owns the panel and destroys it along with itself.
    mFormatPanel = std::make_unique<ParticleFormatPanel>(
        mObj.GetFormat(),
        [this](bool body, ParticleFormatPanel::FieldOp op, int row) { EditFormatFields(body, op, row); });
    out.push_back({CreateInterpolationPanel(parent), "Interpolate", {}});
    out.push_back({mFormatPanel->CreateMainPage(parent), "Format.Main", {}});
    out.push_back({mFormatPanel->CreateHeaderPage(parent), "Header", {}});
    out.push_back({mFormatPanel->CreateBodyPage(parent), "Body", {}});
}

bool ParticlePage::FormatSectionsMatch() {
    // Without a format panel there are no field rows that could disagree with the format, so the
    // answer is true.
    return !mFormatPanel || mFormatPanel->MatchesFormat();
}

void ParticlePage::FillFormatRows(MNumPainBase_cls& sections) {
    // An ID field added or removed here decides the warning of "Interpolate".
    UpdateIDRows(sections);
    if (mFormatPanel) mFormatPanel->FillRows(sections);
}

// Receives the events of the header and the body rows alike; `body` picks the list to edit. Each
// branch reports whether the description really changed, and only then is a request posted.
void ParticlePage::EditFormatFields(bool body, ParticleFormatPanel::FieldOp op, int row) {
    using Op = ParticleFormatPanel::FieldOp;
    // A row's event may come after the object went; the page is then rebuilt.
    if (!GetObject()) return;
    ParticleFormat_cls& format = mObj.GetFormat();
    const wxString name = mObj.GetName();
    bool changed = false;
    switch (op) {
    case Op::Insert:
        changed = body ? format.InsertBodyField(row, name) : format.InsertHeaderField(row, name);
        break;
    case Op::Delete:
        changed = body ? format.DeleteBodyField(row, name) : format.DeleteHeaderField(row, name);
        break;
    case Op::Up:
    case Op::Down: {
        // Up passes -1 and Down +1, so both moves share one call.
        const int delta = op == Op::Up ? -1 : 1;
        changed = body ? format.MoveBodyField(row, name, delta) : format.MoveHeaderField(row, name, delta);
        break;
    }
    case Op::SetFromRows:
        // Reads the whole list from the rows and ignores `row`. If the rows no longer match the
        // format, they describe an older list and would overwrite the present one, so nothing is
        // done and no request is posted.
        if (mFormatPanel && mFormatPanel->MatchesFormat())
            changed = body ? format.SetBodyFields(mFormatPanel->BodyFromRows(), name)
                           : format.SetHeaderFields(mFormatPanel->HeaderFromRows(), name);
        break;
    }
    // The page rebuilds or re-reads its rows at the request, after the
    // button's event is over.
    if (changed) AppHooks::PostRequest("PROPERTY_FORMAT::VIEW3D");
}

// ---------------------------------------------------------------- material page

ConfItem* ParticlePage::MaterialLinkItem() {
    return &mObj.mLink;
}

int ParticlePage::CountMaterials() const {
    return mObj.CountMaterials();
}

int ParticlePage::CountTextureSlots() const {
    return static_cast<int>(mObj.mTextureNum.GetInt());
}

// Bounded both by the array and by the slots in use. With mTextureNum at 2, slot 1 gives an item
// and slot 2 gives null, so callers must test the result.
ConfItem* ParticlePage::TextureSlotItem(int slot) {
    const int slots = static_cast<int>(sizeof mObj.mTexturePath / sizeof mObj.mTexturePath[0]);
    if (slot < 0 || slot >= slots || slot >= CountTextureSlots()) return nullptr;
    return &mObj.mTexturePath[slot];
}

// The counterpart of ApplyMaterialFields: this one refreshes the materials' parameter texts for
// time t, the other hands the edited fields to the materials under the object's name. Pulling
// before applying could replace the user's edits.
bool ParticlePage::PullMaterialFields(double t) {
    for (int n = 0; n < mObj.CountMaterials(); ++n)
        if (MaterialParticle_cls* material = mObj.GetMaterial(n)) material->UpdateParamTexts(t);
    return true;
}

bool ParticlePage::ApplyMaterialFields() {
    for (int n = 0; n < mObj.CountMaterials(); ++n)
        if (MaterialParticle_cls* material = mObj.GetMaterial(n)) material->LinkParamFields(mObj.GetName());
    return true;
}

bool ParticlePage::UpdateMaterialRows(MNumPainBase_cls& sections) {
    bool changed = false;
    if (MultiInputPanel_cls* common = sections.FindSection("Material.Common")) {
        const PanelRows& r = mPanelRows;
        // Enabled or disabled but never hidden, so it does not count towards `here` and needs no
        // new layout.
        EnableRow(common, r.distanceBase, mObj.mDependDistance.GetInt() == 1);
        const bool points = mObj.UsesMaterialType(ParticleBase_Point);
        // The point rows and the sphere row are decided separately, because the object's materials
        // may be of different types: with one point and one sphere material all three rows show.
        bool here = ShowRow(common, r.pointSize, points);
        here |= ShowRow(common, r.alphaCrit, points);
        here |= ShowRow(common, r.sphereDepth, mObj.UsesMaterialType(ParticleBase_Sphere));
        if (here) common->Layout();
        changed |= here;
    }
    for (int n = 0; n < mObj.CountMaterials(); ++n)
        if (const ParticleMaterialSection* material = LiveMaterialSection(n))
            changed |= material->UpdateRows(sections.FindSection(material->GetName()));
    return changed;
}

// Matches by the material itself and not by position, because the sections keep their old order
// until the next build while the object's materials may have moved up.
const ParticleMaterialSection* ParticlePage::LiveMaterialSection(int n) const {
    const MaterialParticle_cls* material = mObj.GetMaterial(n);
    for (const ParticleMaterialSection& section : mMaterialSections)
        if (material && section.GetMaterial() == material) return &section;
    return nullptr;
}

bool ParticlePage::UpdateMaterialSwatches(MNumPainBase_cls& sections) {
    CheckTextureRows(sections);
    return true;
}

// All materials' buttons share the same four ids, so the index tells them apart. The pointer leads
// into the material and is good only as long as that material exists; an unknown id or index gives
// null.
ConfItem* ParticlePage::MaterialColourItem(int materialIndex, int buttonId) {
    MaterialParticle_cls* material = materialIndex >= 0 ? mObj.GetMaterial(materialIndex) : nullptr;
    if (!material) return nullptr;
    switch (buttonId) {
    case CommandId::kMaterialEmitColour:
        return &material->mEmit;
    case CommandId::kMaterialDiffuseColour:
        return &material->mDiffuse;
    case CommandId::kMaterialAmbientColour:
        return &material->mAmbient;
    case CommandId::kMaterialSpecularColour:
        return &material->mSpecular;
    default:
        return nullptr;
    }
}

// The result does not mean "handled", as it does in RunPageCommand. It is true after a command
// that adds or removes a material or texture slot; opening the script editor returns false even
// when it succeeds.
bool ParticlePage::RunMaterialCommand(int buttonId, int materialIndex) {
    switch (buttonId) {
    case CommandId::kMaterialEditScript:
        if (materialIndex < 0 || !mObj.GetMaterial(materialIndex)) return false;
        EditDependScript(materialIndex);
        return false;
    case CommandId::kMaterialAdd:
        mObj.CommandNewMaterial();
        return true;
    case CommandId::kMaterialDelete:
        // The last material stays: drawing and the rows need one.
        if (mObj.CountMaterials() < 2) return false;
        // Deletes from the end whatever materialIndex says, in keeping with the delete button
        // being on the last section only. With 3 materials, index 2 goes and the numbers of the
        // others stay.
        mObj.CommandDeleteMaterial(mObj.CountMaterials() - 1);
        return true;
    case CommandId::kAddTexture:
        mObj.AddTextureSlot();
        return true;
    case CommandId::kDeleteTexture:
        mObj.RemoveTextureSlot();
        return true;
    default:
        return false;
    }
}
