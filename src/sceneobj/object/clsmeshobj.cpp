/*
 * Draws a triangle mesh loaded from the file in "Path=" and offers an inside test for it. A draw
 * passes through three stages: UpdateMesh loads a changed path, Draw uploads the buffers when the
 * loaded and uploaded paths differ, and DrawSurface chooses between shadow volume, shaded surface,
 * cross section and lines. The two remembered paths drive this, and Reload clears both to start
 * again. Inside tests use a shared copy of the mesh, so later loads do not disturb them.
 */
#include "sceneobj/object/clsmeshobj.h"

#include <array>
#include <algorithm>
#include <cstdint>
#include <memory>
#include <utility>
#include <vector>

#include <wx/intl.h>
#include <wx/log.h>

#include "core/clsapphooks.h"
#include "core/clschoicevalues.h"
#include "core/clsrecordtext.h"
#include "core/clsrequire.h"
#include "glsl/clsshaderlibrary.h"
#include "mygl/clsglextention.h"
#include "mygl/clsshadowvolumectrl.h"
#include "param/clscolorprovider.h"
#include "platform/clsfileaccess.h"
#include "platform/clsplatform.h"
#include "sceneobj/clsdrawpass.h"
#include "sceneobj/dataviewer/clsvolumecrosssection.h"
#include "sceneobj/object/clsmaterial.h"
#include "sceneobj/object/clsmaterialtexture.h"
#include "simdata/clsbooleantarget.h"

namespace {
const char* const kRefresh = "VIEW3D::PROPERTY_OBJECT";
const char* const kFormatRefresh = "VIEW3D::PROPERTY_FORMAT";
const char* const kAcceptedLinks = "Primitive_cls::MeshObj_cls::HeightField_cls::Isosurface_cls";
} // namespace

MeshObj_cls::MeshObj_cls(ParentObj_cls* parent, const wxString& name) : SceneObj_cls(parent) {
    mPath.mFilePath = true;
    AddItem(&mPath, "Path=", "None", kRefresh);
    AddItem(&mUseMaterial, "UseMaterial=", "1", kRefresh);
    AddItem(&mCastShadow, "CastShadow=", "1", kRefresh);
    AddItem(&mXRay, "XRay=", "0", kRefresh);
    AddItem(&mWavefrontCoord, "WavefrontCoord=", "0", kFormatRefresh);
    AddItem(&mWavefrontUseEmit, "WavefrontUseEmit=", "1", kFormatRefresh);
    mClassName = "MeshObj_cls";
    auto material = std::make_unique<Material_cls>(name, "MeshObj_cls");
    InitCommonSettings(name);
    mMaterial = AttachAttribute(std::move(material));
    SetPropertyPaths();
}

MeshObj_cls::~MeshObj_cls() {
    // The items are members: the list must not keep pointers to them.
    ClearItems();
}

std::unique_ptr<SceneObj_cls> MeshObj_cls::Create(ParentObj_cls* parent, const wxString&,
                                                  const wxString& name) {
    return std::make_unique<MeshObj_cls>(parent, name);
}

Attribute_cls* MeshObj_cls::GetMaterial() {
    return mMaterial;
}

void MeshObj_cls::WriteClassBlock(wxString& out) {
    WriteObjectWrittenAttributes(*this, out);
}

void MeshObj_cls::UpdateMesh() {
    const wxString path = mPath.GetValue();
    if (path == mLastLoadedPath || path == "None") return;
    Platform::FileRefusal why = Platform::FileRefusal::NotRefused;
    const int fd = Platform::OpenRegularFileForReading(path, why);
    // The file is opened only to learn why it might be refused, above all whether it is missing;
    // the loader opens the path itself.
    if (fd >= 0) Platform::CloseFile(fd);
    if (why == Platform::FileRefusal::Missing) {
        // A file that is not there yet is looked for again at the next call;
        // the log says so once.
        if (path != mMissingPath)
            wxLogWarning("Mesh file %s not found; it is looked for again at each draw.",
                         RecordText::Path(path));
        mMissingPath = path;
        return;
    }
    // A folder, FIFO or device is refused by the loader, which says so once;
    // it is not tried again until the path changes or Reload.
    const bool loaded =
        mMesh.LoadObj(path, static_cast<int>(mWavefrontCoord.GetInt()), mWavefrontUseEmit.GetInt() != 0);
    // The path is recorded even when loading failed; otherwise a broken file would be parsed again
    // at every draw.
    mLastLoadedPath = path;
    // Forgetting the missing path lets the warning appear again if the same file is found missing
    // after a Reload.
    mMissingPath.clear();
    if (loaded) AppHooks::SetLastFile("LastFileMESH=", path);
    AppHooks::PostRequest("PROPERTY_INFO");
}

namespace {

// The inside test of a shared copy of the mesh; each caller's scratch holds
// one flag per vertex.
class MeshInsideTest : public InsideTest_cls {
public:
    explicit MeshInsideTest(std::shared_ptr<const WavefrontMesh> mesh) : mMesh(std::move(mesh)) {}
    // The scratch must suit both vertex numberings, so the larger count is used: 24 vertices
    // welded to 8 still need 24 entries.
    int32_t ScratchCount() const override {
        return std::max(mMesh->GetVertexCount(), mMesh->GetWeldedCount());
    }
    bool Contains(float x, float y, float z, int32_t* scratch) const override {
        return mMesh->Contains(x, y, z, ScratchCount(), scratch);
    }

private:
    std::shared_ptr<const WavefrontMesh> mMesh;
};

} // namespace

std::shared_ptr<const InsideTest_cls> MeshObj_cls::MakeInsideTest() {
    UpdateMesh();
    // The copy is renewed only when the mesh revision has moved on, so tests made in between share
    // one copy. Older tests hold their own reference and keep the shape they were made with.
    if (!mInsideMesh || mInsideRevision != mMesh.GetRevision()) {
        auto copy = std::make_shared<WavefrontMesh>();
        copy->CopyShapeFrom(mMesh);
        mInsideMesh = std::move(copy);
        mInsideRevision = mMesh.GetRevision();
    }
    return std::make_shared<MeshInsideTest>(mInsideMesh);
}

void MeshObj_cls::Reload() {
    mMesh.Clear();
    mLastLoadedPath.clear();
    // The uploaded path must be cleared too. Loading the same file again restores the loaded path,
    // and if the uploaded one still matched it, Draw would go on using the old buffers.
    mLastUploadedPath.clear();
    AppHooks::PostRequest("VIEW3D");
}

void MeshObj_cls::Draw(int lightCount, int sampleIndex, int compositePass, int selection, bool picking) {
    // This comes before the update, so setting the path to "None" hides a loaded mesh without
    // freeing it.
    if (mPath.GetValue() == "None") return;
    UpdateMesh();
    if (mLastLoadedPath != mLastUploadedPath) {
        mMesh.UploadBuffers(true);
        mLastUploadedPath = mLastLoadedPath;
    }
    // Covers a file that is missing or gave no vertices; returning here comes before the attribute
    // pushes, so the stacks stay balanced.
    if (mMesh.positions.empty()) return;
    glPushAttrib(GL_ALL_ATTRIB_BITS);
    glPushClientAttrib(GL_CLIENT_VERTEX_ARRAY_BIT);
    glEnable(GL_DEPTH_TEST);
    if (picking) {
        // The pick render needs the covered pixels only.
        mMesh.glMesh.Draw(0, -1);
    } else {
        DrawSurface(lightCount, sampleIndex, compositePass, selection);
    }
    glBindBuffer(GL_ARRAY_BUFFER, 0);
    glBindBuffer(GL_ELEMENT_ARRAY_BUFFER, 0);
    glPopClientAttrib();
    glPopAttrib();
}

void MeshObj_cls::DrawSurface(int lightCount, int sampleIndex, int compositePass, int selection) {
    // The material can be one linked from another object of the accepted classes, so the drawing
    // below goes through m and not mMaterial.
    Material_cls& m = *mMaterial->GetLinkedMaterial(kAcceptedLinks);
    const bool wire = m.mOption.mWireframe.GetInt() != 0;
    ShadowVolumeCtrl& volumes = REQUIRE_GLOBAL(gShadowVolumeCtrl);
    // In this pass a solid mesh adds its shadow volume, if its transparency test allows one, and
    // nothing else. A wireframe mesh casts none and goes on to be drawn as lines.
    if (volumes.volumePass == 1 && !wire) {
        if (!volumes.TestTransparentShadow(m.GetAlpha(), sampleIndex, reinterpret_cast<uintptr_t>(this), 0))
            DrawShadowVolume();
        return;
    }
    const bool textured = !mMesh.texCoords.empty();
    glEnable(GL_LIGHTING);
    glEnable(GL_TEXTURE_2D);
    // Texturing is enabled even for a mesh without texture coordinates, so a neutral image is
    // bound first.
    BindWhiteTexture();
    glEnable(GL_BLEND);
    m.mOption.SetBlendFunc();
    if (m.mOption.mDepthMask.GetInt() != 0) glDepthMask(GL_TRUE);
    // A selected wireframe skips this part and shows only the highlight lines below. A selected
    // solid mesh gets both the surface and the lines.
    if (!(wire && selection > 0)) {
        if (wire) glPolygonMode(GL_FRONT_AND_BACK, GL_LINE);
        if (m.mShaderType.GetInt() == ObjectShader_CrossSection) {
            DrawWithLinkedVolume(m, sampleIndex, compositePass);
        } else {
            m.UseShader(lightCount, sampleIndex, textured);
            m.ApplyGLMaterial();
            glDisable(GL_CULL_FACE);
            mMesh.Draw(textured, mUseMaterial.GetInt() != 0, m.GetAlpha(), m.GetShininess(), false);
            if (m.mShaderType.GetInt() != ObjectShader_Classic && gShaderLibrary) gShaderLibrary->Unbind();
        }
        if (wire) glPolygonMode(GL_FRONT_AND_BACK, GL_FILL);
    }
    if (wire || selection > 0) {
        glDisable(GL_LIGHTING);
        glDisable(GL_TEXTURE_2D);
        std::vector<float> c;
        // Selection 0 reaches this point only in wireframe mode and takes the material's diffuse
        // colour. Otherwise 1 means "Selected" and any other value "Active".
        if (selection == 0) {
            const std::array<float, 4> diffuse = m.GetColour("Diffuse");
            c.assign(diffuse.begin(), diffuse.begin() + 3);
        } else {
            c = REQUIRE_GLOBAL(gColorProvider).GetColourRGBA(selection == 1 ? "Selected" : "Active", false);
        }
        // Missing components become 1.0, and a fourth one is dropped because the alpha comes from
        // the material.
        c.resize(3, 1.0f);
        glColor4f(c[0], c[1], c[2], m.GetAlpha());
        glEnable(GL_POLYGON_OFFSET_LINE);
        glPolygonMode(GL_FRONT_AND_BACK, GL_LINE);
        // Positive offsets push the lines away from the viewer, behind the surface of the same
        // triangles drawn before.
        glPolygonOffset(30, 30);
        m.UseLineShader(sampleIndex);
        mMesh.glMesh.Draw(0, -1);
        REQUIRE_GLOBAL(gShaderLibrary).Unbind();
        glPolygonMode(GL_FRONT_AND_BACK, GL_FILL);
        glDisable(GL_POLYGON_OFFSET_LINE);
    }
    glDisable(GL_CULL_FACE);
    glDisable(GL_BLEND);
    glDepthMask(GL_TRUE);
}

void MeshObj_cls::DrawShadowVolume() {
    if (mCastShadow.GetInt() == 0 || !gShadowVolumeCtrl) return;
    REQUIRE_GLOBAL(gShadowVolumeCtrl).DrawVolumes([this] { mMesh.glMesh.Draw(1, -1); });
}

void MeshObj_cls::DrawWithLinkedVolume(Material_cls& m, int sampleIndex, int compositePass) {
    // The mesh drawing is passed on as a callback, so it can run once the cross section has set up
    // its state.
    auto draw = [this, &m] { mMesh.Draw(true, false, m.GetAlpha(), m.GetShininess(), true); };
    if (VolumeCrossSection::Draw(*this, m, sampleIndex, compositePass, nullptr, draw, mMissingVolumeLogged))
        return;
    // Without its volume the mesh shows as its outline only.
    glPushAttrib(GL_ENABLE_BIT | GL_POLYGON_BIT);
    glDisable(GL_LIGHTING);
    glDisable(GL_TEXTURE_2D);
    glPolygonMode(GL_FRONT_AND_BACK, GL_LINE);
    mMesh.glMesh.Draw(0, -1);
    glPopAttrib();
}

wxString MeshObj_cls::GetInfoText() const {
    wxString s;
    s << _("Vertex Number") << ":" << mMesh.GetVertexCount() << "\n";
    s << _("Face Number") << ":" << mMesh.GetTriangleCount() << "\n";
    s << _("Matreial Number") << ":" << static_cast<int>(mMesh.materials.items.size()) << "\n";
    const auto& counts = mMesh.glMesh.triangleChunkCounts;
    s << "VBO Num"
      << ":" << static_cast<int>(mMesh.glMesh.triangleIndexBuffers.size()) << "\n";
    // Both sizes bound the loop, so buffers and counts of different length cannot cause a read
    // past the end.
    for (size_t i = 0; i < mMesh.glMesh.triangleIndexBuffers.size() && i < counts.size(); ++i)
        s << counts[i] << "\n";
    return s;
}

void MeshObj_cls::DrawOwn(const DrawPass& pass, int lightArg, bool) {
    DrawOwnXRay(pass, lightArg);
}

void MeshObj_cls::DrawOwnXRay(const DrawPass& pass, int lightArg) {
    // The light argument is handed on as the light count, and the rest of the drawing state is
    // unpacked from the pass.
    Draw(lightArg, pass.sampleIndex, pass.compositePass, pass.selection, pass.picking);
}
