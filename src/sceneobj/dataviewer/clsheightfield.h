#pragma once
// The height field object: an image, or a numbered image sequence with one
// image per time step, shown as a relief whose heights come from one colour
// channel, optionally coloured through a colour curve and closed by walls and
// a floor, with stencil shadow volumes.
#include <cstdint>
#include <memory>
#include <vector>

#include <wx/string.h>

#include "core/clsconfitem.h"
#include "sceneobj/dataviewer/clsdataviewerbase.h"

class ImageSequence_cls;
class Material_cls;
class PrimitiveMesh;

class HeightField_cls : public DataViewerBase_cls {
public:
    HeightField_cls(ParentObj_cls* parent, const wxString& name);
    ~HeightField_cls() override;
    static std::unique_ptr<SceneObj_cls> Create(ParentObj_cls* parent, const wxString& type,
                                                const wxString& name);

    // Cells per side of a relief at most: a larger image is sampled onto a
    // grid of this many cells, so that the index lists stay a few tens of
    // megabytes whatever the image's size.
    static constexpr int32_t kMaxReliefCells = 1024;
    // The grid a w x h image is shown on (at least one cell per side).
    static void ReliefSize(int32_t w, int32_t h, int32_t& cellsX, int32_t& cellsY);
    // The triangle list (6 per cell) and the triangles-with-adjacency list
    // (12 per cell) of a grid of w x h cells, row by row, x fastest.
    static void BuildGridIndices(int32_t w, int32_t h, std::vector<uint32_t>& triangles,
                                 std::vector<uint32_t>& adjacency);

    Attribute_cls* GetMaterial() override;
    Material_cls& GetSurfaceMaterial() { return *mMaterial; }
    void WriteClassBlock(wxString& out) override;

    // One draw: guide shows the outline box; selection is 0, 1 (selected) or
    // 2 (active); meshOnly draws the meshes without the program.
    void Draw(bool guide, int lightCount, int sampleIndex, int compositePass, int selection, bool meshOnly);
    // Fills an empty grid mesh for w x h cells.
    void ConstructVBO(int32_t w, int32_t h, PrimitiveMesh& grid);
    void BuildRimMesh(int32_t w, int32_t h);
    void BuildFloorMesh();
    void DrawAdjacencyMeshes(PrimitiveMesh& grid);
    void DrawShadowVolume(PrimitiveMesh& grid);
    wxString GetInfoText();
    // The next draw takes "Path=" afresh and rescans the sequence.
    void ReloadOwnData();

    void DrawOwn(const DrawPass& pass, int lightArg, bool showData) override;
    bool HasXRayDraw() const override { return true; }
    void DrawOwnXRay(const DrawPass& pass, int lightArg) override;
    bool IsDrawnByXRayOnly() const override { return true; }
    DataSequence_cls* GetDataSequence() override;

    ImageSequence_cls& GetSequence() { return *mSequence; }
    // The grid size the last draw used (0 x 0 before the first).
    int32_t GetGridWidth() const { return mGridW; }
    int32_t GetGridHeight() const { return mGridH; }

    ConfItem mChannel{ConfItemKind_Choice};
    ConfItem mUseColorCurve{ConfItemKind_Bool};
    ConfItem mUseRim{ConfItemKind_Bool};
    ConfItem mCastShadow{ConfItemKind_Bool};
    ConfItem mXRay{ConfItemKind_Bool};
    // The row index of the "File Path" line on the object page.
    int32_t mPathLine = -1;

private:
    void ApplyPathChange();
    // The step shown at time t, and the next one; -1 when the sequence has
    // no such step.
    int CurrentStep(double t, double& fraction, int& next);
    // Binds the height image of the path on unit 1 and returns its pixel size.
    void BindHeightImage(const wxString& path, int32_t& w, int32_t& h);
    // The grid when it has no buffers, the floor once, the rim when the size changed.
    void BuildMissingMeshes(PrimitiveMesh& grid, int32_t w, int32_t h);
    void DrawGuideBox(int selection);

    std::unique_ptr<ImageSequence_cls> mSequence;
    Material_cls* mMaterial = nullptr; // owned by the attribute list
    std::unique_ptr<PrimitiveMesh> mRim;
    std::unique_ptr<PrimitiveMesh> mFloor;
    int32_t mRimW = -1, mRimH = -1;
    int32_t mGridW = 0, mGridH = 0;
    // The image size whose sampling onto a smaller grid was last logged.
    int32_t mCappedW = 0, mCappedH = 0;
    // The image last told to be unreadable (told once per path).
    wxString mUnreadImage;
};
