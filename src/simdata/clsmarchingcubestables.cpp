/*
 * Derives both marching-cubes tables from the cube's geometry instead of listing them. The first
 * call of either accessor constructs one shared Tables object; later calls only hand out pointers
 * into it. For each cube index the constructor marks the crossed edges, lays directed segments
 * across the faces, follows them from edge to edge into closed loops and cuts the loops into
 * triangles.
 */
#include "simdata/clsmarchingcubestables.h"

#include <array>
#include <cstddef>
#include <vector>

const int8_t MarchingCubesTables::kCornerOffset[8][3] = {{0, 0, 0}, {1, 0, 0}, {1, 1, 0}, {0, 1, 0},
                                                         {0, 0, 1}, {1, 0, 1}, {1, 1, 1}, {0, 1, 1}};
const int8_t MarchingCubesTables::kEdgeCorners[12][2] = {{0, 1}, {1, 2}, {2, 3}, {3, 0}, {4, 5}, {5, 6},
                                                         {6, 7}, {7, 4}, {0, 4}, {1, 5}, {2, 6}, {3, 7}};

namespace {

struct Tables {
    uint16_t edges[256];
    // Five triangles fill 15 entries, so the sixteenth stays -1 and ends even the longest list.
    int8_t tris[256][16];
    Tables();
};

// The six faces: corners in cyclic order and the outward normal.
constexpr int kFaceCorners[6][4] = {{0, 1, 2, 3}, {4, 5, 6, 7}, {0, 1, 5, 4},
                                    {3, 2, 6, 7}, {0, 3, 7, 4}, {1, 2, 6, 5}};
constexpr int kFaceNormal[6][3] = {{0, 0, -1}, {0, 0, 1}, {0, -1, 0}, {0, 1, 0}, {-1, 0, 0}, {1, 0, 0}};

// The result is used as an array index unchecked, so cyclic neighbours in kFaceCorners must be
// joined by an edge.
int EdgeOf(int a, int b) {
    for (int e = 0; e < 12; ++e) {
        const int8_t* c = MarchingCubesTables::kEdgeCorners[e];
        if ((c[0] == a && c[1] == b) || (c[0] == b && c[1] == a)) return e;
    }
    return -1;
}

std::array<double, 3> Corner(int k) {
    const int8_t* o = MarchingCubesTables::kCornerOffset[k];
    return {double(o[0]), double(o[1]), double(o[2])};
}

std::array<double, 3> EdgeMid(int e) {
    const auto a = Corner(MarchingCubesTables::kEdgeCorners[e][0]);
    const auto b = Corner(MarchingCubesTables::kEdgeCorners[e][1]);
    return {(a[0] + b[0]) / 2, (a[1] + b[1]) / 2, (a[2] + b[2]) / 2};
}

// The polygons of a cube index come from its face cuts: every face with
// crossed edges contributes one or two segments, each oriented so that the
// polygon it bounds winds counter-clockwise seen from the inside (at or below
// the threshold) side; the segments then chain into closed loops.
Tables::Tables() {
    for (int cube = 0; cube < 256; ++cube) {
        auto inside = [cube](int k) { return (cube >> k) & 1; };
        // With only corner 0 inside (cube 1), edges 0, 3 and 8 are crossed and the mask is 1 + 8 +
        // 256 = 265.
        uint16_t mask = 0;
        for (int e = 0; e < 12; ++e)
            if (inside(MarchingCubesTables::kEdgeCorners[e][0]) !=
                inside(MarchingCubesTables::kEdgeCorners[e][1]))
                mask = static_cast<uint16_t>(mask | (1u << e));
        edges[cube] = mask;
        // The edge that follows each edge on its polygon, -1 if not crossed. A crossed edge lies
        // on two faces: the segment of one leaves it, that of the other arrives, so each entry is
        // written once.
        int next[12];
        for (int& n : next)
            n = -1;
        for (int f = 0; f < 6; ++f) {
            const int* fc = kFaceCorners[f];
            std::vector<std::array<int, 3>> segments; // edge a, edge b, cut corner or -1
            int crossed[4], count = 0;
            for (int i = 0; i < 4; ++i)
                if (inside(fc[i]) != inside(fc[(i + 1) % 4])) crossed[count++] = i;
            // A round trip changes sides an even number of times, so count is 0, 2 or 4. With 2
            // there are corners on both sides, which keeps nIn and nOut below from being zero.
            if (count == 2) {
                segments.push_back({EdgeOf(fc[crossed[0]], fc[(crossed[0] + 1) % 4]),
                                    EdgeOf(fc[crossed[1]], fc[(crossed[1] + 1) % 4]), -1});
            } else if (count == 4) {
                // Diagonal corners: each inside corner is cut off on its own.
                for (int i = 0; i < 4; ++i) {
                    if (!inside(fc[i])) continue;
                    // With corners 0 and 2 inside, face 0 gets one segment from edge 3 to 0 and
                    // one from 1 to 2.
                    segments.push_back(
                        {EdgeOf(fc[(i + 3) % 4], fc[i]), EdgeOf(fc[i], fc[(i + 1) % 4]), fc[i]});
                }
            }
            for (const auto& s : segments) {
                const auto ma = EdgeMid(s[0]), mb = EdgeMid(s[1]);
                std::array<double, 3> toInside{0, 0, 0};
                if (s[2] >= 0) {
                    const auto c = Corner(s[2]);
                    for (int a = 0; a < 3; ++a)
                        toInside[a] = c[a] - (ma[a] + mb[a]) / 2;
                } else {
                    // From the mean outside corner to the mean inside corner.
                    std::array<double, 3> in{0, 0, 0}, out{0, 0, 0};
                    int nIn = 0, nOut = 0;
                    for (int i = 0; i < 4; ++i) {
                        const auto c = Corner(fc[i]);
                        auto& sum = inside(fc[i]) ? in : out;
                        ++(inside(fc[i]) ? nIn : nOut);
                        for (int a = 0; a < 3; ++a)
                            sum[a] += c[a];
                    }
                    for (int a = 0; a < 3; ++a)
                        toInside[a] = in[a] / nIn - out[a] / nOut;
                }
                const int* n = kFaceNormal[f];
                // The cross product of toInside and the normal gives the wanted direction along
                // the face. For cube 1 on face 0 the dot product is -2/3, so the segment is turned
                // round: next[3] = 0.
                const double d[3] = {toInside[1] * n[2] - toInside[2] * n[1],
                                     toInside[2] * n[0] - toInside[0] * n[2],
                                     toInside[0] * n[1] - toInside[1] * n[0]};
                const double dot = (mb[0] - ma[0]) * d[0] + (mb[1] - ma[1]) * d[1] + (mb[2] - ma[2]) * d[2];
                if (dot > 0)
                    next[s[0]] = s[1];
                else
                    next[s[1]] = s[0];
            }
        }
        int t = 0;
        for (int8_t& v : tris[cube])
            v = -1;
        bool used[12] = {};
        for (int start = 0; start < 12; ++start) {
            if (used[start] || next[start] < 0) continue;
            std::vector<int> loop;
            // Cube 1 walks 0, 8, 3 and stops on meeting 0 again.
            for (int e = start; e >= 0 && !used[e]; e = next[e]) {
                used[e] = true;
                loop.push_back(e);
            }
            // A fan around the loop's first edge: n edges give n - 2 triangles.
            for (size_t i = 1; i + 1 < loop.size() && t + 3 <= 15; ++i) {
                tris[cube][t++] = static_cast<int8_t>(loop[0]);
                tris[cube][t++] = static_cast<int8_t>(loop[i]);
                tris[cube][t++] = static_cast<int8_t>(loop[i + 1]);
            }
        }
    }
}

const Tables& Get() {
    // Built on first use; concurrent first callers wait until the constructor has finished.
    static const Tables tables;
    return tables;
}

} // namespace

const uint16_t* MarchingCubesTables::EdgeTable() {
    return Get().edges;
}

const int8_t (*MarchingCubesTables::TriTable())[16] {
    return Get().tris;
}
