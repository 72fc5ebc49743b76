#pragma once
#include <wx/string.h>

class GLCanvas_cls;
class GLFrameBuffer;
class SceneObj_cls;
struct DragRect;

// The manipulator's tools, as the 3D view's tool buttons number them.
enum ManipulatorTool : int {
    ManipulatorTool_Move = 0,
    ManipulatorTool_Rotate = 1,
    ManipulatorTool_Scale = 2,
};

// The object manipulator of a canvas: move arrows, rotation rings or scale
// handles drawn at the active object over the finished image, and the drag
// that moves, turns or scales the object with them.
class Manipulator_cls {
public:
    explicit Manipulator_cls(GLCanvas_cls& canvas);
    Manipulator_cls(const Manipulator_cls&) = delete;
    Manipulator_cls& operator=(const Manipulator_cls&) = delete;

    // Draws the active object's manipulator into the target with the frame's
    // projection; nothing without an object, with the navigator display off,
    // or for the view's own camera while the view follows it.
    void Draw(GLFrameBuffer& target, SceneObj_cls* object, double angle, double nearDist, double farDist);
    // Whether Draw would draw anything for the object.
    bool Shows(const SceneObj_cls* object) const;
    // Forgets the last frame's drawing: a frame that draws none leaves drags
    // to the view's plane.
    void BeginFrame() { drawn = false; }
    // Whether the last frame drew the manipulator (and placed its matrices).
    bool Drawn() const { return drawn; }

    // Whether a manipulator drag is under way.
    bool Dragging() const;
    // The text of the running rotation or scale, empty when no drag runs.
    wxString DragValueText();
    // One drag step over the normalised drag rectangle of a view of the
    // aspect ratio.
    void DragStep(const DragRect& rect, float aspect);
    // Writes a finished drag into the active object; false without one.
    bool CommitDrag();
    // Whether a drag has moved the object since it started.
    bool HasOffset() const;
    const double* MoveOffset() const { return moveOffset; }
    // The running rotate drag in degrees, snapped to 15 degree steps while the
    // snap binding is held or when forced.
    double GetDragRotation(bool forced);
    bool RotationSnapped() const { return rotationSnapped; }
    // The pointer's angles around the object as the drag guide measures them.
    void SetDragAngles(double start, double now, int turns);
    double DragStartDistance() const { return dragStartDistance; }
    // A typed move (or scale) of the object by v along the axis (-1: X for a
    // move, all axes for a scale), as one undo step.
    void ApplyTyped(SceneObj_cls& object, bool scale, int axis, float v);
    // Places the manipulator frame at a world point seen through the view.
    void SetFromView(const double origin[3]);

    // The tool (0 move, 1 rotate, 2 scale), axis constraints and coordinate
    // system of the view, or the bare canvas's settings.
    int TransformMode() const;
    void AxisConstraints(bool axes[3]) const;
    int NavigatorCoord() const;

private:
    // During a rotate or scale drag: the dashed line from the pointer to the
    // object, and the pointer's distance and angle around it.
    void DrawGuide(GLFrameBuffer& target, SceneObj_cls& object);

    GLCanvas_cls& canvas;
    double moveOffset[3] = {0.0, 0.0, 0.0};
    double dragDistance = 0.0, dragStartDistance = 0.0;
    double dragAngle = 0.0, dragStartAngle = 0.0, dragLastAngle = 0.0;
    int dragTurns = 0;
    bool rotationSnapped = false;
    float modelview[16] = {1, 0, 0, 0, 0, 1, 0, 0, 0, 0, 1, 0, 0, 0, 0, 1};
    float basis[16] = {1, 0, 0, 0, 0, 1, 0, 0, 0, 0, 1, 0, 0, 0, 0, 1};
    // Set by each frame that drew the manipulator, which then placed
    // modelview and basis.
    bool drawn = false;
};
