#pragma once
#include <cstdint>
#include <functional>
#include <memory>
#include <vector>

class GLFrameBuffer;
class SceneObj_cls;
struct ViewState;

// A view's picking table: a small magnified render around a point, the GL
// selection buffer kept for the scene draw's name stack, and the objects of
// the last scene draw in the order of their names, so that name n belongs to
// entry n.
//
// Picks do not use GL selection mode: some drivers record no hit when the
// pick window lies wholly inside one polygon. Instead each object's
// fragments write its name into the stencil of the pick target as they pass
// the depth test, so every pixel of the window names the nearest surface on
// it. The stencil holds 255 names; a scene with more objects is drawn once
// more per further 255 names.
class PickNameTable {
public:
    static constexpr int kSelectBufferSize = 100;
    static constexpr int kTargetSize = 128;
    // Names one pick render can tell apart: stencil values 1..255, 0 is none.
    static constexpr int kNamesPerPass = 255;

    PickNameTable();
    ~PickNameTable();

    // Every selection entry gets all bits set; the object list empties.
    void Reset();
    // The object just drawn under the next name (not owned).
    void Append(SceneObj_cls* object);
    bool Contains(const SceneObj_cls* object) const;
    // The object drawn under the name, or null for a name outside the list.
    SceneObj_cls* ObjectAt(int64_t name) const;
    int Count() const { return static_cast<int>(pickedObjects.size()); }

    // Begins the render of a window of 3 % of the view around (tx, ty) (0..1
    // across the square image) into the target, made on first use. When
    // picking, the names from firstName on are written into the stencil. The
    // caller draws the scene and calls EndRender.
    void BeginRender(const ViewState& view, double angle, double tx, double ty, bool picking,
                     int64_t firstName = 0);
    // Ends the target. After a picking render the names the pass wrote go
    // into `names` (one per target pixel, rows bottom-up, -1 for none); pixels
    // this pass did not name keep what an earlier pass found.
    void EndRender(std::vector<int64_t>* names = nullptr);
    // The name on the window's centre, else the name nearest to it in the
    // window; -1 when no pixel is named.
    static int64_t NameNearestCentre(const std::vector<int64_t>& names);
    // A whole pick: renders the window around (tx, ty) with `drawScene`, as
    // often as the names need, and returns NameNearestCentre of the result.
    int64_t Pick(const ViewState& view, double angle, double tx, double ty,
                 const std::function<void()>& drawScene);

    std::unique_ptr<GLFrameBuffer> target;
    uint32_t selectBuffer[kSelectBufferSize] = {};
    std::vector<SceneObj_cls*> pickedObjects;

private:
    // Stencil value written by the object drawn under the name in this pass.
    void UseName(int64_t name) const;

    bool naming = false;
    int64_t passFirstName = 0;
};
