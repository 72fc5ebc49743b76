/*
 * Registers the tweak's settings and its two key-framed groups, then turns them into plain numbers
 * for the drawing. GetDrawValues starts from the struct's defaults and overwrites what the groups
 * and items supply; ApplyPanelValues carries a page's edits the other way, into items and keys.
 * Both look the groups up by name, so their strings must match the ones the constructor creates.
 */
#include "modifier/clsparticletweak.h"

#include <vector>

#include "modifier/clsparticletweakpanel.h"
#include "param/clsparamgroup.h"

namespace {
const char* const kTweakRefresh = "VIEW3D::PROPERTY_MODIFIER";

// Bounds the value before narrowing it, so the cast cannot overflow: 0 and -3 give 1, 70000 gives
// 65536.
int32_t AtLeastOne(long long v) {
    if (v < 1) return 1;
    return v > 65536 ? 65536 : static_cast<int32_t>(v);
}
} // namespace

ParticleTweak_cls::ParticleTweak_cls(const wxString& name, const wxString& objectName)
    : ModifierBase_cls("ParticleTweak_cls", name) {
    AddItem(&mBillboardRotOrder, "BillboardRotOrder=", "0", kTweakRefresh);
    AddItem(&mStoreValue, "StoreValue=", "0", kTweakRefresh);
    AddItem(&mStoreIDLongLong, "StoreIDLongLong=", "0", kTweakRefresh);
    AddItem(&mTexAtrasX, "TexAtrasX=", "1", kTweakRefresh);
    AddItem(&mTexAtrasY, "TexAtrasY=", "1", kTweakRefresh);
    SetPropPath(name, objectName);
    AddParamGroup(CreateParamGroup("BillboardFocus", "Y", "P", "R"), 0.0, -60.0, 0.0);
    AddParamGroup(CreateParamGroup("ShadowClip", "max"), -1.0, 0.0, 0.0);
}

ParticleTweak_cls::~ParticleTweak_cls() = default;

ParticleTweakDraw ParticleTweak_cls::GetDrawValues(double t) {
    ParticleTweakDraw d;
    if (ParamGroup* g = FindParamGroup("ShadowClip")) {
        const std::vector<double> v = g->Evaluate(t, true);
        if (!v.empty()) d.shadowClip = v[0];
    }
    if (ParamGroup* g = FindParamGroup("BillboardFocus")) {
        const std::vector<double> v = g->Evaluate(t, true);
        // A short result leaves the remaining angles at their defaults: a single value replaces Y
        // and keeps P at -60.
        for (size_t i = 0; i < 3 && i < v.size(); ++i)
            d.focus[i] = v[i];
    }
    // A stored choice other than 1 falls back to order 0.
    d.rotOrder = mBillboardRotOrder.GetInt() == 1 ? 1 : 0;
    d.atlasX = AtLeastOne(mTexAtrasX.GetInt());
    d.atlasY = AtLeastOne(mTexAtrasY.GetInt());
    return d;
}

void ParticleTweak_cls::ApplyPanelValues(ParticleTweakPanel_cls& panel, SceneObj_cls& object) {
    ApplyChangesFrom(panel);
    std::vector<float> focus;
    for (const ConfItem& angle : panel.mFocus)
        focus.push_back(static_cast<float>(angle.GetDouble()));
    SetValuesFromObjectPanel("BillboardFocus", focus, object);
    SetValuesFromObjectPanel("ShadowClip", {static_cast<float>(panel.mShadowClipMax.GetDouble())}, object);
}
