// The isosurface object: its parts and settings, the link to its volume box,
// and its drawing, shadow volumes and export.
#include "sceneobj/dataviewer/clsisosurface.h"

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <chrono>
#include <cstring>
#include <deque>
#include <new>
#include <thread>
#include <tuple>
#include <unordered_map>
#include <utility>

#include <wx/app.h>
#include <wx/log.h>

#include "core/clsapphooks.h"
#include "core/clsmemoryaccount.h"
#include "core/clsrequire.h"
#include "core/clsthreadinstancetypeb.h"
#include "glsl/clsshaderlibrary.h"
#include "mygl/clsbuiltinmeshes.h"
#include "mygl/clsglextention.h"
#include "mygl/clslinemesh.h"
#include "mygl/clsprimitivemesh.h"
#include "mygl/clsshadowvolumectrl.h"
#include "param/clscolorprovider.h"
#include "param/clsmotionblurctrl.h"
#include "param/clstimectrl.h"
#include "sceneobj/clsdrawpass.h"
#include "sceneobj/clsparentobj.h"
#include "sceneobj/clssceneobjctrl.h"
#include "sceneobj/dataviewer/clsvolumebox.h"
#include "sceneobj/object/clsisosurfprop.h"
#include "sceneobj/object/clsmaterial.h"
#include "simdata/clsisosurfmesh.h"
#include "simdata/clsvolumeforrender.h"

namespace {

const char* const kIsosurfaceRefresh = "VIEW3D::PROPERTY_OBJECT";
const char* const kIsosurfaceMaterialLinks = "Primitive_cls::MeshObj_cls::HeightField_cls::Isosurface_cls";

// Vertices of one block that lie on the same point, found by their exact
// coordinates: an unwelded block repeats each shared vertex per triangle,
// and the shadow volumes need the neighbours across those copies.
std::vector<uint32_t> SharedVertexIds(const IsosurfMesh_cls::Block& block) {
    const size_t n = static_cast<size_t>(block.floatCount / 3);
    std::vector<uint32_t> ids(n);
    struct Key {
        uint32_t x, y, z;
        bool operator==(const Key& o) const { return x == o.x && y == o.y && z == o.z; }
    };
    struct Hash {
        size_t operator()(const Key& k) const {
            return (static_cast<size_t>(k.x) * 73856093u) ^ (static_cast<size_t>(k.y) * 19349663u) ^
                   (static_cast<size_t>(k.z) * 83492791u);
        }
    };
    std::unordered_map<Key, uint32_t, Hash> first;
    first.reserve(n);
    for (size_t i = 0; i < n; ++i) {
        Key k{};
        std::memcpy(&k.x, &block.vertices[3 * i], 4);
        std::memcpy(&k.y, &block.vertices[3 * i + 1], 4);
        std::memcpy(&k.z, &block.vertices[3 * i + 2], 4);
        ids[i] = first.emplace(k, static_cast<uint32_t>(i)).first->second;
    }
    return ids;
}

// Six indices per triangle: each edge followed by the far vertex of the
// triangle across it, or by the triangle's own opposite vertex on an open
// edge, which the extrusion program takes as a silhouette.
std::vector<uint32_t> BlockAdjacency(const IsosurfMesh_cls::Block& block) {
    const std::vector<uint32_t> id = SharedVertexIds(block);
    const int32_t triangles = block.triangleCount;
    std::unordered_map<uint64_t, uint32_t> farVertex; // directed edge (a, b) -> vertex opposite it
    farVertex.reserve(static_cast<size_t>(triangles) * 3);
    auto edge = [](uint32_t a, uint32_t b) { return (static_cast<uint64_t>(a) << 32) | b; };
    const int32_t* t = block.indices.data();
    for (int32_t i = 0; i < triangles; ++i)
        for (int k = 0; k < 3; ++k) {
            const uint32_t a = static_cast<uint32_t>(t[3 * i + k]),
                           b = static_cast<uint32_t>(t[3 * i + (k + 1) % 3]),
                           c = static_cast<uint32_t>(t[3 * i + (k + 2) % 3]);
            farVertex.emplace(edge(id[a], id[b]), c);
        }
    std::vector<uint32_t> out(static_cast<size_t>(triangles) * 6);
    for (int32_t i = 0; i < triangles; ++i)
        for (int k = 0; k < 3; ++k) {
            const uint32_t a = static_cast<uint32_t>(t[3 * i + k]),
                           b = static_cast<uint32_t>(t[3 * i + (k + 1) % 3]),
                           c = static_cast<uint32_t>(t[3 * i + (k + 2) % 3]);
            const auto partner = farVertex.find(edge(id[b], id[a]));
            out[static_cast<size_t>(6 * i + 2 * k)] = a;
            out[static_cast<size_t>(6 * i + 2 * k + 1)] = partner != farVertex.end() ? partner->second : c;
        }
    return out;
}

std::atomic<Isosurface_cls::BuildHook> gIsosurfaceBuildHook{nullptr};

} // namespace

// What a mesh is built from: two equal keys give the same mesh. The volume
// box hands its two records in turn while it prepares the next frame, so a
// record is known by what it was made of (steps, fraction, data processors,
// size) and by the data generation, which moves on when a record seen
// before was made anew (a reload, a changed data setting).
struct Isosurface_cls::MeshKey {
    wxString first, second, signature;
    float fraction = 0.0f;
    int32_t step = 0, nx = 0, ny = 0, nz = 0;
    int64_t generation = 0;
    float threshold = 0.0f;
    bool weld = false;
    int64_t limit = 0;

    bool operator==(const MeshKey& o) const {
        return first == o.first && second == o.second && signature == o.signature &&
               (second.empty() || fraction == o.fraction) && step == o.step && nx == o.nx && ny == o.ny &&
               nz == o.nz && generation == o.generation && threshold == o.threshold && weld == o.weld &&
               limit == o.limit;
    }
    // Whether a record holds the data this key was made from (the
    // generation aside, which the record's change counter stands for).
    bool Describes(const VolumeForRender_cls& r) const {
        return first == r.GetFirstPath() && second == r.GetSecondPath() &&
               signature == r.GetDataProcSignature() && (second.empty() || fraction == r.GetFraction()) &&
               step == r.GetStepIndex() && nx == r.nx && ny == r.ny && nz == r.nz;
    }
};

// One build: its key, the voxels it marches (shared with the record, which
// makes new ones rather than change them) and the mesh it fills. The worker
// touches nothing else; the build is freed only once the status reads 2.
struct Isosurface_cls::MeshBuild {
    MeshKey key;
    // Main thread only: who asked for it (the slot is null once it no longer
    // wants it), and the record whose voxels it takes when its turn comes,
    // known by its address and change counter (never read through).
    Isosurface_cls* owner = nullptr;
    MeshSlot* slot = nullptr;
    const VolumeForRender_cls* record = nullptr;
    int32_t recordCounter = 0;
    // The room the account had when it began.
    int64_t room = 0;
    // The record's voxels, shared until the worker is done with them.
    VolumeForRender_cls voxels;
    std::unique_ptr<IsosurfMesh_cls> mesh = std::make_unique<IsosurfMesh_cls>();
    std::atomic<bool> stop{false};
    // Set (release) when the mesh is complete; the object may take it then.
    std::atomic<bool> built{false};
    BlockWorkerFlag status{0};
    bool launched = false;

    ~MeshBuild();
    bool Ended() const { return !launched || status.load(std::memory_order_acquire) == 2; }
};

// The mesh of one draw slot: an ensemble sample, a composite image and a
// motion-blur sample each draw the volume at their own time.
//
// What a slot shows comes from the last build taken over for it; a build on
// its way (waiting for its turn, running, or ended and not taken over yet)
// changes nothing until it is taken over, so the view keeps the previous
// surface meanwhile. Only a slot that shows a surface holds a mesh: one that
// was refused or gave its room holds nothing and draws nothing.
struct Isosurface_cls::MeshSlot {
    enum class Shows {
        Nothing,  // asked for: no build taken over yet
        Surface,  // the surface of `key`, in `mesh`
        Refused,  // the build of `key` found no room
        GaveRoom, // its surface of `key` went to a surface drawn before it
    };
    int sample = 0, composite = 0, blur = 0;
    Shows shows = Shows::Nothing;
    std::unique_ptr<IsosurfMesh_cls> mesh; // while it shows a surface, else null
    MeshKey key;                           // what it shows, or was refused or gave room for
    // The record the mesh's build was asked for (address and counter).
    const VolumeForRender_cls* record = nullptr;
    int32_t recordCounter = 0;
    int64_t serial = -1;
    std::unique_ptr<MeshBuild> build; // waiting, running, or built
    int lastFrame = -1;               // sub-frame index of its last draw
    // Without room: the bytes its mesh needs at least, and the most room a
    // build of it had and failed in (-1: none). Both only grow while the key
    // stays.
    int64_t need = -1;
    int64_t failedRoom = -1;
    int64_t builds = 0;
    // The record that tells it is not drawn, until the builds settle: a
    // surface drawn after all (a retry found room at once) is never told.
    wxString untold;
    // The record told last, which the status bar shows only while it is true.
    wxString told;

    bool WithoutRoom() const { return shows == Shows::Refused || shows == Shows::GaveRoom; }
    const IsosurfMesh_cls* Surface() const { return shows == Shows::Surface ? mesh.get() : nullptr; }
    // The room it is tried again in: what it needs, and more than it failed in.
    int64_t RoomWanted() const { return std::max(need, failedRoom + 1); }
};

namespace {

// The isosurface builds of the whole program, in the order they get the
// memory they take. One runs at a time (each already marches its blocks on
// every worker), so the room a build finds is what the builds before it
// left, never what a build beside it happens to hold at that moment; the
// others wait in the order they were asked for. Surfaces not drawn for want
// of room are tried again one at a time and only when nothing else waits,
// so each retry finds the room every other build left.
//
// Which surfaces keep room does not depend on the order they got it in:
// the draw slots have a fixed precedence, the order a frame draws them in
// (composite image, then motion-blur sample, then ensemble sample, then the
// object's place in the scene; hidden surfaces after all others, as a fresh
// open does not build them), and the room a slot may have counts the meshes
// of the slots after it, which give theirs back (the last first) when one
// before them is tried again. Once nothing changes, the surfaces drawn are
// those that fill the room in precedence order, as a fresh open of the
// scene builds them. A slot is tried again only in more room than it last
// failed in, and only slots after it give room, so no two slots take it
// from each other in turn: a scene that does not change stops building.
// Main thread only.
struct BuildOrder {
    std::deque<Isosurface_cls::MeshBuild*> waiting; // owned by their slots
    // The build whose turn it is: owned by its slot, or by `ending` once its
    // slot no longer wants it. Its turn ends once its worker finished (a
    // stopped one too, which keeps its turn until then): then it is taken
    // over, or its mesh goes, before the next build begins.
    Isosurface_cls::MeshBuild* running = nullptr;
    // Builds whose worker may not have ended yet.
    std::vector<std::unique_ptr<Isosurface_cls::MeshBuild>> ending;
    // Every isosurface, where the refused slots are found.
    std::vector<Isosurface_cls*> objects;
    // Where each isosurface of the scene stands, parent before children, as
    // of the tree revision it was walked at.
    std::unordered_map<const Isosurface_cls*, int64_t> places;
    uint64_t placesRevision = 0;
    bool placesWalked = false;
};

BuildOrder& Order() {
    static BuildOrder order;
    return order;
}

void WalkPlaces(const ParentObj_cls& parent, int64_t& next,
                std::unordered_map<const Isosurface_cls*, int64_t>& places) {
    for (int i = 0; i < parent.GetChildCount(); ++i) {
        const SceneObj_cls* child = parent.GetChild(i);
        if (const auto* iso = dynamic_cast<const Isosurface_cls*>(child)) places[iso] = next;
        ++next;
        WalkPlaces(*child, next, places);
    }
}

// The object's place in the scene; one outside it comes after all.
int64_t ScenePlace(const Isosurface_cls* object) {
    BuildOrder& order = Order();
    const uint64_t revision = ParentObj_cls::TreeRevision();
    if (!order.placesWalked || order.placesRevision != revision) {
        order.places.clear();
        int64_t next = 0;
        WalkPlaces(REQUIRE_GLOBAL(gSceneObjCtrl).mRoot, next, order.places);
        order.placesRevision = revision;
        order.placesWalked = true;
    }
    const auto at = order.places.find(object);
    return at != order.places.end() ? at->second : INT64_MAX;
}

class IsosurfaceBuildWorker : public ThreadInstanceTypeB_cls {
public:
    explicit IsosurfaceBuildWorker(Isosurface_cls::MeshBuild& build)
        : ThreadInstanceTypeB_cls(&build.status), mBuild(build) {}

protected:
    void Entry() override {
        if (Isosurface_cls::BuildHook hook = gIsosurfaceBuildHook.load(std::memory_order_acquire)) hook();
        const Isosurface_cls::MeshKey& key = mBuild.key;
        if (!mBuild.stop.load(std::memory_order_relaxed)) {
            mBuild.mesh->SetByteLimit(key.limit);
            mBuild.mesh->Build(mBuild.voxels, key.threshold, key.weld, &mBuild.stop);
        }
        // The voxels have served: the build lets go of them before the mesh
        // is taken.
        mBuild.voxels.data8.reset();
        mBuild.voxels.data16.reset();
        mBuild.built.store(true, std::memory_order_release);
        // The main thread takes the mesh over in the redraw this asks for;
        // the request itself is made there, where requests are queued.
        if (wxAppConsole* app = wxAppConsole::GetInstance())
            app->CallAfter([] { AppHooks::PostRequest("VIEW3D"); });
    }

private:
    Isosurface_cls::MeshBuild& mBuild;
};

void UnbindAnyProgram() {
    // Whatever the linked material bound must not draw what follows.
    REQUIRE_GLOBAL(gShaderLibrary).Unbind();
    if (glUseProgram) glUseProgram(0);
}

} // namespace

Isosurface_cls::MeshBuild::~MeshBuild() {
    BuildOrder& order = Order();
    if (order.running == this) order.running = nullptr;
    order.waiting.erase(std::remove(order.waiting.begin(), order.waiting.end(), this), order.waiting.end());
}

Isosurface_cls::Isosurface_cls(ParentObj_cls* parent, const wxString& name)
    : DataViewerBase_cls(parent), mEmptyMesh(std::make_unique<IsosurfMesh_cls>()) {
    mClassName = "Isosurface_cls";
    InitCommonSettings(name);
    AddItem(&mVolumeLink, "VolumeLink=", "None", kIsosurfaceRefresh);
    AddItem(&mCastShadow, "CastShadow=", "1", kIsosurfaceRefresh);
    AddItem(&mOptimize, "Optimize=", "0", kIsosurfaceRefresh);
    AddItem(&mUseVBO, "UseVBO=", "0", kIsosurfaceRefresh);
    AddItem(&mPathExporter, "PathExporter=", "None", kIsosurfaceRefresh);
    AddItem(&mXRay, "XRay=", "0", kIsosurfaceRefresh);
    mMaterial = AttachAttribute(std::make_unique<Material_cls>(name, "Isosurface_cls"));
    mProp = AttachAttribute(std::make_unique<IsosurfProp_cls>(name, "Isosurface_cls"));
    SetPropertyPaths();
    Order().objects.push_back(this);
}

Isosurface_cls::~Isosurface_cls() {
    // A build's worker may still read its voxel copy and fill its mesh:
    // each is stopped between blocks and ended before anything goes.
    StopAllBuilds();
    BuildOrder& order = Order();
    order.objects.erase(std::remove(order.objects.begin(), order.objects.end(), this), order.objects.end());
    order.places.erase(this);
    ReleaseBuffers();
    mSlots.clear();
    mEmptyMesh.reset();
    ClearItems();
}

void Isosurface_cls::SetBuildHook(BuildHook hook) {
    gIsosurfaceBuildHook.store(hook, std::memory_order_release);
}

const IsosurfMesh_cls& Isosurface_cls::GetMesh(int blur) const {
    for (const auto& slot : mSlots)
        if (slot->sample == 0 && slot->composite == 0 && slot->blur == blur && slot->Surface())
            return *slot->mesh;
    return *mEmptyMesh;
}

int64_t Isosurface_cls::GetBuildCount(int blur) const {
    for (const auto& slot : mSlots)
        if (slot->sample == 0 && slot->composite == 0 && slot->blur == blur) return slot->builds;
    return 0;
}

bool Isosurface_cls::IsBuilding() const {
    for (const auto& slot : mSlots)
        if (slot->build) return true;
    return false;
}

bool Isosurface_cls::IsABuildRunning() {
    const MeshBuild* running = Order().running;
    return running && !running->built.load(std::memory_order_acquire);
}

void Isosurface_cls::StopAllBuilds() {
    for (auto& slot : mSlots)
        DropBuild(*slot);
    BuildOrder& order = Order();
    for (auto& build : order.ending)
        if (build->owner == this) {
            build->stop.store(true, std::memory_order_relaxed);
            while (!build->Ended())
                std::this_thread::sleep_for(std::chrono::milliseconds(1));
        }
    order.ending.erase(
        std::remove_if(order.ending.begin(), order.ending.end(),
                       [this](const std::unique_ptr<MeshBuild>& b) { return b->owner == this; }),
        order.ending.end());
}

void Isosurface_cls::DropBuild(MeshSlot& slot) {
    if (!slot.build) return;
    std::unique_ptr<MeshBuild> build = std::move(slot.build);
    build->slot = nullptr;
    // One still waiting leaves the line as it goes.
    if (!build->launched) return;
    // What a superseded build makes is never shown; what it holds counts
    // until its worker ended.
    build->stop.store(true, std::memory_order_relaxed);
    if (!build->Ended()) Order().ending.push_back(std::move(build));
}

void Isosurface_cls::RequestBuild(MeshSlot& slot, const MeshKey& key, const VolumeForRender_cls& record) {
    auto build = std::make_unique<MeshBuild>();
    build->key = key;
    build->owner = this;
    build->slot = &slot;
    build->record = &record;
    build->recordCounter = record.GetChangeCounter();
    BuildOrder& order = Order();
    if (slot.build && !slot.build->launched) {
        // The slot keeps its place in the line with what it wants now.
        std::replace(order.waiting.begin(), order.waiting.end(), slot.build.get(), build.get());
        slot.build = std::move(build);
        return;
    }
    DropBuild(slot);
    order.waiting.push_back(build.get());
    slot.build = std::move(build);
}

const VolumeForRender_cls* Isosurface_cls::RecordFor(const MeshBuild& build) {
    VolumeBox_cls* volume = FindLinkedVolume();
    if (!volume) return nullptr;
    const VolumeForRender_cls& record = volume->GetCurrentRecord();
    if (&record != build.record || record.GetChangeCounter() != build.recordCounter ||
        !build.key.Describes(record))
        return nullptr;
    return &record;
}

int64_t Isosurface_cls::GivableBytes(const MeshSlot& slot) const {
    if (!slot.Surface()) return 0;
    int64_t bytes = slot.mesh->GetBytes();
    if (mUploadedSerial == slot.serial) bytes += mBufferCharge.Bytes();
    return bytes;
}

void Isosurface_cls::LetGoOfMesh(MeshSlot& slot) {
    if (mUploadedSerial == slot.serial) ReleaseBuffers();
    slot.mesh.reset();
}

void Isosurface_cls::GiveRoom(MeshSlot& slot) {
    const int64_t bytes = slot.mesh->GetBytes();
    LetGoOfMesh(slot);
    slot.shows = MeshSlot::Shows::GaveRoom;
    slot.need = bytes;
    slot.failedRoom = -1;
    slot.untold = wxString::Format("Isosurface \"%s\": %s gives its %lld MB to surfaces drawn before it "
                                   "under the memory limit of %lld MB "
                                   "(preference \"MemoryLimitMB=\"); it is not drawn.",
                                   GetName(), SurfaceText(slot, slot.key),
                                   static_cast<long long>(MemoryAccount::HeldMB(bytes)),
                                   static_cast<long long>(MemoryAccount::LimitMB()));
}

wxString Isosurface_cls::SurfaceText(const MeshSlot& slot, const MeshKey& key) {
    wxString text = "the surface at threshold " + wxString::FromCDouble(key.threshold);
    // The first sample of each is the surface the view shows without them.
    if (slot.blur > 0) text << " for motion-blur sample " << slot.blur + 1;
    if (slot.sample > 0) text << " for ensemble sample " << slot.sample + 1;
    if (slot.composite > 0) text << " for composite image " << slot.composite + 1;
    return text;
}

void Isosurface_cls::TellWithoutRoom() {
    for (Isosurface_cls* object : Order().objects)
        for (auto& slot : object->mSlots) {
            if (slot->untold.empty()) continue;
            // Told once until the object draws a surface again.
            if (slot->WithoutRoom() && !object->mOverLimitLogged) {
                object->mOverLimitLogged = true;
                wxLogWarning("%s", slot->untold);
                slot->told = slot->untold;
            }
            slot->untold.clear();
        }
}

Isosurface_cls::MeshBuild* Isosurface_cls::NextRetry(const VolumeForRender_cls*& record) {
    BuildOrder& order = Order();
    bool anyWithoutRoom = false;
    for (Isosurface_cls* object : order.objects)
        for (auto& slot : object->mSlots)
            anyWithoutRoom = anyWithoutRoom || (slot->WithoutRoom() && !slot->build);
    if (!anyWithoutRoom) return nullptr;
    // Every slot of the program in precedence order; those of hidden surfaces
    // come last and are not built.
    struct Ranked {
        bool hidden;
        int composite, blur, sample;
        int64_t place;
        size_t object;
        Isosurface_cls* owner;
        MeshSlot* slot;
    };
    std::vector<Ranked> ranked;
    for (size_t o = 0; o < order.objects.size(); ++o) {
        Isosurface_cls* object = order.objects[o];
        const bool hidden = object->mVisible.GetInt() == 0;
        const int64_t place = ScenePlace(object);
        for (auto& slot : object->mSlots)
            ranked.push_back(
                {hidden, slot->composite, slot->blur, slot->sample, place, o, object, slot.get()});
    }
    std::sort(ranked.begin(), ranked.end(), [](const Ranked& a, const Ranked& b) {
        return std::tie(a.hidden, a.composite, a.blur, a.sample, a.place, a.object) <
               std::tie(b.hidden, b.composite, b.blur, b.sample, b.place, b.object);
    });
    // What the slots after each one hold and would give it.
    std::vector<int64_t> after(ranked.size() + 1, 0);
    for (size_t i = ranked.size(); i-- > 0;)
        after[i] = after[i + 1] + ranked[i].owner->GivableBytes(*ranked[i].slot);
    // Measured while no build runs: no half-grown mesh is in it.
    const int64_t room = MemoryAccount::LimitBytes() - MemoryAccount::HeldBytes();
    for (size_t i = 0; i < ranked.size(); ++i) {
        Isosurface_cls* object = ranked[i].owner;
        MeshSlot* slot = ranked[i].slot;
        if (ranked[i].hidden || !slot->WithoutRoom() || slot->build) continue;
        const int64_t wanted = slot->RoomWanted();
        if (wanted > room + after[i + 1]) continue;
        auto build = std::make_unique<MeshBuild>();
        build->key = slot->key;
        build->owner = object;
        build->slot = slot;
        build->record = slot->record;
        build->recordCounter = slot->recordCounter;
        // Data that moved on since is built when its slot asks for it.
        record = object->RecordFor(*build);
        if (!record) continue;
        for (size_t j = ranked.size(); j-- > i + 1 && MemoryAccount::RoomBytes() < wanted;)
            if (ranked[j].owner->GivableBytes(*ranked[j].slot) > 0)
                ranked[j].owner->GiveRoom(*ranked[j].slot);
        slot->build = std::move(build);
        return slot->build.get();
    }
    return nullptr;
}

void Isosurface_cls::RunBuildOrder() {
    BuildOrder& order = Order();
    order.ending.erase(std::remove_if(order.ending.begin(), order.ending.end(),
                                      [](const std::unique_ptr<MeshBuild>& b) { return b->Ended(); }),
                       order.ending.end());
    MeshBuild* running = order.running;
    if (running && running->built.load(std::memory_order_acquire)) {
        if (running->slot) {
            running->owner->TakeOver(*running);
        } else {
            // Stopped: the worker is done with the mesh, and what it holds
            // goes back before the next build begins.
            running->mesh.reset();
            order.running = nullptr;
        }
    }
    while (!order.running) {
        MeshBuild* next = nullptr;
        const VolumeForRender_cls* record = nullptr;
        for (MeshBuild* waiting : order.waiting)
            if ((record = waiting->owner->RecordFor(*waiting))) {
                next = waiting;
                break;
            }
        if (next) {
            order.waiting.erase(std::find(order.waiting.begin(), order.waiting.end(), next));
        } else if (!(next = NextRetry(record))) {
            // Settled: what is left without room stays so until something changes.
            TellWithoutRoom();
            return;
        }
        next->owner->Launch(*next, *record);
    }
}

void Isosurface_cls::Launch(MeshBuild& build, const VolumeForRender_cls& record) {
    ++build.slot->builds;
    // The build shares the record's voxels instead of copying them: a record
    // never writes into voxels that another holder still has, so they stay
    // as they are until the build lets go.
    VolumeForRender_cls& voxels = build.voxels;
    if (record.HasVoxels()) {
        voxels.nx = record.nx;
        voxels.ny = record.ny;
        voxels.nz = record.nz;
        // One depth is marched: the buffer the record has, 16 bits first.
        if (record.data16)
            voxels.data16 = record.data16;
        else
            voxels.data8 = record.data8;
    }
    build.room = MemoryAccount::RoomBytes();
    build.launched = true;
    Order().running = &build;
    (new IsosurfaceBuildWorker(build))->Launch();
}

void Isosurface_cls::TakeOver(MeshBuild& build) {
    BuildOrder& order = Order();
    if (order.running == &build) order.running = nullptr;
    MeshSlot& slot = *build.slot;
    std::unique_ptr<IsosurfMesh_cls> mesh = std::move(build.mesh);
    const int64_t need = mesh->OverLimit() ? mesh->GetRefusedBytes() : 0;
    // The buffers of what the slot showed are stale now whatever it shows next.
    LetGoOfMesh(slot);
    if (need > 0) {
        // Told once the builds settle, unless a retry draws it first.
        const wxString what = SurfaceText(slot, build.key);
        // The held figure names the part of it the status bar shows.
        ParentObj_cls* root = IndexRoot();
        slot.untold = wxString::Format(
            "Isosurface \"%s\": %s; it is not drawn.", GetName(),
            MemoryAccount::RefusalText(what, need, mesh->GetRefusedRoom(), root ? root->SumDataBytes() : -1));
        // Tried again in what it was refused at: what it knows of its mesh
        // and of the room it failed in only grows.
        const bool again = slot.WithoutRoom() && slot.key == build.key;
        slot.need = again ? std::max(slot.need, need) : need;
        slot.failedRoom = again ? std::max(slot.failedRoom, build.room) : build.room;
        slot.shows = MeshSlot::Shows::Refused;
    } else {
        mOverLimitLogged = false;
        slot.need = -1;
        slot.failedRoom = -1;
        slot.shows = MeshSlot::Shows::Surface;
        slot.mesh = std::move(mesh);
        slot.untold.clear();
        // What the status bar may still say of this surface is no longer true.
        if (!slot.told.empty()) AppHooks::WithdrawStatusText(slot.told, 0);
        slot.told.clear();
    }
    slot.key = build.key;
    slot.record = build.record;
    slot.recordCounter = build.recordCounter;
    slot.serial = ++mMeshSerial;
    // The worker may still be posting its redraw request.
    std::unique_ptr<MeshBuild> owned = std::move(slot.build);
    owned->slot = nullptr;
    if (!owned->Ended()) order.ending.push_back(std::move(owned));
}

std::unique_ptr<SceneObj_cls> Isosurface_cls::Create(ParentObj_cls* parent, const wxString&,
                                                     const wxString& name) {
    return std::make_unique<Isosurface_cls>(parent, name);
}

Attribute_cls* Isosurface_cls::GetMaterial() {
    return mMaterial;
}

void Isosurface_cls::WriteClassBlock(wxString& out) {
    WriteObjectWrittenAttributes(*this, out);
}

VolumeBox_cls* Isosurface_cls::FindLinkedVolume() {
    const wxString link = mVolumeLink.GetValue();
    SceneObj_cls* found = REQUIRE_GLOBAL(gSceneObjCtrl).mRoot.FindByName(link);
    auto* volume = dynamic_cast<VolumeBox_cls*>(found);
    if (volume) {
        mMissingLinkLogged.clear();
        return volume;
    }
    // Told once per link text: the outline alone says the rest every frame.
    if (link != "None" && !link.empty() && mMissingLinkLogged != link) {
        mMissingLinkLogged = link;
        wxLogWarning("Isosurface \"%s\": \"%s\" is no volume box; only the outline is drawn.", GetName(),
                     link);
    }
    return nullptr;
}

const IsosurfMesh_cls* Isosurface_cls::UpdateMesh(VolumeBox_cls& volume, float threshold, int sample,
                                                  int composite, int blur, bool& ready) {
    MeshSlot* slot = nullptr;
    for (auto& s : mSlots)
        if (s->sample == sample && s->composite == composite && s->blur == blur) slot = s.get();
    if (!slot) {
        mSlots.push_back(std::make_unique<MeshSlot>());
        slot = mSlots.back().get();
        slot->sample = sample;
        slot->composite = composite;
        slot->blur = blur;
    }
    // Slots that neither this frame nor the one before drew, and those of
    // motion blur or composite images switched off since, are let go.
    const TimeCtrl& time = REQUIRE_GLOBAL(gTimeCtrl);
    const int frame = time.GetCurrentSubFrameIndex();
    if (frame != mSlotFrame) {
        mPreviousSlotFrame = mSlotFrame;
        mSlotFrame = frame;
    }
    const bool blurOn = gMotionBlurCtrl && gMotionBlurCtrl->UseMotionBlur();
    const bool compositeOn = time.mInterpolateComposite.GetInt() != 0;
    for (auto& s : mSlots)
        if (s.get() != slot && ((s->lastFrame != mSlotFrame && s->lastFrame != mPreviousSlotFrame) ||
                                (!blurOn && s->blur != 0) || (!compositeOn && s->composite != 0))) {
            DropBuild(*s);
            LetGoOfMesh(*s);
            s.reset();
        }
    mSlots.erase(std::remove(mSlots.begin(), mSlots.end(), nullptr), mSlots.end());
    slot->lastFrame = mSlotFrame;

    // The current record belongs to the main thread; a worker only fills the next one.
    const VolumeForRender_cls& record = volume.GetCurrentRecord();
    auto seen = std::find_if(mSeenRecords.begin(), mSeenRecords.end(),
                             [&record](const SeenRecord& r) { return r.record == &record; });
    if (seen == mSeenRecords.end()) {
        if (mSeenRecords.size() >= 8) mSeenRecords.erase(mSeenRecords.begin());
        mSeenRecords.push_back({&record, record.GetChangeCounter()});
    } else if (seen->counter != record.GetChangeCounter()) {
        seen->counter = record.GetChangeCounter();
        ++mDataGeneration;
    }
    MeshKey key;
    key.first = record.GetFirstPath();
    key.second = record.GetSecondPath();
    key.signature = record.GetDataProcSignature();
    key.fraction = record.GetFraction();
    key.step = record.GetStepIndex();
    key.nx = record.nx;
    key.ny = record.ny;
    key.nz = record.nz;
    key.generation = mDataGeneration;
    key.threshold = threshold;
    key.weld = mOptimize.GetInt() == 1;
    key.limit = MemoryAccount::LimitBytes();
    if (slot->shows != MeshSlot::Shows::Nothing && slot->key == key) {
        // Back to what the slot shows: a build for something else is not wanted.
        if (slot->build && !(slot->build->key == key)) DropBuild(*slot);
    } else if (!(slot->build && slot->build->key == key)) {
        RequestBuild(*slot, key, record);
    }
    RunBuildOrder();
    // A surface without room is final once nothing runs that could give it room.
    ready = slot->shows != MeshSlot::Shows::Nothing && slot->key == key && !slot->build &&
            (slot->Surface() || !Order().running);
    return slot->Surface();
}

int64_t Isosurface_cls::GetMeshBytes() const {
    int64_t bytes = 0;
    for (const auto& slot : mSlots)
        if (slot->Surface()) bytes += slot->mesh->GetBytes();
    return bytes;
}

int64_t Isosurface_cls::DataBytes() {
    int64_t bytes = 0;
    for (const auto& slot : mSlots)
        if (slot->Surface()) bytes += slot->mesh->ChargedBytes();
    return bytes;
}

void Isosurface_cls::DrawOwn(const DrawPass& pass, int lightArg, bool showData) {
    Draw(showData, pass.guide, lightArg, pass.sampleIndex, pass.compositePass, pass.selection);
}

void Isosurface_cls::DrawOwnXRay(const DrawPass& pass, int lightArg) {
    const bool showData = pass.picking ? false : pass.data;
    Draw(showData, pass.guide, lightArg, pass.sampleIndex, pass.compositePass, pass.selection);
}

void Isosurface_cls::FlagOwnLinkedTargets() {
    if (!IsSettingOn(*this, "Visible=")) return;
    if (VolumeBox_cls* volume = FindLinkedVolume()) volume->mVoxelsWanted = 1;
}

void Isosurface_cls::ExportInsteadOfDraw(const IsosurfMesh_cls& mesh) {
    TimeCtrl& time = REQUIRE_GLOBAL(gTimeCtrl);
    const int frame = time.GetCurrentSubFrameIndex();
    if (IsNewExportFrame(frame) && CheckExportFolder()) {
        const wxString fileName = ExportFileName(frame);
        // A frame that could not be written ends the run: the output would
        // otherwise have a hole the user learns about too late.
        if (CheckFileFree(fileName) && !mesh.ExportObj(fileName)) StopOnWriteFailure(fileName);
    }
    // Output playback advances only once this is set, written or not.
    time.mExportStepDone = true;
}

void Isosurface_cls::Draw(bool drawOn, bool outline, int lightCount, int sample, int composite,
                          int selection) {
    if (outline) DrawDataBoxOutline(selection);
    if (!drawOn) return;
    VolumeBox_cls* volume = FindLinkedVolume();
    if (!volume) {
        // Without a surface there is nothing to write, and the export
        // playback would wait for this frame for ever.
        if (mRunning) {
            TimeCtrl& time = REQUIRE_GLOBAL(gTimeCtrl);
            if (CheckExportFolder()) StopOnWriteFailure(ExportFileName(time.GetCurrentSubFrameIndex()));
            time.mExportStepDone = true;
        }
        return;
    }
    volume->PrepareDraw(sample, composite, true);
    Material_cls& m = *mMaterial->GetLinkedMaterial(kIsosurfaceMaterialLinks);
    const bool wire = m.mOption.mWireframe.GetInt() != 0;
    TimeCtrl& time = REQUIRE_GLOBAL(gTimeCtrl);
    const double t = time.GetCurrentTime(false);
    const float threshold = static_cast<float>(mProp->GetValue(t));
    const int blur = gMotionBlurCtrl && gMotionBlurCtrl->UseMotionBlur() ? gMotionBlurCtrl->mSampleIndex : 0;
    bool ready = false;
    const IsosurfMesh_cls* mesh = UpdateMesh(*volume, threshold, sample, composite, blur, ready);
    if (mRunning) {
        // The run goes on to the next frame only once this one is written,
        // with the mesh of its own time; its redraw comes with the mesh.
        if (ready)
            ExportInsteadOfDraw(mesh ? *mesh : *mEmptyMesh);
        else
            NoteExportFrameWaits(time.GetCurrentSubFrameIndex());
        return;
    }
    if (!ready && time.mOutputMode) {
        // A saved frame shows what its time shows, never an older surface.
        time.mFrameDataPending = true;
        return;
    }
    if (!mesh) return;
    int64_t serial = -1;
    for (const auto& slot : mSlots)
        if (slot->mesh.get() == mesh) serial = slot->serial;
    ShadowVolumeCtrl& shadows = REQUIRE_GLOBAL(gShadowVolumeCtrl);
    // Buffers that do not fit beside what is held: the surface is drawn from
    // the mesh itself.
    const bool useVBO =
        mUseVBO.GetInt() != 0 && UploadVBO(*mesh, serial, shadows.mUseShadowVolume.GetInt() != 0);
    if (useVBO) {
        if (shadows.volumePass == 1 && !wire) {
            if (!shadows.TestTransparentShadow(m.GetAlpha(), sample, reinterpret_cast<uintptr_t>(this), 0))
                DrawShadowVolumes();
            return;
        }
    }
    glPushAttrib(GL_ALL_ATTRIB_BITS);
    glPushClientAttrib(GL_CLIENT_VERTEX_ARRAY_BIT);
    if (wire) glPolygonMode(GL_FRONT_AND_BACK, GL_LINE);
    glEnable(GL_BLEND);
    m.mOption.SetBlendFunc();
    glDepthMask(m.mOption.mDepthMask.GetInt() != 0 ? GL_TRUE : GL_FALSE);
    m.UseShader(lightCount, sample, false);
    m.ApplyGLMaterial();
    glEnable(GL_LIGHTING);
    glEnable(GL_NORMALIZE);
    glPushMatrix();
    glTranslated(-1, -1, -1);
    glScaled(2, 2, 2);
    DrawBlocks(*mesh, useVBO);
    glPopMatrix();
    glDisable(GL_TEXTURE_2D);
    UnbindAnyProgram();
    glBindBuffer(GL_ARRAY_BUFFER, 0);
    glBindBuffer(GL_ELEMENT_ARRAY_BUFFER, 0);
    glPopClientAttrib();
    glPopAttrib();
    if (wire) glPolygonMode(GL_FRONT_AND_BACK, GL_FILL);
    glDisable(GL_CULL_FACE);
    glDisable(GL_BLEND);
    glDepthMask(GL_TRUE);
}

void Isosurface_cls::ReleaseBuffers() {
    // Each mesh deletes its buffer names when a context is current.
    mBlockBuffers.clear();
    mBufferCharge.Reset();
    mUploadedSerial = -1;
    mUploadedAdjacency = false;
}

bool Isosurface_cls::UploadVBO(const IsosurfMesh_cls& mesh, int64_t serial, bool withAdjacency) {
    if (mUploadedSerial == serial && (mUploadedAdjacency || !withAdjacency)) return true;
    ReleaseBuffers();
    // The driver keeps the buffers beside the mesh: they are charged like it.
    int64_t bytes = 0;
    for (int b = 0; b < IsosurfMesh_cls::kBlocks; ++b) {
        const IsosurfMesh_cls::Block& block = mesh.GetBlock(b);
        if (block.triangleCount <= 0 || block.floatCount <= 0) continue;
        bytes +=
            int64_t(2) * block.floatCount * 4 + int64_t(block.triangleCount) * (withAdjacency ? 9 : 3) * 4;
    }
    if (!mBufferCharge.Add(bytes)) return false;
    mBlockBuffers.resize(IsosurfMesh_cls::kBlocks);
    for (int b = 0; b < IsosurfMesh_cls::kBlocks; ++b) {
        const IsosurfMesh_cls::Block& block = mesh.GetBlock(b);
        if (block.triangleCount <= 0 || block.floatCount <= 0) continue;
        auto mesh = std::make_unique<PrimitiveMesh>();
        mesh->GenerateBuffers(0);
        mesh->UploadVertexData(block.vertices.data(), block.normals.data(), nullptr, block.floatCount / 3);
        mesh->triangleIndexCount = block.triangleCount * 3;
        std::vector<uint32_t> adjacency;
        if (withAdjacency) {
            adjacency = BlockAdjacency(block);
            mesh->adjacencyIndexCount = block.triangleCount * 6;
        }
        mesh->CreateIndexBuffers();
        mesh->UploadTriangleIndices(reinterpret_cast<const uint32_t*>(block.indices.data()));
        if (withAdjacency) mesh->UploadAdjacencyIndices(adjacency.data());
        mBlockBuffers[static_cast<size_t>(b)] = std::move(mesh);
    }
    glBindBuffer(GL_ARRAY_BUFFER, 0);
    glBindBuffer(GL_ELEMENT_ARRAY_BUFFER, 0);
    mUploadedSerial = serial;
    mUploadedAdjacency = withAdjacency;
    return true;
}

void Isosurface_cls::DrawBlocks(const IsosurfMesh_cls& mesh, bool useVBO) {
    if (useVBO) {
        for (const auto& mesh : mBlockBuffers)
            if (mesh) mesh->Draw(0, -1);
        return;
    }
    glBegin(GL_TRIANGLES);
    for (int b = 0; b < IsosurfMesh_cls::kBlocks; ++b) {
        const IsosurfMesh_cls::Block& block = mesh.GetBlock(b);
        for (int32_t i = 0; i < block.triangleCount * 3; ++i) {
            const size_t v = 3 * static_cast<size_t>(block.indices[static_cast<size_t>(i)]);
            glNormal3fv(&block.normals[v]);
            glVertex3fv(&block.vertices[v]);
        }
    }
    glEnd();
}

void Isosurface_cls::DrawShadowVolumes() {
    if (mCastShadow.GetInt() == 0) return;
    glPushMatrix();
    glTranslated(-1, -1, -1);
    glScaled(2, 2, 2);
    glPushClientAttrib(GL_CLIENT_VERTEX_ARRAY_BIT);
    REQUIRE_GLOBAL(gShadowVolumeCtrl).DrawVolumes([this] {
        for (const auto& mesh : mBlockBuffers)
            if (mesh) mesh->Draw(1, -1);
    });
    glBindBuffer(GL_ARRAY_BUFFER, 0);
    glBindBuffer(GL_ELEMENT_ARRAY_BUFFER, 0);
    glPopClientAttrib();
    UnbindAnyProgram();
    glPopMatrix();
}
