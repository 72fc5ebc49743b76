#pragma once
// Wavefront OBJ/MTL texts made here for the mesh tests: a cube with two
// materials and per-face normals, a UV sphere with seams, and line-end
// conversion.
#include <cmath>
#include <cstdio>
#include <string>

namespace testutil {

// LF line ends turned into CRLF.
inline std::string WithCrlf(const std::string& text) {
    std::string out;
    for (char c : text) {
        if (c == '\n') out += '\r';
        out += c;
    }
    return out;
}

// The cube [0, 1]^3, six quads wound counter-clockwise seen from outside,
// each with its own normal (so every corner is split into three vertices)
// and texture coordinates. Faces 1-3 use "red", 4-6 "blue" from `mtlName`.
inline std::string CubeObj(const std::string& mtlName) {
    return "# cube\n"
           "mtllib " +
           mtlName +
           "\n"
           "o Cube\n"
           "v 0 0 0\nv 1 0 0\nv 1 1 0\nv 0 1 0\n"
           "v 0 0 1\nv 1 0 1\nv 1 1 1\nv 0 1 1\n"
           "vt 0 0\nvt 1 0\nvt 1 1\nvt 0 1\n"
           "vn 0 0 -1\nvn 0 0 1\nvn 0 -1 0\nvn 1 0 0\nvn 0 1 0\nvn -1 0 0\n"
           "usemtl red\n"
           "f 1/1/1 4/4/1 3/3/1 2/2/1\n"
           "f 5/1/2 6/2/2 7/3/2 8/4/2\n"
           "f 1/1/3 2/2/3 6/3/3 5/4/3\n"
           "usemtl blue\n"
           "f 2/1/4 3/2/4 7/3/4 6/4/4\n"
           "s off\n"
           "f 3/1/5 4/2/5 8/3/5 7/4/5\n"
           "f 4/1/6 1/2/6 5/3/6 8/4/6\n";
}

inline std::string CubeMtl() {
    return "# two materials\n"
           "newmtl red\n"
           "Kd 1 0 0\n"
           "Ka 0.1 0 0\n"
           "map_Kd   wood.png\n"
           "\n"
           "newmtl blue\n"
           "Kd 0 0 1\n"
           "d 0.5\n";
}

// A UV sphere of radius r: `slices` around z, `stacks` from pole to pole,
// wound outward. The seam column and the poles repeat their positions with
// other texture coordinates, as exporters write them.
inline std::string SphereObj(int slices, int stacks, double r = 1.0) {
    const double pi = 3.14159265358979323846;
    std::string s = "o Sphere\n";
    char buf[128];
    for (int i = 0; i <= stacks; ++i) {
        const double th = pi * i / stacks;
        for (int j = 0; j <= slices; ++j) {
            const double ph = 2 * pi * (j % slices) / slices;
            // The poles exactly on the axis, so that their copies weld.
            const double ring = (i == 0 || i == stacks) ? 0.0 : r * std::sin(th);
            std::snprintf(buf, sizeof buf, "v %.9g %.9g %.9g\n", ring * std::cos(ph), ring * std::sin(ph),
                          i == 0        ? r
                          : i == stacks ? -r
                                        : r * std::cos(th));
            s += buf;
            std::snprintf(buf, sizeof buf, "vt %.6g %.6g\n", double(j) / slices, double(i) / stacks);
            s += buf;
        }
    }
    auto id = [slices](int i, int j) { return i * (slices + 1) + j + 1; };
    for (int i = 0; i < stacks; ++i)
        for (int j = 0; j < slices; ++j) {
            const int a = id(i, j), b = id(i + 1, j), c = id(i + 1, j + 1), d = id(i, j + 1);
            // Outward: from outside the order a, b, c, d runs counter-clockwise.
            if (i != 0) {
                std::snprintf(buf, sizeof buf, "f %d/%d %d/%d %d/%d\n", a, a, b, b, d, d);
                s += buf;
            }
            if (i != stacks - 1) {
                std::snprintf(buf, sizeof buf, "f %d/%d %d/%d %d/%d\n", b, b, c, c, d, d);
                s += buf;
            }
        }
    return s;
}

} // namespace testutil
