#pragma once
#include <cstdint>
#include <vector>

class SceneObj_cls;

// A view's picking table: the GL selection buffer of a pick render and the
// objects of the last scene draw in the order of their GL names, so that the
// name n of a selection hit belongs to entry n.
class PickNameTable {
public:
    static constexpr int kSelectBufferSize = 100;

    // Every selection entry gets all bits set; the object list empties.
    void Reset();
    // The next name's object (not owned).
    void Append(SceneObj_cls* object) { pickedObjects.push_back(object); }
    bool Contains(const SceneObj_cls* object) const;
    // The object drawn under the name, or null for a name outside the list.
    SceneObj_cls* ObjectAt(int64_t name) const;
    int Count() const { return static_cast<int>(pickedObjects.size()); }

    uint32_t selectBuffer[kSelectBufferSize] = {};
    std::vector<SceneObj_cls*> pickedObjects;
};
