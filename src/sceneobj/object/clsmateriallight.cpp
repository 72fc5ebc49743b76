/*
 * Evaluates a light's animated colours at the current time and loads them into one fixed-function
 * OpenGL light. The constructor creates the parameter groups that ApplyGLLight later finds by
 * name, so the names in both places must agree.
 */
#include "sceneobj/object/clsmateriallight.h"

#include <vector>

#include "core/clsrequire.h"
#include "mygl/clsglextention.h"
#include "mygl/clsshadowvolumectrl.h"
#include "param/clsparamgroup.h"
#include "param/clstimectrl.h"

MaterialLight_cls::MaterialLight_cls(const wxString& objectName, const wxString& className)
    : Attribute_cls(className, "Property") {
    AddParamGroup(CreateParamGroup("Ambient", "R", "G", "B"), 1, 1, 1);
    AddParamGroup(CreateParamGroup("Diffuse", "R", "G", "B"), 1, 1, 1);
    AddParamGroup(CreateParamGroup("Specular", "R", "G", "B"), 1, 1, 1);
    AddScalarParamGroup("Strength", "S", 1);
    AddParamGroup(CreateParamGroup("SpotParam", "Ang.", "Exp."), 35, 0, 0);
    SetPropPath("Property", objectName);
}

MaterialLight_cls::~MaterialLight_cls() = default;

void MaterialLight_cls::ApplyGLLight(unsigned int light) {
    const double t = REQUIRE_GLOBAL(gTimeCtrl).GetCurrentTime(false);
    auto at = [this, t](const char* name) {
        ParamGroup* group = FindParamGroup(name);
        std::vector<double> v = group ? group->Evaluate(t, true) : std::vector<double>();
        // A missing group gives no values; the padding turns it into black, or a strength of 0,
        // and keeps the indexing below in range.
        v.resize(3, 0.0);
        return v;
    };
    const double strength = at("Strength")[0];
    const bool ambientOnly = REQUIRE_GLOBAL(gShadowVolumeCtrl).volumePass != 0;
    const std::vector<double> ambient = at("Ambient"), diffuse = at("Diffuse"), specular = at("Specular");
    GLfloat a[4] = {0, 0, 0, 1}, d[4] = {0, 0, 0, 1}, s[4] = {0, 0, 0, 1};
    for (size_t i = 0; i < 3; ++i) {
        a[i] = static_cast<GLfloat>(ambient[i] * strength);
        // During shadow volume drawing diffuse and specular stay at 0 while ambient is still
        // scaled: ambient 0.8 at strength 0.5 gives 0.4.
        if (ambientOnly) continue;
        d[i] = static_cast<GLfloat>(diffuse[i] * strength);
        s[i] = static_cast<GLfloat>(specular[i] * strength);
    }
    glLightfv(light, GL_AMBIENT, a);
    glLightfv(light, GL_DIFFUSE, d);
    glLightfv(light, GL_SPECULAR, s);
}
