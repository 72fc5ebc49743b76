/*
 * Answers what views and renderers ask of a camera, and draws its gizmo and its frame. The
 * settings live in three attribute sets made by the constructor; the getters read parameter groups
 * evaluated at a given time or plain items, and fall back to fixed numbers where a group gives no
 * value. GetAspectRatio feeds both GetFrustumHalfSize and the perspective gizmo, so the drawn
 * pyramid has the proportions of the image. Reading a size can first repair a bad text field, so
 * some getters change the object.
 */
#include "sceneobj/object/clscamera.h"

#include <algorithm>
#include <cmath>
#include <vector>

#include "core/clschoicevalues.h"
#include "core/clsrequire.h"
#include "filter/clsrenderoutputsettings.h"
#include "mygl/clsglextention.h"
#include "mygl/clsglframebuffer.h"
#include "param/clscolorprovider.h"
#include "param/clsparamgroup.h"
#include "param/clstimectrl.h"
#include "sceneobj/clssceneobjctrl.h"
#include "sceneobj/object/clscameraprop.h"
#include "sceneobj/object/clsfocalblurprop.h"
#include "sceneobj/object/clsstereoprop.h"

namespace {
// Degrees have always been turned with this constant.
constexpr double kToRad = 3.14159 / 180.0;

// A missing group and one that evaluates to nothing both read as 0, so GetFieldAngle can return 0
// where GetFrustumHalfSize falls back to 35.
double FirstValue(ParamGroup* g, double t) {
    if (!g) return 0.0;
    const std::vector<double> v = g->Evaluate(t, true);
    return v.empty() ? 0.0 : v[0];
}
} // namespace

Camera_cls::Camera_cls(ParentObj_cls* parent, const wxString& name) : SceneObj_cls(parent) {
    mClassName = "Camera_cls";
    AddItem(&mType, "Type=", "0", "VIEW3D::PROPERTY_OBJECT");
    InitCommonSettings(name);
    auto camera = std::make_unique<CameraProp_cls>(GetName(), "CameraProp_cls");
    auto stereo = std::make_unique<StereoProp_cls>(GetName(), "StereoProp_cls");
    // The blur set is given a plain pointer to the stereo set, so the stereo set is made before it
    // and the pointer is taken while this unique_ptr still holds the object; it is moved away
    // below.
    auto blur = std::make_unique<FocalBlurProp_cls>(GetName(), "FocalBlurProp_cls", stereo.get());
    mCameraProp = AttachAttribute(std::move(camera));
    mFocalBlurProp = AttachAttribute(std::move(blur));
    mStereoProp = AttachAttribute(std::move(stereo));
    // A new camera looks at the origin from above one corner.
    FindParamGroup("Position", "")->SetInitialValues(-5, -5, 5, 0);
    // Seen from (-5, -5, 5) the origin lies 45 degrees round and atan(5 / 7.07), about 35.3
    // degrees, down, which these angles match closely.
    FindParamGroup("RotationEuler", "")->SetInitialValues(0, 35, 45, 0);
    mViewThrough = 0;
}

Camera_cls::~Camera_cls() {
    // mType, whose address went to AddItem, is destroyed before the base class destructor runs, so
    // the items are cleared while it still exists.
    ClearItems();
}

void Camera_cls::WriteClassBlock(wxString& out) {
    // The sets are re-made by the constructor; reading updates them in place.
    mCameraProp->WriteBlock(out);
    mFocalBlurProp->WriteBlock(out);
    mStereoProp->WriteBlock(out);
}

int Camera_cls::GetCameraType() const {
    return static_cast<int>(mType.GetInt());
}

double Camera_cls::GetFieldAngle(double t) {
    return FirstValue(mCameraProp->FindParamGroup("AngleV"), t);
}

double Camera_cls::GetTiltAngle(double t) {
    return FirstValue(mCameraProp->FindParamGroup("TiltAngle"), t);
}

std::array<double, 2> Camera_cls::GetClipRange(double t) {
    ParamGroup* g = mCameraProp->FindParamGroup("Clip Min/Max");
    const std::vector<double> v = g ? g->Evaluate(t, true) : std::vector<double>();
    if (v.size() < 2) return {0.01, 100.0};
    return {v[0], v[1]};
}

double Camera_cls::GetOrthoSize() {
    // Must come before the read: it puts the last usable text back if the field holds zero or no
    // number.
    mCameraProp->KeepUsableFields();
    return mCameraProp->mSizeOrthoV.GetDouble();
}

int Camera_cls::GetBufferSide() const {
    const long long i = mCameraProp->mBufSizeIdx.GetInt();
    // The range is checked while the value is still 64 bits wide. Where long has 32 bits,
    // 4294967297 would otherwise narrow to 1 and pass for a real index.
    return BufferSideOfIndex(i < -1 || i > 1000 ? -1 : static_cast<long>(i));
}

float Camera_cls::GetAspectRatio() {
    double w = 0.0, h = 0.0;
    if (mCameraProp->mOverwriteGeometry.GetInt() != 0) {
        mCameraProp->KeepUsableFields();
        w = mCameraProp->mWidth.GetDouble();
        h = mCameraProp->mHeight.GetDouble();
    } else {
        const RenderOutputSettings& output = REQUIRE_GLOBAL(gRenderOutputSettings);
        w = output.mWidth.GetDouble();
        h = output.mHeight.GetDouble();
    }
    // A height of 0 gives infinity or NaN here, and a negative size, which KeepUsableFields lets
    // through, gives a negative ratio; the test below turns each of these into 1.
    const double ratio = w / h;
    // A size that cannot make a picture keeps the view square.
    if (!std::isfinite(ratio) || !(ratio > 0.0)) return 1.0f;
    return static_cast<float>(ratio);
}

std::array<float, 2> Camera_cls::GetFrustumHalfSize() {
    if (mType.GetInt() != CameraType_Perspective) return {-1.0f, -1.0f};
    ParamGroup* g = mCameraProp->FindParamGroup("AngleV");
    const std::vector<float> v =
        g ? g->EvaluateFloat(static_cast<float>(SceneTimeNow()), true) : std::vector<float>();
    float a = v.empty() ? 35.0f : v[0];
    // 35 degrees gives h = tan(17.5) = 0.315 and, for an image of 640 by 480, a half width of
    // 0.420. The cap holds h to about 1.73, well short of 180 degrees, where the tangent grows
    // without bound. GetFieldAngle reports the angle without this cap.
    if (120.0f < a) a = 120.0f;
    const float h = static_cast<float>(std::tan(a * kToRad * 0.5));
    return {GetAspectRatio() * h, h};
}

void Camera_cls::DrawPerspectiveGizmo() {
    ParamGroup* g = mCameraProp->FindParamGroup("AngleV");
    const double a = g && !g->mDims.empty() ? g->mDims[0].ValueAt(SceneTimeNow()) : 35.0;
    const float t = static_cast<float>(std::tan(std::min(a, 120.0) * kToRad * 0.5));
    const float w = GetAspectRatio() * t;
    const float corners[4][2] = {{-w, -t}, {w, -t}, {w, t}, {-w, t}};
    // The spokes and the wedge share one GL_LINES block, so vertices must be added in pairs or the
    // lines after them are joined wrongly.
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

// The curves lie on the unit sphere. The rim circle is half the field angle away from +X, and the
// two arcs squeeze -90 ... 90 degrees into -a/2 ... a/2. At 60 degrees the rim has c = 0.866 and s
// = 0.5, and the arcs run from -30 to 30 degrees, ending on the rim.
void Camera_cls::DrawWideAngleGizmo() {
    ParamGroup* g = mCameraProp->FindParamGroup("AngleV");
    const double a = g && !g->mDims.empty() ? g->mDims[0].ValueAt(SceneTimeNow()) : 35.0;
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

// Lighting, 2-D texturing, blending and the depth test are off on return, whatever they were
// before.
void Camera_cls::DrawViewFrame(float a, float b, float c) {
    int selection = 0;
    const SceneObjCtrl& scene = REQUIRE_GLOBAL(gSceneObjCtrl);
    if (scene.GetActiveObject() == this)
        selection = 2;
    else if (scene.IsSelected(this))
        selection = 1;
    glMatrixMode(GL_MODELVIEW);
    glPushMatrix();
    glLoadIdentity();
    glColor4f(0.2f, 0.7f, 0.2f, 1.0f);
    if (selection == 1) REQUIRE_GLOBAL(gColorProvider).SetGLColour("Selected");
    if (selection == 2) REQUIRE_GLOBAL(gColorProvider).SetGLColour("Active");
    glDisable(GL_TEXTURE_2D);
    glDisable(GL_LIGHTING);
    glDisable(GL_DEPTH_TEST);
    glEnable(GL_BLEND);
    // The alpha factors keep an opaque picture opaque: 0.5 drawn over 1 leaves 0.5 * 0 + 1 = 1,
    // where the plain call leaves 0.5 * 0.5 + 1 * 0.5 = 0.75.
    if (glBlendFuncSeparate)
        glBlendFuncSeparate(GL_SRC_ALPHA, GL_ONE_MINUS_SRC_ALPHA, GL_ONE_MINUS_DST_ALPHA, GL_ONE);
    else
        glBlendFunc(GL_SRC_ALPHA, GL_ONE_MINUS_SRC_ALPHA);
    glBegin(GL_LINE_LOOP);
    glVertex3f(-a, -b, -1);
    glVertex3f(a, -b, -1);
    glVertex3f(a, b, -1);
    glVertex3f(-a, b, -1);
    glEnd();
    if (mCameraProp->mCenterGuide.GetInt() != 0) {
        const float arm = a / 20.0f;
        glBegin(GL_LINES);
        glVertex3f(-arm, 0, -1);
        glVertex3f(arm, 0, -1);
        glVertex3f(0, -arm, -1);
        glVertex3f(0, arm, -1);
        glEnd();
    }
    glColor4f(0.0f, 0.0f, 0.0f, 0.5f);
    glBegin(GL_QUADS);
    // The upper and lower bands are as wide as the frame and the side bands take the corners, so
    // no spot is darkened twice. With a = 0.4, b = 0.3 and c = 0.5 the upper band covers x -0.4
    // ... 0.4 and y 0.3 ... 0.5, and the right one x 0.4 ... 0.5 over the full height. A side
    // where the frame reaches the view's edge gets none.
    if (c > b) {
        const float bands[2][4][2] = {{{-a, -c}, {a, -c}, {a, -b}, {-a, -b}},
                                      {{-a, b}, {a, b}, {a, c}, {-a, c}}};
        for (const auto& band : bands)
            for (const auto& v : band)
                glVertex3f(v[0], v[1], -1);
    }
    if (c > a) {
        const float bands[2][4][2] = {{{-c, -c}, {-a, -c}, {-a, c}, {-c, c}},
                                      {{a, -c}, {c, -c}, {c, c}, {a, c}}};
        for (const auto& band : bands)
            for (const auto& v : band)
                glVertex3f(v[0], v[1], -1);
    }
    glEnd();
    glPopMatrix();
    glDisable(GL_BLEND);
}

std::unique_ptr<SceneObj_cls> Camera_cls::Create(ParentObj_cls* parent, const wxString&,
                                                 const wxString& name) {
    return std::make_unique<Camera_cls>(parent, name);
}

// The orthographic type shares the perspective gizmo, so its drawn size follows the field angle
// and not the orthographic size.
void Camera_cls::DrawGuideShape() {
    switch (mType.GetInt()) {
    case CameraType_Perspective:
    case CameraType_Orthographic:
        DrawPerspectiveGizmo();
        break;
    case CameraType_Fisheye4:
    case CameraType_Fisheye3:
        DrawWideAngleGizmo();
        break;
    default: // the other wide types show the guide box alone
        break;
    }
}

// Without a camera both outputs keep what the caller put in them, so they need a value before the
// call.
void Camera_cls::ReadFocus(Camera_cls* camera, const ViewState& view, double t, float& distance,
                           float& size) {
    if (!camera) return;
    distance = camera->GetFocalBlurProp().GetFocusDistance(view, t);
    size = camera->GetFocalBlurProp().GetSize(t);
}
