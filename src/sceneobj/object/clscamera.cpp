#include "sceneobj/object/clscamera.h"

#include <algorithm>
#include <cmath>

#include "core/clsrequire.h"
#include "filter/clsrenderoutputsettings.h"
#include "mygl/clsglextention.h"
#include "param/clsparamgroup.h"
#include "param/clstimectrl.h"

namespace {
// Degrees have always been turned with this constant.
constexpr double kToRad = 3.14159 / 180.0;

double CurrentTime() {
    return REQUIRE_GLOBAL(gTimeCtrl).GetCurrentTime(false);
}
} // namespace

Camera_cls::Camera_cls(ParentObj_cls* parent, const wxString& name) : SceneObj_cls(parent) {
    mClassName = "Camera_cls";
    AddItem(&mType, "Type=", "0", "VIEW3D::PROPERTY_OBJECT");
    InitCommonSettings(name);
    // A new camera looks at the origin from above one corner.
    FindParamGroup("Position", "")->SetInitialValues(-5, -5, 5, 0);
    FindParamGroup("RotationEuler", "")->SetInitialValues(0, 35, 45, 0);
    mViewThrough = 0;
}

Camera_cls::~Camera_cls() {
    ClearItems();
}

double Camera_cls::FieldAngleAt(double) {
    // The vertical field angle in degrees; the camera's parameter set will
    // key it, until then the default angle holds.
    return 35.0;
}

float Camera_cls::GetAspectRatio() const {
    const RenderOutputSettings& output = REQUIRE_GLOBAL(gRenderOutputSettings);
    const double w = output.mWidth.GetDouble();
    const double h = output.mHeight.GetDouble();
    if (!(h > 0) || !(w > 0)) return 1.0f;
    return static_cast<float>(w / h);
}

void Camera_cls::DrawPerspectiveGizmo() {
    const double a = FieldAngleAt(CurrentTime());
    const float t = static_cast<float>(std::tan(std::min(a, 120.0) * kToRad * 0.5));
    const float w = GetAspectRatio() * t;
    const float corners[4][2] = {{-w, -t}, {w, -t}, {w, t}, {-w, t}};
    glBegin(GL_LINES);
    for (const auto& c : corners) {
        glVertex3f(0, 0, 0);
        glVertex3f(1, c[0], c[1]);
    }
    // The up wedge above the image.
    glVertex3f(1, -0.2f, t);
    glVertex3f(1, 0, t + 0.1f);
    glVertex3f(1, 0, t + 0.1f);
    glVertex3f(1, 0.2f, t);
    glEnd();
    glBegin(GL_LINE_LOOP);
    for (const auto& c : corners)
        glVertex3f(1, c[0], c[1]);
    glEnd();
}

void Camera_cls::DrawWideAngleGizmo() {
    const double a = FieldAngleAt(CurrentTime());
    const double half = a * kToRad * 0.5;
    const double c = std::cos(half), s = std::sin(half);
    glBegin(GL_LINE_LOOP);
    for (int i = 0; i < 36; ++i) {
        const double th = i * 10 * kToRad;
        glVertex3d(c, s * std::cos(th), s * std::sin(th));
    }
    glEnd();
    for (int axis = 0; axis < 2; ++axis) {
        glBegin(GL_LINE_STRIP);
        for (int phi = -90; phi <= 90; phi += 10) {
            const double al = phi * kToRad * a / 180.0;
            if (axis == 0)
                glVertex3d(std::cos(al), std::sin(al), 0);
            else
                glVertex3d(std::cos(al), 0, std::sin(al));
        }
        glEnd();
    }
    glBegin(GL_LINES);
    if (a < 90) {
        const double ends[4][3] = {{c, -s, 0}, {c, s, 0}, {c, 0, s}, {c, 0, -s}};
        for (const auto& e : ends) {
            glVertex3d(0, 0, 0);
            glVertex3d(e[0], e[1], e[2]);
        }
    } else {
        glVertex3d(0, 0, 0);
        glVertex3d(1, 0, 0);
    }
    glEnd();
}

std::unique_ptr<SceneObj_cls> Camera_cls::Create(ParentObj_cls* parent, const wxString&,
                                                 const wxString& name) {
    return std::make_unique<Camera_cls>(parent, name);
}

void Camera_cls::DrawGuideShape() {
    switch (mType.GetInt()) {
    case 0:
    case 1:
        DrawPerspectiveGizmo();
        break;
    case 2:
    case 3:
        DrawWideAngleGizmo();
        break;
    default: // the other wide types show the guide box alone
        break;
    }
}
