#include "sceneobj/object/clslightsource.h"

#include <cmath>

#include "core/clsrequire.h"
#include "mygl/clsglextention.h"
#include "mygl/clsglinfo.h"
#include "panel/clscolorprovider.h"
#include "sceneobj/clsdrawpass.h"
#include "sceneobj/clslightpassstate.h"

namespace {
const char* const kRefresh = "VIEW3D::PROPERTY_OBJECT";
}

const wxArrayString& LightSource_cls::TypeNames() {
    static const wxArrayString names = [] {
        wxArrayString a;
        for (const char* n : {"ParallelLight", "PointLight", "SpotLight"})
            a.Add(n);
        return a;
    }();
    return names;
}

int LightSource_cls::TypeIndexOf(const wxString& typeName) {
    return TypeNames().Index(typeName, true);
}

LightSource_cls::LightSource_cls(ParentObj_cls* parent, const wxString& typeName, const wxString& name)
    : SceneObj_cls(parent) {
    AddItem(&mType, "Type=", wxString::Format("%d", TypeIndexOf(typeName)), kRefresh);
    AddItem(&mValid, "Valid=", "1", kRefresh);
    AddItem(&mXRay, "XRay=", "1", kRefresh);
    AddItem(&mCastShadow, "CastShadow=", "1", kRefresh);
    mDrawPriority = 4;
    mClassName = "LightSource_cls";
    InitCommonSettings(name);
}

LightSource_cls::~LightSource_cls() {
    ClearItems();
}

void LightSource_cls::Draw(bool gizmo, int* lightCounter, int sampleIndex, int selection) {
    // In a light pass only the lights of that pass shine.
    const bool inPass = !gLightPassState || gLightPassState->LightTakesPart(*this, mCastShadow.GetInt() != 0);
    if (mValid.GetInt() != 0 && lightCounter && inPass) {
        // Lights beyond the GL limit are left out of a normal frame.
        GLint limit = REQUIRE_GLOBAL(gGLInfo).maxLights;
        if (limit <= 0) glGetIntegerv(GL_MAX_LIGHTS, &limit);
        if (*lightCounter - GL_LIGHT0 < limit) SetupGLLight(lightCounter, sampleIndex);
    }
    if (mXRay.GetInt() == 0) DrawGizmo(gizmo, selection);
}

void LightSource_cls::SetupGLLight(int* lightNumber, int) {
    const GLenum light = static_cast<GLenum>(*lightNumber);
    glEnable(light);
    // In the object's frame: the modelview carries the light's transform. A
    // parallel light shines along its -X axis.
    const GLfloat parallel[4] = {1, 0, 0, 0};
    const GLfloat positional[4] = {0, 0, 0, 1};
    glLightfv(light, GL_POSITION, mType.GetInt() == 0 ? parallel : positional);
    glLightf(light, GL_SPOT_CUTOFF, 180.0f);
    ++*lightNumber;
}

void LightSource_cls::DrawGizmo(bool gizmo, int selection) {
    if (!gizmo || mVisible.GetInt() == 0) return;
    glPushAttrib(GL_ENABLE_BIT | GL_CURRENT_BIT | GL_LINE_BIT);
    glDisable(GL_LIGHTING);
    glDisable(GL_TEXTURE_2D);
    glEnable(GL_LINE_STIPPLE);
    glColor4f(0.7f, 0.7f, 0.4f, 1.0f);
    if (selection == 1) REQUIRE_GLOBAL(gColorProvider).SetGLColour("Selected");
    if (selection == 2) REQUIRE_GLOBAL(gColorProvider).SetGLColour("Active");
    const long long type = mType.GetInt();
    if (type == 0 || type == 2) {
        glLineStipple(1, 0xF0F0);
        glBegin(GL_LINES);
        glVertex3d(0, 0, 0);
        glVertex3d(-10, 0, 0);
        glEnd();
    }
    glDisable(GL_LINE_STIPPLE);
    glPushMatrix();
    // Face the viewer at a constant size on the screen: keep only the
    // origin of the current frame, scaled by its distance from the eye (or
    // by the view size of an orthographic projection).
    GLdouble mv[16], proj[16];
    glGetDoublev(GL_MODELVIEW_MATRIX, mv);
    glGetDoublev(GL_PROJECTION_MATRIX, proj);
    const double viewScale = proj[15] == 1.0 && proj[5] != 0.0 ? 2.0 / proj[5] : -mv[14];
    const GLdouble faceOn[16] = {1, 0, 0, 0, 0, 1, 0, 0, 0, 0, 1, 0, mv[12], mv[13], mv[14], 1};
    glLoadMatrixd(faceOn);
    glScaled(viewScale, viewScale, viewScale);
    glScaled(0.02, 0.02, 0.02);
    const double toRad = 3.14159 / 180.0;
    glBegin(GL_LINES);
    for (int i = 0; i < 36; ++i)
        glVertex3d(std::cos(i * 10 * toRad), std::sin(i * 10 * toRad), 0);
    glEnd();
    glBegin(GL_LINE_STRIP);
    for (int i = 0; i <= 36; ++i)
        glVertex3d(0.7 * std::cos(i * 10 * toRad), 0.7 * std::sin(i * 10 * toRad), 0);
    glEnd();
    glPopMatrix();
    glPopAttrib();
}

void LightSource_cls::DrawOwn(const DrawPass& pass, int, bool) {
    Draw(pass.gizmo, pass.lightCounter, pass.sampleIndex, pass.selection);
}

void LightSource_cls::DrawOwnXRay(const DrawPass& pass, int) {
    DrawGizmo(pass.gizmo, pass.selection);
}
