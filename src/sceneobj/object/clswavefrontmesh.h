#pragma once
#include <array>
#include <cstdint>
#include <string_view>
#include <vector>

#include <wx/string.h>

#include "mygl/clsprimitivemesh.h"
#include "sceneobj/object/clsmeshquadnode.h"
#include "sceneobj/object/clswavefrontmateriallist.h"

// A consecutive run of the triangle list drawn with one material; index -1
// applies every material in turn.
struct MaterialGroup {
    int32_t materialIndex = -1;
    int32_t indexCount = 0; // entries of `indices`, a multiple of 3
};

// The triangle mesh of a Wavefront OBJ file with its MTL materials: one
// position, normal and texture coordinate per vertex, faces grouped by
// material, triangles with adjacency for shadow volumes, GL buffers and the
// quadtree of the inside test.
//
// Threads: loading, the adjacency and the quadtree read and write only the
// mesh itself, never scene state or GL, so they may run on a worker while
// nobody else touches this mesh. Everything that makes, draws or frees GL
// buffers (UploadBuffers, Draw, Clear) runs on the main thread. Contains
// only reads, so many threads may test at once, each with its own flags.
class WavefrontMesh {
public:
    WavefrontMesh();
    ~WavefrontMesh() = default;
    WavefrontMesh(const WavefrontMesh&) = delete;
    WavefrontMesh& operator=(const WavefrontMesh&) = delete;

    // Reads the OBJ file (and its libraries), reorders the axes by
    // `axisOrder` (0 x-y-z, 1 y-z-x, 2 z-x-y, 3 x-z-y, 4 z-y-x, 5 y-x-z) and
    // builds normals, vertices and adjacency. False when `path` is the path
    // of the last call (nothing is done) or the file cannot be read (the
    // mesh is then empty). Malformed lines are logged and skipped. Leaves
    // the GL buffers alone: the owner uploads again after a load.
    bool LoadObj(const wxString& path, int axisOrder, bool useEmission);
    // The same from bytes in memory; `folder` is where libraries are found,
    // `source` names the text in log records.
    bool LoadObjText(std::string_view text, const wxString& folder, int axisOrder, bool useEmission,
                     const wxString& source = wxString());
    // Empties everything and frees the GL buffers (main thread).
    void Clear();
    // (Re)creates the GL buffers from the arrays (main thread).
    void UploadBuffers(bool withAdjacency);
    // Draws the groups, each with its material (main thread).
    void Draw(bool useTexCoords, bool applyColours, float opacity, float shininess,
              bool positionsAsTexCoords);
    // Rebuilds `adjacency` from `indices` over welded positions, so that
    // vertices split by normals or texture coordinates do not open edges.
    void BuildAdjacency();

    // Triangles of a face of n corners as triples of corner positions, in
    // the face's winding: (0,1,2), (3,4,5), ... then the rest; n - 2 of
    // them. Empty below 3 corners.
    static void Triangulate(int cornerCount, std::vector<int32_t>& cornersOut);

    // ---- inside test ----
    void ComputeBounds();
    // Brings the box and the quadtree up to date; before a batch of tests.
    void BuildQuadtree();
    // Whether (x, y, z) lies inside the closed mesh. `vertexFlags` holds at
    // least `flagCount` integers (at least GetWeldedCount()), owned by the
    // calling thread; its contents on entry do not matter.
    bool Contains(float x, float y, float z, int flagCount, int32_t* vertexFlags) const;

    // Takes the positions and triangles of another mesh (no normals,
    // materials or GL buffers) and builds the inside test over them: a copy
    // that workers may test while the original reloads.
    void CopyShapeFrom(const WavefrontMesh& other);
    // Bumped by every change of the arrays.
    uint64_t GetRevision() const { return revision; }

    int32_t GetVertexCount() const { return static_cast<int32_t>(positions.size() / 3); }
    int32_t GetTriangleCount() const { return static_cast<int32_t>(indices.size() / 3); }
    // Number of distinct positions (the size the inside test's flags need).
    int32_t GetWeldedCount() const { return weldedCount; }
    const std::vector<int32_t>& GetWeldedIds() const { return weldedIds; }
    const wxString& GetPath() const { return path; }
    // The file's face lines that were skipped at the last load.
    int32_t GetSkippedFaces() const { return skippedFaces; }

    PrimitiveMesh glMesh;
    WavefrontMaterialList materials;
    MeshQuadNode quadtree{0};
    std::vector<float> positions;
    std::vector<float> normals;
    std::vector<float> texCoords;
    std::vector<int32_t> indices;
    std::vector<int32_t> normalIndices;
    std::vector<int32_t> texCoordIndices;
    std::vector<MaterialGroup> groups;
    std::vector<int32_t> adjacency;
    std::array<float, 3> boundsMin{0, 0, 0};
    std::array<float, 3> boundsMax{0, 0, 0};

private:
    friend class ObjTextReader;

    void ClearData();
    void ComputeNormals();
    void UnifyCorners();
    void ScatterAttributes();
    void WeldPositions();

    wxString path;
    // Bumped by every change of the arrays, so that the box and the tree
    // follow a mesh filled by hand as well as a loaded one.
    uint64_t revision = 0;
    uint64_t boundsRevision = ~0ULL;
    uint64_t quadtreeRevision = ~0ULL;
    // Vertex -> its welded position (the first vertex with the same
    // coordinates) and the number of distinct positions.
    std::vector<int32_t> weldedIds;
    int32_t weldedCount = 0;
    int32_t skippedFaces = 0;
};
