#pragma once
#include <cstdint>
#include <memory>
#include <vector>

class GLFrameBuffer;
class SceneObj_cls;
struct ViewState;

// A view's picking table: a small magnified render around a point, the GL
// selection buffer of a pick render and the objects of the last scene draw in
// the order of their GL names, so that the name n of a selection hit belongs
// to entry n.
class PickNameTable {
public:
    static constexpr int kSelectBufferSize = 100;
    static constexpr int kTargetSize = 128;

    PickNameTable();
    ~PickNameTable();

    // Every selection entry gets all bits set; the object list empties.
    void Reset();
    // The next name's object (not owned).
    void Append(SceneObj_cls* object) { pickedObjects.push_back(object); }
    bool Contains(const SceneObj_cls* object) const;
    // The object drawn under the name, or null for a name outside the list.
    SceneObj_cls* ObjectAt(int64_t name) const;
    int Count() const { return static_cast<int>(pickedObjects.size()); }

    // Begins the render of a window of 3 % of the view around (tx, ty) (0..1
    // across the square image) into the target, made on first use. When
    // picking, GL is left in selection mode. The caller draws the scene, ends
    // the target and, when picking, reads the hits.
    void BeginRender(const ViewState& view, double angle, double tx, double ty, bool picking);

    std::unique_ptr<GLFrameBuffer> target;
    uint32_t selectBuffer[kSelectBufferSize] = {};
    std::vector<SceneObj_cls*> pickedObjects;
};
