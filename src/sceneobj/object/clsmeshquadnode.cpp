/*
 * Sorts the triangles of a mesh by their x-y footprint into nested cells, so that a lookup at a
 * point has only a short list to test. SetBounds must run first, since Distribute compares
 * triangles with the cell limits; FindLeaf then reads the lists that Distribute left. Each cell
 * filters the list of its parent, and all of them hold triangle numbers rather than copies of the
 * geometry. The overlap test counts touching as overlapping, so a triangle on a dividing line is
 * listed on both sides.
 */
#include "sceneobj/object/clsmeshquadnode.h"

namespace {

// Which side of the line through p0 and p1 the point (x, y) lies on, as the
// inside test and the overlap test both measure it.
inline float EdgeValue(const float* p0, const float* p1, float x, float y) {
    return (y - p0[1]) * (p0[0] - p1[0]) - (x - p0[0]) * (p0[1] - p1[1]);
}

// Twice the signed area of the triangle pqr, positive when r lies left of the way from p to q:
// (0,0), (1,0), (0,1) gives 1.
inline float Side(const float* p, const float* q, const float* r) {
    return (q[0] - p[0]) * (r[1] - p[1]) - (q[1] - p[1]) * (r[0] - p[0]);
}

} // namespace

// An end lying on the other line makes a product 0 and counts as no crossing. Overlaps catches
// such touching cases by its inclusive vertex and corner tests.
bool SegmentsCross(const float* p, const float* q, const float* r, const float* s) {
    return Side(p, q, r) * Side(p, q, s) < 0 && Side(r, s, p) * Side(r, s, q) < 0;
}

MeshQuadNode::MeshQuadNode(int d) : depth(d) {
    // The null children left here are what the other methods take as the end of the tree.
    if (d >= kMaxDepth) return;
    for (auto& c : children)
        c = std::make_unique<MeshQuadNode>(d + 1);
}

void MeshQuadNode::SetBounds(float x0, float x1, float y0, float y1) {
    minX = x0;
    maxX = x1;
    minY = y0;
    maxY = y1;
    if (!children[0]) return;
    // Neighbours receive the identical middle value, so rounding cannot open a gap between them.
    // Bounds 0 to 8 split at 4.
    const float midX = (x1 - x0) * 0.5f + x0;
    const float midY = (y1 - y0) * 0.5f + y0;
    children[0]->SetBounds(x0, midX, y0, midY);
    children[1]->SetBounds(midX, x1, y0, midY);
    children[2]->SetBounds(x0, midX, midY, y1);
    children[3]->SetBounds(midX, x1, midY, y1);
}

void MeshQuadNode::ClearLists() {
    triangles.clear();
    triangleCount = 0;
    for (auto& c : children)
        if (c) c->ClearLists();
}

bool MeshQuadNode::TriangleCoversCorner(const float* p0, const float* p1, const float* p2) const {
    const float corners[4][2] = {{minX, minY}, {maxX, minY}, {minX, maxY}, {maxX, maxY}};
    for (const auto& c : corners) {
        const float a = EdgeValue(p0, p1, c[0], c[1]);
        const float b = EdgeValue(p1, p2, c[0], c[1]);
        const float d = EdgeValue(p2, p0, c[0], c[1]);
        // Accepting both signs makes the winding irrelevant, and 0 takes in corners on an edge.
        // For (0,0), (4,0), (0,4) the corner (1,1) gives -4, -8, -4 and is covered.
        if ((a >= 0 && b >= 0 && d >= 0) || (a <= 0 && b <= 0 && d <= 0)) return true;
    }
    return false;
}

// Needed for a thin triangle that passes through the cell with no vertex inside it and no cell
// corner covered.
bool MeshQuadNode::TriangleEdgeCrossesCell(const float* p0, const float* p1, const float* p2) const {
    const float c[4][2] = {{minX, minY}, {maxX, minY}, {maxX, maxY}, {minX, maxY}};
    // Cell edges bottom, right, top, left.
    const float* cellEdges[4][2] = {{c[0], c[1]}, {c[1], c[2]}, {c[3], c[2]}, {c[0], c[3]}};
    const float* triEdges[3][2] = {{p0, p1}, {p1, p2}, {p2, p0}};
    for (const auto& t : triEdges)
        for (const auto& e : cellEdges)
            if (SegmentsCross(t[0], t[1], e[0], e[1])) return true;
    return false;
}

bool MeshQuadNode::Overlaps(const float* p0, const float* p1, const float* p2) const {
    for (const float* p : {p0, p1, p2})
        if (p[0] >= minX && p[0] <= maxX && p[1] >= minY && p[1] <= maxY) return true;
    return TriangleCoversCorner(p0, p1, p2) || TriangleEdgeCrossesCell(p0, p1, p2);
}

void MeshQuadNode::Distribute(const std::vector<int32_t>& parentList, const std::vector<int32_t>& indices,
                              const std::vector<float>& positions, int d) {
    // The list passed in must not be this node's own `triangles`, which would be emptied before it
    // is read.
    triangles.clear();
    if (d == 0) {
        triangles = parentList;
    } else {
        for (const int32_t t : parentList) {
            // Triangle 2 uses indices 6 to 8, and vertex 5 starts at position 15. The z value at
            // offset 2 is not looked at.
            const size_t k = static_cast<size_t>(t) * 3;
            const float* p0 = &positions[static_cast<size_t>(indices[k]) * 3];
            const float* p1 = &positions[static_cast<size_t>(indices[k + 1]) * 3];
            const float* p2 = &positions[static_cast<size_t>(indices[k + 2]) * 3];
            if (Overlaps(p0, p1, p2)) triangles.push_back(t);
        }
    }
    triangleCount = static_cast<int32_t>(triangles.size());
    // The recursion also goes below an empty cell, which clears lists left there by an earlier
    // fill.
    for (auto& c : children)
        if (c) c->Distribute(triangles, indices, positions, d + 1);
}

const MeshQuadNode& MeshQuadNode::FindLeaf(float x, float y) const {
    const MeshQuadNode* node = this;
    while (node->children[0] && node->triangleCount != 0) {
        const MeshQuadNode* next = node->children[3].get();
        for (int i = 0; i < 3; ++i) {
            const MeshQuadNode& c = *node->children[static_cast<size_t>(i)];
            // Upper limits are enough because the lower cells are tried first. With bounds 0 to 8,
            // the point (4, 5) fails children 0 and 1 on y and enters child 2. A point outside the
            // root is not rejected but still led to some cell, so bounds are the caller's concern.
            if (x <= c.maxX && y <= c.maxY) {
                next = &c;
                break;
            }
        }
        node = next;
    }
    return *node;
}
