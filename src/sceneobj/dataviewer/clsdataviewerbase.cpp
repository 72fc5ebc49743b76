/*
 * Gives the data-showing scene objects their common services: finding the sequence step for a
 * time, deciding whether a frame fits in memory, and copying the object's state for workers.
 * StepAtTime returns an unfitted step that FitStep then brings into range. The room methods share
 * the memory account and the scene-wide index root, and mShownPass tells which data still counts
 * as shown. A refusal is reported once per kind through TellNoRoom and stays recorded until
 * RoomFound withdraws it.
 */
#include "sceneobj/dataviewer/clsdataviewerbase.h"

#include <memory>
#include <utility>

#include "core/clsapphooks.h"
#include "core/clsmemoryaccount.h"
#include "core/clsrequire.h"
#include "mygl/clsbuiltinmeshes.h"
#include "mygl/clsglextention.h"
#include "modifier/clssequenceremap.h"
#include "mygl/clslinemesh.h"
#include "param/clsattributesnapshot.h"
#include "param/clscolorprovider.h"
#include "param/clstimectrl.h"
#include "param/clsmodifierfactory.h"
#include "sceneobj/clsscenemodifieraccess.h"
#include "sceneobj/object/clscolorcurve.h"
#include "sceneobj/object/clsmaterialparticle.h"
#include "simdata/clsbooleantarget.h"
#include "simdata/clsobjectstatecopy.h"

namespace {
const char* const kRefresh = "VIEW3D::PROPERTY_OBJECT";
// Time, R, G, B, A per row.
const double kDefaultCurveKeys[10] = {0, 0, 1, 0, 0, 1, 1, 0, 0, 1};
} // namespace

std::unique_ptr<ColorCurve_cls> MakeDefaultColorCurve(const wxString& name) {
    auto curve = std::make_unique<ColorCurve_cls>(name, RGBAChannelNames());
    curve->LoadKeyTable(2, kDefaultCurveKeys);
    return curve;
}

// With n = 10, step 12 becomes 2 when wrapping and 9 when clamped; step -3 becomes 7 or 0. The
// second remainder is needed because % keeps the sign of a negative step. With n = 0 the divisor
// is taken as 1, so the result is 0 and nothing divides by zero.
int FitStep(int v, int n, bool wrap) {
    const int m = n > 0 ? n : 1;
    if (v >= m) v = wrap ? v % m : m - 1;
    if (v < 0) v = wrap ? ((v % m) + m) % m : 0;
    return v;
}

SequenceTime DataViewerBase_cls::StepAtTime(double t, int stepCount) const {
    SequenceTime at;
    at.fraction = REQUIRE_GLOBAL(gTimeCtrl).SplitTime(t, at.step, at.subFrame);
    // Without an enabled remap the cast gives null and the plain scene time stands, with wrap left
    // false.
    if (auto* remap = dynamic_cast<SequenceRemap_cls*>(FindEnabledAttribute("SequenceRemap"))) {
        at.step = remap->RemapIndex(t, at.step, stepCount);
        at.fraction = remap->RemapFraction(t, at.fraction);
        at.wrap = remap->IsRepeat();
    }
    // A rounding remainder such as 3e-10 becomes exactly 0, and so does a negative fraction.
    if (at.fraction < 1e-8) at.fraction = 0.0;
    return at;
}

int64_t DataViewerBase_cls::ShownTimeKey() {
    return REQUIRE_GLOBAL(gTimeCtrl).GetCurrentSubFrameIndex();
}

// In pass 42 an object stamped 42 is in view, one stamped 41 only while its "Visible=" is on, and
// one stamped 40 or earlier is not.
bool DataViewerBase_cls::InView() const {
    const int64_t pass = ParentObj_cls::ScenePass();
    if (mShownPass == pass) return true;
    return mShownPass == pass - 1 && IsSettingOn(*this, "Visible=");
}

bool DataViewerBase_cls::RoomToShow(int64_t bytes) {
    if (MemoryAccount::MakeRoom(bytes)) return true;
    // Another object's frame may show data of its own this draw: only what
    // no frame shows now counts.
    ParentObj_cls* root = IndexRoot();
    return root && bytes <= MemoryAccount::RoomBytes() + root->UnshownDataBytes();
}

bool DataViewerBase_cls::MakeRoomToShow(int64_t bytes) {
    // What no frame shows is given back only when that is enough.
    if (!RoomToShow(bytes)) return false;
    return MemoryAccount::Fits(bytes) || IndexRoot()->ReleaseUnshownData(bytes);
}

void DataViewerBase_cls::TellNoRoom(NoRoomKind kind, const wxString& what, int64_t bytes) {
    // The kinds are the bits 1, 2 and 4, so one integer remembers which were told; repeated
    // refusals of a kind stay silent until RoomFound clears its bit.
    if (mNoRoomTold & kind) return;
    mNoRoomTold |= kind;
    // The record's held figure names the part of it the status bar shows.
    ParentObj_cls* root = IndexRoot();
    NoRoomRecord(kind) = MemoryAccount::TellRefused(wxString::Format("\"%s\": %s", GetName(), what), bytes,
                                                    root ? root->SumDataBytes() : -1);
}

void DataViewerBase_cls::RoomFound(NoRoomKind kind) {
    if (!(mNoRoomTold & kind)) return;
    mNoRoomTold &= ~static_cast<int>(kind);
    // The status text is withdrawn by its own wording, so the record must not be cleared before
    // this call.
    AppHooks::WithdrawStatusText(NoRoomRecord(kind), 0);
    NoRoomRecord(kind).clear();
}

wxString& DataViewerBase_cls::NoRoomRecord(NoRoomKind kind) {
    // Maps the bits 1, 2 and 4 to the array places 0, 1 and 2.
    return mNoRoomRecords[kind == NoRoom_Step ? 0 : kind == NoRoom_Frame ? 1 : 2];
}

bool DataViewerBase_cls::AddColorCurve(const wxString& name) {
    if (HasAttributeNamed(name) || HasDataProcNamed(name)) return false;
    AttachAttribute(MakeDefaultColorCurve(name), GetFirstModifierIndex());
    SetPropertyPaths();
    return true;
}

DataViewerBase_cls::DataViewerBase_cls(ParentObj_cls* parent) : SceneObj_cls(parent) {
    AddItem(&mPath, "Path=", "None", kRefresh);
    AddItem(&mDataSequence, "DataSequence=", "1", kRefresh);
    AddItem(&mSeqOffset, "SeqOffset=", "0", kRefresh);
    mPath.mFilePath = true;
}

DataViewerBase_cls::~DataViewerBase_cls() {
    // The items are members: the list must not keep pointers to them.
    ClearItems();
}

ColorCurve_cls* DataViewerBase_cls::GetColorCurve(int n) const {
    if (n < 0) return nullptr;
    // The count drops only at colour curves, since && stops at other families. For n = 1 and the
    // list curve, modifier, curve, the first curve lowers n to 0 and the last one matches. The
    // family test is also what makes the static_cast valid.
    for (const auto& a : mAttributes)
        if (a->GetFamily() == AttributeFamily::ColorCurve && n-- == 0)
            return static_cast<ColorCurve_cls*>(a.get());
    return nullptr;
}

void DataViewerBase_cls::TakeSnapshot(ObjectStateCopy_cls& copy, double t) {
    copy.settings.CopyFrom(*this);
    // Has to be set before any entry is resolved, because resolve copies it into the boolean
    // target.
    copy.worldMatrix = GetWorldMatrix(t);
    // Boolean entries carry their target resolved here, so that workers
    // never read the live target object.
    auto resolve = [t, &copy](AttributeSnapshot& snap) {
        if (!ModifierFlagsOf(snap.mClassName.GetValue()).shapeTarget) return;
        std::shared_ptr<BooleanTarget_cls> target = ResolveShapeTarget(SnapText(snap, "BooleanObject="), t);
        target->ownerWorld = copy.worldMatrix;
        snap.target = std::move(target);
    };
    for (auto& a : mAttributes) {
        auto snap = std::make_unique<AttributeSnapshot>();
        // The copy carries the material's values at the copy's time, not
        // those of the last edit.
        if (a->GetMaterialKind() == MaterialKind::Particle)
            static_cast<MaterialParticle_cls&>(*a).UpdateParamTexts(t);
        // The snapshot must be filled before resolve runs, which reads the class name and the
        // "BooleanObject=" text from it.
        a->MakeSnapshot(*snap);
        resolve(*snap);
        copy.attributes.push_back(std::move(snap));
    }
    // Data processors go into the same list as the attributes, after all of them.
    for (auto& d : mDataProcs) {
        auto snap = std::make_unique<AttributeSnapshot>();
        d->MakeSnapshot(*snap);
        resolve(*snap);
        copy.attributes.push_back(std::move(snap));
    }
}

void DrawDataBoxOutline(int selection) {
    // These two groups cover the lighting and texture switches and the current colour changed
    // below, so the pop restores them.
    glPushAttrib(GL_ENABLE_BIT | GL_CURRENT_BIT);
    glDisable(GL_LIGHTING);
    glDisable(GL_TEXTURE_1D);
    glDisable(GL_TEXTURE_2D);
    glDisable(GL_TEXTURE_3D);
    glColor4f(0.2f, 0.7f, 0.2f, 1.0f);
    if (selection == 1) REQUIRE_GLOBAL(gColorProvider).SetGLColour("Selected");
    if (selection == 2) REQUIRE_GLOBAL(gColorProvider).SetGLColour("Active");
    LineMesh& box = REQUIRE_GLOBAL(gBoxEdgeLines);
    if (box.indexCount > 0) {
        glPushClientAttrib(GL_CLIENT_VERTEX_ARRAY_BIT);
        box.Draw();
        glBindBuffer(GL_ARRAY_BUFFER, 0);
        glBindBuffer(GL_ELEMENT_ARRAY_BUFFER, 0);
        glPopClientAttrib();
    }
    glPopAttrib();
}
