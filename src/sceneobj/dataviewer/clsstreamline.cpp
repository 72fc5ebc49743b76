// The streamline object: its parts, settings, materials and colour curves,
// the frame preparation and the line drawing.
#include "sceneobj/dataviewer/clsstreamline.h"

#include <algorithm>
#include <utility>

#include <wx/intl.h>
#include <wx/log.h>

#include "core/clsapphooks.h"
#include "core/clslinesource.h"
#include "core/clsrecordtext.h"
#include "core/clsrequire.h"
#include "core/clsundohistory.h"
#include "modifier/clssequenceremap.h"
#include "modifier/clstrimming.h"
#include "mygl/clsbuiltinmeshes.h"
#include "mygl/clscolortablecache.h"
#include "mygl/clsglextention.h"
#include "mygl/clslinemesh.h"
#include "param/clscolorprovider.h"
#include "param/clsmaterialkinds.h"
#include "param/clsmodifierfactory.h"
#include "param/clsparamgroup.h"
#include "param/clstimectrl.h"
#include "sceneobj/clsdrawpass.h"
#include "sceneobj/clssceneobjctrl.h"
#include "sceneobj/dataviewer/clsdrawstreamline.h"
#include "sceneobj/object/clscolorcurve.h"
#include "sceneobj/object/clsmaterialstreamline.h"
#include "sceneobj/object/clsstreamlineprop.h"
#include "simdata/clsobjectstatecopy.h"
#include "simdata/clsstreamlineforrender.h"
#include "simdata/clsstreamlineformat.h"
#include "simdata/clsstreamlinesequence.h"
#include "simdata/clsstreamlinesnap.h"

namespace {

const char* const kObject = "VIEW3D::PROPERTY_OBJECT";
const char* const kMaterial = "VIEW3D::PROPERTY_MATERIAL";

// Works on its own copy of the text, so the caller's string keeps its ending. Line feeds, carriage
// returns and blanks go in whatever order they stand, tabs stay: "Width=1 \r\n" becomes "Width=1",
// and an empty text stays empty.
wxString TrimRight(wxString s) {
    while (!s.empty() && (s.Last() == '\n' || s.Last() == '\r' || s.Last() == ' '))
        s.RemoveLast();
    return s;
}

} // namespace

// The sequence, format and render set are made in the initializer list, so the body can rely on
// them: SetPropertyPaths at the end needs mFormat to hand it the object's name. The drawer is left
// null here and is made by the first DrawLines that really renders.
Streamline_cls::Streamline_cls(ParentObj_cls* parent, const wxString& name)
    : DataViewerBase_cls(parent), mSequence(std::make_unique<StreamlineSequence_cls>()),
      mFormat(std::make_unique<StreamlineFormat_cls>(this, name)),
      mRenderSet(std::make_unique<StreamlineForRender_cls>()) {
    mClassName = "Streamline_cls";
    InitCommonSettings(name);
    AddItem(&mDissolve, "Dissolve=", "0", kObject);
    AddItem(&mUseColorCurve, "UseColorCurve=", "0", kObject);
    AddItem(&mXRay, "XRay=", "0", kObject);
    AddItem(&mRepeatCC, "RepeatCC=", "0", kMaterial);
    AddItem(&mStreamlineShader, "StreamlineShader=", "0", kMaterial);
    // The first material carries the number 0, which fits the numbering in CommandNewMaterial:
    // with one material present the next name tried ends in ".1".
    AttachAttribute(std::make_unique<MaterialStreamline_cls>(_("Material") + ".0", GetName()));
    AttachAttribute(MakeDefaultColorCurve(_("ColorCurve") + ".0"));
    AttachAttribute(std::make_unique<StreamlineProp_cls>(GetName(), wxString()));
    SetPropertyPaths();
}

Streamline_cls::~Streamline_cls() {
    mSequence.reset();
    mFormat.reset();
    mRenderSet.reset();
    // Its GL names go when a context is current; otherwise with the context.
    mDrawer.reset();
    // The items were added by the address of this class's own members, so the list is emptied
    // while those members still exist.
    ClearItems();
}

std::unique_ptr<SceneObj_cls> Streamline_cls::Create(ParentObj_cls* parent, const wxString&,
                                                     const wxString& name) {
    return std::make_unique<Streamline_cls>(parent, name);
}

void Streamline_cls::SetClassPropertyPaths() {
    // Runs from the base constructor's path setting too, before the parts
    // exist. The format block is written under the object's current name.
    if (mFormat) mFormat->SetOwnerName(GetName());
}

// ---------------------------------------------------------------- materials and curves

int Streamline_cls::CountMaterials() const {
    int n = 0;
    for (int i = 0; i < GetAttributeCount(); ++i)
        if (GetAttributeAt(i)->GetMaterialKind() == MaterialKind::Streamline) ++n;
    return n;
}

// n counts streamline materials only, not list places. The countdown sits behind the kind test, so
// other attributes leave it alone: with material, curve, material and n = 1, the first match
// lowers n to 0, the curve is passed over and the last entry is returned. An n beyond the count,
// or a negative one, gives null.
MaterialStreamline_cls* Streamline_cls::GetStreamlineMaterial(int n) const {
    for (int i = 0; i < GetAttributeCount(); ++i) {
        Attribute_cls* a = GetAttributeAt(i);
        if (a->GetMaterialKind() == MaterialKind::Streamline && n-- == 0)
            return static_cast<MaterialStreamline_cls*>(a);
    }
    return nullptr;
}

// The fallback is made on first need and then kept, so the returned reference stays good between
// frames. It is not attached to the attribute list, so CountMaterials and the undo commands do not
// see it.
MaterialStreamline_cls& Streamline_cls::DrawMaterial() {
    if (MaterialStreamline_cls* m = GetStreamlineMaterial(0)) return *m;
    if (!mDefaultMaterial) mDefaultMaterial = std::make_unique<MaterialStreamline_cls>("Material", GetName());
    return *mDefaultMaterial;
}

// The name must be free among both attributes and data processors, otherwise nothing changes and
// the result is false. The new material goes in front of the first colour curve, which keeps
// materials ahead of curves in the list; without a curve the position stays -1.
bool Streamline_cls::AddMaterialStreamline(const wxString& name) {
    if (HasAttributeNamed(name) || HasDataProcNamed(name)) return false;
    int at = -1;
    for (int i = 0; i < GetAttributeCount(); ++i)
        if (GetAttributeAt(i)->GetFamily() == AttributeFamily::ColorCurve) {
            at = i;
            break;
        }
    AttachAttribute(std::make_unique<MaterialStreamline_cls>(name, GetName()), at);
    SetPropertyPaths();
    return true;
}

// False means either that the object does not take this kind or that the adding itself refused,
// for example because the name is in use.
bool Streamline_cls::NewOwnAttribute(const wxString& kind, const wxString& name) {
    if (TakesMaterialKind(GetClassName(), kind)) return AddMaterialStreamline(name);
    if (kind == "ColorCurve") return AddColorCurve(name);
    return false;
}

void Streamline_cls::CommandNewMaterial() {
    // The count is only a first guess at a free number. With "Material.0" and "Material.2" left
    // the count is 2, that name is taken, and the loop moves on to "Material.3".
    int own = CountMaterials();
    wxString name = _("Material") + wxString::Format(".%d", own);
    // A material that was renamed or deleted may leave the number taken.
    while (HasAttributeNamed(name) || HasDataProcNamed(name))
        name = _("Material") + wxString::Format(".%d", ++own);
    const wxString path = GetCommandPath();
    UndoHistory_cls& history = REQUIRE_GLOBAL(gUndoHistory);
    // The first text undoes the step and the second performs it. Nothing is added directly here:
    // the Step call after the record is what runs the "New" command, so doing and redoing take the
    // same path.
    history.Record(path + "::Delete::MaterialStreamline_cls::" + name,
                   path + "::New::MaterialStreamline_cls::" + name);
    history.Step(+1);
}

void Streamline_cls::CommandDeleteMaterial(int n) {
    // The index is looked up afresh, and one that no longer matches a material ends the command
    // before anything is recorded.
    MaterialStreamline_cls* material = GetStreamlineMaterial(n);
    if (!material) return;
    // The drawing and the page take the first material: one always stays.
    if (CountMaterials() <= 1) {
        wxLogMessage("The last streamline material of %s is kept", GetName());
        return;
    }
    const wxString path = GetCommandPath();
    const wxString name = material->GetName();
    // The settings are written out while the material still exists; after the second step below
    // there would be nothing left to save.
    wxString block;
    material->WriteBlock(block);
    UndoHistory_cls& history = REQUIRE_GLOBAL(gUndoHistory);
    history.OpenBlock("MaterialDelete");
    // Two records make up one deletion, and their order matters for undo, which runs backwards:
    // first "New" makes an empty material of the old name, then this block fills in its settings.
    // Going forward, "Skip" does nothing and the second record deletes. With the records swapped,
    // undo would write settings to a material that does not exist yet.
    history.Record(path + "::" + TrimRight(block), path + "::Skip");
    history.Step(+1);
    history.Record(path + "::New::MaterialStreamline_cls::" + name,
                   path + "::Delete::MaterialStreamline_cls::" + name);
    history.Step(+1);
    history.CloseBlock("MaterialDelete");
}

void Streamline_cls::WriteClassBlock(wxString& out) {
    mFormat->WriteBlock(out);
    // The line width set is re-made by the constructor; reading updates it in place.
    for (int i = 0; i < GetAttributeCount(); ++i)
        if (auto* prop = dynamic_cast<StreamlineProp_cls*>(GetAttributeAt(i))) prop->WriteBlock(out);
}

// "Skip" is the forward text that CommandDeleteMaterial records beside the saved settings. It must
// be accepted here, before the format block gets to see it as one of its own lines.
bool Streamline_cls::ReadClassBlock(LineSource& lines, const wxString& first, const wxString& rest) {
    // The empty half of an undo pair.
    if (first == "Skip" && rest.empty()) return true;
    return mFormat->ReadBlockLine(lines, first, rest);
}

void Streamline_cls::LinkParamFields() {
    for (int i = 0; i < CountMaterials(); ++i) {
        MaterialStreamline_cls* m = GetStreamlineMaterial(i);
        m->SetVector3FromPanel(GetName(), "Emission", m->mEmit);
        m->SetScalarFromPanel(GetName(), "AlphaFactor", m->mAlphaFactor);
    }
    for (int i = 0; i < GetAttributeCount(); ++i)
        if (auto* prop = dynamic_cast<StreamlineProp_cls*>(GetAttributeAt(i)))
            prop->SetScalarFromPanel(GetName(), "Width", prop->mLineWidth);
}

// ---------------------------------------------------------------- data

void Streamline_cls::ApplyPathChange() {
    const wxString path = mPath.GetValue();
    mSequence->FileSequence_cls::SetFileName(path, static_cast<int32_t>(mSeqOffset.GetInt()));
    mSequence->Rescan(mDataSequence.GetInt() != 0);
    // A count of 0 also sets the flag. PrepareDraw then finds every step outside the range 0 to n
    // - 1 and returns early, so a path without files draws no newly prepared lines.
    if (mSequence->GetStepCount() != 1) mSequence->isSequence = true;
    mRenderSet->FreeArrays();
    // The path is noted whether or not files were found, so a wrong path is scanned once and not
    // again on each frame. PrepareDraw compares against this value.
    mAppliedPath = path;
    if (!mSequence->FileSequence_cls::mPath.empty() && mSequence->FileSequence_cls::mEnabled)
        AppHooks::SetLastFile("LastFileSTREAM=", path);
}

// The path and step number are set before Allocate and ReadData, which work on the record as it
// stands. The room check can run Allocate twice, the second time only after MakeRoomToShow reports
// success. The result is that of ReadData, which PrepareDraw uses to refresh the info page.
bool Streamline_cls::ReadStep(StreamlineSnap_cls& snap, int step) {
    snap.SetPath(mSequence->StepFileName(step));
    snap.step = step;
    // A shown step that does not fit beside what is held takes the room of
    // data no frame shows now; without enough of that it is not read.
    if (!snap.Allocate() && snap.waitsForRoom && MakeRoomToShow(snap.StepBytes())) snap.Allocate();
    if (snap.waitsForRoom) TellNoRoom(NoRoom_Step, RecordText::Step(step, snap.path), snap.StepBytes());
    auto format = mFormat->MakeCopy();
    return snap.ReadData(format, false);
}

// Both the step and its follower pass through FitStep with the same wrap setting, so they are
// brought into range by the same rule. The fraction is handed out untouched; callers that do not
// blend set it to 0 themselves. A negative count is treated as 0.
int Streamline_cls::CurrentStep(double t, double& fraction, int& next) {
    const int n = std::max(0, static_cast<int>(mSequence->GetStepCount()));
    const SequenceTime at = StepAtTime(t, n);
    fraction = at.fraction;
    next = FitStep(at.step + 1, n, at.wrap);
    return FitStep(at.step, n, at.wrap);
}

// Called for each sample and composite pass, but the reading and preparing happen only on the
// first draw of a frame. Other passes stop after finding their step records, and DrawLines then
// reuses the render set made by the first.
void Streamline_cls::PrepareDraw(int sample, int composite) {
    TimeCtrl& time = REQUIRE_GLOBAL(gTimeCtrl);
    const bool firstDraw = sample == 0 && mDrawn == 0;
    if (firstDraw && mPath.GetValue() != mAppliedPath) ApplyPathChange();
    const double t = time.GetCurrentTime(false);
    double f = 0.0;
    int next = 0;
    int step = CurrentStep(t, f, next);
    // The second image of an "Image" composite shows the next step; the
    // renderer blends it in by this fraction.
    if (composite == 1) time.mCompositeFraction = f;
    // Blending by images replaces blending of lines, so the fraction is cleared, but only after
    // the composite pass has stored it. At step 4 with fraction 0.25, the ordinary pass draws step
    // 4 unblended, and composite pass 1 with image interpolation on draws step 5 unblended.
    if (time.mInterpolateComposite.GetInt() != 0) {
        f = 0.0;
        if (composite == 1 && mUseImageInterp.GetInt() != 0) step = next;
    }
    const int n = static_cast<int>(mSequence->GetStepCount());
    if (mSequence->isSequence && (step < 0 || step >= n)) return;
    // A single file never interpolates.
    if (!mSequence->isSequence) f = 0.0;
    StreamlineSnap_cls* now = mSequence->GetSnap(step);
    if (!now) return;
    // The second step is asked for only when there is something to blend. If it is needed but has
    // no record, the frame is not prepared at all, rather than shown with one step alone.
    StreamlineSnap_cls* after = f != 0.0 ? mSequence->GetSnap(next) : nullptr;
    if (f != 0.0 && !after) return;
    if (!firstDraw) return;
    // The steps this frame shows keep their room against other objects'
    // shown steps while the object stays in view.
    now->shownAt = ShownTimeKey();
    if (after) after->shownAt = now->shownAt;
    NoteShown();
    if (ReadStep(*now, step)) AppHooks::PostRequest("PROPERTY_INFO");
    if (after) ReadStep(*after, next);
    // The notice is withdrawn only when both steps of the frame have their room; one that still
    // waits keeps it standing.
    if (!now->waitsForRoom && !(after && after->waitsForRoom)) RoomFound(NoRoom_Step);
    // Reading ahead starts after the steps of this frame are read, so it does not take memory
    // before them.
    PrefetchSnapshots();
    for (int i = 0; i < CountMaterials(); ++i)
        GetStreamlineMaterial(i)->UpdateParamTexts(t);
    // Each call builds a new state copy, because the copy is moved into Prepare. The second
    // attempt after making room could not use the first one again.
    auto prepare = [&] {
        auto state = std::make_unique<ObjectStateCopy_cls>();
        TakeSnapshot(*state, t);
        mRenderSet->Prepare(now, after, step, f, std::move(state), t);
    };
    prepare();
    // A line set that does not fit takes the room of data no frame shows,
    // when that is enough.
    if (mRenderSet->RefusedBytes() > 0 && MakeRoomToShow(mRenderSet->RefusedBytes())) prepare();
    if (mRenderSet->RefusedBytes() > 0)
        TellNoRoom(NoRoom_Frame, "its line set", mRenderSet->RefusedBytes());
    else
        RoomFound(NoRoom_Frame);
    RequestNextSnapshots();
}

// The results of GetSnap are dropped on purpose: only the making of the records counts here, and
// nothing is read. The follower is requested only if the coming sample blends lines, by the same
// conditions that clear the fraction in PrepareDraw.
void Streamline_cls::RequestNextSnapshots() {
    const TimeCtrl& time = REQUIRE_GLOBAL(gTimeCtrl);
    if (time.mPlayDirection <= 0) return;
    double f = 0.0;
    int next = 0;
    const int step = CurrentStep(time.GetNextSampleTime(false), f, next);
    if (time.mInterpolateComposite.GetInt() != 0 || !mSequence->isSequence) f = 0.0;
    mSequence->GetSnap(step);
    if (f != 0.0) mSequence->GetSnap(next);
}

void Streamline_cls::PrefetchSnapshots() {
    // No read ahead beyond the memory limit: the steps a frame needs are read
    // whatever the limit, and the idle release makes room again.
    if (!REQUIRE_GLOBAL(gSceneObjCtrl).mRoot.HasRoomForStep()) return;
    auto format = mFormat->MakeCopy();
    // The parameters are copied out of the modifier, and a null pointer tells the sequence that
    // there is no remap. ReleaseOwnData passes its remap in the same form.
    auto* remap = dynamic_cast<SequenceRemap_cls*>(FindAttributeByName("SequenceRemap", 0));
    SequenceRemapParams params;
    if (remap) params = remap->GetParams();
    // Without a started read the copy goes with `format` here.
    mSequence->Prefetch(format, remap ? &params : nullptr);
}

// A single file is always described as step 0, whatever the time. The step is only peeked at, and
// where no record exists the text holds the range alone.
wxString Streamline_cls::GetInfoText() {
    wxString text = mSequence->DescribeRange(false);
    double f = 0.0;
    int next = 0;
    const int step =
        mSequence->isSequence ? CurrentStep(REQUIRE_GLOBAL(gTimeCtrl).GetCurrentTime(false), f, next) : 0;
    if (StreamlineSnap_cls* snap = mSequence->PeekStreamSnap(step)) text << snap->GetInfoText();
    return text;
}

void Streamline_cls::PrefetchOwnData() {
    PrefetchSnapshots();
}

// The sum has to match what ReleaseUnshownOwnData gives up: unshown steps in either case, and the
// prepared line set only while the object is out of view. Change the two together.
int64_t Streamline_cls::UnshownOwnDataBytes() {
    const bool inView = InView();
    return mSequence->UnshownBytes(ShownTimeKey(), inView) + (inView ? 0 : mRenderSet->HeldBytes());
}

void Streamline_cls::ReleaseUnshownOwnData(int64_t bytes) {
    const bool inView = InView();
    mSequence->ReleaseUnshown(ShownTimeKey(), inView, bytes);
    if (!inView) {
        mRenderSet->FreeArrays();
        // The arrays and the signature go together. With the signature left in place, a later
        // frame with the same inputs could pass for prepared although its arrays are gone.
        mRenderSet->cachedSignature.clear();
    }
}

void Streamline_cls::ReleaseOwnData() {
    auto* remap = dynamic_cast<SequenceRemap_cls*>(FindAttributeByName("SequenceRemap", 0));
    SequenceRemapParams params;
    if (remap) params = remap->GetParams();
    mSequence->ReleaseOne(remap ? &params : nullptr);
}

void Streamline_cls::ReloadOwnData() {
    mSequence->ReleaseAll();
    // With the applied path empty, the next first draw sees a difference from any non-empty
    // setting and runs ApplyPathChange, which scans the files again.
    mAppliedPath.clear();
    // The frame is prepared again even where its inputs look unchanged.
    mRenderSet->cachedSignature.clear();
    mRenderSet->FreeArrays();
}

DataSequence_cls* Streamline_cls::GetDataSequence() {
    return mSequence.get();
}

// ---------------------------------------------------------------- drawing

void Streamline_cls::GetTrimming(double t, StreamlineDrawParams& p) {
    // Entries are taken in list order into one parameter set, so for the trim type the last
    // enabled entry decides. The range is asked of every trimming entry, while thinning, matrix
    // and type come from enabled ones only. Without an entry the defaults of p remain.
    for (int i = 0; i < GetAttributeCount(); ++i) {
        Attribute_cls* a = GetAttributeAt(i);
        if (StreamlineRoleOf(*a) != StreamlineRole::Trim) continue;
        auto* trim = static_cast<Trimming_cls*>(a);
        trim->GetRangeAt(t, p.clipMin, p.clipMax);
        if (!trim->IsEnabled()) continue;
        trim->GetThinningAt(t, p.smoothWidth, p.thinningFactor);
        // A global trimming gets the object's world matrix at time t. For the others p.clipMatrix
        // is left as it was.
        if (trim->mGlobal.GetInt() != 0) {
            const Matrix44d_cls m = GetWorldMatrix(t);
            std::copy(m.m, m.m + 16, p.clipMatrix);
        }
        p.clipKind = static_cast<int>(trim->mTrimType.GetInt());
    }
}

void Streamline_cls::DrawOwn(const DrawPass& pass, int, bool showData) {
    // The box outline depends on the guide flag alone, so it appears even when no data is drawn.
    // Preparing must come before DrawLines, which uploads whatever the render set then holds.
    if (pass.guide) DrawDataBoxOutline(pass.selection);
    if (!showData) return;
    PrepareDraw(pass.sampleIndex, pass.compositePass);
    DrawLines(pass.sampleIndex);
}

// A picking pass never draws the lines here; at most it gets the box outline.
void Streamline_cls::DrawOwnXRay(const DrawPass& pass, int lightArg) {
    DrawOwn(pass, lightArg, pass.picking ? false : pass.data);
}

void Streamline_cls::DrawLines(int sample) {
    const bool firstDraw = sample == 0 && mDrawn == 0;
    MaterialStreamline_cls& material = DrawMaterial();
    if (firstDraw) material.SyncTexturePath();
    const double t = REQUIRE_GLOBAL(gTimeCtrl).GetCurrentTime(false);
    // Saves the GL state changed below, and the pop at the end brings it back. Matrix contents are
    // not covered by this stack, which is why the texture matrix is reset by hand.
    glPushAttrib(GL_ALL_ATTRIB_BITS);
    ParamGroup* alphaGroup = material.FindParamGroup("AlphaFactor");
    const std::vector<double> alphaValues =
        alphaGroup ? alphaGroup->Evaluate(t, true) : std::vector<double>();
    const float alphaFactor = alphaValues.empty() ? 1.0f : static_cast<float>(alphaValues[0]);

    // Unit 1 carries the colour table or curve, unit 0 the material's texture. The switch back to
    // unit 0 further down must come before BindTexture and LoadTextureMatrix, which would
    // otherwise act on unit 1.
    glActiveTexture(GL_TEXTURE1);
    const bool repeat = mRepeatCC.GetInt() != 0;
    ColorCurve_cls* curve = mUseColorCurve.GetInt() != 0 ? GetColorCurve(0) : nullptr;
    // The curve can be null even with the setting on, when the object has no colour curve. The
    // plain white table serves that case too.
    if (curve) {
        curve->UpdateTexture(repeat, alphaFactor, false);
        glEnable(GL_TEXTURE_1D);
        glBindTexture(GL_TEXTURE_1D, curve->GetTextureId());
        glTexEnvi(GL_TEXTURE_ENV, GL_TEXTURE_ENV_MODE, GL_MODULATE);
        // Nearest filtering keeps each curve entry as its own colour, without mixing neighbours.
        // The wrap mode decides whether values outside 0 to 1 start the curve over or stay at its
        // ends.
        glTexParameteri(GL_TEXTURE_1D, GL_TEXTURE_MIN_FILTER, GL_NEAREST);
        glTexParameteri(GL_TEXTURE_1D, GL_TEXTURE_MAG_FILTER, GL_NEAREST);
        glTexParameteri(GL_TEXTURE_1D, GL_TEXTURE_WRAP_S, repeat ? GL_REPEAT : GL_CLAMP);
    } else {
        // The alpha factor becomes part of the table's name, so each alpha value asks for its own
        // table. The cast drops the fraction: 0.5 gives 127.5 and so 127.
        const int a = static_cast<int>(alphaFactor * 255.0f);
        REQUIRE_GLOBAL(gColorTableCache).Bind(wxString::Format("***255:255:255:%d:", a));
        glTexParameteri(GL_TEXTURE_1D, GL_TEXTURE_WRAP_S, GL_CLAMP_TO_EDGE);
    }
    glActiveTexture(GL_TEXTURE0);
    glDepthMask(material.mDepthMask.GetInt() != 0 ? GL_TRUE : GL_FALSE);

    StreamlineDrawParams p;
    GetTrimming(t, p);
    p.dissolveMode = static_cast<int>(mDissolve.GetInt());
    p.shaderKind = static_cast<int>(mStreamlineShader.GetInt());
    p.mappingType = static_cast<int>(material.mMappingType.GetInt());
    p.ensembleSample = sample;
    if (p.shaderKind == 1) material.BindTexture(REQUIRE_GLOBAL(gTimeCtrl).GetFrameCurrent());

    GLint renderMode = GL_RENDER;
    // In GL's selection or feedback mode no lines are drawn and no buffers are made or updated.
    glGetIntegerv(GL_RENDER_MODE, &renderMode);
    if (renderMode == GL_RENDER) {
        // The first line width set in the list counts and later ones are ignored. Without one, the
        // default width in p stays.
        for (int i = 0; i < GetAttributeCount(); ++i)
            if (auto* prop = dynamic_cast<StreamlineProp_cls*>(GetAttributeAt(i))) {
                p.lineWidth = static_cast<float>(prop->GetValue(t));
                break;
            }
        LoadTextureMatrix();
        if (!mDrawer) mDrawer = std::make_unique<DrawStreamline>();
        // The buffers are filled once per frame; the other samples draw from the same ones.
        if (firstDraw) {
            mDrawer->SetVBO(*mRenderSet);
            // Buffers that do not fit take the room of data no frame shows,
            // when that is enough.
            if (mDrawer->RefusedBytes() > 0 && MakeRoomToShow(mDrawer->RefusedBytes())) {
                mDrawer->Forget();
                mDrawer->SetVBO(*mRenderSet);
            }
            if (mDrawer->RefusedBytes() > 0)
                TellNoRoom(NoRoom_Texture, "its line buffers", mDrawer->RefusedBytes());
            else
                RoomFound(NoRoom_Texture);
        }
        glEnable(GL_BLEND);
        ParamGroup* emission = material.FindParamGroup("Emission");
        std::vector<double> e = emission ? emission->Evaluate(t, true) : std::vector<double>();
        // Missing components count as 1, so no emission group gives white, and a group with the
        // single value 0.2 gives 0.2, 1, 1.
        e.resize(3, 1.0);
        glColor4d(e[0], e[1], e[2], 1.0);
        material.SetBlendFunc();
        mDrawer->Draw(p);
        // Undoes LoadTextureMatrix, so later objects do not draw with this object's texture
        // matrix, and leaves the model view matrix selected.
        glMatrixMode(GL_TEXTURE);
        glLoadIdentity();
        glMatrixMode(GL_MODELVIEW);
    }
    glPopAttrib();
}
