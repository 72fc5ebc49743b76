// The particle object: its parts, settings, materials and colour curves, the
// commands that add and remove them, and the scene's per-frame and idle hooks.
#include "sceneobj/dataviewer/clsparticle.h"

#include <utility>

#include <wx/intl.h>

#include "core/clsapphooks.h"
#include "core/clslinesource.h"
#include "core/clsrequire.h"
#include "core/clsundohistory.h"
#include "modifier/clssequenceremap.h"
#include "param/clsmaterialkinds.h"
#include "param/clsmodifierfactory.h"
#include "param/clsparamgroup.h"
#include "sceneobj/clsdrawpass.h"
#include "sceneobj/clssceneobjctrl.h"
#include "sceneobj/dataviewer/clsdrawparticlelargevbo.h"
#include "sceneobj/object/clscolorcurve.h"
#include "sceneobj/object/clsmaterialparticle.h"
#include "simdata/clsparticleformat.h"
#include "simdata/clsparticleforrender.h"
#include "simdata/clsparticlesequence.h"

namespace {

// These strings are the last argument AddItem gets for a setting. kMaterial is also posted by
// ChangeTextureNum, which changes its item directly and so has to ask for the refresh itself.
const char* const kObject = "VIEW3D::PROPERTY_OBJECT";
const char* const kObjectModifier = "VIEW3D::PROPERTY_OBJECT::PROPERTY_MODIFIER";
const char* const kMaterial = "VIEW3D::PROPERTY_MATERIAL";
const char* const kFormat = "PROPERTY_FORMAT";
// Rows that the object and the format page both show.
const char* const kObjectFormat = "VIEW3D::PROPERTY_OBJECT::PROPERTY_FORMAT";
const char* const kInfo = "PROPERTY_INFO";

// The particle materials of an object, in list order.
int CountParticleMaterials(const SceneObj_cls& object) {
    // Colour curves sit in the same attribute list, so the list's length cannot stand in for this
    // count.
    int n = 0;
    for (int i = 0; i < object.GetAttributeCount(); ++i)
        if (object.GetAttributeAt(i)->GetMaterialKind() == MaterialKind::Particle) ++n;
    return n;
}

// Here n counts particle materials only, not list positions, because the && lets n go down only on
// a particle material. In a list of material, curve, material, n = 1 drops to 0 at the first
// entry, skips the curve and returns the third. A negative n or one past the last material gives
// null.
MaterialParticle_cls* FindParticleMaterial(const SceneObj_cls& object, int n) {
    for (int i = 0; i < object.GetAttributeCount(); ++i) {
        Attribute_cls* a = object.GetAttributeAt(i);
        if (a->GetMaterialKind() == MaterialKind::Particle && n-- == 0)
            return static_cast<MaterialParticle_cls*>(a);
    }
    return nullptr;
}

// The casts to Particle_cls in this file rely on this test; null is accepted and answers false.
bool IsParticleObject(const SceneObj_cls* object) {
    return object && object->HasRole(SceneObjRole_Particle);
}

// Works on its own copy. The empty test comes first because a string of blanks only shrinks to
// nothing, and Last() needs a character.
wxString TrimRight(wxString s) {
    while (!s.empty() && IsAsciiBlank(s.Last()))
        s.RemoveLast();
    return s;
}

} // namespace

Particle_cls::Particle_cls(ParentObj_cls* parent, const wxString& name)
    : DataViewerBase_cls(parent), mSequence(std::make_unique<ParticleSequence_cls>()),
      mFormat(std::make_unique<ParticleFormat_cls>(this, name)),
      mCurrent(std::make_unique<ParticleForRender_cls>()), mNext(std::make_unique<ParticleForRender_cls>()) {
    mClassName = "Particle_cls";
    mDrawPriority = 1;
    // The common settings are registered before the object's own, which gives the order the header
    // promises for the items.
    InitCommonSettings(name);
    AddItem(&mLink, "Link=", "None", kObject);
    AddItem(&mDissolve, "Dissolve=", "0", kObject);
    AddItem(&mTwoPass, "TwoPass=", "0", kMaterial);
    AddItem(&mSortType, "SortType=", "0", kObjectModifier);
    AddItem(&mSortFrequency, "SortFrequency=", "0.999", kObject);
    AddItem(&mSortObject, "SortObject=", "None", kObject);
    AddItem(&mClassifyType, "ClassifyType=", "0", kObject);
    AddItem(&mClassify, "Classify=", "return 0", "VIEW3D::TEXT_CTRL");
    AddItem(&mPathExporter, "PathExporter=", "None", kObjectModifier);
    AddItem(&mExportType, "ExportType=", "0", "");
    AddItem(&mExportDir, "ExportDir=", "1", kObjectModifier);
    AddItem(&mDepthMask, "DepthMask=", "1", kObject);
    AddItem(&mInterpType, "InterpType=", "1", kFormat);
    AddItem(&mInterpolateBy, "InterpolateBy=", "0", kFormat);
    AddItem(&mUseTimelagInterp, "UseTimelagInterp=", "0", kObjectFormat);
    AddItem(&mVanishSizeType, "VanishSizeType=", "2", kFormat);
    AddItem(&mExtrapolateType, "ExtrapolateType=", "0", kFormat);
    // All three paths are registered whatever "TextureNum=" says, as "TexturePath0=" to
    // "TexturePath2=". The limit of 3 in AddTextureSlot has to agree with the size of this array.
    for (int i = 0; i < 3; ++i)
        AddItem(&mTexturePath[i], wxString::Format("TexturePath%d=", i), "None", kMaterial);
    AddItem(&mDependDistance, "DependDistance=", "0", kMaterial);
    AddItem(&mPointSizeFactor, "PointSizeFactor=", "10", kMaterial);
    AddItem(&mDistanceBase, "DistanceBase=", "10", kMaterial);
    AddItem(&mSphereDepth, "SphereDepth=", "2", kMaterial);
    AddItem(&mAlphaCrit, "AlphaCrit=", "0.01", kMaterial);
    AddItem(&mTextureNum, "TextureNum=", "1", kMaterial);
    AddItem(&mInfoIndex, "InfoIndex=", "0", kInfo);
    AddItem(&mInfoID, "InfoID=", "0", kInfo);
    AddItem(&mCastShadow, "CastShadow=", "1", kObject);
    AddItem(&mTwistRandom, "TwistRandom=", "0", kObject);
    AddItem(&mStatic, "Static=", "0", kObject);

    // A new object starts with one material ahead of one colour curve, the order
    // AddMaterialParticle keeps when it inserts more.
    AttachAttribute(std::make_unique<MaterialParticle_cls>(_("Material") + ".0", GetName()));
    AttachAttribute(MakeDefaultColorCurve(_("ColorCurve") + ".0"));
    mCurrent->mOwnerName = GetName();
    mNext->mOwnerName = GetName();
    SetPropertyPaths();
}

Particle_cls::~Particle_cls() {
    // The worker writes into the next frame and reads the snapshots until
    // it sets the flag; nothing of either may go before that.
    WaitForPrepareNext();
    mSequence.reset();
    mFormat.reset();
    mNext.reset();
    mCurrent.reset();
    // Their GL names go when a context is current; otherwise with the context.
    mLargeDrawer.reset();
    mDrawer.reset();
    // The items were registered by address and are members of this class, destroyed before the
    // base destructor runs, so they are cleared while they still exist.
    ClearItems();
}

std::unique_ptr<SceneObj_cls> Particle_cls::Create(ParentObj_cls* parent, const wxString&,
                                                   const wxString& name) {
    return std::make_unique<Particle_cls>(parent, name);
}

void Particle_cls::RecordLastFile(const wxString& path) {
    AppHooks::SetLastFile("LastFilePARTICLE=", path);
}

void Particle_cls::SetClassPropertyPaths() {
    // Runs from the base constructor's path setting too, before the parts exist.
    if (mFormat) mFormat->SetOwnerName(GetName());
    if (mCurrent) mCurrent->mOwnerName = GetName();
    // While the worker runs it owns the next frame, so its owner name is left as it is; a later
    // call that finds no worker brings it up to date.
    if (mNext && !IsPreparingNext()) mNext->mOwnerName = GetName();
}

// ---------------------------------------------------------------- materials and curves

Particle_cls* Particle_cls::FindParticleObject(const wxString& name) const {
    // "None" is the default of "Link=" and means no object, so it is never looked up. A name that
    // belongs to another kind of object also gives null, which the callers treat as not linked.
    if (name.empty() || name == "None" || !gSceneObjCtrl) return nullptr;
    SceneObj_cls* object = REQUIRE_GLOBAL(gSceneObjCtrl).mRoot.FindByName(name);
    return IsParticleObject(object) ? static_cast<Particle_cls*>(object) : nullptr;
}

// Only one link is followed: if A links to B and B links to C, A counts the materials B itself
// holds. A linked object without materials gives 0; there is no fallback to A's own.
int Particle_cls::CountMaterials() const {
    const Particle_cls* source = FindParticleObject(mLink.GetValue());
    if (!source) source = this;
    return CountParticleMaterials(*source);
}

// Picks its source exactly as CountMaterials does, so 0 to CountMaterials() - 1 are the valid
// numbers; others give null. The two must change together.
MaterialParticle_cls* Particle_cls::GetMaterial(int n) const {
    const Particle_cls* source = FindParticleObject(mLink.GetValue());
    if (!source) source = this;
    return FindParticleMaterial(*source, n);
}

// "Link=" is ignored here, unlike in GetMaterial. The kind is tested before the cast, since the
// list also holds attributes of other classes.
bool Particle_cls::UsesMaterialType(int kind) const {
    for (const auto& a : mAttributes)
        if (a->GetMaterialKind() == MaterialKind::Particle &&
            static_cast<const MaterialParticle_cls&>(*a).mBaseType.GetInt() == kind)
            return true;
    return false;
}

// Without a curve the result is the length of the list, so an insertion at this place becomes an
// append.
int Particle_cls::IndexOfFirstColorCurve() const {
    for (size_t i = 0; i < mAttributes.size(); ++i)
        if (mAttributes[i]->GetFamily() == AttributeFamily::ColorCurve) return static_cast<int>(i);
    return static_cast<int>(mAttributes.size());
}

// The name must be free among the data procs as well as the attributes. Inserting before the first
// curve keeps the materials together: Material.0, ColorCurve.0 becomes Material.0, Material.1,
// ColorCurve.0, and the numbers of the materials already in front do not shift.
bool Particle_cls::AddMaterialParticle(const wxString& name) {
    if (HasAttributeNamed(name) || HasDataProcNamed(name)) return false;
    AttachAttribute(std::make_unique<MaterialParticle_cls>(name, GetName()), IndexOfFirstColorCurve());
    SetPropertyPaths();
    return true;
}

bool Particle_cls::NewOwnAttribute(const wxString& kind, const wxString& name) {
    if (TakesMaterialKind(GetClassName(), kind)) return AddMaterialParticle(name);
    if (kind == "ColorCurve") return AddColorCurve(name);
    return false;
}

void Particle_cls::WriteClassBlock(wxString& out) {
    mFormat->WriteBlock(out);
}

// CommandDeleteMaterial records the "Skip" line as the redo half of its settings record; it has to
// count as read although it changes nothing.
bool Particle_cls::ReadClassBlock(LineSource& lines, const wxString& first, const wxString& rest) {
    // The empty half of an undo pair.
    if (first == "Skip" && rest.empty()) return true;
    return mFormat->ReadBlockLine(lines, first, rest);
}

// The count is the first number tried. With Material.0 and Material.2 left, the count is 2,
// Material.2 is taken, and the new one becomes Material.3. The material is not created here:
// stepping the history forward runs the recorded New command, the same way a redo does.
void Particle_cls::CommandNewMaterial() {
    int own = CountParticleMaterials(*this);
    wxString name = _("Material") + wxString::Format(".%d", own);
    // A material that was renamed or deleted may leave the number taken.
    while (HasAttributeNamed(name) || HasDataProcNamed(name))
        name = _("Material") + wxString::Format(".%d", ++own);
    const wxString path = GetCommandPath();
    UndoHistory_cls& history = REQUIRE_GLOBAL(gUndoHistory);
    history.Record(path + "::Delete::MaterialParticle_cls::" + name,
                   path + "::New::MaterialParticle_cls::" + name);
    history.Step(+1);
}

// Here n counts the object's own materials, even when "Link=" makes GetMaterial look at another
// object.
void Particle_cls::CommandDeleteMaterial(int n) {
    Attribute_cls* material = FindParticleMaterial(*this, n);
    if (!material) return;
    const wxString path = GetCommandPath();
    const wxString name = material->GetName();
    wxString block;
    // The settings and the name are copied out now, because the material is gone after the second
    // step below.
    material->WriteBlock(block);
    UndoHistory_cls& history = REQUIRE_GLOBAL(gUndoHistory);
    history.OpenBlock("MaterialDelete");
    // The settings are recorded before the deletion because undo runs backwards: it first creates
    // the material again, then reads this block into it. In the other order the block would find
    // no material to fill. The surrounding block makes both records one undo.
    history.Record(path + "::" + TrimRight(block), path + "::Skip");
    history.Step(+1);
    history.Record(path + "::New::MaterialParticle_cls::" + name,
                   path + "::Delete::MaterialParticle_cls::" + name);
    history.Step(+1);
    history.CloseBlock("MaterialDelete");
}

// The change is made here and its text taken before and after, so the history cursor is only
// advanced past the record; CommandNewMaterial uses Step instead because there the record does the
// work. No range is checked: the two callers keep the number from 1 to 3.
void Particle_cls::ChangeTextureNum(int delta) {
    wxString before, after;
    mTextureNum.WriteBlock(before);
    mTextureNum.SetInt(mTextureNum.GetInt() + delta);
    ++mTextureNum.mChangeCounter;
    mTextureNum.WriteBlock(after);
    UndoHistory_cls& history = REQUIRE_GLOBAL(gUndoHistory);
    history.Record(before, after);
    history.AdvanceCursor();
    AppHooks::PostRequest(kMaterial);
}

void Particle_cls::AddTextureSlot() {
    if (mTextureNum.GetInt() < 3) ChangeTextureNum(+1);
}

void Particle_cls::RemoveTextureSlot() {
    if (mTextureNum.GetInt() > 1) ChangeTextureNum(-1);
}

void Particle_cls::MoveFormatHeaderItem(int row, int delta) {
    mFormat->MoveHeaderField(row, GetName(), delta);
}

void Particle_cls::MoveFormatBodyItem(int row, int delta) {
    mFormat->MoveBodyField(row, GetName(), delta);
}

// ---------------------------------------------------------------- scene hooks

void Particle_cls::DrawOwn(const DrawPass& pass, int lightArg, bool showData) {
    // A merged object is neither prepared nor drawn from here. For the others the frame has to be
    // prepared first, since DrawFrame draws what PrepareDraw left.
    if (!showData || mMergedAway) return;
    PrepareDraw(pass.sampleIndex, pass.compositePass, 1);
    DrawFrame(pass, lightArg);
}

// Every object must be reset before any runs FlagOwnLinkedTargets, which writes into other
// objects; a later reset would wipe those marks.
void Particle_cls::ResetOwnDrawFlags() {
    mDrawPriority = 1;
    mMergedAway = 0;
    mBackgroundPrep = 1;
}

// If A merges B, B gets priority 2 and is marked merged away, while A gives up background
// preparation. If A only excludes B, B gets the priority but is still drawn itself.
void Particle_cls::FlagOwnLinkedTargets() {
    for (const auto& d : mDataProcs) {
        const ParticleFrameRole role = EnabledParticleRole(*d);
        const bool merge = role == ParticleFrameRole::Merge;
        if (!merge && role != ParticleFrameRole::Exclude) continue;
        SceneObj_cls* target = d->GetTargetObject();
        if (!IsParticleObject(target)) continue;
        auto* particle = static_cast<Particle_cls*>(target);
        particle->mDrawPriority = 2;
        if (merge) particle->mMergedAway = 1;
        // This object's frame depends on the target's current one.
        mBackgroundPrep = 0;
    }
}

// Returns instead of waiting, unlike the release hooks, so a busy worker costs one round of
// read-ahead and not a stall.
void Particle_cls::PrefetchOwnData() {
    // The read-ahead resets paths of records the worker may be reading.
    if (IsPreparingNext()) return;
    PrefetchSnapshots();
}

int64_t Particle_cls::UnshownOwnDataBytes() {
    // The worker of the next frame reads the steps and fills that frame.
    WaitForPrepareNext();
    // Suppose the sequence reports 300 bytes, the next frame holds 50 and the current one 40: the
    // answer is 350 in view and 390 out of view. ReleaseUnshownOwnData must free by the same
    // split, or the caller counts on room it does not get.
    const bool inView = InView();
    // The next frame is made ahead like a read-ahead; out of view neither
    // frame is shown.
    return mSequence->UnshownBytes(ShownTimeKey(), inView) + mNext->HeldBytes() +
           (inView ? 0 : mCurrent->HeldBytes());
}

void Particle_cls::ReleaseUnshownOwnData(int64_t bytes) {
    WaitForPrepareNext();
    const bool inView = InView();
    // The next frame is freed whole whatever bytes asks for; that amount goes to the sequence
    // only. Its frame number is reset along with the arrays, so the empty frame no longer carries
    // the number it was prepared for.
    mNext->FreeArrays();
    mNext->mFrame = -1;
    mSequence->ReleaseUnshown(ShownTimeKey(), inView, bytes);
    if (!inView) {
        // The signature is cleared with the arrays; otherwise unchanged inputs would make the
        // emptied frame look up to date when the object comes back into view.
        mCurrent->FreeArrays();
        mCurrent->mSignature.clear();
    }
}

void Particle_cls::ReleaseOwnData() {
    WaitForPrepareNext();
    // Null tells the sequence that no remap applies. The parameters are a local copy, valid only
    // during the call.
    SequenceRemap_cls* remap = FindRemapByName();
    SequenceRemapParams params;
    if (remap) params = remap->GetParams();
    mSequence->ReleaseOne(remap ? &params : nullptr);
}

void Particle_cls::ReloadOwnData() {
    ReleaseSnapshots();
    // The frame is prepared again even where its inputs look unchanged.
    mCurrent->mSignature.clear();
    // The frame object stays the same, so the raised version is what shows its data as new to code
    // that compares versions.
    ++mCurrent->mDataVersion;
}

DataSequence_cls* Particle_cls::GetDataSequence() {
    return mSequence.get();
}
