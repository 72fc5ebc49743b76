// The object manipulator drawn over the finished image: move arrows, rotation
// rings or scale handles at the active object, and during a rotate or scale
// drag the guide line from the pointer to the object whose length and angle
// the drag is measured by.
#include <GL/glu.h>

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <vector>

#include "core/clschoicevalues.h"
#include "core/clsmatrix44d.h"
#include "core/clsrequire.h"
#include "core/clsundohistory.h"
#include "glcanvas/clsglcanvas.h"
#include "glcanvas/clsgloverlaybutton.h"
#include "glcanvas/clsmanipulator.h"
#include "glcanvas/clsview3d.h"
#include "mygl/clsglextention.h"
#include "mygl/clsglframebuffer.h"
#include "mygl/clsviewstate.h"
#include "param/clsparamgroup.h"
#include "param/clstimectrl.h"
#include "sceneobj/clssceneobj.h"
#include "sceneobj/clssceneobjctrl.h"
#include "widgetctrl/clsmousepreference.h"
#include "widgetctrl/clsmousestate.h"

namespace {

constexpr double kHalfTurn = 1.570795;
constexpr double kPiDrag = 3.14159;
constexpr double kSnapStep = 15.0;

void StoreMatrix(const Matrix44d_cls& m, float out[16]) {
    for (int i = 0; i < 16; ++i)
        out[i] = static_cast<float>(m.m[i]);
}

bool MatchSnap(const MouseState& s) {
    return REQUIRE_GLOBAL(gMousePreference).MatchSnapBinding(s.mods, s.buttons);
}

SceneObj_cls* ActiveObject() {
    return REQUIRE_GLOBAL(gSceneObjCtrl).GetActiveObject();
}

// One transform offset as one undo step under the block name.
void OffsetInBlock(SceneObj_cls& object, const wxString& group, const double offset[3],
                   const wxString& block) {
    UndoHistory_cls* undo = gUndoHistory;
    if (undo) undo->OpenBlock(block);
    object.OffsetGroupValuesNow(group, offset);
    if (undo) undo->CloseBlock(block);
}

std::vector<double> ScaleNow(SceneObj_cls& object) {
    std::vector<double> s;
    if (ParamGroup* g = object.FindParamGroup("Scale", "")) s = g->Evaluate(SceneTimeNow(), true);
    s.resize(3, 1.0);
    return s;
}

Matrix44d_cls InverseOfStored(const float stored[16]) {
    double values[16];
    for (int i = 0; i < 16; ++i)
        values[i] = stored[i];
    const Matrix44d_cls m(values);
    Matrix44d_cls inverse;
    InvertMatrix(m, inverse);
    return inverse;
}

} // namespace

Manipulator_cls::Manipulator_cls(GLCanvas_cls& owner) : canvas(owner) {}

int Manipulator_cls::TransformMode() const {
    const View3D_cls* view = canvas.GetView();
    return view ? view->transformMode : canvas.Settings().transformMode;
}

void Manipulator_cls::AxisConstraints(bool axes[3]) const {
    const View3D_cls* view = canvas.GetView();
    const CanvasViewSettings& settings = canvas.Settings();
    axes[0] = view ? view->axisX : settings.axes[0];
    axes[1] = view ? view->axisY : settings.axes[1];
    axes[2] = view ? view->axisZ : settings.axes[2];
}

int Manipulator_cls::NavigatorCoord() const {
    return canvas.Settings().navigatorCoord;
}

bool Manipulator_cls::HasOffset() const {
    return moveOffset[0] != 0.0 || moveOffset[1] != 0.0 || moveOffset[2] != 0.0;
}

bool Manipulator_cls::Dragging() const {
    return canvas.Navigator().Mouse().dragged != 0 && HasOffset();
}

bool Manipulator_cls::Shows(const SceneObj_cls* object) const {
    const CanvasViewSettings& settings = canvas.Settings();
    if (!object || !settings.displayNavigator) return false;
    // A view looking through its camera does not handle that camera.
    const SceneObj_cls* camera = reinterpret_cast<const SceneObj_cls*>(canvas.GetViewCamera());
    return !(settings.follow && object == camera);
}

void Manipulator_cls::Draw(GLFrameBuffer& target, SceneObj_cls* object, double angle, double nearDist,
                           double farDist) {
    if (!Shows(object)) return;
    FrameRenderer_cls& renderer = canvas.Renderer();
    // The image is drawn over as it is: its size and format stay.
    if (!target.Begin(false)) {
        target.End();
        return;
    }
    glPushAttrib(GL_ALL_ATTRIB_BITS);
    glMatrixMode(GL_PROJECTION);
    glLoadIdentity();
    // The frame's own projection: an orthographic view has a negative near
    // plane, which no perspective frustum takes.
    if (renderer.IsOrthographic()) {
        const double half = renderer.OrthoHalfSize();
        glOrtho(-half, half, -half, half, nearDist, farDist);
    } else {
        target.SetJitteredFrustum(angle, nearDist, farDist, 0);
    }
    glMatrixMode(GL_MODELVIEW);
    glDisable(GL_TEXTURE_2D);
    glDisable(GL_LIGHTING);
    glDisable(GL_BLEND);
    glEnable(GL_DEPTH_TEST);
    // The manipulator sits in the middle of a stereo pair, on the whole image.
    renderer.SetupCentredPassView();
    const double t = SceneTimeNow();

    const float lineWidth = static_cast<float>(canvas.Settings().lineWidth);
    glLineWidth(lineWidth);
    const int mode = TransformMode();
    int coord = NavigatorCoord();
    if (mode == ManipulatorTool_Rotate || mode == ManipulatorTool_Scale) {
        DrawGuide(target, *object);
        coord = NavigatorAxes_Local;
    }
    // M: the object's position in its parent, then the parent's world.
    Matrix44d_cls m;
    object->ApplyPosition(m, t);
    if (object->mParent && object->mParent->IsSceneObject())
        static_cast<SceneObj_cls*>(object->mParent)->GetWorldMatrix(t).MultiplyInto(m);
    Matrix44d_cls axesBasis;
    if (coord == NavigatorAxes_Global) {
        glPushMatrix();
        glMultMatrixd(m.m);
        glGetFloatv(GL_MODELVIEW_MATRIX, modelview);
        glPopMatrix();
        axesBasis = m;
        if (mode == ManipulatorTool_Move) {
            // The dragged place, so the arrows follow the drag here too.
            double p[3];
            object->GetWorldPosition(t, p, moveOffset);
            glTranslated(p[0], p[1], p[2]);
        }
    } else {
        glMultMatrixd(m.m);
        glGetFloatv(GL_MODELVIEW_MATRIX, modelview);
        if (mode == ManipulatorTool_Move) glTranslated(moveOffset[0], moveOffset[1], moveOffset[2]);
        if (mode != ManipulatorTool_Rotate && coord == NavigatorAxes_Local) {
            Matrix44d_cls rotation;
            object->ApplyRotation(rotation, t);
            glMultMatrixd(rotation.m);
            Matrix44d_cls inverse;
            // The local axes, read back by the drag as rows of the inverse.
            if (InvertMatrix(rotation, inverse)) axesBasis = inverse;
        }
    }
    StoreMatrix(axesBasis, basis);
    // The same size on screen at any distance.
    float projection[16], modelviewT[16];
    const double size = 0.05 * GetViewScaleAtOrigin(projection, modelviewT);
    glScaled(size, size, size);
    glLineWidth(2.0f * lineWidth);
    bool axes[3];
    AxisConstraints(axes);
    void (*const shapes[3])(bool) = {DrawAxisArrow, DrawRotationRing, DrawScaleAxis};
    DrawHandleTriad(shapes[mode >= ManipulatorTool_Move && mode <= ManipulatorTool_Scale ? mode : 0], axes[0],
                    axes[1], axes[2]);
    glPopAttrib();
    target.End();
    drawn = true;
}

void Manipulator_cls::DrawGuide(GLFrameBuffer& target, SceneObj_cls& object) {
    if (!Dragging()) return;
    double world[3];
    object.GetWorldPosition(SceneTimeNow(), world);
    GLdouble modelview[16], projection[16];
    GLint viewport[4];
    glGetDoublev(GL_MODELVIEW_MATRIX, modelview);
    glGetDoublev(GL_PROJECTION_MATRIX, projection);
    glGetIntegerv(GL_VIEWPORT, viewport);
    double p[3];
    if (gluProject(world[0], world[1], world[2], modelview, projection, viewport, &p[0], &p[1], &p[2]) !=
        GL_TRUE)
        return;

    // The pointer in the target's pixels: the presentation's fit undone.
    const wxSize client = canvas.GetClientSize();
    const int vw = canvas.GetVisibleWidth() > 0 ? canvas.GetVisibleWidth() : client.x;
    const int vh = canvas.GetVisibleHeight() > 0 ? canvas.GetVisibleHeight() : client.y;
    const NormalizedMouse n = NormalizePixelRect(canvas.Navigator().Mouse(), vw, vh);
    const int W = std::max(1, client.x), H = std::max(1, client.y);
    const bool landscape = vh > 0 && static_cast<double>(vw) / vh >= 1.0;
    const int s = landscape ? W : H;
    const int c = s * static_cast<int>(std::floor((H - vh) / 2.0)) / H;
    const double across = std::floor((W - H) / 2.0);
    const double tw = target.GetWidth(), th = target.GetHeight();
    double mx = 0.0, my = 0.0;
    if (landscape) {
        mx = W * (n.x + 1.0) / 2.0 / W * tw;
        my = (H * (n.y + 1.0) / 2.0 + across - c) / W * th;
    } else {
        mx = (W * (n.x + 1.0) / 2.0 - across) / H * tw;
        my = (H * (n.y + 1.0) / 2.0 - c) / H * th;
    }

    glMatrixMode(GL_PROJECTION);
    glPushMatrix();
    glLoadIdentity();
    gluOrtho2D(0.0, tw, 0.0, th);
    glMatrixMode(GL_MODELVIEW);
    glPushMatrix();
    glLoadIdentity();
    glPushAttrib(GL_ENABLE_BIT | GL_LINE_BIT | GL_CURRENT_BIT);
    glDisable(GL_DEPTH_TEST);
    glEnable(GL_LINE_STIPPLE);
    const struct {
        GLushort pattern;
        float grey;
    } dashes[] = {{0x9999, 1.0f}, {0x3333, 0.0f}};
    for (const auto& d : dashes) {
        glLineStipple(2, d.pattern);
        glColor4f(d.grey, d.grey, d.grey, 1.0f);
        glBegin(GL_LINES);
        glVertex2d(mx, my);
        glVertex2d(p[0], p[1]);
        glEnd();
    }
    glPopAttrib();
    glPopMatrix();
    glMatrixMode(GL_PROJECTION);
    glPopMatrix();
    glMatrixMode(GL_MODELVIEW);

    const double dx = p[0] - mx, dy = p[1] - my;
    dragDistance = std::sqrt(dx * dx + dy * dy);
    dragAngle = std::atan2(-dy, -dx);
    if (dragStartDistance == 0.0) {
        // The first measure of a drag is where it starts.
        dragStartDistance = dragDistance;
        dragStartAngle = dragAngle;
        dragTurns = 0;
        dragLastAngle = dragAngle;
    }
    // Crossing the half turn behind the object counts whole turns.
    if (std::fabs(dragAngle) > kHalfTurn) {
        if (dragLastAngle < 0.0 && dragAngle > 0.0) ++dragTurns;
        if (dragLastAngle > 0.0 && dragAngle < 0.0) --dragTurns;
    }
    dragLastAngle = dragAngle;
}

double Manipulator_cls::GetDragRotation(bool forced) {
    double r = (dragAngle - 2.0 * kPiDrag * dragTurns - dragStartAngle) * 180.0 / kPiDrag;
    if (forced || MatchSnap(canvas.Navigator().Mouse())) {
        // The nearest multiple of the step on both sides of zero.
        r = std::round(r / kSnapStep) * kSnapStep;
        rotationSnapped = true;
    } else {
        rotationSnapped = false;
    }
    return r;
}

bool Manipulator_cls::CommitDrag() {
    SceneObj_cls* object = ActiveObject();
    if (!object) return false;
    const int mode = TransformMode();
    bool axes[3];
    AxisConstraints(axes);
    const bool anyAxis = axes[0] || axes[1] || axes[2];
    if (mode == ManipulatorTool_Rotate) {
        const double r = GetDragRotation(rotationSnapped);
        double offset[3] = {0.0, 0.0, r};
        if (anyAxis)
            for (int k = 0; k < 3; ++k)
                offset[k] = axes[k] ? r : 0.0;
        OffsetInBlock(*object, "RotationEuler", offset, "ItemRot");
        dragStartDistance = 0.0;
    } else if (mode == ManipulatorTool_Scale) {
        const double f = dragStartDistance != 0.0 ? dragDistance / dragStartDistance - 1.0 : 0.0;
        const std::vector<double> s = ScaleNow(*object);
        double offset[3];
        for (int k = 0; k < 3; ++k)
            offset[k] = f * s[static_cast<size_t>(k)] * (anyAxis ? (axes[k] ? 1.0 : 0.0) : 1.0);
        OffsetInBlock(*object, "Scale", offset, "ItemScale");
        dragStartDistance = 0.0;
    } else {
        OffsetInBlock(*object, "Position", moveOffset, "ItemDrag");
    }
    moveOffset[0] = moveOffset[1] = moveOffset[2] = 0.0;
    return true;
}

void Manipulator_cls::SetFromView(const double origin[3]) {
    const ViewState& viewState = canvas.Renderer().View();
    DirFrame f = viewState.frame;
    f.Orthonormalize();
    const double rows[3][3] = {{f.right[0], f.right[1], f.right[2]},
                               {f.top[0], f.top[1], f.top[2]},
                               {-f.target[0], -f.target[1], -f.target[2]}};
    double rel[3];
    for (int k = 0; k < 3; ++k)
        rel[k] = origin[k] - viewState.position[k];
    // Column-major as GL keeps it: rotation rows, then the eye-space origin.
    for (int r = 0; r < 3; ++r) {
        double t = 0.0;
        for (int c = 0; c < 3; ++c) {
            modelview[c * 4 + r] = static_cast<float>(rows[r][c]);
            t += rows[r][c] * rel[c];
        }
        modelview[12 + r] = static_cast<float>(t);
        modelview[r * 4 + 3] = 0.0f;
    }
    modelview[15] = 1.0f;
}

void Manipulator_cls::DragStep(const DragRect& r, float a) {
    FrameRenderer_cls& renderer = canvas.Renderer();
    const double theta = renderer.GetViewAngle();
    const Matrix44d_cls inverseView = InverseOfStored(modelview);
    const Matrix44d_cls inverseBasis = InverseOfStored(basis);
    const double depth = modelview[14];
    const double D = renderer.IsOrthographic() ? renderer.OrthoHalfSize()
                                               : std::sin(theta * 0.5 * kPiDrag / 180.0) * (-depth) / a;
    const double dx = a * (r.x1 - r.x0), dy = r.y1 - r.y0;
    double delta[3];
    for (int k = 0; k < 3; ++k)
        delta[k] = (dx * inverseView.At(0, k) + dy * inverseView.At(1, k)) * D;
    bool axes[3];
    AxisConstraints(axes);
    if (axes[0] || axes[1] || axes[2]) {
        double kept[3] = {0, 0, 0};
        for (int axis = 0; axis < 3; ++axis) {
            if (!axes[axis]) continue;
            double dot = 0.0;
            for (int k = 0; k < 3; ++k)
                dot += inverseBasis.At(axis, k) * delta[k];
            for (int k = 0; k < 3; ++k)
                kept[k] += dot * inverseBasis.At(axis, k);
        }
        std::copy(kept, kept + 3, delta);
    }
    for (int k = 0; k < 3; ++k)
        if (std::isfinite(delta[k])) moveOffset[k] += delta[k];
    if (TransformMode() == ManipulatorTool_Rotate) GetDragRotation(false);
}

void Manipulator_cls::SetDragAngles(double start, double now, int turns) {
    dragStartAngle = start;
    dragAngle = now;
    dragTurns = turns;
}

void Manipulator_cls::ApplyTyped(SceneObj_cls& object, bool scale, int axis, float v) {
    double offset[3] = {0.0, 0.0, 0.0};
    if (!scale) {
        offset[axis < 0 ? 0 : axis] = v;
        OffsetInBlock(object, "Position", offset, "ItemDrag");
    } else {
        const std::vector<double> s = ScaleNow(object);
        for (int k = 0; k < 3; ++k)
            if (axis < 0 || axis == k) offset[k] = s[static_cast<size_t>(k)] * v - s[static_cast<size_t>(k)];
        OffsetInBlock(object, "Scale", offset, "ItemScale");
    }
}

wxString Manipulator_cls::DragValueText() {
    if (!Dragging()) return wxString();
    char text[96] = "";
    const int mode = TransformMode();
    if (mode == ManipulatorTool_Rotate)
        std::snprintf(text, sizeof text, "%gdeg", GetDragRotation(false));
    else if (mode == ManipulatorTool_Scale)
        std::snprintf(text, sizeof text, "%g:%g", dragDistance, dragStartDistance);
    return wxString::FromUTF8(text);
}
