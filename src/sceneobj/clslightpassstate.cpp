/*
 * Answers whether a light contributes to the current pass, finding shadow lights by their address.
 */
#include "sceneobj/clslightpassstate.h"

#include "core/clsrequire.h"
#include "mygl/clsglframebuffer.h"
#include "sceneobj/clssceneobj.h"
#include "sceneobj/clssceneobjctrl.h"

LightPassState* gLightPassState = nullptr;

LightPassState::LightPassState() = default;
// Defined where GLFrameBuffer is included, since the unique_ptr needs the complete type to delete
// it.
LightPassState::~LightPassState() = default;

bool LightPassState::LightTakesPart(const SceneObj_cls& light, bool castsShadow) const {
    if (!active) return true;
    if (currentPass == 0) return !castsShadow;
    if (!castsShadow || !gSceneObjCtrl) return false;
    // Passes count from 1 and shadow lights from 0: pass 3 asks for light 2.
    return REQUIRE_GLOBAL(gSceneObjCtrl).mRoot.FindShadowLight(currentPass - 1) == &light;
}
