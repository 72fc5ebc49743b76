#pragma once
// Marching-cubes tables for the corner and edge numbering of the isosurface
// builder: corner k at offset (x, y, z) = (0,0,0) (1,0,0) (1,1,0) (0,1,0)
// (0,0,1) (1,0,1) (1,1,1) (0,1,1); edges 0 ... 11 join the corners 0-1, 1-2,
// 2-3, 3-0, 4-5, 5-6, 6-7, 7-4, 0-4, 1-5, 2-6, 3-7. Bit k of a cube index is
// set when corner k lies at or below the threshold.
#include <cstdint>

class MarchingCubesTables {
public:
    // Edges crossed by the surface, one bit per edge.
    static const uint16_t* EdgeTable();
    // Per cube index up to five triangles as edge triples, ended by -1. The
    // triangles wind counter-clockwise seen from the side at or below the
    // threshold, and neighbouring cells cut their shared face alike (a face
    // with two diagonal corners at or below the threshold cuts each of them
    // off on its own), so the surface is closed.
    static const int8_t (*TriTable())[16];
    static const int8_t kCornerOffset[8][3];
    static const int8_t kEdgeCorners[12][2];
};
