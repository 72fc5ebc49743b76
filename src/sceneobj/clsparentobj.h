#pragma once
#include <atomic>
#include <cstdint>
#include <memory>
#include <unordered_map>
#include <vector>

#include <wx/arrstr.h>
#include <wx/hashmap.h>
#include <wx/string.h>

#include "param/clsclassprovider.h"

class Attribute_cls;
class SceneObj_cls;

// The part every scene object shares with the scene root: an ordered list of
// owned children and the questions asked of a whole subtree. Walks compare
// whole names exactly; kinds are told by class name.
class ParentObj_cls : public ClassProvider_cls {
public:
    explicit ParentObj_cls(int isSceneObject);
    virtual ~ParentObj_cls();
    ParentObj_cls(const ParentObj_cls&) = delete;
    ParentObj_cls& operator=(const ParentObj_cls&) = delete;

    // Deletes the children last first, each through the scene controller so
    // that it leaves the selection and is announced.
    void DeleteChildren();

    // ---- the child list ----
    int GetChildCount() const { return static_cast<int>(mChildren.size()); }
    SceneObj_cls* GetChild(int i) const { return mChildren[static_cast<size_t>(i)].get(); }
    int IndexOfChild(const SceneObj_cls* child) const;
    // Sets the child's parent; a position outside the list appends.
    void InsertChild(std::unique_ptr<SceneObj_cls> child, int position = -1);
    // Appends the child and returns it.
    template <class T> T* AppendChild(std::unique_ptr<T> child) {
        T* placed = child.get();
        InsertChild(std::move(child), -1);
        return placed;
    }
    // Hands ownership back to the caller; null when the object is no child.
    std::unique_ptr<SceneObj_cls> UnlinkChild(SceneObj_cls* child);

    bool IsSceneObject() const { return mIsSceneObject != 0; }

    // On a root: rises whenever a name leaves its index (an object unlinked,
    // deleted or renamed), so that what was learnt about taken names can
    // tell when it no longer holds.
    uint64_t NamesFreed() const { return mNamesFreed; }

    // Changes with every change of any object's child list or name, so that
    // views laid out from the tree can tell when to lay it out again.
    static uint64_t TreeRevision() { return sTreeRevision.load(std::memory_order_relaxed); }
    static void BumpTreeRevision() { sTreeRevision.fetch_add(1, std::memory_order_relaxed); }

    // ---- subtree walks ----
    // On the root of a tree, FindByName and IsNameUsed answer from an index of
    // the names of every linked object instead of walking the tree: loading a
    // project and adding objects ask them once per object, and a walk each
    // time made both quadratic. The index follows every link, unlink and
    // rename; elsewhere (a subtree, a tree with a name twice) they walk.
    void Flatten(std::vector<SceneObj_cls*>& out) const;
    void CollectNames(wxArrayString& out) const;
    SceneObj_cls* FindByName(const wxString& name) const;
    bool IsNameUsed(const wxString& name, const SceneObj_cls* excluded) const;
    bool IsSelfOrAncestorNamed(const wxString& name) const;
    SceneObj_cls* FindActiveWorld() const;
    Attribute_cls* FindAttributeByPath(wxString path) const;
    std::vector<SceneObj_cls*> OrderByTree(const std::vector<SceneObj_cls*>& list) const;
    void ScaleKeyTimes(double factor);
    int CountValidLights(bool shadowOnly) const;
    SceneObj_cls* FindShadowLight(int n) const;

    // ---- per-frame draw flags ----
    // On the root, the start of a scene draw: the draw count rises.
    void ClearDrawnFlags();
    // Scene draws so far: data an object showed in a draw before the last
    // one is no longer in view.
    static int64_t ScenePass() { return sScenePass.load(std::memory_order_relaxed); }
    void ResetDrawFlags();
    void FlagLinkedTargets();

    // ---- simulation data at idle ----
    // What the loaded data of the subtree hold in the memory account, the sum
    // of each object's one figure (SceneObj_cls::DataBytes): the status bar
    // shows it, the idle release holds it under the limit and the read-ahead
    // takes the room it leaves.
    int64_t SumDataBytes();
    void PrefetchData();
    void ReleaseData();
    // The largest step of loaded data of the subtree, in bytes.
    int64_t MaxDataStepBytes();
    // True when one more step of that size fits under the limit the data are
    // held to (MemoryAccount::DataLimitMB; 0 leaves no room) and in the
    // program's memory account.
    bool HasRoomForStep();
    // The room the loaded data leave under that limit, in bytes (0 when none).
    int64_t DataRoomBytes();
    // The idle step of the memory limit over the subtree: puts the loaded
    // data in MB into dataMB and releases until one more step fits under
    // limitMB (MemoryAccount::DataLimitMB in the program; bounded by the
    // machine's memory; 0 releases at every call) (or nothing more can be
    // released); true when it released.
    bool KeepDataUnderLimit(long long limitMB, int& dataMB);

    // ---- room for what a frame shows ----
    // Bytes of loaded data in the subtree that no frame shows now.
    int64_t UnshownDataBytes();
    // Releases such data, object by object in tree order, until `bytes` fit
    // beside what is held or none is left; true when they fit.
    bool ReleaseUnshownData(int64_t bytes);

    int mIsSceneObject = 0;
    int mDrawn = 0;

    // The root whose index holds this node's subtree: the node itself when it
    // is a root, none for an object that is not linked under one.
    ParentObj_cls* IndexRoot();
    // A linked object's name changed from oldName (called by the object).
    void IndexRename(SceneObj_cls* object, const wxString& oldName);

protected:
    std::vector<std::unique_ptr<SceneObj_cls>> mChildren;

private:
    static std::atomic<uint64_t> sTreeRevision;
    static std::atomic<int64_t> sScenePass;

    // Objects by name; more than one object per name only in a tree read
    // from text that names two objects alike.
    std::unordered_map<wxString, std::vector<SceneObj_cls*>, wxStringHash, wxStringEqual> mNameIndex;

    uint64_t mNamesFreed = 0;

    void IndexAdd(SceneObj_cls* subtree);
    void IndexRemove(SceneObj_cls* subtree);
    const std::vector<SceneObj_cls*>* IndexFind(const wxString& name) const;

    void OrderByTreeVisit(const wxString& name, const std::vector<SceneObj_cls*>& list,
                          std::vector<SceneObj_cls*>& out) const;
    void CountLightsVisit(bool shadowOnly, int& count) const;
    SceneObj_cls* FindShadowLightVisit(int n, int& counter) const;
};

// A boolean settings value counts as on when its text reads as a non-zero
// integer; a missing item counts as off.
bool IsSettingOn(const SceneObj_cls& object, const wxString& key);
