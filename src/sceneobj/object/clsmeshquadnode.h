#pragma once
#include <array>
#include <cstdint>
#include <memory>
#include <vector>

// One cell of the inside test's quadtree over the x-y plane. The tree is
// complete to depth 5 (1365 nodes) and allocated once; a fill rewrites only
// the cells and their triangle lists. A triangle is listed in every cell it
// overlaps, on every level, so a descent can stop at an empty cell.
class MeshQuadNode {
public:
    static constexpr int kMaxDepth = 5;

    explicit MeshQuadNode(int depth);

    void SetBounds(float minX, float maxX, float minY, float maxY);
    void ClearLists();
    // Keeps, in the parent's order, the triangles of `parentList` that
    // overlap this cell (depth 0 takes the list whole), then fills the
    // children from this node's list.
    void Distribute(const std::vector<int32_t>& parentList, const std::vector<int32_t>& indices,
                    const std::vector<float>& positions, int depth);
    // The deepest node on the way to (x, y); points on a dividing line go to
    // the lower cell. The descent stops at a node with an empty list.
    const MeshQuadNode& FindLeaf(float x, float y) const;

    // Overlap parts; points are x-y pairs.
    bool TriangleCoversCorner(const float* p0, const float* p1, const float* p2) const;
    bool TriangleEdgeCrossesCell(const float* p0, const float* p1, const float* p2) const;
    bool Overlaps(const float* p0, const float* p1, const float* p2) const;

    int32_t depth = 0;
    float minX = 0, maxX = 0, minY = 0, maxY = 0;
    std::vector<int32_t> triangles;
    int32_t triangleCount = 0;
    // Order: low x low y, high x low y, low x high y, high x high y; empty
    // at the deepest level.
    std::array<std::unique_ptr<MeshQuadNode>, 4> children;
};

// True when segments PQ and RS cross: each pair of ends lies strictly on
// opposite sides of the other segment's line.
bool SegmentsCross(const float* p, const float* q, const float* r, const float* s);
