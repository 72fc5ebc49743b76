// The height field object: settings, image sequence, grid, rim and floor
// meshes, the relief draw and its shadow volumes.
#include "sceneobj/dataviewer/clsheightfield.h"

#include <algorithm>
#include <chrono>
#include <cstdint>
#include <utility>

#include <wx/intl.h>
#include <wx/filefn.h>
#include <wx/log.h>

#include "core/clsapphooks.h"
#include "core/clsrecordtext.h"
#include "core/clsrequire.h"
#include "glsl/clsshaderlibrary.h"
#include "mygl/clsbuiltinmeshes.h"
#include "modifier/clssequenceremap.h"
#include "mygl/clsglextention.h"
#include "mygl/clsgltexture.h"
#include "mygl/clslinemesh.h"
#include "mygl/clsmeshcache.h"
#include "mygl/clsprimitivemesh.h"
#include "mygl/clsshadowvolumectrl.h"
#include "mygl/clstexturecache.h"
#include "param/clscolorprovider.h"
#include "param/clstimectrl.h"
#include "platform/clsplatform.h"
#include "sceneobj/clsdrawpass.h"
#include "sceneobj/object/clscolorcurve.h"
#include "sceneobj/object/clsmaterial.h"
#include "simdata/clsimagesequence.h"

namespace {

// Draws one image of a file or numbered sequence as a relief. Draw is the centre: it rescans a
// changed path, picks the step for the current time, binds the height image on texture unit 1 and
// takes a grid of matching size from the mesh cache. It then draws either the shadow volumes or
// the visible surface. The grid itself is flat; the height image and channel reach the programs as
// uniforms, so the image must be bound before either pass. Rim and floor belong to the object, and
// the rim is rebuilt when the grid size changes.
const char* const kHFRefresh = "VIEW3D::PROPERTY_OBJECT";
const char* const kHFAcceptedLinks = "HeightField_cls::Primitive_cls::MeshObj_cls::Isosurface_cls";

// Opaque green at 0, opaque red at 1: time, R, G, B, A per row.
const double kHFCurveKeys[10] = {0, 0, 1, 0, 1, 1, 1, 0, 0, 1};

wxString HFResourcePath(const char* name) {
    return Platform::JoinPath(AppHooks::GetResourceDir(), name);
}

// Binds the black default on the active unit with clamped edges.
void BindHFBlack() {
    REQUIRE_GLOBAL(gTextureCache).Bind(HFResourcePath("Resource/TEXTURE/Black.png"));
    glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_WRAP_S, GL_CLAMP_TO_EDGE);
    glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_WRAP_T, GL_CLAMP_TO_EDGE);
}

double HFMilliseconds(std::chrono::steady_clock::time_point since) {
    return std::chrono::duration<double, std::milli>(std::chrono::steady_clock::now() - since).count();
}

// Fills a rim or floor mesh from its vertices and triangles. The adjacency is
// found per run of triangles (axis, count), sorted along the run's axis: a
// wall's triangles only meet triangles of the same wall.
void UploadHFMesh(PrimitiveMesh& mesh, const std::vector<float>& pos, const std::vector<float>& tex,
                  const std::vector<uint32_t>& tri, const std::vector<std::pair<int, int32_t>>& runs) {
    // The old buffers go first, so the same mesh can be filled again when the relief changes size.
    mesh.ReleaseBuffers();
    mesh.GenerateBuffers(1);
    const float* sets[4] = {tex.data(), nullptr, nullptr, nullptr};
    mesh.UploadVertexData(pos.data(), nullptr, sets, static_cast<int>(pos.size() / 3));
    const int32_t triangles = static_cast<int32_t>(tri.size() / 3);
    // Six slots per triangle. The run counts must add up to the number of triangles and follow
    // their order in the list, because each run's offset is the sum of the counts before it. A 4 x
    // 2 rim has runs of 8, 8, 4 and 4 triangles, so the third starts at triangle 16, which is
    // index 48 in the triangle list and 96 in the adjacency.
    std::vector<int32_t> adj(static_cast<size_t>(triangles) * 6, -1);
    size_t first = 0;
    for (const auto& [axis, count] : runs) {
        BuildTriangleAdjacency(pos.data(), tri.data() + first * 3, adj.data() + first * 6, count, axis, 4);
        first += static_cast<size_t>(count);
    }
    mesh.triangleIndexCount = triangles * 3;
    mesh.adjacencyIndexCount = triangles * 6;
    mesh.CreateIndexBuffers();
    mesh.UploadTriangleIndices(tri.data());
    mesh.UploadAdjacencyIndices(reinterpret_cast<const uint32_t*>(adj.data()));
    // With a buffer still bound, later client-array calls would read their pointers as offsets
    // into it.
    glBindBuffer(GL_ARRAY_BUFFER, 0);
    glBindBuffer(GL_ELEMENT_ARRAY_BUFFER, 0);
}

void SetHFInt(const ShaderItem_cls& program, const char* name, int value) {
    // glUniform1i writes to the program in use, so the program passed here must already be the
    // bound one.
    glUniform1i(program.Location(name), value);
}

} // namespace

HeightField_cls::HeightField_cls(ParentObj_cls* parent, const wxString& name)
    : DataViewerBase_cls(parent), mSequence(std::make_unique<ImageSequence_cls>()),
      mRim(std::make_unique<PrimitiveMesh>()), mFloor(std::make_unique<PrimitiveMesh>()) {
    mClassName = "HeightField_cls";
    AddItem(&mChannel, "Channel=", "0", kHFRefresh);
    AddItem(&mUseColorCurve, "UseColorCurve=", "0", kHFRefresh);
    AddItem(&mUseRim, "UseRim=", "0", kHFRefresh);
    AddItem(&mCastShadow, "CastShadow=", "1", kHFRefresh);
    AddItem(&mXRay, "XRay=", "0", kHFRefresh);
    auto material = std::make_unique<Material_cls>(name, "HeightField_cls");
    InitCommonSettings(name);
    // Ownership moves to the attribute list; the raw pointer kept here is valid only as long as
    // that list holds the material.
    mMaterial = AttachAttribute(std::move(material));
    auto curve = std::make_unique<ColorCurve_cls>(_("ColorCurve"), RGBAChannelNames());
    curve->LoadKeyTable(2, kHFCurveKeys);
    AttachAttribute(std::move(curve));
    SetPropertyPaths();
}

HeightField_cls::~HeightField_cls() {
    // The grid stays for other height fields of its size only.
    if (gMeshCache) gMeshCache->Drop(this);
    // The cached grid was let go under the same key, this object, that Draw hands to the cache.
    // The rim and floor are not shared, so their buffers are released here.
    mSequence.reset();
    mRim->ReleaseBuffers();
    mFloor->ReleaseBuffers();
    ClearItems();
}

std::unique_ptr<SceneObj_cls> HeightField_cls::Create(ParentObj_cls* parent, const wxString&,
                                                      const wxString& name) {
    return std::make_unique<HeightField_cls>(parent, name);
}

Attribute_cls* HeightField_cls::GetMaterial() {
    return mMaterial;
}

void HeightField_cls::WriteClassBlock(wxString& out) {
    WriteObjectWrittenAttributes(*this, out);
}

DataSequence_cls* HeightField_cls::GetDataSequence() {
    return mSequence.get();
}

// ---------------------------------------------------------------- meshes

void HeightField_cls::ReliefSize(int32_t w, int32_t h, int32_t& cellsX, int32_t& cellsY) {
    // Each side is limited on its own, so the cells need not keep the image's proportions: 4000 x
    // 500 pixels become 1024 x 500 cells. Texture coordinates run from 0 to 1 either way, so the
    // whole image is still covered. A size of 0 becomes 1, which keeps ConstructVBO from dividing
    // by zero.
    cellsX = std::clamp(w, 1, kMaxReliefCells);
    cellsY = std::clamp(h, 1, kMaxReliefCells);
}

void HeightField_cls::BuildGridIndices(int32_t w, int32_t h, std::vector<uint32_t>& triangles,
                                       std::vector<uint32_t>& adjacency) {
    const size_t cells = static_cast<size_t>(w) * static_cast<size_t>(h);
    // The sizes are exact, since the loop writes by running index without growing the lists. At
    // 1024 x 1024 cells that is 6,291,456 and 12,582,912 indices, which still fit the int32 counts
    // of the mesh.
    triangles.resize(cells * 6);
    adjacency.resize(cells * 12);
    // A row has one vertex more than it has cells. With w = 2 the row length is 3, so the first
    // cell has p = 0, q = 1, r = 3, s = 4 and gives the triangles 0 1 3 and 1 4 3, both
    // counter-clockwise seen from above.
    const int64_t row = static_cast<int64_t>(w) + 1;
    auto v = [row](int64_t i, int64_t j) { return static_cast<uint32_t>(i * row + j); };
    size_t t = 0, a = 0;
    for (int64_t i = 0; i < h; ++i)
        for (int64_t j = 0; j < w; ++j) {
            const uint32_t p = v(i, j), q = v(i, j + 1), r = v(i + 1, j), s = v(i + 1, j + 1);
            for (uint32_t x : {p, q, r, q, s, r})
                triangles[t++] = x;
            // A border edge has no neighbour: the triangle's own third vertex
            // stands in, which the shadow program takes as a silhouette.
            const uint32_t below = i > 0 ? v(i - 1, j + 1) : r;
            const uint32_t left = j > 0 ? v(i + 1, j - 1) : q;
            const uint32_t right = j + 1 < w ? v(i, j + 2) : r;
            const uint32_t above = i + 1 < h ? v(i + 2, j) : q;
            // Corners sit at even places, and after each comes the vertex across the edge to the
            // next corner. The two triangles share the edge q-r, so each names the other's free
            // corner, s or p. In a 2 x 2 grid the last cell has p, q, r, s = 4, 5, 7, 8 and writes
            // 4 2 5 8 7 6 and 5 7 8 5 7 4; its right and upper edges are borders, so 7 and 5 stand
            // in there.
            for (uint32_t x : {p, below, q, s, r, left, q, right, s, above, r, p})
                adjacency[a++] = x;
        }
}

// Needs w and h of at least 1, as both are divisors. No image data enters the mesh, which is why
// height fields with different pictures can share one grid of the same size.
void HeightField_cls::ConstructVBO(int32_t w, int32_t h, PrimitiveMesh& grid) {
    const auto start = std::chrono::steady_clock::now();
    const size_t n = (static_cast<size_t>(w) + 1) * (static_cast<size_t>(h) + 1);
    std::vector<float> pos(n * 3), tex(n * 2);
    size_t k = 0;
    for (int32_t i = 0; i <= h; ++i)
        for (int32_t j = 0; j <= w; ++j, ++k) {
            const float s = static_cast<float>(j) / static_cast<float>(w);
            const float t = static_cast<float>(i) / static_cast<float>(h);
            // Positions span -1 to 1 while texture coordinates span 0 to 1. With w = 4, column 1
            // has s = 0.25 and x = -0.5. The constant z of 1 matches the top edge of the rim
            // walls.
            pos[k * 3] = s * 2 - 1;
            pos[k * 3 + 1] = t * 2 - 1;
            pos[k * 3 + 2] = 1;
            tex[k * 2] = s;
            tex[k * 2 + 1] = t;
        }
    std::vector<uint32_t> triangles, adjacency;
    BuildGridIndices(w, h, triangles, adjacency);
    wxLogMessage("HFConstruct::%sms\n", wxString::FromCDouble(HFMilliseconds(start), 1));
    const auto second = std::chrono::steady_clock::now();
    grid.ReleaseBuffers();
    grid.GenerateBuffers(1);
    const float* sets[4] = {tex.data(), nullptr, nullptr, nullptr};
    grid.UploadVertexData(pos.data(), nullptr, sets, static_cast<int>(n));
    // The counts are set before CreateIndexBuffers, which is given no size of its own.
    grid.triangleIndexCount = static_cast<int32_t>(triangles.size());
    grid.adjacencyIndexCount = static_cast<int32_t>(adjacency.size());
    grid.CreateIndexBuffers();
    grid.UploadTriangleIndices(triangles.data());
    grid.UploadAdjacencyIndices(adjacency.data());
    glBindBuffer(GL_ARRAY_BUFFER, 0);
    glBindBuffer(GL_ELEMENT_ARRAY_BUFFER, 0);
    wxLogMessage("withAdjacentConstruct::%sms\n", wxString::FromCDouble(HFMilliseconds(second), 1));
}

void HeightField_cls::BuildRimMesh(int32_t w, int32_t h) {
    std::vector<float> pos, tex;
    std::vector<uint32_t> tri;
    // One wall: steps + 1 (bottom, top) pairs; `flip` picks the winding that
    // is counter-clockwise seen from outside.
    auto wall = [&](int steps, bool alongX, float fixed, float fixedTex, bool flip) {
        // Walls share no vertices, so each one's indices start after the vertices already stored.
        // With w = 2 the first wall has 6 vertices and the second starts at 6; its second step
        // then uses b0 = 8, t0 = 9, b1 = 10, t1 = 11.
        const uint32_t base = static_cast<uint32_t>(pos.size() / 3);
        for (int k = 0; k <= steps; ++k) {
            const float s = static_cast<float>(k) / static_cast<float>(steps);
            // Both ends of a pair carry the texture coordinate of the grid's border vertex above
            // them. The walls are divided like the grid, so every border vertex has a matching
            // pair, and a new grid size needs a new rim.
            for (float z : {0.0f, 1.0f}) {
                pos.insert(pos.end(), {alongX ? s * 2 - 1 : fixed, alongX ? fixed : s * 2 - 1, z});
                tex.insert(tex.end(), {alongX ? s : fixedTex, alongX ? fixedTex : s});
            }
        }
        for (int k = 0; k < steps; ++k) {
            const uint32_t b0 = base + 2 * static_cast<uint32_t>(k), t0 = b0 + 1, b1 = b0 + 2, t1 = b0 + 3;
            if (flip)
                tri.insert(tri.end(), {b0, t1, b1, b0, t0, t1});
            else
                tri.insert(tri.end(), {b0, b1, t1, b0, t1, t0});
        }
    };
    wall(w, true, -1, 0, false);
    wall(w, true, 1, 1, true);
    wall(h, false, -1, 0, true);
    wall(h, false, 1, 1, false);
    // One run per wall in the order of the calls above, two triangles per step: axis 0 for the
    // walls along x, axis 1 for those along y. Reordering the walls means reordering the runs.
    UploadHFMesh(*mRim, pos, tex, tri, {{0, 2 * w}, {0, 2 * w}, {1, 2 * h}, {1, 2 * h}});
}

void HeightField_cls::BuildFloorMesh() {
    const std::vector<float> pos = {-1, -1, 0, 1, -1, 0, -1, 1, 0, 1, 1, 0};
    const std::vector<float> tex = {0, 0, 1, 0, 0, 1, 1, 1};
    // This winding is clockwise seen from above, so the floor faces down, away from the relief, as
    // the walls face outward.
    const std::vector<uint32_t> tri = {0, 2, 1, 1, 2, 3};
    UploadHFMesh(*mFloor, pos, tex, tri, {{2, 2}});
}

void HeightField_cls::DrawAdjacencyMeshes(PrimitiveMesh& grid) {
    // The shadow pass asks for draw mode 2 where the visible pass uses 0. Rim and floor follow the
    // same setting in both passes, so the shadow belongs to the shape that is shown.
    grid.Draw(2, 0);
    if (mUseRim.GetInt() != 0) {
        mRim->Draw(2, 0);
        mFloor->Draw(2, 0);
    }
}

void HeightField_cls::DrawShadowVolume(PrimitiveMesh& grid) {
    if (mCastShadow.GetInt() == 0 || !gShadowVolumeCtrl || !gShaderLibrary) return;
    const int index = REQUIRE_GLOBAL(gShaderLibrary).IndexOf("SVTriangleMeshHF");
    if (index < 0) return;
    // Read once and copied into the set-up callback, so the volumes use the same channel as the
    // visible relief.
    const int channel = static_cast<int>(mChannel.GetInt());
    REQUIRE_GLOBAL(gShadowVolumeCtrl)
        .DrawVolumes([this, &grid] { DrawAdjacencyMeshes(grid); }, index,
                     [channel](ShaderItem_cls& program) {
                         // Unit 1 is where BindHeightImage leaves the picture; Draw calls it
                         // before it comes here.
                         SetHFInt(program, "textureHeight", 1);
                         SetHFInt(program, "channel", channel);
                     });
}

// ---------------------------------------------------------------- data

void HeightField_cls::ApplyPathChange() {
    const wxString path = mPath.GetValue();
    mSequence->FileSequence_cls::SetFileName(path, static_cast<int32_t>(mSeqOffset.GetInt()));
    mSequence->Rescan(mDataSequence.GetInt() != 0);
    // Any count other than one is treated as a sequence, zero included. An empty scan therefore
    // has no valid step, and Draw leaves early without drawing.
    if (mSequence->GetStepCount() != 1) mSequence->isSequence = true;
    // Remembered so that Draw scans again only when the setting differs from it. For a single
    // image this is also the path that gets drawn.
    mAppliedPath = path;
    if (!mSequence->FileSequence_cls::mPath.empty() && mSequence->FileSequence_cls::mEnabled)
        AppHooks::SetLastFile("LastFileHF=", path);
    // The file row's status colour and the range text follow the scan.
    AppHooks::PostRequest("PROPERTY_OBJECT");
    AppHooks::PostRequest("PROPERTY_INFO");
}

void HeightField_cls::ReloadOwnData() {
    // A non-empty path now differs from the applied one, so Draw scans again. That happens in a
    // draw whose sample index and mDrawn are both 0, not here.
    mAppliedPath.clear();
}

int HeightField_cls::CurrentStep(double t, double& fraction, int& next) {
    const int n = std::max(0, static_cast<int>(mSequence->GetStepCount()));
    const SequenceTime at = StepAtTime(t, n);
    fraction = at.fraction;
    // Fitted by the same wrap rule as the current step, so the blend partner at the end of a
    // sequence follows the same rule as the step itself.
    next = FitStep(at.step + 1, n, at.wrap);
    return FitStep(at.step, n, at.wrap);
}

wxString HeightField_cls::GetInfoText() {
    wxString text = mSequence->DescribeRange(false);
    int step = 0;
    if (gTimeCtrl) {
        const double t = REQUIRE_GLOBAL(gTimeCtrl).GetCurrentTime(false);
        int frame = 0, subFrame = 0;
        REQUIRE_GLOBAL(gTimeCtrl).SplitTime(t, frame, subFrame);
        step = frame;
        // The remap counts whatever its "Validity=" says.
        if (auto* remap = dynamic_cast<SequenceRemap_cls*>(FindAttributeByName("SequenceRemap", 0)))
            step = remap->RemapIndex(t, frame, std::max(0, static_cast<int>(mSequence->GetStepCount())));
    }
    const int n = mSequence->GetStepCount();
    // Frame 25 of a sequence with 10 steps reports step 9. With no steps the clamp is skipped,
    // since its upper bound would lie below its lower one.
    if (n > 0) step = std::clamp(step, 0, n - 1);
    if (!mSequence->isSequence) step = 0;
    // The size is the one Draw stored in the snap when it bound the image; while the width is 0,
    // no size line is added.
    if (auto* snap = static_cast<ImageSnap_cls*>(mSequence->PeekSnap(step)))
        if (snap->width > 0) text << snap->width << "x" << snap->height << "\n";
    return text;
}

// ---------------------------------------------------------------- drawing

void HeightField_cls::BindHeightImage(const wxString& path, int32_t& w, int32_t& h) {
    // Stays 1 x 1 for no path, a missing file or an unreadable one, so the caller gets a usable
    // size and a relief of a single cell.
    w = h = 1;
    glActiveTexture(GL_TEXTURE1);
    glEnable(GL_TEXTURE_2D);
    if (path == "None" || path.empty()) {
        BindHFBlack();
    } else {
        TextureCache& cache = REQUIRE_GLOBAL(gTextureCache);
        const GLTexture_cls* texture = cache.Get(cache.Bind(path));
        if (texture && texture->GetWidth() > 0 && texture->GetHeight() > 0) {
            w = texture->GetWidth();
            h = texture->GetHeight();
            // Once the image reads again, a later failure of the same path is logged anew.
            if (mUnreadImage == path) mUnreadImage.clear();
        } else if (mUnreadImage != path && wxFileExists(path)) {
            // A file that is there but cannot be decoded (a damaged picture)
            // would otherwise just lie flat; a missing one is told on opening.
            mUnreadImage = path;
            wxLogWarning("Height field \"%s\": the image %s cannot be read; the relief is drawn flat.",
                         GetName(), RecordText::Path(path));
        }
        // The relief samples between texels and never past the border.
        glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MIN_FILTER, GL_LINEAR);
        glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MAG_FILTER, GL_LINEAR);
        glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_WRAP_S, GL_CLAMP_TO_EDGE);
        glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_WRAP_T, GL_CLAMP_TO_EDGE);
    }
    // Unit 0 becomes active again because the caller goes on to bind the material's texture there.
    glActiveTexture(GL_TEXTURE0);
}

void HeightField_cls::BuildMissingMeshes(PrimitiveMesh& grid, int32_t w, int32_t h) {
    // A grid already filled, perhaps by another height field of this size, is used as it is.
    if (grid.vertexBuffer == 0) ConstructVBO(w, h, grid);
    if (mFloor->vertexBuffer == 0) BuildFloorMesh();
    // The stored size starts at -1 x -1, so the first call builds the rim. It is built even while
    // the rim is switched off, so that switching it on needs no further step.
    if (mRimW != w || mRimH != h) {
        BuildRimMesh(w, h);
        mRimW = w;
        mRimH = h;
    }
}

void HeightField_cls::DrawGuideBox(int selection) {
    // Lighting and texturing are left off on return; Draw switches both on again after the call.
    glDisable(GL_LIGHTING);
    glDisable(GL_TEXTURE_2D);
    glColor4f(0.2f, 0.7f, 0.2f, 1.0f);
    if (selection == 1) REQUIRE_GLOBAL(gColorProvider).SetGLColour("Selected");
    if (selection == 2) REQUIRE_GLOBAL(gColorProvider).SetGLColour("Active");
    if (REQUIRE_GLOBAL(gBoxEdgeLines).indexCount > 0) {
        glPushMatrix();
        glTranslated(0, 0, 1);
        glPushClientAttrib(GL_CLIENT_VERTEX_ARRAY_BIT);
        REQUIRE_GLOBAL(gBoxEdgeLines).Draw();
        glBindBuffer(GL_ARRAY_BUFFER, 0);
        glBindBuffer(GL_ELEMENT_ARRAY_BUFFER, 0);
        glPopClientAttrib();
        glPopMatrix();
    }
}

void HeightField_cls::Draw(bool guide, int lightCount, int sampleIndex, int compositePass, int selection,
                           bool meshOnly) {
    const bool composite = compositePass == 1 && mUseImageInterp.GetInt() != 0;
    glEnable(GL_DEPTH_TEST);
    Material_cls& m = *mMaterial->GetLinkedMaterial(kHFAcceptedLinks);
    const bool wire = m.mOption.mWireframe.GetInt() != 0;
    // Only the first sample looks for a changed path, so later samples do not scan the files
    // again.
    if (sampleIndex == 0 && mDrawn == 0) {
        if (mPath.GetValue() != mAppliedPath) ApplyPathChange();
        m.mTexture.SyncTexturePath();
    }

    TimeCtrl& time = REQUIRE_GLOBAL(gTimeCtrl);
    double fraction = 0.0;
    int next = 0;
    int step = CurrentStep(time.GetCurrentTime(false), fraction, next);
    // The second picture of a composite pair shows the next image, blended
    // in by the fraction.
    if (compositePass == 1) time.mCompositeFraction = fraction;
    // Without all of these conditions both pictures of a pair show the current step.
    if (time.mInterpolateComposite.GetInt() != 0 && composite) step = next;
    const int n = static_cast<int>(mSequence->GetStepCount());
    // Leaves before the attribute pushes below. A return added after them would have to pop both
    // stacks first.
    if (mSequence->isSequence && (step < 0 || step >= n)) return;

    const wxString path = mSequence->isSequence
                              ? mSequence->FileSequence_cls::ApplyReplacePath(
                                    mSequence->FileSequence_cls::GetFileName(step, 0, wxString()))
                              : mAppliedPath;
    ImageSnap_cls* snap = mSequence->GetSnap(step);

    glPushAttrib(GL_ALL_ATTRIB_BITS);
    glPushClientAttrib(GL_CLIENT_VERTEX_ARRAY_BIT);
    glEnable(GL_TEXTURE_2D);
    int32_t imageW = 1, imageH = 1;
    BindHeightImage(path, imageW, imageH);
    // Kept for GetInfoText, which reports the pixel size and not the possibly smaller cell count.
    if (snap) {
        snap->width = imageW;
        snap->height = imageH;
    }
    int32_t w = 1, h = 1;
    ReliefSize(imageW, imageH, w, h);
    // Logged once per image size, not on every frame: a 4000 x 3000 image is reported when first
    // drawn on 1024 x 1024 cells, then not again until another oversized image comes.
    if ((w != imageW || h != imageH) && (imageW != mCappedW || imageH != mCappedH)) {
        wxLogWarning("Height field \"%s\": the image of %d x %d pixels is shown on a relief of %d x %d cells "
                     "(at most %d per side).",
                     GetName(), imageW, imageH, w, h, kMaxReliefCells);
        mCappedW = imageW;
        mCappedH = imageH;
    }
    // The grid may come back without buffers, so BuildMissingMeshes has to run before anything is
    // drawn from it.
    PrimitiveMesh& grid = REQUIRE_GLOBAL(gMeshCache).Use(this, w, h);
    mGridW = w;
    mGridH = h;

    const bool volumePass = REQUIRE_GLOBAL(gShadowVolumeCtrl).volumePass == 1;
    // A wireframe relief casts no volume; even during the volume pass it takes the visible branch.
    if (volumePass && !wire) {
        BuildMissingMeshes(grid, w, h);
        if (!gShadowVolumeCtrl->TestTransparentShadow(mMaterial->GetAlpha(), sampleIndex,
                                                      reinterpret_cast<uintptr_t>(this), 0))
            DrawShadowVolume(grid);
    } else {
        if (guide) {
            DrawGuideBox(selection);
            glEnable(GL_LIGHTING);
            glEnable(GL_TEXTURE_2D);
        }
        m.mTexture.BindTexture(step);
        bool curveUsed = false;
        glActiveTexture(GL_TEXTURE2);
        ColorCurve_cls* curve = mUseColorCurve.GetInt() != 0 ? GetColorCurve(0) : nullptr;
        if (curve) {
            curve->UpdateTexture(false, 1.0f, true);
            glBindTexture(GL_TEXTURE_1D, curve->GetTextureId());
            glTexEnvi(GL_TEXTURE_ENV, GL_TEXTURE_ENV_MODE, GL_MODULATE);
            // Nearest filtering shows the curve's stored entries unmixed.
            glTexParameteri(GL_TEXTURE_1D, GL_TEXTURE_MIN_FILTER, GL_NEAREST);
            glTexParameteri(GL_TEXTURE_1D, GL_TEXTURE_MAG_FILTER, GL_NEAREST);
            glTexParameteri(GL_TEXTURE_1D, GL_TEXTURE_WRAP_S, GL_CLAMP);
            curveUsed = true;
        } else {
            BindHFBlack();
        }
        // The texture matrix belongs to the active unit, so unit 0 must be active before
        // LoadTextureMatrix and again where the matrix is reset.
        glActiveTexture(GL_TEXTURE0);

        BuildMissingMeshes(grid, w, h);
        if (!meshOnly) {
            if (wire) glPolygonMode(GL_FRONT_AND_BACK, GL_LINE);
            LoadTextureMatrix();
            ShaderLibrary& library = REQUIRE_GLOBAL(gShaderLibrary);
            const int index = library.IndexOf("HF");
            ShaderItem_cls* program = index >= 0 ? &library.GetProgram(index) : nullptr;
            // If the program is absent or does not bind, the uniforms are skipped and the meshes
            // are still drawn.
            if (program && !library.Bind(*program)) program = nullptr;
            const int dissolve = static_cast<int>(m.mShaderDissolve.GetInt());
            if (program) {
                SetHFInt(*program, "lightNumber", lightCount);
                const GLint ones[7] = {1, 1, 1, 1, 1, 1, 1};
                glUniform1iv(program->Location("lightRecieve"), 7, ones);
                SetHFInt(*program, "textureHeight", 1);
                SetHFInt(*program, "channel", static_cast<int>(mChannel.GetInt()));
                SetHFInt(*program, "textureImage", 0);
                SetHFInt(*program, "textureCC", 2);
                SetHFInt(*program, "textureMode", curveUsed ? 1 : 0);
                SetHFInt(*program, "useTexAlpha", 1);
                SetHFInt(*program, "dissolveMode", dissolve);
                SetHFInt(*program, "bFlat", m.mShaderFlat.GetInt() != 0 ? 1 : 0);
                if (dissolve > 0) SetEnsembleDitherUniforms(*program, sampleIndex);
                library.SetFogUniforms(*program);
                SetShadowMapUniforms(*program);
            }
            GLCheckError_cls::CheckGLError("HeightField::A");
            glEnable(GL_BLEND);
            m.mOption.SetBlendFunc();
            glDepthMask(m.mOption.mDepthMask.GetInt() != 0 ? GL_TRUE : GL_FALSE);
            m.ApplyGLMaterial();
            grid.Draw(0, 0);
            // The grid has to be drawn before this, since the flat setting stays in the program
            // until it is set again.
            if (mUseRim.GetInt() != 0) {
                // The walls and the floor are flat whatever the material says.
                if (program) SetHFInt(*program, "bFlat", 1);
                mRim->Draw(0, 0);
                mFloor->Draw(0, 0);
            }
            GLCheckError_cls::CheckGLError("HeightField::B");
            // Whatever was bound is unbound: no program leaks into later drawing.
            library.Unbind();
            // glPushAttrib saves the matrix mode but not the matrices, so the pop at the end would
            // not undo the loaded texture matrix.
            glMatrixMode(GL_TEXTURE);
            glLoadIdentity();
            glMatrixMode(GL_MODELVIEW);
            if (wire) glPolygonMode(GL_FRONT_AND_BACK, GL_FILL);
        } else {
            // This path sets no height uniforms and no material; it draws only the geometry.
            grid.Draw(0, 0);
            if (mUseRim.GetInt() != 0) {
                mRim->Draw(0, 0);
                mFloor->Draw(0, 0);
            }
        }
    }
    glDisable(GL_TEXTURE_2D);
    glBindBuffer(GL_ARRAY_BUFFER, 0);
    glBindBuffer(GL_ELEMENT_ARRAY_BUFFER, 0);
    glPopClientAttrib();
    glPopAttrib();
}

void HeightField_cls::DrawOwn(const DrawPass& pass, int lightArg, bool showData) {
    if (!showData) return;
    Draw(pass.guide, lightArg, pass.sampleIndex, pass.compositePass, pass.selection, false);
}

void HeightField_cls::DrawOwnXRay(const DrawPass& pass, int lightArg) {
    // A picking pass becomes a mesh-only draw. Unlike DrawOwn, there is no check here of whether
    // data is to be shown.
    Draw(pass.guide, lightArg, pass.sampleIndex, pass.compositePass, pass.selection, pass.picking);
}
