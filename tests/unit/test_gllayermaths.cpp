// Parts of the GL layer that are plain computation: inline colours, geometry
// parameters, adjacency, projection terms, jitter, the program table and its
// include markers, the GL information text.
#include <gtest/gtest.h>

#include <cmath>

#include "glsl/clsshaderitem.h"
#include "glsl/clsshaderlibrary.h"
#include "mygl/clscolortablecache.h"
#include "mygl/clsglframebuffer.h"
#include "mygl/clsglinfo.h"
#include "mygl/clsmeshcache.h"
#include "mygl/clsprimitivemesh.h"

TEST(ColorTable, InlineColourTexts) {
    struct Case {
        const char* text;
        unsigned char rgba[4];
    };
    const Case cases[] = {
        {"255:128:0:64:", {255, 128, 0, 64}},
        {"300:1:2:3:", {44, 1, 2, 3}},        // low 8 bits
        {"10 20 30 40", {10, 20, 30, 40}},    // blanks separate as well
        {"255:255:255:", {255, 255, 255, 0}}, // missing alpha reads 0
        {"-1:x:7:8", {255, 0, 7, 8}},         // a sign; no digits reads 0
        {"", {0, 0, 0, 0}},
    };
    for (const Case& c : cases) {
        const auto t = ParseInlineColour(c.text);
        for (int i = 0; i < 8; ++i)
            for (int k = 0; k < 4; ++k)
                EXPECT_EQ(t[static_cast<size_t>(i * 4 + k)], c.rgba[k]) << c.text;
    }
}

TEST(ShaderItem, GeometryParameterLines) {
    struct Case {
        const char* line;
        GLint in, out, n;
    };
    const Case cases[] = {
        {"// SetParameter GL_GEOMETRY_INPUT_TYPE_EXT=GL_POINTS", GL_POINTS, GL_TRIANGLES, 6},
        {"SetParameter GL_GEOMETRY_OUTPUT_TYPE_EXT=GL_LINE_STRIP", GL_TRIANGLES, GL_LINE_STRIP, 6},
        {"SetParameter GL_GEOMETRY_VERTICES_OUT_EXT=18\r", GL_TRIANGLES, GL_TRIANGLES, 18},
        {"SetParameterGL_GEOMETRY_INPUT_TYPE_EXT=GL_POINTS", GL_TRIANGLES, GL_TRIANGLES, 6}, // loses "G"
        {"SetParameter GL_GEOMETRY_INPUT_TYPE_EXT=GL_QUADS", GL_TRIANGLES, GL_TRIANGLES,
         6}, // unknown: triangles
        {"SetParameter GL_GEOMETRY_INPUT_TYPE_EXT GL_POINTS", GL_TRIANGLES, GL_TRIANGLES, 6}, // no "="
        {"SetParameter GL_GEOMETRY_INPUT_TYPE_EXT=GL_TRIANGLES_ADJACENCY_EXT", GL_TRIANGLES_ADJACENCY,
         GL_TRIANGLES, 6},
        {"SetParameter GL_GEOMETRY_INPUT_TYPE_EXT=GL_LINES_ADJACENCY_EXT", GL_LINES_ADJACENCY, GL_TRIANGLES,
         6},
    };
    for (const Case& c : cases) {
        GLint in = GL_TRIANGLES, out = GL_TRIANGLES, n = 6;
        ParseGeometryParameter(c.line, in, out, n);
        EXPECT_EQ(in, c.in) << c.line;
        EXPECT_EQ(out, c.out) << c.line;
        EXPECT_EQ(n, c.n) << c.line;
    }
}

namespace {
std::vector<int32_t> Adjacency(const std::vector<float>& pos, const std::vector<uint32_t>& tri,
                               int window = 999) {
    const int32_t n = static_cast<int32_t>(tri.size() / 3);
    std::vector<int32_t> adj(static_cast<size_t>(n) * 6, -1);
    BuildTriangleAdjacency(pos.data(), tri.data(), adj.data(), n, 2, window);
    return adj;
}
} // namespace

TEST(TriangleAdjacency, NeighboursByReversedEdgesOnly) {
    const std::vector<float> pos = {0, 0, 0, 1, 0, 0, 0, 1, 0, 1, 1, 0};
    // Lone triangle: every edge points back at its own opposite vertex.
    EXPECT_EQ(Adjacency(pos, {0, 1, 2}), (std::vector<int32_t>{0, 2, 1, 0, 2, 1}));
    // Two triangles sharing edge 1-2 in opposite directions see each other.
    const auto pair = Adjacency(pos, {0, 1, 2, 2, 1, 3});
    EXPECT_EQ(pair, (std::vector<int32_t>{0, 2, 1, 3, 2, 1, 2, 0, 1, 2, 3, 1}));
    // The same edge in the same direction (inconsistent winding) is no neighbour.
    const auto same = Adjacency(pos, {0, 1, 2, 1, 2, 3});
    EXPECT_EQ(same[3], 0);
    // Neighbours beyond the search window are not found.
    std::vector<float> strip;
    std::vector<uint32_t> tris;
    for (int i = 0; i < 6; ++i)
        strip.insert(strip.end(), {0.0f, 0.0f, static_cast<float>(i)});
    tris = {0, 1, 2, 3, 4, 5, 2, 1, 5};
    const auto far = Adjacency(strip, tris, 1);
    EXPECT_EQ(far[3], 0); // edge 1-2 of triangle 0: its partner is the next in order, outside a window of 1
}

TEST(MeshCache, KeysPickMeshes) {
    MeshCache cache;
    PrimitiveMesh& a = cache.GetOrCreate(1, 1);
    EXPECT_EQ(&cache.GetOrCreate(1, 1), &a);
    EXPECT_NE(&cache.GetOrCreate(1, 2), &a);
    EXPECT_NE(&cache.GetOrCreate(2, 1), &cache.GetOrCreate(1, 2));
    EXPECT_NE(&cache.GetOrCreate(-1, 0), &cache.GetOrCreate(0, -1));
    EXPECT_EQ(cache.meshes.size(), 5u);
    EXPECT_EQ(cache.keys[1], 1ull | (2ull << 32));
    cache.Clear();
    EXPECT_TRUE(cache.meshes.empty());
}

TEST(ShaderLibrary, InverseProjectionTermsForBothProjections) {
    // glFrustum(-1, 1, -1, 1, 1, 10): m10 = -11/9, m14 = -20/9, m11 = -1, m15 = 0.
    const double persp[16] = {1, 0, 0, 0, 0, 1, 0, 0, 0, 0, -11.0 / 9, -1, 0, 0, -20.0 / 9, 0};
    float i11 = 0, i15 = 0;
    InverseProjectionTerms(persp, i11, i15);
    EXPECT_NEAR(i11, 1.0 / (-20.0 / 9), 1e-6);
    EXPECT_NEAR(i15, (-11.0 / 9) / (-20.0 / 9), 1e-6);
    // The eye distance of the near plane (NDC z = -1) comes back as 1.
    EXPECT_NEAR(-1.0 / (i11 * -1.0 + i15), -1.0, 1e-5);
    // glOrtho(..., 1, 10): m10 = -2/9, m14 = -11/9, m11 = 0, m15 = 1: no division by zero.
    const double ortho[16] = {1, 0, 0, 0, 0, 1, 0, 0, 0, 0, -2.0 / 9, 0, 0, 0, -11.0 / 9, 1};
    InverseProjectionTerms(ortho, i11, i15);
    EXPECT_FLOAT_EQ(i11, 0.0f);
    EXPECT_FLOAT_EQ(i15, 1.0f);
    EXPECT_TRUE(std::isfinite(i11) && std::isfinite(i15));
}

TEST(RenderTarget, JitterPatterns) {
    struct Case {
        int n, i;
        float jx, jy;
    };
    const Case cases[] = {{4, 0, 0, 0},     {4, 1, 0.5f, 0},       {4, 2, 0, 0.5f},       {4, 3, 0.5f, 0.5f},
                          {10, 6, 0, 0.5f}, {16, 5, 0.25f, 0.25f}, {16, 15, 0.75f, 0.75f}};
    for (const Case& c : cases) {
        float jx = -1, jy = -1;
        JitterOffset(c.n, c.i, jx, jy);
        EXPECT_FLOAT_EQ(jx, c.jx) << c.n << " " << c.i;
        EXPECT_FLOAT_EQ(jy, c.jy) << c.n << " " << c.i;
    }
}

// Render targets are never left without a size: any index outside the
// table gives the smallest side.
TEST(RenderTarget, BufferSidesOfIndices) {
    const struct {
        long index;
        int side;
    } cases[] = {{0, 256},
                 {1, 512},
                 {2, 1024},
                 {7, 6144},
                 {9, 16384},
                 {10, 256} /* past the table */,
                 {-1, 256} /* below it */,
                 {99, 256}};
    for (const auto& c : cases)
        EXPECT_EQ(BufferSideOfIndex(c.index), c.side) << c.index;
}

TEST(GLInfo, TextOfAnEmptyAndAFilledRecord) {
    GLInfo info;
    wxString text = "head\n";
    FormatGLInfo(info, text);
    EXPECT_EQ(text, "head\nOpenGL ver. 0.0\nGLSL Not Implemented\nMax Elements Vertices: 0\n"
                    "Max Elements Indices: 0\nMax Texture Unit: 0\nMax Texture Size: 0\nMax Light Num: 0\n"
                    "Stencil Bit: 0\nDepth Bit: 0\nMax Geometry Output Vertices: 0\n");
    info.glMajor = 4, info.glMinor = 5, info.glslMajor = 4, info.glslMinor = 50;
    info.maxLights = 8;
    info.rendererText = "llvmpipe";
    text.clear();
    FormatGLInfo(info, text);
    EXPECT_TRUE(text.StartsWith("OpenGL ver. 4.5\nGLSL ver. 4.50\n"));
    EXPECT_TRUE(text.Contains("Max Light Num: 8\n"));
    EXPECT_TRUE(text.EndsWith("Renderer: llvmpipe\n"));
}

TEST(ShaderLibrary, ProgramTableAndStageFiles) {
    ShaderLibrary lib;
    ASSERT_EQ(lib.GetPrograms().size(), static_cast<size_t>(ShaderLibrary::kProgramCount));
    struct Row {
        int index;
        const char* name;
        const char* base;
        size_t uniforms;
        const char* first;
    };
    const Row rows[] = {{0, "ClampAlpha", "GL/ClampAlpha", 1, "textureImage"},
                        {1, "Exposure", "GL/Exposure", 8, "textureImage"},
                        {9, "Depth", "GL/ConvertDepth", 4, "textureImage"},
                        {12, "VolumePhong", "GL/VolumePhong", 23, "textureCC"},
                        {15, "VolumeScatterShadow", "GL/VolumeScatterShadow", 25, "textureCC"},
                        {17, "ObjectGouraud", "GL/Gouraud", 6, "lightNumber"},
                        {19, "ObjectToon", "GL/Outline", 10, "boldness"},
                        {20, "ObjectProjectNormal", "GL/ProjectedNormal", 1, "bFlat"},
                        {23, "PointBillboard", "GL/PointBillboard", 15, "lightNumber"},
                        {28, "SVTriangleMesh", "GL/SVTriangleMesh", 4, "shadowLength"},
                        {32, "StreamlineTriangles", "GL/StreamlineTriangles", 14, "lightNumber"}};
    for (const Row& r : rows) {
        const ShaderItem_cls& p = lib.GetPrograms()[static_cast<size_t>(r.index)];
        EXPECT_EQ(p.mName, r.name);
        EXPECT_EQ(p.mBasePath, r.base);
        EXPECT_EQ(p.mUniformNames.size(), r.uniforms) << r.name;
        EXPECT_EQ(p.mUniformNames.front(), r.first) << r.name;
        EXPECT_EQ(lib.IndexOf(r.name), r.index);
    }
    EXPECT_EQ(lib.GetPrograms()[23].mAttributeNames.size(), 6u);
    EXPECT_TRUE(lib.GetPrograms()[16].mUsesEnsembleDither && lib.GetPrograms()[16].mUsesShadowMap &&
                !lib.GetPrograms()[16].mUsesFog);
    EXPECT_EQ(lib.IndexOf("clampalpha"), -1); // names are case-sensitive

    // The stage files of the programs written so far are read and their markers filled.
    const ShaderItem_cls& sv = lib.GetPrograms()[28];
    EXPECT_FALSE(sv.mVertexSource.empty());
    EXPECT_FALSE(sv.mGeometrySource.empty());
    EXPECT_FALSE(sv.mFragmentSource.empty());
    EXPECT_FALSE(sv.mGeometrySource.Contains("//##COMMON_DEFINITIONS_SHADER##"));
    EXPECT_TRUE(sv.mGeometrySource.Contains(lib.GetFunctionTexts().mCommonDefinitions));
    EXPECT_TRUE(lib.GetPrograms()[0].mGeometrySource.empty()); // no geometry stage
    EXPECT_FALSE(lib.GetFunctionTexts().mShadowMap.empty());
    EXPECT_FALSE(lib.GetFunctionTexts().mEnsembleDithering.empty());
}

TEST(ShaderLibrary, IncludeMarkers) {
    ShaderLibrary lib;
    ShaderLibrary::FunctionTexts texts = lib.GetFunctionTexts();
    texts.mCommonDefinitions = "COMMON\n";
    texts.mFogEffect = "FOG\n";
    texts.mEnsembleDithering = "DITHER //##FUNC_NORMAL##\n";
    texts.mShadowMap.clear(); // as when GL/FUNCTION/ShadowMap.txt is missing
    texts.mNormal = "NORMAL\n";
    lib.SetFunctionTexts(texts);
    ShaderItem_cls r("Test");
    r.mVertexSource = "//##COMMON_DEFINITIONS_SHADER##\n//##FUNC_FOG_EFFECT##\n//##FUNC_FOG_EFFECT##\n";
    r.mGeometrySource = "//##COMMON_DEFINITIONS_SHADER##\n//##FUNC_FOG_EFFECT##\n";
    r.mFragmentSource = "//##COMMON_DEFINITIONS_SHADER##\n//##FUNC_ENSEMBLE_DITHERING##\n"
                        "//##FUNC_SHADOW_MAP##\n//##APPLY_ENSEMBLE_DITHERING##\n//##APPLY_SHADOW_MAP##\n";
    lib.FillMarkers(r);
    EXPECT_EQ(r.mVertexSource, "COMMON\n\nFOG\n\nFOG\n\n");
    // Geometry stages get only the common definitions.
    EXPECT_EQ(r.mGeometrySource, "COMMON\n\n//##FUNC_FOG_EFFECT##\n");
    // Fragment stages never get the common definitions; inserted code is not
    // filled again; the shadow-map apply marker stays a comment without its file.
    EXPECT_EQ(r.mFragmentSource, "//##COMMON_DEFINITIONS_SHADER##\nDITHER //##FUNC_NORMAL##\n\n\n"
                                 "EnsembleDithering(alpha);\n//##APPLY_SHADOW_MAP##\n");
}
