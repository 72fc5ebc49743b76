#include "sceneobj/clsparentobj.h"

#include <algorithm>
#include <cstdint>

#include "core/clsapphooks.h"
#include "core/clsmemoryaccount.h"
#include "core/clsrequire.h"
#include "core/clstokenizer.h"
#include "param/clstimectrl.h"
#include "simdata/clsparticlearraypool.h"
#include "sceneobj/clssceneobj.h"
#include "sceneobj/clssceneobjctrl.h"

bool IsSettingOn(const SceneObj_cls& object, const wxString& key) {
    ConfItem* item = object.FindItem(key);
    return item && item->GetInt() != 0;
}

std::atomic<uint64_t> ParentObj_cls::sTreeRevision{0};
std::atomic<int64_t> ParentObj_cls::sScenePass{0};

ParentObj_cls::ParentObj_cls(int isSceneObject) : mIsSceneObject(isSceneObject) {}

ParentObj_cls::~ParentObj_cls() {
    // A scene object's own part is gone by now (it emptied its children
    // first): what is left is a list, and nothing may treat it as an object.
    mIsSceneObject = 0;
    DeleteChildren();
}

void ParentObj_cls::DeleteChildren() {
    ParentObj_cls* root = IndexRoot();
    while (!mChildren.empty()) {
        std::unique_ptr<SceneObj_cls> child = std::move(mChildren.back());
        mChildren.pop_back();
        if (root) root->IndexRemove(child.get());
        BumpTreeRevision();
        // Objects held outside a scene (no scene controller in tools and
        // tests) have no selection to leave: the child simply goes.
        if (gSceneObjCtrl) gSceneObjCtrl->DeleteObject(std::move(child));
    }
}

int ParentObj_cls::IndexOfChild(const SceneObj_cls* child) const {
    for (size_t i = 0; i < mChildren.size(); ++i)
        if (mChildren[i].get() == child) return static_cast<int>(i);
    return -1;
}

void ParentObj_cls::InsertChild(std::unique_ptr<SceneObj_cls> child, int position) {
    if (!child) return;
    child->mParent = this;
    BumpTreeRevision();
    if (ParentObj_cls* root = IndexRoot()) root->IndexAdd(child.get());
    if (position < 0 || position >= GetChildCount())
        mChildren.push_back(std::move(child));
    else
        mChildren.insert(mChildren.begin() + position, std::move(child));
}

std::unique_ptr<SceneObj_cls> ParentObj_cls::UnlinkChild(SceneObj_cls* child) {
    const int i = IndexOfChild(child);
    if (i < 0) return nullptr;
    std::unique_ptr<SceneObj_cls> out = std::move(mChildren[static_cast<size_t>(i)]);
    mChildren.erase(mChildren.begin() + i);
    BumpTreeRevision();
    if (ParentObj_cls* root = IndexRoot()) root->IndexRemove(out.get());
    return out;
}

// ---------------------------------------------------------------- name index

ParentObj_cls* ParentObj_cls::IndexRoot() {
    ParentObj_cls* node = this;
    while (node->IsSceneObject()) {
        SceneObj_cls* object = static_cast<SceneObj_cls*>(node);
        if (!object->mInNameIndex || !object->mParent) return nullptr;
        node = object->mParent;
    }
    return node;
}

void ParentObj_cls::IndexAdd(SceneObj_cls* subtree) {
    std::vector<SceneObj_cls*> objects;
    subtree->Flatten(objects);
    objects.push_back(subtree);
    for (SceneObj_cls* object : objects) {
        mNameIndex[object->GetName()].push_back(object);
        object->mInNameIndex = true;
    }
}

void ParentObj_cls::IndexRemove(SceneObj_cls* subtree) {
    std::vector<SceneObj_cls*> objects;
    subtree->Flatten(objects);
    objects.push_back(subtree);
    ++mNamesFreed;
    for (SceneObj_cls* object : objects) {
        object->mInNameIndex = false;
        auto it = mNameIndex.find(object->GetName());
        if (it == mNameIndex.end()) continue;
        std::vector<SceneObj_cls*>& alike = it->second;
        alike.erase(std::remove(alike.begin(), alike.end(), object), alike.end());
        if (alike.empty()) mNameIndex.erase(it);
    }
}

void ParentObj_cls::IndexRename(SceneObj_cls* object, const wxString& oldName) {
    ++mNamesFreed;
    auto it = mNameIndex.find(oldName);
    if (it != mNameIndex.end()) {
        std::vector<SceneObj_cls*>& alike = it->second;
        alike.erase(std::remove(alike.begin(), alike.end(), object), alike.end());
        if (alike.empty()) mNameIndex.erase(it);
    }
    mNameIndex[object->GetName()].push_back(object);
}

const std::vector<SceneObj_cls*>* ParentObj_cls::IndexFind(const wxString& name) const {
    if (IsSceneObject()) return nullptr;
    static const std::vector<SceneObj_cls*> kNone;
    auto it = mNameIndex.find(name);
    return it == mNameIndex.end() ? &kNone : &it->second;
}

void ParentObj_cls::Flatten(std::vector<SceneObj_cls*>& out) const {
    for (const auto& c : mChildren) {
        c->Flatten(out);
        out.push_back(c.get());
    }
}

void ParentObj_cls::CollectNames(wxArrayString& out) const {
    for (const auto& c : mChildren) {
        c->CollectNames(out);
        out.Add(c->GetName());
    }
}

SceneObj_cls* ParentObj_cls::FindByName(const wxString& name) const {
    if (const std::vector<SceneObj_cls*>* alike = IndexFind(name)) {
        if (alike->empty()) return nullptr;
        if (alike->size() == 1) return alike->front();
        // Two objects of one name: the walk's order decides which.
    }
    for (const auto& c : mChildren) {
        if (SceneObj_cls* found = c->FindByName(name)) return found;
        if (c->GetName() == name) return c.get();
    }
    return nullptr;
}

bool ParentObj_cls::IsNameUsed(const wxString& name, const SceneObj_cls* excluded) const {
    if (const std::vector<SceneObj_cls*>* alike = IndexFind(name))
        return alike->size() > 1 || (alike->size() == 1 && alike->front() != excluded);
    for (const auto& c : mChildren) {
        if (c.get() != excluded && c->GetName() == name) return true;
        if (c->IsNameUsed(name, excluded)) return true;
    }
    return false;
}

bool ParentObj_cls::IsSelfOrAncestorNamed(const wxString& name) const {
    const ParentObj_cls* node = this;
    while (node && node->IsSceneObject()) {
        const SceneObj_cls* object = static_cast<const SceneObj_cls*>(node);
        if (object->GetName() == name) return true;
        node = object->mParent;
    }
    return false;
}

SceneObj_cls* ParentObj_cls::FindActiveWorld() const {
    for (const auto& c : mChildren) {
        if (SceneObj_cls* found = c->FindActiveWorld()) return found;
        if (c->HasRole(SceneObjRole_World) && IsSettingOn(*c, "Visible=")) return c.get();
    }
    return nullptr;
}

Attribute_cls* ParentObj_cls::FindAttributeByPath(wxString path) const {
    const wxString objectName = TakeFirstToken(path, "::");
    for (const auto& c : mChildren) {
        SceneObj_cls* object = c->FindByName(objectName);
        if (!object && c->GetName() == objectName) object = c.get();
        if (object) return object->FindAttributeByName(path, 0);
    }
    return nullptr;
}

void ParentObj_cls::OrderByTreeVisit(const wxString& name, const std::vector<SceneObj_cls*>& list,
                                     std::vector<SceneObj_cls*>& out) const {
    for (SceneObj_cls* o : list)
        if (o->GetName() == name) out.push_back(o);
    for (const auto& c : mChildren)
        c->OrderByTreeVisit(c->GetName(), list, out);
}

std::vector<SceneObj_cls*> ParentObj_cls::OrderByTree(const std::vector<SceneObj_cls*>& list) const {
    std::vector<SceneObj_cls*> out;
    const wxString name =
        IsSceneObject() ? static_cast<const SceneObj_cls*>(this)->GetName() : wxString("ROOT");
    OrderByTreeVisit(name, list, out);
    return out;
}

void ParentObj_cls::ScaleKeyTimes(double factor) {
    for (auto& c : mChildren)
        c->ScaleKeyTimes(factor);
}

// A light counts when "Valid=" is on and, for shadows, "CastShadow=" too.
static bool IsCountedLight(const SceneObj_cls& o, bool shadowOnly) {
    if (!o.HasRole(SceneObjRole_Light) || !IsSettingOn(o, "Valid=")) return false;
    return !shadowOnly || IsSettingOn(o, "CastShadow=");
}

void ParentObj_cls::CountLightsVisit(bool shadowOnly, int& count) const {
    if (IsSceneObject() && IsCountedLight(*static_cast<const SceneObj_cls*>(this), shadowOnly)) ++count;
    for (const auto& c : mChildren)
        c->CountLightsVisit(shadowOnly, count);
}

int ParentObj_cls::CountValidLights(bool shadowOnly) const {
    int count = 0;
    CountLightsVisit(shadowOnly, count);
    // Without any light the scene is still lit by the default one.
    if (!shadowOnly && count == 0) return 1;
    return count;
}

SceneObj_cls* ParentObj_cls::FindShadowLightVisit(int n, int& counter) const {
    if (IsSceneObject()) {
        const SceneObj_cls* self = static_cast<const SceneObj_cls*>(this);
        if (IsCountedLight(*self, true)) {
            if (counter == n) return const_cast<SceneObj_cls*>(self);
            ++counter;
        }
    }
    for (const auto& c : mChildren)
        if (SceneObj_cls* found = c->FindShadowLightVisit(n, counter)) return found;
    return nullptr;
}

SceneObj_cls* ParentObj_cls::FindShadowLight(int n) const {
    int counter = 0;
    return FindShadowLightVisit(n, counter);
}

void ParentObj_cls::ClearDrawnFlags() {
    if (!IsSceneObject()) sScenePass.fetch_add(1, std::memory_order_relaxed);
    mDrawn = 0;
    for (auto& c : mChildren)
        c->ClearDrawnFlags();
}

void ParentObj_cls::ResetDrawFlags() {
    if (IsSceneObject()) {
        static_cast<SceneObj_cls&>(*this).ResetOwnDrawFlags();
    }
    for (auto& c : mChildren)
        c->ResetDrawFlags();
}

void ParentObj_cls::FlagLinkedTargets() {
    if (IsSceneObject()) {
        static_cast<SceneObj_cls&>(*this).FlagOwnLinkedTargets();
    }
    for (auto& c : mChildren)
        c->FlagLinkedTargets();
}

int64_t ParentObj_cls::SumDataBytes() {
    int64_t bytes = 0;
    for (auto& c : mChildren)
        bytes += c->SumDataBytes();
    if (IsSceneObject()) bytes += static_cast<SceneObj_cls&>(*this).DataBytes();
    return bytes;
}

void ParentObj_cls::PrefetchData() {
    for (auto& c : mChildren)
        c->PrefetchData();
    if (!IsSceneObject()) return;
    SceneObj_cls& self = static_cast<SceneObj_cls&>(*this);
    if (IsSettingOn(self, "Visible=")) self.PrefetchOwnData();
}

void ParentObj_cls::ReleaseData() {
    for (auto& c : mChildren)
        c->ReleaseData();
    if (!IsSceneObject()) return;
    static_cast<SceneObj_cls&>(*this).ReleaseOwnData();
}

int64_t ParentObj_cls::UnshownDataBytes() {
    int64_t bytes = 0;
    for (auto& c : mChildren)
        bytes += c->UnshownDataBytes();
    if (IsSceneObject()) bytes += static_cast<SceneObj_cls&>(*this).UnshownOwnDataBytes();
    return bytes;
}

bool ParentObj_cls::ReleaseUnshownData(int64_t bytes) {
    for (auto& c : mChildren) {
        if (MemoryAccount::MakeRoom(bytes)) return true;
        c->ReleaseUnshownData(bytes);
    }
    if (IsSceneObject() && !MemoryAccount::MakeRoom(bytes))
        static_cast<SceneObj_cls&>(*this).ReleaseUnshownOwnData(bytes);
    return MemoryAccount::MakeRoom(bytes);
}

int64_t ParentObj_cls::MaxDataStepBytes() {
    int64_t most = 0;
    for (auto& c : mChildren)
        most = std::max(most, c->MaxDataStepBytes());
    if (IsSceneObject()) most = std::max(most, static_cast<SceneObj_cls&>(*this).DataStepBytes());
    return most;
}

namespace {

constexpr int64_t kMB = 1048576;

// The limit the loaded data are held to at idle in bytes: one beyond what the
// program may hold (the machine's memory) counts as that.
int64_t HeldToBytes(long long limitMB) {
    return std::min<int64_t>(limitMB, MemoryAccount::LimitMB()) * kMB;
}

} // namespace

int64_t ParentObj_cls::DataRoomBytes() {
    return std::max<int64_t>(0, HeldToBytes(MemoryAccount::DataLimitMB()) - SumDataBytes());
}

bool ParentObj_cls::HasRoomForStep() {
    const int64_t step = MaxDataStepBytes();
    // The step must also fit the program's account, which holds the meshes,
    // buffers and reads of every object besides the loaded data.
    return SumDataBytes() + step <= HeldToBytes(MemoryAccount::DataLimitMB()) && MemoryAccount::Fits(step);
}

bool ParentObj_cls::KeepDataUnderLimit(long long limitMB, int& dataMB) {
    const int64_t limit = HeldToBytes(limitMB);
    // Released while the data and one more step exceed the limit: the steps
    // a frame needs are read whatever the limit, and the read-ahead stops at
    // it, so the data stay within the limit and one step.
    const int64_t step = MaxDataStepBytes();
    int64_t data = SumDataBytes();
    bool released = false;
    while (data + step > limit) {
        ReleaseData();
        released = true;
        const int64_t after = SumDataBytes();
        const bool freed = after < data;
        data = after;
        // Nothing outside the keep windows is left to release.
        if (!freed) break;
    }
    dataMB = static_cast<int>(std::min<int64_t>(MemoryAccount::HeldMB(data), INT32_MAX));
    // Released arrays are kept for the next read only within the room left
    // under the limit; a read takes them before it allocates anything new.
    ParticleArrayPool::SetIdleLimit(std::max<int64_t>(0, limit - data));
    // What was freed stays with the allocator for the steps that come; it
    // goes back to the system only where it will not be taken again soon,
    // never while a run streams its steps.
    MemoryAccount::HandBackNearLimit(REQUIRE_GLOBAL(gTimeCtrl).IsPlaying());
    // A changed limit may leave room for what a frame could not show: the
    // view draws again, and what waits for room is tried again there.
    static int64_t sLimit = -1;
    const int64_t accountLimit = MemoryAccount::LimitBytes();
    if (sLimit >= 0 && accountLimit != sLimit) AppHooks::PostRequest("VIEW3D");
    sLimit = accountLimit;
    return released;
}
