// The per-object draw dispatch: the steps every object shares (placement,
// the running light name, the camera guide, the drawn flag) and the call of
// the class's own drawing.
#include "sceneobj/clssceneobj.h"

#include "core/clsrequire.h"
#include "mygl/clsbuiltinmeshes.h"
#include "mygl/clsglextention.h"
#include "mygl/clslinemesh.h"
#include "param/clscolorprovider.h"
#include "sceneobj/clsdrawpass.h"

namespace {
// The guide box of a camera: a wire cube of half-size 0.2 around it, then the
// class's own guide shape at full scale.
void DrawGuide(SceneObj_cls& object, int selection) {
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
        REQUIRE_GLOBAL(gBoxEdgeLines).Draw();
        glBindBuffer(GL_ARRAY_BUFFER, 0);
        glBindBuffer(GL_ELEMENT_ARRAY_BUFFER, 0);
        glPopClientAttrib();
    }
    glScaled(5, 5, 5);
    object.DrawGuideShape();
    glPopAttrib();
}
} // namespace

void SceneObj_cls::Draw(const DrawPass& pass) {
    // Such an object is drawn by the X-ray draw alone.
    if (IsDrawnByXRayOnly() && IsSettingOn(*this, "XRay=")) return;
    glPushMatrix();
    MultWorldMatrix();
    // No light set up before the first other object: GL_LIGHT0 stays the
    // pass's default light and the first free name is the next one.
    if (!IsLight() && pass.lightCounter && *pass.lightCounter == GL_LIGHT0)
        *pass.lightCounter = GL_LIGHT0 + 1;
    int lightArg = pass.lightCounter ? *pass.lightCounter - GL_LIGHT0 : 0;
    if (pass.lightPass != 0) lightArg = 1;
    const bool showData = pass.picking ? false : pass.data;
    if (pass.gizmo && ShowsGuide()) DrawGuide(*this, pass.selection);
    DrawOwn(pass, lightArg, showData);
    mDrawn = 1;
    glPopMatrix();
}

void SceneObj_cls::DrawXRay(const DrawPass& pass) {
    if (HasXRayDraw() && IsSettingOn(*this, "XRay=")) {
        const int lightArg = pass.lightCounter ? *pass.lightCounter - GL_LIGHT0 : 0;
        glPushMatrix();
        MultWorldMatrix();
        DrawOwnXRay(pass, lightArg);
        mDrawn = 1;
        glPopMatrix();
    }
    DrawXRayAlways();
}

void SceneObj_cls::DrawOwn(const DrawPass&, int, bool) {}

void SceneObj_cls::DrawOwnXRay(const DrawPass&, int) {}

void SceneObj_cls::TakeViews(const ViewState&, const ViewState&) {}
