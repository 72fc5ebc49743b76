/*
 * Draws a simple shape with its surface material and answers whether a point lies inside it. Both
 * draw entries lead to Draw, which brackets the GL state and hands over to DrawSurface. There the
 * pass, the shader type and the selection decide between shadow volume, linked cross section,
 * shaded surface and outline, and DrawShape supplies the geometry for them from shared meshes. The
 * inside test is independent of this path and uses exact formulas instead of the meshes. Both
 * sides depend on the same type index, so a new shape has to be added to each.
 */
#include "sceneobj/object/clsprimitive.h"

#include <algorithm>
#include <cstdint>
#include <memory>
#include <vector>

#include "core/clschoicevalues.h"
#include "core/clsrequire.h"
#include "glsl/clsshaderlibrary.h"
#include "modifier/clssequenceremap.h"
#include "mygl/clsbuiltinmeshes.h"
#include "mygl/clsglextention.h"
#include "mygl/clslinemesh.h"
#include "mygl/clsprimitivemesh.h"
#include "mygl/clsshadowvolumectrl.h"
#include "param/clscolorprovider.h"
#include "param/clstimectrl.h"
#include "sceneobj/clsdrawpass.h"
#include "sceneobj/dataviewer/clsvolumecrosssection.h"
#include "sceneobj/object/clsmaterial.h"
#include "simdata/clsbooleantarget.h"
#include "simdata/clsimagesequence.h"

namespace {
const char* const kRefresh = "VIEW3D::PROPERTY_OBJECT";
const char* const kAcceptedLinks = "Primitive_cls::MeshObj_cls::HeightField_cls::Isosurface_cls";

bool InterpolateComposite() {
    const ConfItem* item = REQUIRE_GLOBAL(gTimeCtrl).FindItem("InterpolateComposite=");
    // A missing setting counts as off.
    return item && item->GetInt() != 0;
}
} // namespace

const wxArrayString& Primitive_cls::TypeNames() {
    static const wxArrayString names = [] {
        wxArrayString a;
        // The position here is the value stored in "Type=". ShapeContains and DrawShape switch on
        // it, DrawShape partly with bare numbers (3 plane, 4 cone, 5 cylinder), so reordering the
        // names would change which shape an object shows.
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
    // An unknown name stores -1, for which DrawShape draws nothing and ShapeContains accepts every
    // point.
    AddItem(&mType, "Type=", wxString::Format("%d", TypeIndexOf(typeName)), kRefresh);
    AddItem(&mSphereDepth, "SphereDepth=", "2", kRefresh);
    AddItem(&mCastShadow, "CastShadow=", "1", kRefresh);
    AddItem(&mXRay, "XRay=", "0", kRefresh);
    mClassName = "Primitive_cls";
    auto material = std::make_unique<Material_cls>(name, "Primitive_cls");
    InitCommonSettings(name);
    // Ownership moves to the attribute list here; the member keeps a plain pointer for quick
    // access.
    mMaterial = AttachAttribute(std::move(material));
    SetPropertyPaths();
}

Primitive_cls::~Primitive_cls() {
    // The items are members: the list must not keep pointers to them.
    ClearItems();
}

Attribute_cls* Primitive_cls::GetMaterial() {
    return mMaterial;
}

void Primitive_cls::WriteClassBlock(wxString& out) {
    WriteObjectWrittenAttributes(*this, out);
}

bool Primitive_cls::Contains(float x, float y, float z) const {
    return ShapeContains(mType.GetInt(), x, y, z);
}

namespace {

// A copy of the shape, so that workers never read the live "Type=".
class PrimitiveInsideTest : public InsideTest_cls {
public:
    explicit PrimitiveInsideTest(long long type) : mType(type) {}
    bool Contains(float x, float y, float z, int32_t*) const override {
        return Primitive_cls::ShapeContains(mType, x, y, z);
    }

private:
    long long mType;
};

} // namespace

std::shared_ptr<const InsideTest_cls> Primitive_cls::MakeInsideTest() {
    return std::make_shared<PrimitiveInsideTest>(mType.GetInt());
}

// The type alone identifies the test. "SphereDepth=" is left out because it changes only the drawn
// mesh, not the exact sphere tested.
wxString Primitive_cls::GetInsideTestSignature() const {
    return wxString::Format("%lld", mType.GetInt());
}

bool Primitive_cls::ShapeContains(long long type, float x, float y, float z) {
    const float r2 = x * x + y * y;
    switch (type) {
    case PrimitiveType_Box:
        return x >= -1 && x <= 1 && y >= -1 && y <= 1 && z >= -1 && z <= 1;
    case PrimitiveType_Sphere:
        return r2 + z * z <= 1;
    case PrimitiveType_Plane:
        // The plane stands for the whole half space below it, without limits in x and y.
        return z <= 0;
    case PrimitiveType_Cone:
        // The radius is 0.5 * (1 - z): 1 at the base z = -1, 0.5 at z = 0 and 0 at the tip z = 1.
        // The upper limit on z is needed because the square grows again beyond the tip.
        return z >= -1 && z <= 1 && r2 <= 0.25f * (1 - z) * (1 - z);
    case PrimitiveType_Cylinder:
        return z >= -1 && z <= 1 && r2 <= 1;
    default:
        // "Empty" and unknown types set no limit, so every point is inside.
        return true;
    }
}

// The saved state is restored here and not in DrawSurface, which can therefore return early from
// several places without unbalancing the attribute stacks.
void Primitive_cls::Draw(bool guide, int lightCount, int sampleIndex, int compositePass, int selection,
                         bool proxy) {
    glPushAttrib(GL_ALL_ATTRIB_BITS);
    glPushClientAttrib(GL_CLIENT_VERTEX_ARRAY_BIT);
    glEnable(GL_DEPTH_TEST);
    if (proxy) {
        REQUIRE_GLOBAL(gBoxEdgeLines).Draw();
    } else {
        DrawSurface(guide, lightCount, sampleIndex, compositePass, selection);
    }
    // The meshes leave their buffers bound; later immediate-mode and
    // client-array drawing must not see them.
    glBindBuffer(GL_ARRAY_BUFFER, 0);
    glBindBuffer(GL_ELEMENT_ARRAY_BUFFER, 0);
    glPopClientAttrib();
    glPopAttrib();
}

void Primitive_cls::DrawSurface(bool guide, int lightCount, int sampleIndex, int compositePass,
                                int selection) {
    Material_cls& m = *mMaterial->GetLinkedMaterial(kAcceptedLinks);
    const bool wire = m.mOption.mWireframe.GetInt() != 0;
    // Done at the first sample only, and only while mDrawn is 0, rather than again for each
    // sample.
    if (sampleIndex == 0 && mDrawn == 0) m.mTexture.SyncTexturePath();
    ShadowVolumeCtrl& volumes = REQUIRE_GLOBAL(gShadowVolumeCtrl);
    // In the volume pass a solid shape contributes at most its shadow volume and never its
    // surface. TestTransparentShadow can suppress even that, given the alpha and the sample; the
    // object's address identifies it there. A wireframe does not enter this branch.
    if (volumes.volumePass == 1 && !wire) {
        if (!volumes.TestTransparentShadow(m.GetAlpha(), sampleIndex, reinterpret_cast<uintptr_t>(this), 0))
            DrawShadowVolume();
        return;
    }
    // Mapping and image count come from the own material even when linked.
    const int set = static_cast<int>(mMaterial->mTexture.mMapping.GetInt());
    int frame = 0;
    {
        TimeCtrl& time = REQUIRE_GLOBAL(gTimeCtrl);
        int subFrame = 0;
        const double t = time.GetCurrentTime(false);
        double fraction = time.SplitTime(t, frame, subFrame);
        if (auto* remap = dynamic_cast<SequenceRemap_cls*>(FindEnabledAttribute("SequenceRemap"))) {
            const int32_t count = mMaterial->mTexture.GetSequence().GetStepCount();
            frame = remap->RemapIndex(t, frame, count);
            fraction = remap->RemapFraction(t, fraction);
            // A remapped image outside the sequence hides the object.
            if (frame < 0 || frame >= count) return;
        }
        if (compositePass == 1 && m.mTexture.HasTexture() && m.mTexture.mTextureSequence.GetInt() != 0)
            time.mCompositeFraction = fraction;
        // Compositing pass 1 draws the following image, frame 4 becoming 5, when both this object
        // and the global setting ask for interpolation. It comes after the range test, which
        // therefore judges the unshifted index.
        if (mUseImageInterp.GetInt() != 0 && compositePass == 1 && InterpolateComposite()) ++frame;
    }
    REQUIRE_GLOBAL(gColorProvider).SetGLColour("GuideObject");
    const long long type = mType.GetInt();
    // A selected wireframe skips the surface, since the outline further down draws the same lines
    // in the selection colour.
    if (!(wire && selection > 0)) {
        if (wire) glPolygonMode(GL_FRONT_AND_BACK, GL_LINE);
        if (m.mShaderType.GetInt() == ObjectShader_CrossSection) {
            DrawWithLinkedVolume(guide, m, sampleIndex, compositePass, selection);
        } else {
            m.UseShader(lightCount, sampleIndex, false);
            glEnable(GL_BLEND);
            m.mOption.SetBlendFunc();
            if (m.mOption.mDepthMask.GetInt() != 0) glDepthMask(GL_TRUE);
            m.ApplyGLMaterial();
            m.mTexture.BindTexture(frame);
            LoadTextureMatrix();
            glEnable(GL_LIGHTING);
            // A selected "Empty" is left to the outline step, so that its axes are not drawn
            // twice.
            if (type != PrimitiveType_Empty || selection == 0) DrawShape(guide, set, 0);
            glDisable(GL_TEXTURE_2D);
            if (m.mShaderType.GetInt() != ObjectShader_Classic && gShaderLibrary) gShaderLibrary->Unbind();
        }
        if (wire) {
            glPolygonMode(GL_FRONT_AND_BACK, GL_FILL);
            selection = 0; // an unselected wireframe draws no outline
        }
    }
    if (selection > 0) {
        glDisable(GL_LIGHTING);
        glDisable(GL_TEXTURE_2D);
        std::vector<float> c =
            REQUIRE_GLOBAL(gColorProvider).GetColourRGBA(selection == 1 ? "Selected" : "Active", false);
        // Guarantees three components whatever the provider returned: missing ones become 1, and a
        // fourth is dropped because the alpha comes from the material.
        c.resize(3, 1.0f);
        glColor4f(c[0], c[1], c[2], m.GetAlpha());
        glEnable(GL_POLYGON_OFFSET_LINE);
        glPolygonMode(GL_FRONT_AND_BACK, GL_LINE);
        // A positive offset moves the lines back in depth, so where the surface has written depth
        // it hides the inner edges and mainly the silhouette remains. "Empty" has no faces to hide
        // behind and needs no offset.
        if (type != 0) glPolygonOffset(30, 30);
        m.UseLineShader(sampleIndex);
        DrawShape(guide, set, 0);
        REQUIRE_GLOBAL(gShaderLibrary).Unbind();
        glPolygonMode(GL_FRONT_AND_BACK, GL_FILL);
        glDisable(GL_POLYGON_OFFSET_LINE);
    }
    // Popping the attributes does not bring back matrix contents, so the texture matrix is reset
    // by hand; otherwise the next object would inherit this one's mapping.
    glMatrixMode(GL_TEXTURE);
    glLoadIdentity();
    glMatrixMode(GL_MODELVIEW);
    glDisable(GL_CULL_FACE);
    glDisable(GL_BLEND);
    glDepthMask(GL_TRUE);
}

void Primitive_cls::DrawShadowVolume() {
    if (mCastShadow.GetInt() == 0 || !gShadowVolumeCtrl) return;
    // Mode 1 asks for triangles with adjacency. With guide false an "Empty" draws nothing here and
    // so casts no shadow.
    REQUIRE_GLOBAL(gShadowVolumeCtrl).DrawVolumes([this] { DrawShape(false, 0, 1); });
}

void Primitive_cls::DrawWithLinkedVolume(bool guide, Material_cls& m, int sampleIndex, int compositePass,
                                         int selection) {
    const long long type = mType.GetInt();
    // A selected "Empty" goes straight to the plain drawing at the end.
    if (type != PrimitiveType_Empty || selection == 0) {
        // The plane's texture coordinates run 0 ... 1 over its -1 ... 1 square.
        auto planeStep = [type] {
            if (type != PrimitiveType_Plane) return;
            // GL applies the scaling to the coordinates first, although it is called second: 0.25
            // becomes 0.5 and then -0.5, while 1 ends at 1.
            glTranslated(-1, -1, 0);
            glScaled(2, 2, 2);
        };
        if (VolumeCrossSection::Draw(
                *this, m, sampleIndex, compositePass, planeStep, [this, guide] { DrawShape(guide, 4, 0); },
                mMissingVolumeLogged))
            return;
    }
    // Without its volume the shape shows as its outline only.
    glPushAttrib(GL_ENABLE_BIT | GL_POLYGON_BIT);
    glDisable(GL_LIGHTING);
    glDisable(GL_TEXTURE_2D);
    glPolygonMode(GL_FRONT_AND_BACK, GL_LINE);
    DrawShape(guide, 0, 0);
    glPopAttrib();
}

void Primitive_cls::DrawShape(bool guide, int texCoordSet, int mode) {
    PrimitiveMesh* mesh = nullptr;
    switch (mType.GetInt()) {
    case PrimitiveType_Empty:
        // Lighting is switched off for the axis lines and not back on; the callers restore or set
        // it themselves.
        if (guide && gAxisCrossLines) {
            glDisable(GL_LIGHTING);
            REQUIRE_GLOBAL(gAxisCrossLines).Draw();
        }
        return;
    case PrimitiveType_Box:
        mesh = gCubeMesh;
        break;
    case PrimitiveType_Sphere:
        // The sphere exists for the levels 0 to 4 only.
        mesh = &REQUIRE_GLOBAL(gBuiltinMeshes)
                    .spheres[std::clamp<long long>(mSphereDepth.GetInt(), 0, BuiltinMeshes::kLevels - 1)];
        break;
    case 3:
        mesh = gQuadMesh;
        // The plane ignores the requested mapping and uses set 0 for every draw.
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
    // A shared mesh that does not exist yet is skipped without an error.
    if (mesh) mesh->Draw(mode, texCoordSet);
}

void Primitive_cls::DrawOwn(const DrawPass& pass, int lightArg, bool) {
    DrawOwnXRay(pass, lightArg);
}

void Primitive_cls::DrawOwnXRay(const DrawPass& pass, int lightArg) {
    // Picking is passed as `proxy`, so a picking render shows the box edges for every type, even
    // for an "Empty".
    Draw(pass.guide, lightArg, pass.sampleIndex, pass.compositePass, pass.selection, pass.picking);
}
