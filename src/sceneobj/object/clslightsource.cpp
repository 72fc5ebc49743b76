/*
 * Turns a scene light into one fixed-function GL light while the scene is drawn, and draws a small
 * marker for it. DrawOwn unpacks the pass for Draw, which decides from validity, shadow casting
 * and the current light pass whether SetupGLLight runs. The running light name behind the counter
 * pointer is shared by the lights of a draw, so each must advance it correctly for the next one.
 * With the XRay setting on, Draw leaves the marker to DrawOwnXRay.
 */
#include "sceneobj/object/clslightsource.h"

#include <algorithm>
#include <cmath>
#include <memory>
#include <vector>

#include "core/clschoicevalues.h"
#include "core/clsrequire.h"
#include "mygl/clsglextention.h"
#include "mygl/clsglinfo.h"
#include "mygl/clsjittertable.h"
#include "param/clscolorprovider.h"
#include "param/clsparamgroup.h"
#include "param/clstimectrl.h"
#include "sceneobj/clsdrawpass.h"
#include "sceneobj/clslightpassstate.h"
#include "sceneobj/object/clsmateriallight.h"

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

// The index is the number stored in "Type=", so reordering TypeNames would change the meaning of
// stored lights. The match is case-sensitive, and an unknown name gives wxNOT_FOUND (-1).
int LightSource_cls::TypeIndexOf(const wxString& typeName) {
    return TypeNames().Index(typeName, true);
}

LightSource_cls::LightSource_cls(ParentObj_cls* parent, const wxString& typeName, const wxString& name)
    : SceneObj_cls(parent) {
    AddItem(&mType, "Type=", wxString::Format("%d", TypeIndexOf(typeName)), kRefresh);
    AddItem(&mValid, "Valid=", "1", kRefresh);
    AddItem(&mXRay, "XRay=", "1", kRefresh);
    AddItem(&mCastShadow, "CastShadow=", "1", kRefresh);
    AddItem(&mFadeType, "FadeType=", "0", kRefresh);
    AddItem(&mCubicMap, "CubicMap=", "1", kRefresh);
    AddItem(&mFadeDistance, "FadeDistance=", "1", kRefresh);
    AddItem(&mSpotAngle, "SpotAngle=", "35", kRefresh);
    AddItem(&mSpotExponent, "SpotExponent=", "0", kRefresh);
    AddItem(&mSoftSize, "SoftSize=", "0", kRefresh);
    mDrawPriority = 4;
    mClassName = "LightSource_cls";
    // Ownership moves into the attribute list below; mMaterial keeps a plain pointer that
    // SetupGLLight uses, so the list must hold on to the attribute while the light can be drawn.
    auto material = std::make_unique<MaterialLight_cls>(name, "MaterialLight_cls");
    InitCommonSettings(name);
    mMaterial = AttachAttribute(std::move(material));
    SetPropertyPaths();
}

LightSource_cls::~LightSource_cls() {
    ClearItems();
}

Attribute_cls* LightSource_cls::GetMaterial() {
    return mMaterial;
}

void LightSource_cls::WriteClassBlock(wxString& out) {
    WriteObjectWrittenAttributes(*this, out);
}

void LightSource_cls::Draw(bool gizmo, int* lightCounter, int sampleIndex, int selection) {
    if (mValid.GetInt() != 0 && lightCounter) {
        const bool casts = mCastShadow.GetInt() != 0;
        const LightPassState& passes = REQUIRE_GLOBAL(gLightPassState);
        if (passes.active) {
            // Pass 0 sets up the lights without shadows together in consecutive slots. Casting
            // lights are skipped and do not advance the counter.
            if (passes.currentPass == 0) {
                if (!casts) SetupGLLight(lightCounter, sampleIndex);
            } else if (casts) {
                // Pass k lights the scene with the k-th casting light alone,
                // as GL_LIGHT0; the running number counts the casting lights.
                if (passes.currentPass == *lightCounter - GL_LIGHT0 + 1) {
                    // SetupGLLight advances the name it is given, so it gets a local copy;
                    // otherwise the increment below would count this light twice. In pass 2 the
                    // first casting light computes 1 and only counts, and the second computes 2
                    // and is set up.
                    int first = GL_LIGHT0;
                    SetupGLLight(&first, sampleIndex);
                }
                ++*lightCounter;
            }
        } else {
            // Lights beyond the GL limit are left out of a normal frame.
            GLint limit = REQUIRE_GLOBAL(gGLInfo).maxLights;
            // A stored limit of zero or less counts as unknown, so GL is asked directly. With a
            // limit of 8, offsets 0 to 7 are set up.
            if (limit <= 0) glGetIntegerv(GL_MAX_LIGHTS, &limit);
            if (*lightCounter - GL_LIGHT0 < limit) SetupGLLight(lightCounter, sampleIndex);
        }
    }
    if (mXRay.GetInt() == 0) DrawGizmo(gizmo, selection);
}

void LightSource_cls::SetupGLLight(int* lightNumber, int sampleIndex) {
    const GLenum light = static_cast<GLenum>(*lightNumber);
    glEnable(light);
    const long long type = mType.GetInt();
    float soft = static_cast<float>(mSoftSize.GetDouble());
    // For a parallel light the jitter tilts a direction whose x is 1 instead of moving a point, so
    // its size is capped: a setting of 2 acts as 0.5, and a table entry of 1 then gives an offset
    // of 0.25.
    if (type == LightType_Parallel) soft = std::min(0.5f, soft);
    float jitter[3] = {0, 0, 0};
    {
        const JitterTable& table = REQUIRE_GLOBAL(gJitterTable);
        // The % operator keeps the sign of a negative sample index, so the size is added and the
        // remainder taken again: -1 becomes kSize - 1.
        const int j = ((sampleIndex % JitterTable::kSize) + JitterTable::kSize) % JitterTable::kSize;
        jitter[0] = (table.x[j] - 0.5f) * soft;
        jitter[1] = (table.y[j] - 0.5f) * soft;
        jitter[2] = (table.z[j] - 0.5f) * soft;
    }
    // In the object's frame: the modelview carries the light's transform. A
    // parallel light shines along its -X axis.
    const GLfloat parallel[4] = {1, jitter[1], jitter[2], 0};
    // With w = 1 GL takes this as a point; the w = 0 of the parallel vector marks a direction
    // towards the light.
    const GLfloat positional[4] = {jitter[0], jitter[1], jitter[2], 1};
    glLightfv(light, GL_POSITION, type == 0 ? parallel : positional);
    const double d = mFadeDistance.GetDouble();
    // GL divides the intensity by constant + linear * r + quadratic * r * r, so both fading modes
    // reach one half at the fade distance. With d = 4 the quadratic factor is 1/16, and at r = 8
    // the light is down to 1 / (1 + 4) = 0.2.
    switch (mFadeType.GetInt()) {
    case 0:
        glLightf(light, GL_CONSTANT_ATTENUATION, 1);
        glLightf(light, GL_LINEAR_ATTENUATION, 0);
        glLightf(light, GL_QUADRATIC_ATTENUATION, 0);
        break;
    case 1:
        glLightf(light, GL_CONSTANT_ATTENUATION, 1);
        glLightf(light, GL_LINEAR_ATTENUATION, static_cast<GLfloat>(1.0 / d));
        glLightf(light, GL_QUADRATIC_ATTENUATION, 0);
        break;
    case 2:
        glLightf(light, GL_CONSTANT_ATTENUATION, 1);
        glLightf(light, GL_LINEAR_ATTENUATION, 0);
        glLightf(light, GL_QUADRATIC_ATTENUATION, static_cast<GLfloat>(1.0 / (d * d)));
        break;
    default:
        break;
    }
    if (type == 2) {
        std::vector<double> spot;
        if (ParamGroup* group = mMaterial->FindParamGroup("SpotParam"))
            spot = group->Evaluate(REQUIRE_GLOBAL(gTimeCtrl).GetCurrentTime(false), true);
        // A missing or short group is filled with zeros, so both reads below stay in range.
        spot.resize(2, 0.0);
        const GLfloat direction[4] = {-1, 0, 0, 0};
        glLightf(light, GL_SPOT_CUTOFF, static_cast<GLfloat>(spot[0]));
        glLightfv(light, GL_SPOT_DIRECTION, direction);
        glLightf(light, GL_SPOT_EXPONENT, static_cast<GLfloat>(spot[1]));
    } else {
        // 180 is GL's value for a light without a cone. It has to be written because the slot may
        // still hold the cutoff of a spot light set up earlier.
        glLightf(light, GL_SPOT_CUTOFF, 180.0f);
    }
    mMaterial->ApplyGLLight(light);
    ++*lightNumber;
}

void LightSource_cls::DrawGizmo(bool gizmo, int selection) {
    if (!gizmo || mVisible.GetInt() == 0) return;
    glPushAttrib(GL_ENABLE_BIT | GL_CURRENT_BIT | GL_LINE_BIT);
    glDisable(GL_LIGHTING);
    glDisable(GL_TEXTURE_2D);
    CaptureFaceOn();
    glEnable(GL_LINE_STIPPLE);
    glColor4f(0.7f, 0.7f, 0.4f, 1.0f);
    if (selection == 1) REQUIRE_GLOBAL(gColorProvider).SetGLColour("Selected");
    if (selection == 2) REQUIRE_GLOBAL(gColorProvider).SetGLColour("Active");
    const long long type = mType.GetInt();
    if (type == LightType_Parallel || type == LightType_Spot) {
        glLineStipple(1, 0xF0F0);
        glBegin(GL_LINES);
        glVertex3d(0, 0, 0);
        glVertex3d(-10, 0, 0);
        glEnd();
    }
    glDisable(GL_LINE_STIPPLE);
    glPushMatrix();
    ApplyFaceOnMatrix(true);
    glScaled(0.02, 0.02, 0.02);
    const double toRad = 3.14159 / 180.0;
    // GL_LINES joins the 36 points in pairs, giving 18 dashes of 10 degrees with equal gaps. The
    // inner ring is a strip and needs a 37th point to close.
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
