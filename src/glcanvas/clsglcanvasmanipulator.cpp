// The object manipulator drawn over the finished image: move arrows, rotation
// rings or scale handles at the active object, and during a rotate or scale
// drag the guide line from the pointer to the object whose length and angle
// the drag is measured by.
#include <GL/glu.h>

#include <cmath>

#include "core/clsmatrix44d.h"
#include "glcanvas/clsglcanvas.h"
#include "glcanvas/clsgloverlaybutton.h"
#include "glcanvas/clsview3d.h"
#include "param/clstimectrl.h"
#include "sceneobj/clssceneobj.h"

namespace {

constexpr double kHalfTurn = 1.570795;

double NowTime() {
    return gTimeCtrl ? gTimeCtrl->GetCurrentTime(false) : 0.0;
}

void StoreMatrix(const Matrix44d_cls& m, float out[16]) {
    for (int i = 0; i < 16; ++i)
        out[i] = static_cast<float>(m.m[i]);
}

} // namespace

int GLCanvas_cls::TransformMode() const {
    return view ? view->transformMode : settings.transformMode;
}

void GLCanvas_cls::AxisConstraints(bool axes[3]) const {
    axes[0] = view ? view->axisX : settings.axes[0];
    axes[1] = view ? view->axisY : settings.axes[1];
    axes[2] = view ? view->axisZ : settings.axes[2];
}

int GLCanvas_cls::NavigatorCoord() const {
    return settings.navigatorCoord;
}

bool GLCanvas_cls::ManipulatorDragging() const {
    return mouseState.dragged != 0 && (moveOffset[0] != 0.0 || moveOffset[1] != 0.0 || moveOffset[2] != 0.0);
}

bool GLCanvas_cls::ShowsManipulator(const SceneObj_cls* object) const {
    if (!object || !settings.displayNavigator) return false;
    // A view looking through its camera does not handle that camera.
    const SceneObj_cls* camera = reinterpret_cast<const SceneObj_cls*>(GetViewCamera());
    return !(settings.follow && object == camera);
}

void GLCanvas_cls::DrawManipulator(GLFrameBuffer& target, SceneObj_cls* object, double angle, double nearDist,
                                   double farDist) {
    if (!ShowsManipulator(object)) return;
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
    if (orthographic)
        glOrtho(-orthoHalfSize, orthoHalfSize, -orthoHalfSize, orthoHalfSize, nearDist, farDist);
    else
        target.SetJitteredFrustum(angle, nearDist, farDist, 0);
    glMatrixMode(GL_MODELVIEW);
    glDisable(GL_TEXTURE_2D);
    glDisable(GL_LIGHTING);
    glDisable(GL_BLEND);
    glEnable(GL_DEPTH_TEST);
    // The manipulator sits in the middle of a stereo pair, on the whole image.
    const int saved[4] = {passStereoMode, passEye, passPart, passWideType};
    passStereoMode = passEye = passPart = passWideType = 0;
    SetupPassView(nullptr);
    passStereoMode = saved[0];
    passEye = saved[1];
    passPart = saved[2];
    passWideType = saved[3];
    const double t = NowTime();

    const float lineWidth = static_cast<float>(settings.lineWidth);
    glLineWidth(lineWidth);
    const int mode = TransformMode();
    int coord = NavigatorCoord();
    if (mode == 1 || mode == 2) {
        DrawManipulatorGuide(target, *object);
        coord = 0;
    }
    // M: the object's position in its parent, then the parent's world.
    Matrix44d_cls m;
    object->ApplyPosition(m, t);
    if (object->mParent && object->mParent->IsSceneObject())
        static_cast<SceneObj_cls*>(object->mParent)->GetWorldMatrix(t).MultiplyInto(m);
    Matrix44d_cls basis;
    if (coord == 1) {
        glPushMatrix();
        glMultMatrixd(m.m);
        glGetFloatv(GL_MODELVIEW_MATRIX, manipulatorModelview);
        glPopMatrix();
        basis = m;
        if (mode == 0) {
            // The dragged place, so the arrows follow the drag here too.
            double p[3];
            object->GetWorldPosition(t, p, moveOffset);
            glTranslated(p[0], p[1], p[2]);
        }
    } else {
        glMultMatrixd(m.m);
        glGetFloatv(GL_MODELVIEW_MATRIX, manipulatorModelview);
        if (mode == 0) glTranslated(moveOffset[0], moveOffset[1], moveOffset[2]);
        if (mode != 1 && coord == 0) {
            Matrix44d_cls rotation;
            object->ApplyRotation(rotation, t);
            glMultMatrixd(rotation.m);
            Matrix44d_cls inverse;
            // The local axes, read back by the drag as rows of the inverse.
            if (InvertMatrix(rotation, inverse)) basis = inverse;
        }
    }
    StoreMatrix(basis, manipulatorBasis);
    // The same size on screen at any distance.
    float projection[16], modelviewT[16];
    const double size = 0.05 * GetViewScaleAtOrigin(projection, modelviewT);
    glScaled(size, size, size);
    glLineWidth(2.0f * lineWidth);
    bool axes[3];
    AxisConstraints(axes);
    void (*const shapes[3])(bool) = {DrawAxisArrow, DrawRotationRing, DrawScaleAxis};
    DrawHandleTriad(shapes[mode >= 0 && mode <= 2 ? mode : 0], axes[0], axes[1], axes[2]);
    glPopAttrib();
    target.End();
    manipulatorDrawn = true;
}

void GLCanvas_cls::DrawManipulatorGuide(GLFrameBuffer& target, SceneObj_cls& object) {
    if (!ManipulatorDragging()) return;
    double world[3];
    object.GetWorldPosition(NowTime(), world);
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
    const int vw = visibleSize[0] > 0 ? static_cast<int>(visibleSize[0]) : GetClientSize().x;
    const int vh = visibleSize[1] > 0 ? static_cast<int>(visibleSize[1]) : GetClientSize().y;
    const NormalizedMouse n = NormalizePixelRect(mouseState, vw, vh);
    const wxSize client = GetClientSize();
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
