#include "sceneobj/object/clsprimitive.h"

#include <algorithm>

#include "core/clsrequire.h"
#include "mygl/clsbuiltinmeshes.h"
#include "mygl/clsglextention.h"
#include "mygl/clslinemesh.h"
#include "mygl/clsprimitivemesh.h"
#include "mygl/clsshadowvolumectrl.h"
#include "sceneobj/clsdrawpass.h"

namespace {
const char* const kRefresh = "VIEW3D::PROPERTY_OBJECT";
}

const wxArrayString& Primitive_cls::TypeNames() {
    static const wxArrayString names = [] {
        wxArrayString a;
        for (const char* n : {"Empty", "Box", "Sphere", "Plane", "Cone", "Cylinder"})
            a.Add(n);
        return a;
    }();
    return names;
}

int Primitive_cls::TypeIndexOf(const wxString& typeName) {
    return TypeNames().Index(typeName, true);
}

Primitive_cls::Primitive_cls(ParentObj_cls* parent, const wxString& typeName, const wxString& name)
    : SceneObj_cls(parent) {
    AddItem(&mType, "Type=", wxString::Format("%d", TypeIndexOf(typeName)), kRefresh);
    AddItem(&mSphereDepth, "SphereDepth=", "2", kRefresh);
    AddItem(&mCastShadow, "CastShadow=", "1", kRefresh);
    AddItem(&mXRay, "XRay=", "0", kRefresh);
    mClassName = "Primitive_cls";
    InitCommonSettings(name);
}

Primitive_cls::~Primitive_cls() {
    // The items are members: the list must not keep pointers to them.
    ClearItems();
}

void Primitive_cls::Draw(bool guide, int, int, int, int, bool proxy) {
    glPushAttrib(GL_ALL_ATTRIB_BITS);
    glPushClientAttrib(GL_CLIENT_VERTEX_ARRAY_BIT);
    if (gShadowVolumeCtrl && gShadowVolumeCtrl->volumePass == 1) {
        // The stencil pass counts shadow volumes only.
        if (mCastShadow.GetInt() != 0) gShadowVolumeCtrl->DrawVolumes([this] { DrawShape(false, 0, 1); });
    } else if (proxy) {
        REQUIRE_GLOBAL(gBoxEdgeLines).Draw();
    } else {
        DrawShape(guide, 0, 0);
    }
    // The meshes leave their buffers bound; later immediate-mode and
    // client-array drawing must not see them.
    glBindBuffer(GL_ARRAY_BUFFER, 0);
    glBindBuffer(GL_ELEMENT_ARRAY_BUFFER, 0);
    glPopClientAttrib();
    glPopAttrib();
}

void Primitive_cls::DrawShape(bool guide, int texCoordSet, int mode) {
    PrimitiveMesh* mesh = nullptr;
    switch (mType.GetInt()) {
    case 0:
        if (guide && gAxisCrossLines) {
            glDisable(GL_LIGHTING);
            gAxisCrossLines->Draw();
        }
        return;
    case 1:
        mesh = gCubeMesh;
        break;
    case 2:
        // The sphere exists for the levels 0 to 4 only.
        mesh = &REQUIRE_GLOBAL(gBuiltinMeshes)
                    .spheres[std::clamp<long long>(mSphereDepth.GetInt(), 0, BuiltinMeshes::kLevels - 1)];
        break;
    case 3:
        mesh = gQuadMesh;
        texCoordSet = 0;
        break;
    case 4:
        mesh = gConeMesh;
        break;
    case 5:
        mesh = gCylinderMesh;
        break;
    default:
        return;
    }
    if (mesh) mesh->Draw(mode, texCoordSet);
}

void Primitive_cls::DrawOwn(const DrawPass& pass, int lightArg, bool) {
    DrawOwnXRay(pass, lightArg);
}

void Primitive_cls::DrawOwnXRay(const DrawPass& pass, int lightArg) {
    Draw(pass.guide, lightArg, pass.sampleIndex, pass.compositePass, pass.selection, pass.picking);
}
