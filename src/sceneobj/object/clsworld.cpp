/*
 * Feeds the scene's fog settings to GL and the shader library and answers the ensemble factor.
 * Values come from parameter groups looked up by name in two attribute sets and evaluated at a
 * time; a missing group yields an empty list, so each reader fills in its own default. Drawing
 * this object only runs the fog setup.
 */
#include "sceneobj/object/clsworld.h"

#include <vector>

#include "core/clsrequire.h"
#include "core/clschoicevalues.h"
#include "glsl/clsshaderlibrary.h"
#include "mygl/clsglextention.h"
#include "param/clsparamgroup.h"
#include "param/clstimectrl.h"
#include "sceneobj/clslightpassstate.h"
#include "sceneobj/object/clsfogprop.h"
#include "sceneobj/object/clsrenderprop.h"

namespace {

std::vector<double> ValuesOf(Attribute_cls& set, const wxString& group, double t) {
    // Callers must test the size or resize before they index, because a missing group gives an
    // empty vector.
    ParamGroup* g = set.FindParamGroup(group);
    return g ? g->Evaluate(t, true) : std::vector<double>();
}
} // namespace

World_cls::World_cls(ParentObj_cls* parent, const wxString& name) : SceneObj_cls(parent) {
    mDrawPriority = 3;
    mClassName = "World_cls";
    // Comes before the two sets below, since both are constructed with GetName().
    InitCommonSettings(name);
    mFogProp = AttachAttribute(std::make_unique<FogProp_cls>(GetName(), "FogProp_cls"));
    mRenderProp = AttachAttribute(std::make_unique<RenderProp_cls>(GetName(), "RenderProp_cls"));
}

World_cls::~World_cls() = default;

float World_cls::GetEnsembleFactor(double t) {
    const std::vector<double> v = ValuesOf(*mRenderProp, "Ensemble", t);
    return v.empty() ? 1.0f : static_cast<float>(v[0]);
}

void World_cls::WriteClassBlock(wxString& out) {
    // The sets are re-made by the constructor; reading updates them in place.
    mFogProp->WriteBlock(out);
    mRenderProp->WriteBlock(out);
}

void World_cls::GetFogColour(float out[4]) {
    std::vector<double> v = ValuesOf(*mFogProp, "FogColor", SceneTimeNow());
    // Missing components become 1: no group at all gives white, a single value of 0.2 gives (0.2,
    // 1, 1).
    v.resize(3, 1.0);
    for (int k = 0; k < 3; ++k)
        out[k] = static_cast<float>(v[static_cast<size_t>(k)]);
    out[3] = 1.0f;
}

bool World_cls::OverwritesBackground() const {
    return mFogProp->mFogType.GetInt() != FogType_None && mFogProp->mFogOverwrite.GetInt() != 0;
}

void World_cls::ApplyFog() {
    if (mFogProp->mFogType.GetInt() == FogType_None) return;
    const double t = SceneTimeNow();
    glEnable(GL_FOG);
    // The shaders take the mode from the fog mode code; drawing without a
    // program reads it from GL, so it is given there too.
    static const GLint kModes[4] = {GL_EXP, GL_EXP, GL_EXP2, GL_LINEAR};
    const long long type = mFogProp->mFogType.GetInt();
    // A type outside this range is not used as an index and leaves GL's fog mode as it was.
    if (type >= FogType_Exp && type <= FogType_Linear) glFogi(GL_FOG_MODE, kModes[type]);
    float colour[4];
    GetFogColour(colour);
    std::vector<double> obj = ValuesOf(*mFogProp, "ObjColor", t);
    // Missing components become 0 here, so without the group the shaders get black, not the white
    // of the fog colour.
    obj.resize(3, 0.0);
    const float objColour[3] = {static_cast<float>(obj[0]), static_cast<float>(obj[1]),
                                static_cast<float>(obj[2])};
    REQUIRE_GLOBAL(gShaderLibrary).SetFog(mFogProp->GetFogModeCode(), objColour);
    // Light passes are added up: each pass after the first carries its share.
    const int32_t passes = REQUIRE_GLOBAL(gLightPassState).passCount;
    // With 4 passes the divisor is 3: a channel of 0.9 goes in as 0.3, and the three passes after
    // the first add up to 0.9. The test also keeps a count of 1 from dividing by zero.
    if (passes > 2)
        for (int k = 0; k < 3; ++k)
            colour[k] /= static_cast<float>(passes - 1);
    glFogfv(GL_FOG_COLOR, colour);
    const std::vector<double> density = ValuesOf(*mFogProp, "Density", t);
    glFogf(GL_FOG_DENSITY, density.empty() ? 0.0f : static_cast<float>(density[0]));
    std::vector<double> distance = ValuesOf(*mFogProp, "Distance", t);
    distance.resize(2, 0.0);
    glFogf(GL_FOG_START, static_cast<float>(distance[0]));
    glFogf(GL_FOG_END, static_cast<float>(distance[1]));
}

// The group names must stay those that ApplyFog, GetFogColour and GetEnsembleFactor look up, or
// edits would not reach them. "Distance" holds the start first, then the end.
void World_cls::LinkParamFields() {
    const wxString name = GetName();
    mFogProp->SetVector3FromPanel(name, "FogColor", mFogProp->mFogColor);
    mFogProp->SetVector3FromPanel(name, "ObjColor", mFogProp->mObjColor);
    mFogProp->SetScalarFromPanel(name, "Density", mFogProp->mFogDensity);
    mFogProp->SetPairFromPanel(name, "Distance", mFogProp->mFogStart, mFogProp->mFogEnd);
    mRenderProp->SetScalarFromPanel(name, "Ensemble", mRenderProp->mEnsembleFactor);
}

std::unique_ptr<SceneObj_cls> World_cls::Create(ParentObj_cls* parent, const wxString&,
                                                const wxString& name) {
    return std::make_unique<World_cls>(parent, name);
}

void World_cls::DrawOwn(const DrawPass&, int, bool) {
    ApplyFog();
}
