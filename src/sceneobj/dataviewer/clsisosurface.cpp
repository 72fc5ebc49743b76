// The isosurface object: its parts and settings, the link to its volume box,
// and its drawing, shadow volumes and export.
#include "sceneobj/dataviewer/clsisosurface.h"

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <cstring>
#include <unordered_map>
#include <utility>

#include <wx/log.h>

#include "core/clsapphooks.h"
#include "core/clsrequire.h"
#include "glsl/clsshaderlibrary.h"
#include "mygl/clsbuiltinmeshes.h"
#include "mygl/clsglextention.h"
#include "mygl/clslinemesh.h"
#include "mygl/clsprimitivemesh.h"
#include "mygl/clsshadowvolumectrl.h"
#include "param/clscolorprovider.h"
#include "param/clstimectrl.h"
#include "sceneobj/clsdrawpass.h"
#include "sceneobj/clssceneobjctrl.h"
#include "sceneobj/dataviewer/clsvolumebox.h"
#include "sceneobj/object/clsisosurfprop.h"
#include "sceneobj/object/clsmaterial.h"
#include "simdata/clsisosurfmesh.h"

namespace {

const char* const kIsosurfaceRefresh = "VIEW3D::PROPERTY_OBJECT";
const char* const kIsosurfaceMaterialLinks = "Primitive_cls::MeshObj_cls::HeightField_cls::Isosurface_cls";

// Vertices of one block that lie on the same point, found by their exact
// coordinates: an unwelded block repeats each shared vertex per triangle,
// and the shadow volumes need the neighbours across those copies.
std::vector<uint32_t> SharedVertexIds(const IsosurfMesh_cls::Block& block) {
    const size_t n = static_cast<size_t>(block.floatCount / 3);
    std::vector<uint32_t> ids(n);
    struct Key {
        uint32_t x, y, z;
        bool operator==(const Key& o) const { return x == o.x && y == o.y && z == o.z; }
    };
    struct Hash {
        size_t operator()(const Key& k) const {
            return (static_cast<size_t>(k.x) * 73856093u) ^ (static_cast<size_t>(k.y) * 19349663u) ^
                   (static_cast<size_t>(k.z) * 83492791u);
        }
    };
    std::unordered_map<Key, uint32_t, Hash> first;
    first.reserve(n);
    for (size_t i = 0; i < n; ++i) {
        Key k{};
        std::memcpy(&k.x, &block.vertices[3 * i], 4);
        std::memcpy(&k.y, &block.vertices[3 * i + 1], 4);
        std::memcpy(&k.z, &block.vertices[3 * i + 2], 4);
        ids[i] = first.emplace(k, static_cast<uint32_t>(i)).first->second;
    }
    return ids;
}

// Six indices per triangle: each edge followed by the far vertex of the
// triangle across it, or by the triangle's own opposite vertex on an open
// edge, which the extrusion program takes as a silhouette.
std::vector<uint32_t> BlockAdjacency(const IsosurfMesh_cls::Block& block) {
    const std::vector<uint32_t> id = SharedVertexIds(block);
    const int32_t triangles = block.triangleCount;
    std::unordered_map<uint64_t, uint32_t> farVertex; // directed edge (a, b) -> vertex opposite it
    farVertex.reserve(static_cast<size_t>(triangles) * 3);
    auto edge = [](uint32_t a, uint32_t b) { return (static_cast<uint64_t>(a) << 32) | b; };
    const int32_t* t = block.indices.data();
    for (int32_t i = 0; i < triangles; ++i)
        for (int k = 0; k < 3; ++k) {
            const uint32_t a = static_cast<uint32_t>(t[3 * i + k]),
                           b = static_cast<uint32_t>(t[3 * i + (k + 1) % 3]),
                           c = static_cast<uint32_t>(t[3 * i + (k + 2) % 3]);
            farVertex.emplace(edge(id[a], id[b]), c);
        }
    std::vector<uint32_t> out(static_cast<size_t>(triangles) * 6);
    for (int32_t i = 0; i < triangles; ++i)
        for (int k = 0; k < 3; ++k) {
            const uint32_t a = static_cast<uint32_t>(t[3 * i + k]),
                           b = static_cast<uint32_t>(t[3 * i + (k + 1) % 3]),
                           c = static_cast<uint32_t>(t[3 * i + (k + 2) % 3]);
            const auto partner = farVertex.find(edge(id[b], id[a]));
            out[static_cast<size_t>(6 * i + 2 * k)] = a;
            out[static_cast<size_t>(6 * i + 2 * k + 1)] = partner != farVertex.end() ? partner->second : c;
        }
    return out;
}

void UnbindAnyProgram() {
    // Whatever the linked material bound must not draw what follows.
    REQUIRE_GLOBAL(gShaderLibrary).Unbind();
    if (glUseProgram) glUseProgram(0);
}

} // namespace

Isosurface_cls::Isosurface_cls(ParentObj_cls* parent, const wxString& name)
    : DataViewerBase_cls(parent), mMesh(std::make_unique<IsosurfMesh_cls>()) {
    mClassName = "Isosurface_cls";
    InitCommonSettings(name);
    AddItem(&mVolumeLink, "VolumeLink=", "None", kIsosurfaceRefresh);
    AddItem(&mCastShadow, "CastShadow=", "1", kIsosurfaceRefresh);
    AddItem(&mOptimize, "Optimize=", "0", kIsosurfaceRefresh);
    AddItem(&mUseVBO, "UseVBO=", "0", kIsosurfaceRefresh);
    AddItem(&mPathExporter, "PathExporter=", "None", kIsosurfaceRefresh);
    AddItem(&mXRay, "XRay=", "0", kIsosurfaceRefresh);
    mMaterial = AttachAttribute(std::make_unique<Material_cls>(name, "Isosurface_cls"));
    mProp = AttachAttribute(std::make_unique<IsosurfProp_cls>(name, "Isosurface_cls"));
    SetPropertyPaths();
}

Isosurface_cls::~Isosurface_cls() {
    ReleaseBuffers();
    mMesh.reset();
    ClearItems();
}

std::unique_ptr<SceneObj_cls> Isosurface_cls::Create(ParentObj_cls* parent, const wxString&,
                                                     const wxString& name) {
    return std::make_unique<Isosurface_cls>(parent, name);
}

Attribute_cls* Isosurface_cls::GetMaterial() {
    return mMaterial;
}

void Isosurface_cls::WriteClassBlock(wxString& out) {
    WriteObjectWrittenAttributes(*this, out);
}

VolumeBox_cls* Isosurface_cls::FindLinkedVolume() {
    const wxString link = mVolumeLink.GetValue();
    SceneObj_cls* found = REQUIRE_GLOBAL(gSceneObjCtrl).mRoot.FindByName(link);
    auto* volume = dynamic_cast<VolumeBox_cls*>(found);
    if (volume) {
        mMissingLinkLogged.clear();
        return volume;
    }
    // Told once per link text: the outline alone says the rest every frame.
    if (link != "None" && !link.empty() && mMissingLinkLogged != link) {
        mMissingLinkLogged = link;
        wxLogWarning("Isosurface \"%s\": \"%s\" is no volume box; only the outline is drawn.", GetName(),
                     link);
    }
    return nullptr;
}

void Isosurface_cls::BuildMesh(VolumeBox_cls& volume, float threshold) {
    const long long limitMB = AppHooks::PreferenceInt("MemoryLimitMB=", 1024);
    mMesh->SetByteLimit(static_cast<int64_t>(limitMB) * 1048576);
    // The current record belongs to the main thread; a worker only fills the next one.
    if (!mMesh->Build(volume.GetCurrentRecord(), threshold, mOptimize.GetInt() == 1)) return;
    if (!mMesh->OverLimit()) {
        mOverLimitLogged = false;
        return;
    }
    if (mOverLimitLogged) return;
    mOverLimitLogged = true;
    wxLogWarning("Isosurface \"%s\": the surface at threshold %s would take more than the memory limit of "
                 "%lld MB (preference \"MemoryLimitMB=\"); it is not drawn.",
                 GetName(), wxString::FromCDouble(threshold), limitMB);
}

int Isosurface_cls::GetDataMemoryMB() {
    return static_cast<int>(mMesh->GetBytes() / 1048576);
}

void Isosurface_cls::DrawOwn(const DrawPass& pass, int lightArg, bool showData) {
    Draw(showData, pass.guide, lightArg, pass.sampleIndex, pass.compositePass, pass.selection);
}

void Isosurface_cls::DrawOwnXRay(const DrawPass& pass, int lightArg) {
    const bool showData = pass.picking ? false : pass.data;
    Draw(showData, pass.guide, lightArg, pass.sampleIndex, pass.compositePass, pass.selection);
}

void Isosurface_cls::ExportInsteadOfDraw() {
    TimeCtrl& time = REQUIRE_GLOBAL(gTimeCtrl);
    if (CheckExportFolder()) {
        const wxString fileName = ExportFileName(time.GetCurrentSubFrameIndex());
        // A frame that could not be written ends the run: the output would
        // otherwise have a hole the user learns about too late.
        if (CheckFileFree(fileName) && !mMesh->ExportObj(fileName)) StopOnWriteFailure(fileName);
    }
    // Output playback advances only once this is set, written or not.
    time.mExportStepDone = true;
}

void Isosurface_cls::Draw(bool drawOn, bool outline, int lightCount, int sample, int composite,
                          int selection) {
    if (outline) DrawDataBoxOutline(selection);
    if (!drawOn) return;
    VolumeBox_cls* volume = FindLinkedVolume();
    if (!volume) {
        // Without a surface there is nothing to write, and the export
        // playback would wait for this frame for ever.
        if (mRunning) {
            TimeCtrl& time = REQUIRE_GLOBAL(gTimeCtrl);
            if (CheckExportFolder()) StopOnWriteFailure(ExportFileName(time.GetCurrentSubFrameIndex()));
            time.mExportStepDone = true;
        }
        return;
    }
    volume->PrepareDraw(sample, composite, true);
    Material_cls& m = *mMaterial->GetLinkedMaterial(kIsosurfaceMaterialLinks);
    const bool wire = m.mOption.mWireframe.GetInt() != 0;
    const double t = REQUIRE_GLOBAL(gTimeCtrl).GetCurrentTime(false);
    const float threshold = static_cast<float>(mProp->GetValue(t));
    BuildMesh(*volume, threshold);
    if (mRunning) {
        ExportInsteadOfDraw();
        return;
    }
    const bool useVBO = mUseVBO.GetInt() != 0;
    if (useVBO) {
        ShadowVolumeCtrl& shadows = REQUIRE_GLOBAL(gShadowVolumeCtrl);
        UploadVBO(shadows.mUseShadowVolume.GetInt() != 0);
        if (shadows.volumePass == 1 && !wire) {
            if (!shadows.TestTransparentShadow(m.GetAlpha(), sample, reinterpret_cast<uintptr_t>(this), 0))
                DrawShadowVolumes();
            return;
        }
    }
    glPushAttrib(GL_ALL_ATTRIB_BITS);
    glPushClientAttrib(GL_CLIENT_VERTEX_ARRAY_BIT);
    if (wire) glPolygonMode(GL_FRONT_AND_BACK, GL_LINE);
    glEnable(GL_BLEND);
    m.mOption.SetBlendFunc();
    glDepthMask(m.mOption.mDepthMask.GetInt() != 0 ? GL_TRUE : GL_FALSE);
    m.UseShader(lightCount, sample, false);
    m.ApplyGLMaterial();
    glEnable(GL_LIGHTING);
    glEnable(GL_NORMALIZE);
    glPushMatrix();
    glTranslated(-1, -1, -1);
    glScaled(2, 2, 2);
    DrawBlocks(useVBO);
    glPopMatrix();
    glDisable(GL_TEXTURE_2D);
    UnbindAnyProgram();
    glBindBuffer(GL_ARRAY_BUFFER, 0);
    glBindBuffer(GL_ELEMENT_ARRAY_BUFFER, 0);
    glPopClientAttrib();
    glPopAttrib();
    if (wire) glPolygonMode(GL_FRONT_AND_BACK, GL_FILL);
    glDisable(GL_CULL_FACE);
    glDisable(GL_BLEND);
    glDepthMask(GL_TRUE);
}

void Isosurface_cls::ReleaseBuffers() {
    // Each mesh deletes its buffer names when a context is current.
    mBlockBuffers.clear();
    mUploadedBuild = -1;
    mUploadedAdjacency = false;
}

void Isosurface_cls::UploadVBO(bool withAdjacency) {
    if (mUploadedBuild == mMesh->GetBuildCount() && (mUploadedAdjacency || !withAdjacency)) return;
    ReleaseBuffers();
    mBlockBuffers.resize(IsosurfMesh_cls::kBlocks);
    for (int b = 0; b < IsosurfMesh_cls::kBlocks; ++b) {
        const IsosurfMesh_cls::Block& block = mMesh->GetBlock(b);
        if (block.triangleCount <= 0 || block.floatCount <= 0) continue;
        auto mesh = std::make_unique<PrimitiveMesh>();
        mesh->GenerateBuffers(0);
        mesh->UploadVertexData(block.vertices.data(), block.normals.data(), nullptr, block.floatCount / 3);
        mesh->triangleIndexCount = block.triangleCount * 3;
        std::vector<uint32_t> adjacency;
        if (withAdjacency) {
            adjacency = BlockAdjacency(block);
            mesh->adjacencyIndexCount = block.triangleCount * 6;
        }
        mesh->CreateIndexBuffers();
        mesh->UploadTriangleIndices(reinterpret_cast<const uint32_t*>(block.indices.data()));
        if (withAdjacency) mesh->UploadAdjacencyIndices(adjacency.data());
        mBlockBuffers[static_cast<size_t>(b)] = std::move(mesh);
    }
    glBindBuffer(GL_ARRAY_BUFFER, 0);
    glBindBuffer(GL_ELEMENT_ARRAY_BUFFER, 0);
    mUploadedBuild = mMesh->GetBuildCount();
    mUploadedAdjacency = withAdjacency;
}

void Isosurface_cls::DrawBlocks(bool useVBO) {
    if (useVBO) {
        for (const auto& mesh : mBlockBuffers)
            if (mesh) mesh->Draw(0, -1);
        return;
    }
    glBegin(GL_TRIANGLES);
    for (int b = 0; b < IsosurfMesh_cls::kBlocks; ++b) {
        const IsosurfMesh_cls::Block& block = mMesh->GetBlock(b);
        for (int32_t i = 0; i < block.triangleCount * 3; ++i) {
            const size_t v = 3 * static_cast<size_t>(block.indices[static_cast<size_t>(i)]);
            glNormal3fv(&block.normals[v]);
            glVertex3fv(&block.vertices[v]);
        }
    }
    glEnd();
}

void Isosurface_cls::DrawShadowVolumes() {
    if (mCastShadow.GetInt() == 0) return;
    glPushMatrix();
    glTranslated(-1, -1, -1);
    glScaled(2, 2, 2);
    glPushClientAttrib(GL_CLIENT_VERTEX_ARRAY_BIT);
    REQUIRE_GLOBAL(gShadowVolumeCtrl).DrawVolumes([this] {
        for (const auto& mesh : mBlockBuffers)
            if (mesh) mesh->Draw(1, -1);
    });
    glBindBuffer(GL_ARRAY_BUFFER, 0);
    glBindBuffer(GL_ELEMENT_ARRAY_BUFFER, 0);
    glPopClientAttrib();
    UnbindAnyProgram();
    glPopMatrix();
}
