// The per-object draw dispatch: the steps every object shares (placement,
// the running light name, the camera guide, the drawn flag) and the call of
// the class's own drawing through its kind.
#include "sceneobj/clssceneobj.h"

#include "core/clsrequire.h"
#include "mygl/clsbuiltinmeshes.h"
#include "mygl/clsglextention.h"
#include "mygl/clslinemesh.h"
#include "panel/clscolorprovider.h"
#include "sceneobj/clsdrawpass.h"
#include "sceneobj/clssceneobjkindtable.h"

namespace {
// The guide box of a camera: a wire cube of half-size 0.2 around it, then the
// class's own guide shape at full scale.
void DrawGuide(SceneObj_cls& object, const SceneObjKind& kind, int selection) {
    glPushAttrib(GL_ENABLE_BIT | GL_CURRENT_BIT);
    glDisable(GL_LIGHTING);
    glDisable(GL_TEXTURE_2D);
    ColorProvider& colors = REQUIRE_GLOBAL(gColorProvider);
    colors.SetGLColour("GuideObject");
    if (selection == 1) colors.SetGLColour("Selected");
    if (selection == 2) colors.SetGLColour("Active");
    glScaled(0.2, 0.2, 0.2);
    if (REQUIRE_GLOBAL(gBoxEdgeLines).indexCount > 0) {
        glPushClientAttrib(GL_CLIENT_VERTEX_ARRAY_BIT);
        gBoxEdgeLines->Draw();
        glBindBuffer(GL_ARRAY_BUFFER, 0);
        glBindBuffer(GL_ELEMENT_ARRAY_BUFFER, 0);
        glPopClientAttrib();
    }
    glScaled(5, 5, 5);
    kind.drawGuideShape(object);
    glPopAttrib();
}
} // namespace

void SceneObj_cls::Draw(const DrawPass& pass) {
    const SceneObjKind* kind = GetKind();
    // Such an object is drawn by the X-ray draw alone.
    if (kind && kind->xRayOnly && IsSettingOn(*this, "XRay=")) return;
    glPushMatrix();
    MultWorldMatrix();
    // No light set up before the first other object: GL_LIGHT0 stays the
    // pass's default light and the first free name is the next one.
    const bool isLight = kind && kind->isLight;
    if (!isLight && pass.lightCounter && *pass.lightCounter == GL_LIGHT0) *pass.lightCounter = GL_LIGHT0 + 1;
    int lightArg = pass.lightCounter ? *pass.lightCounter - GL_LIGHT0 : 0;
    if (pass.lightPass != 0) lightArg = 1;
    const bool showData = pass.picking ? false : pass.data;
    if (kind && kind->drawGuideShape && pass.gizmo && (!kind->showsGuide || kind->showsGuide(*this)))
        DrawGuide(*this, *kind, pass.selection);
    if (kind && kind->draw) kind->draw(*this, pass, lightArg, showData);
    mDrawn = 1;
    glPopMatrix();
}

void SceneObj_cls::DrawXRay(const DrawPass& pass) {
    const SceneObjKind* kind = GetKind();
    if (!kind) return;
    if (kind->drawXRay && IsSettingOn(*this, "XRay=")) {
        const int lightArg = pass.lightCounter ? *pass.lightCounter - GL_LIGHT0 : 0;
        glPushMatrix();
        MultWorldMatrix();
        kind->drawXRay(*this, pass, lightArg);
        mDrawn = 1;
        glPopMatrix();
    }
    if (kind->xRayAlways) kind->xRayAlways(*this);
}
