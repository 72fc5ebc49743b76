// The Wavefront OBJ/MTL reader: an input is an OBJ text, one zero byte, and
// the text of the MTL library "fuzz.mtl" written beside the OBJ file. The
// OBJ is loaded from its file as the mesh object does; the loaded mesh must
// keep the invariants that drawing, shadow volumes and the inside test rely
// on, and the library read by itself must agree with the mesh's own list.
#include <cstddef>
#include <cstdint>
#include <cstring>
#include <functional>
#include <string>
#include <vector>

#include <wx/string.h>

#include "common/objfixtures.h"
#include "fuzz/fuzzsupport.h"
#include "sceneobj/object/clswavefrontmateriallist.h"
#include "sceneobj/object/clswavefrontmesh.h"

namespace {

const char* const kLibrary = "fuzz.mtl";

void WriteSeeds(const std::function<void(const std::string&)>& seed) {
    const std::string zero(1, '\0');
    seed(testutil::CubeObj(kLibrary) + zero + testutil::CubeMtl());
    seed(testutil::WithCrlf(testutil::CubeObj(kLibrary)) + zero + testutil::WithCrlf(testutil::CubeMtl()));
    seed(testutil::SphereObj(6, 4) + zero);
    seed("mtllib fuzz.mtl\nmtllib fuzz.mtl\nv 0 0 0\nv 1 0 0\nv 1 1 0\nv 0 1 0\nv 0.5 1.5 0\nv -0.5 1 0\n"
         "vn 0 0 1\nvt 0 0\nvt 1 1\nusemtl glow\nf 1 2 3 4 5 6\nusemtl nothing\nf 1//1 2//1 3//1 4//1\n"
         "usemtl red\nf -1/1 -2/2 -3/1\ng g\ns 1\no o\nf 1/1/1 2/2/1 3\n" +
         zero +
         "newmtl red\nKd 1 0 0\nd 0.5\nnewmtl glow\nKa 0 1 0\nKe 0 0 1\nnewmtl clear\nTr 0.25\n"
         "newmtl red\nKd 0 1 0\nnewmtl pic\nmap_Kd   wood.png\nnewmtl abs\nmap_Ka textures/stone.png\n");
}

void CheckMesh(const WavefrontMesh& m) {
    const size_t vertices = m.positions.size() / 3;
    fuzz::Check(m.positions.size() % 3 == 0, "positions are not triples");
    fuzz::Check(m.indices.size() % 3 == 0, "indices are not triangles");
    fuzz::Check(m.normals.size() == m.positions.size(), "not one normal per vertex");
    fuzz::Check(m.texCoords.empty() || m.texCoords.size() == vertices * 2, "not one texture pair per vertex");
    for (const int32_t i : m.indices)
        fuzz::Check(i >= 0 && static_cast<size_t>(i) < vertices, "a corner names no vertex");
    fuzz::Check(m.adjacency.size() == m.indices.size() * 2, "not six adjacency entries per triangle");
    for (const int32_t i : m.adjacency)
        fuzz::Check(i >= 0 && static_cast<size_t>(i) < vertices, "an adjacency entry names no vertex");
    int64_t covered = 0;
    for (const MaterialGroup& g : m.groups) {
        fuzz::Check(g.indexCount >= 0 && g.indexCount % 3 == 0, "a group of no whole triangles");
        fuzz::Check(g.materialIndex >= -1, "a group names a negative material");
        covered += g.indexCount;
    }
    fuzz::Check(covered == static_cast<int64_t>(m.indices.size()), "the groups do not cover the triangles");
    fuzz::Check(m.GetWeldedCount() >= 0 && static_cast<size_t>(m.GetWeldedCount()) <= vertices,
                "more welded positions than vertices");
}

// A library name that leaves the scratch folder could make a run read any
// file of the machine; such inputs are not run.
bool NamesOnlyNearbyLibraries(const std::string& obj) {
    for (size_t at = obj.find("mtllib"); at != std::string::npos; at = obj.find("mtllib", at + 1)) {
        const size_t end = obj.find('\n', at);
        const std::string line = obj.substr(at, end == std::string::npos ? std::string::npos : end - at);
        if (line.find('/') != std::string::npos || line.find('\\') != std::string::npos) return false;
    }
    return true;
}

} // namespace

extern "C" int LLVMFuzzerInitialize(int*, char***) {
    return fuzz::Initialize(WriteSeeds);
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    const void* zero = std::memchr(data, 0, size);
    const size_t objLength = zero ? static_cast<size_t>(static_cast<const uint8_t*>(zero) - data) : size;
    const std::string obj = fuzz::Bytes(data, objLength);
    const std::string mtl = zero ? fuzz::Bytes(data + objLength + 1, size - objLength - 1) : std::string();
    if (!NamesOnlyNearbyLibraries(obj)) return 0;
    const testutil::TempDir& dir = fuzz::Scratch();
    if (!testutil::WriteFile(dir.Path("mesh.obj"), obj) || !testutil::WriteFile(dir.Path(kLibrary), mtl))
        fuzz::Fail("cannot write the input files");

    // The axis order and the emission choice come from the input's size, so
    // that every one of them is reached.
    const int axisOrder = static_cast<int>(size % 7);
    const bool useEmission = (size / 7) % 2 != 0;
    // One mesh for the whole run, cleared before each load as Reload does:
    // its quadtree is made once, as in the program.
    static WavefrontMesh mesh;
    mesh.Clear();
    const wxString path = wxString::FromUTF8(dir.Path("mesh.obj"));
    fuzz::Check(mesh.LoadObj(path, axisOrder, useEmission), "a regular OBJ file did not load");
    fuzz::Check(!mesh.LoadObj(path, axisOrder, useEmission), "the same path loaded twice");
    CheckMesh(mesh);

    // The inside test over the mesh's own box and a point beyond it.
    mesh.BuildQuadtree();
    std::vector<int32_t> flags(static_cast<size_t>(mesh.GetWeldedCount()) + 1);
    const int flagCount = static_cast<int>(flags.size());
    for (const float t : {0.0f, 0.25f, 0.5f, 1.0f}) {
        float p[3];
        for (int c = 0; c < 3; ++c)
            p[c] = mesh.boundsMin[c] + t * (mesh.boundsMax[c] - mesh.boundsMin[c]);
        mesh.Contains(p[0], p[1], p[2], flagCount, flags.data());
    }
    if (mesh.GetTriangleCount() > 0)
        fuzz::Check(!mesh.Contains(mesh.boundsMax[0] + 1.0f, mesh.boundsMax[1], mesh.boundsMax[2], flagCount,
                                   flags.data()) ||
                        !(mesh.boundsMax[0] + 1.0f > mesh.boundsMax[0]),
                    "a point beyond the box is inside");

    // The library by itself: every name finds the first material of that name.
    WavefrontMaterialList list;
    list.useEmission = useEmission;
    list.LoadMtl(wxString::FromUTF8(dir.Root()), kLibrary);
    list.LoadMtl(wxString::FromUTF8(dir.Root()), kLibrary);
    for (size_t i = 0; i < list.items.size(); ++i) {
        const int found = list.IndexOf(list.items[i].name);
        fuzz::Check(found >= 0 && static_cast<size_t>(found) <= i &&
                        list.items[static_cast<size_t>(found)].name == list.items[i].name,
                    "a material name does not find its first material");
    }
    return 0;
}
