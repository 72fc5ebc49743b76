// Particle frames drawn into a render target and read back: points,
// billboards and spheres at their projected places in their material colours
// and sizes, spheres drawn together as drawn one by one, mixed material
// kinds, chunked frames against whole ones, reuse of
// cached chunks, uploads that follow the frame's revisions, and particles
// casting into a shadow map.
#include <algorithm>
#include <array>
#include <cstdlib>
#include <cstdint>
#include <functional>
#include <memory>
#include <vector>

#include <gtest/gtest.h>

#include <GL/glx.h>

#include "app/clsmaincontroller.h"
#include "common/glfixture.h"
#include "common/glreadback.h"
#include "common/glscenefixture.h"
#include "core/clsmatrix44f.h"
#include "glsl/clsshaderlibrary.h"
#include "misc/clsglobalobjects.h"
#include "mygl/clsglextention.h"
#include "mygl/clsglframebuffer.h"
#include "mygl/clsglrelease.h"
#include "mygl/clsgltexture.h"
#include "mygl/clsmeshbuilders.h"
#include "mygl/clsshadowmapctrl.h"
#include "sceneobj/dataviewer/clsdrawparticle.h"
#include "sceneobj/dataviewer/clsdrawparticlelargevbo.h"
#include "sceneobj/object/clsmaterialparticle.h"
#include "simdata/clsparticleforrender.h"

namespace {

constexpr int kSize = 64;
// The top view spans -4 .. 4: eight pixels per unit.
constexpr float kPixelsPerUnit = kSize / 8.0f;

struct P {
    float x, y, z, size;
    int material;
    float alpha = 1.0f;
    uint8_t flag = 0;
    int32_t id = 0;
};

using Rgb = std::array<float, 3>;

// Whether a name is a live buffer object (not among the loaded entry points).
bool IsBuffer(GLuint name) {
    static const auto isBuffer = reinterpret_cast<PFNGLISBUFFERPROC>(
        glXGetProcAddressARB(reinterpret_cast<const GLubyte*>("glIsBuffer")));
    return isBuffer(name) == GL_TRUE;
}

// A frame as the preparation leaves it: particles in the given order, each
// material's emission colour in the colour table, curve position 0.5.
std::unique_ptr<ParticleForRender_cls> MakeFrame(const std::vector<P>& ps, const std::vector<Rgb>& emission,
                                                 float sizeFactor = 0.0f) {
    auto f = std::make_unique<ParticleForRender_cls>();
    const bool values[3] = {false, false, false};
    const int64_t n = static_cast<int64_t>(ps.size());
    f->AllocFrameArrays(n, sizeFactor != 0.0f, false, values);
    const int materials = static_cast<int>(emission.size());
    for (int64_t i = 0; i < n; ++i) {
        const P& p = ps[static_cast<size_t>(i)];
        f->mpXYZ[3 * i] = p.x;
        f->mpXYZ[3 * i + 1] = p.y;
        f->mpXYZ[3 * i + 2] = p.z;
        f->mpSize[i] = p.size;
        if (sizeFactor != 0.0f) f->mpApparentSize[i] = sizeFactor;
        f->mpType[i] = static_cast<uint8_t>(p.material);
        f->mpWeight[i] = p.alpha;
        f->mpMatFlag[i] = p.flag;
        f->mpID[i] = p.id;
        f->mpCurveU[i] = 0.5f;
        f->mpCurveV[i] = (static_cast<float>(p.material) + 0.5f) / static_cast<float>(materials) * 0.25f;
        f->mpSortPair[i].index = static_cast<int32_t>(i);
        f->mpSortPair[i].key = -p.z;
    }
    f->mColorTableMaterials = materials;
    f->mpColorTable.assign(static_cast<size_t>(materials) * 4 * 255 * 4, 0.0f);
    for (int m = 0; m < materials; ++m)
        for (int k = 0; k < 255; ++k) {
            float* e = &f->mpColorTable[(static_cast<size_t>(m) * 255 + k) * 4];
            float* a = &f->mpColorTable[(static_cast<size_t>(3 * materials + m) * 255 + k) * 4];
            for (int c = 0; c < 3; ++c)
                e[c] = emission[static_cast<size_t>(m)][static_cast<size_t>(c)];
            e[3] = 1.0f;
            a[3] = 1.0f; // the alpha of a material travels in its ambient row
        }
    ++f->mColorTableVersion;
    f->mDataVersion = 1;
    f->mSortVersion = 1;
    for (wxString& t : f->mTexturePath)
        t = "None";
    return f;
}

enum class Kind { Points, Billboards, Spheres };

// Point sprites are dots of size x size factor pixels; billboards and spheres
// have a radius of size scene units. A size factor of twice the pixels per
// unit makes a point as wide as the others, so that one expectation holds
// for every kind (0: the frame has no size factors).
float PointsLikeOthers(Kind kind, float sizeFactor = 0.0f) {
    if (kind != Kind::Points) return sizeFactor;
    return 2.0f * kPixelsPerUnit * (sizeFactor != 0.0f ? sizeFactor : 1.0f);
}

class ParticleDrawTest : public glfixture::GLSceneTest {
protected:
    void SetUp() override {
        GLSceneTest::SetUp();
        for (int s = 0; s < kParticleMaterialSlots; ++s)
            slots[s] = nullptr;
    }
    void TearDown() override {
        drawer.reset();
        large.reset();
        for (ParticleForRender_cls* f : frames)
            if (f->mColorTexture != 0) {
                const GLuint t = f->mColorTexture;
                glDeleteTextures(1, &t);
            }
        frames.clear();
        materials.clear();
        glDisable(GL_CULL_FACE);
        glDepthMask(GL_TRUE);
        GLSceneTest::TearDown();
    }

    ParticleForRender_cls& Keep(std::unique_ptr<ParticleForRender_cls> f) {
        UploadParticleColorTable(*f);
        frames.push_back(f.get());
        owned.push_back(std::move(f));
        return *owned.back();
    }

    // Material slot s with the given kind ("BaseType=") and sphere shader.
    void SetMaterial(int s, int baseType, int sphereShader = 1) {
        materials.push_back(
            std::make_unique<MaterialParticle_cls>("Material." + std::to_string(s), "Particles"));
        materials.back()->mBaseType.SetInt(baseType);
        materials.back()->mShaderTypeSphere.SetInt(sphereShader);
        slots[s] = materials.back().get();
    }

    // Draws into a fresh target with depth testing and returns its pixels.
    std::vector<unsigned char> Render(const std::function<void()>& draw, bool depthTexture = false,
                                      GLFrameBuffer** keep = nullptr) {
        auto target = std::make_unique<GLFrameBuffer>(kSize, kSize, nullptr, "");
        EXPECT_TRUE(target->MakeFBO(true, depthTexture));
        std::vector<unsigned char> px = glfixture::RenderAndRead(*target, [&] {
            glfixture::LookDownZ();
            glEnable(GL_DEPTH_TEST);
            glClear(GL_DEPTH_BUFFER_BIT);
            draw();
            glDepthMask(GL_TRUE);
            glDisable(GL_CULL_FACE);
            glDisable(GL_BLEND);
            glDisable(GL_DEPTH_TEST);
            glDisable(GL_POINT_SPRITE);
            glDisable(GL_VERTEX_PROGRAM_POINT_SIZE);
        });
        if (keep) {
            *keep = target.release();
        }
        return px;
    }

    void Draw(Kind kind, DrawParticle& d, const ParticleForRender_cls& f, int light = 0, int dissolve = 0) {
        Matrix44f_cls identity;
        switch (kind) {
        case Kind::Points:
            d.DrawPoints(f, light, 0, dissolve);
            break;
        case Kind::Billboards:
            d.DrawBillboards(f, light, 0, dissolve, false, identity, identity, identity, true, false, 0, 0);
            break;
        case Kind::Spheres:
            d.DrawSphere(f, light, 0, dissolve, 2, false, slots);
            break;
        }
    }

    std::vector<unsigned char> RenderWhole(Kind kind, const ParticleForRender_cls& f, bool twoPass = false) {
        if (!drawer) drawer = std::make_unique<DrawParticle>();
        return Render([&] {
            if (kind != Kind::Spheres) drawer->SetVBOBuffer(f, twoPass);
            Draw(kind, *drawer, f);
        });
    }

    std::vector<unsigned char> RenderChunked(Kind kind, const ParticleForRender_cls& f, int32_t chunk,
                                             bool twoPass = false) {
        if (!large) large = std::make_unique<DrawParticleLargeVBO_cls>();
        return Render([&] {
            large->DrawChunks(
                f, chunk, twoPass, [&] { Draw(kind, *large, f); }, nullptr);
        });
    }

    static std::array<int, 3> Pixel(const std::vector<unsigned char>& px, float x, float y) {
        const int ix = static_cast<int>((x + 4.0f) * kPixelsPerUnit);
        const int iy = static_cast<int>((y + 4.0f) * kPixelsPerUnit);
        const size_t o = (static_cast<size_t>(iy) * kSize + static_cast<size_t>(ix)) * 4;
        return {px[o], px[o + 1], px[o + 2]};
    }
    // Width in pixels of the lit run through (x, y) along the row.
    static int RunWidth(const std::vector<unsigned char>& px, float x, float y) {
        const int iy = static_cast<int>((y + 4.0f) * kPixelsPerUnit);
        const int ix = static_cast<int>((x + 4.0f) * kPixelsPerUnit);
        auto lit = [&](int c) {
            const size_t o = (static_cast<size_t>(iy) * kSize + static_cast<size_t>(c)) * 4;
            return px[o] + px[o + 1] + px[o + 2] > 30;
        };
        if (!lit(ix)) return 0;
        int a = ix, b = ix;
        while (a > 0 && lit(a - 1))
            --a;
        while (b < kSize - 1 && lit(b + 1))
            ++b;
        return b - a + 1;
    }

    // The same drawing with the context's instanced draws hidden, so that
    // spheres go one by one under the modelview.
    std::vector<unsigned char> RenderWithoutInstances(const std::function<void()>& draw) {
        const auto divisor = pglVertexAttribDivisor;
        pglVertexAttribDivisor = nullptr;
        std::vector<unsigned char> px = Render(draw);
        pglVertexAttribDivisor = divisor;
        return px;
    }
    // The drawing looks as with the spheres drawn one by one: a pixel that
    // differs by more than a rounding step lies beside an outline, few do,
    // and more than minLit pixels are lit at all.
    void ExpectAsDrawnOneByOne(const std::function<void()>& draw, int minLit) {
        const std::vector<unsigned char> together = Render(draw);
        const std::vector<unsigned char> oneByOne = RenderWithoutInstances(draw);
        int lit = 0, beside = 0;
        for (int y = 0; y < kSize; ++y)
            for (int x = 0; x < kSize; ++x) {
                const size_t o = (static_cast<size_t>(y) * kSize + static_cast<size_t>(x)) * 4;
                const int diff = ChannelDiff(together, oneByOne, x, y);
                if (oneByOne[o] + oneByOne[o + 1] + oneByOne[o + 2] > 0) ++lit;
                if (diff <= 12) continue;
                ASSERT_TRUE(BesideOutline(oneByOne, x, y))
                    << "pixel " << x << ", " << y << " differs by " << diff;
                ++beside;
            }
        EXPECT_GT(lit, minLit) << "the scene is drawn at all";
        EXPECT_LE(beside, kSize * kSize / 50);
        EXPECT_EQ(glGetError(), static_cast<GLenum>(GL_NO_ERROR));
    }
    // Gives each material a diffuse and a specular row besides its emission,
    // so that lighting shows the surface's normals.
    static std::unique_ptr<ParticleForRender_cls> WithLitRows(std::unique_ptr<ParticleForRender_cls> f) {
        const size_t materials = static_cast<size_t>(f->mColorTableMaterials);
        for (size_t m = 0; m < materials; ++m)
            for (size_t k = 0; k < 255; ++k) {
                float* e = &f->mpColorTable[(m * 255 + k) * 4];
                float* d = &f->mpColorTable[((materials + m) * 255 + k) * 4];
                float* sp = &f->mpColorTable[((2 * materials + m) * 255 + k) * 4];
                for (int c = 0; c < 3; ++c) {
                    d[c] = 0.7f * e[c];
                    e[c] *= 0.2f;
                    sp[c] = 0.5f;
                }
            }
        ++f->mColorTableVersion;
        return f;
    }
    // The largest difference of a colour channel at pixel (x, y) of two pictures.
    static int ChannelDiff(const std::vector<unsigned char>& a, const std::vector<unsigned char>& b, int x,
                           int y) {
        const size_t o = (static_cast<size_t>(y) * kSize + static_cast<size_t>(x)) * 4;
        int diff = 0;
        for (size_t ch = 0; ch < 3; ++ch)
            diff = std::max(diff, std::abs(a[o + ch] - b[o + ch]));
        return diff;
    }
    // Light 0 back at its default direction, for the tests that follow.
    static void RestoreLight0() {
        const GLfloat defaultPosition[4] = {0.0f, 0.0f, 1.0f, 0.0f};
        glPushMatrix();
        glLoadIdentity();
        glLightfv(GL_LIGHT0, GL_POSITION, defaultPosition);
        glPopMatrix();
    }
    // Whether a pixel lies next to a steep step in the image.
    static bool BesideOutline(const std::vector<unsigned char>& px, int x, int y) {
        for (int dy = -1; dy <= 1; ++dy)
            for (int dx = -1; dx <= 1; ++dx) {
                const int nx = x + dx, ny = y + dy;
                if (nx < 0 || ny < 0 || nx >= kSize || ny >= kSize) return true;
                for (int ex = -1; ex <= 1; ++ex)
                    for (int ey = -1; ey <= 1; ++ey) {
                        const int mx = nx + ex, my = ny + ey;
                        if (mx < 0 || my < 0 || mx >= kSize || my >= kSize) continue;
                        const size_t a = (static_cast<size_t>(ny) * kSize + static_cast<size_t>(nx)) * 4;
                        const size_t b = (static_cast<size_t>(my) * kSize + static_cast<size_t>(mx)) * 4;
                        for (size_t ch = 0; ch < 3; ++ch)
                            if (std::abs(px[a + ch] - px[b + ch]) > 40) return true;
                    }
            }
        return false;
    }

    std::unique_ptr<DrawParticle> drawer;
    std::unique_ptr<DrawParticleLargeVBO_cls> large;
    std::vector<std::unique_ptr<ParticleForRender_cls>> owned;
    std::vector<ParticleForRender_cls*> frames;
    std::vector<std::unique_ptr<MaterialParticle_cls>> materials;
    const MaterialParticle_cls* slots[kParticleMaterialSlots] = {};
};

const Rgb kRed{1.0f, 0.0f, 0.0f};
const Rgb kGreen{0.0f, 1.0f, 0.0f};
const Rgb kBlue{0.0f, 0.0f, 1.0f};

void ExpectColour(const std::array<int, 3>& got, const Rgb& want, const char* where) {
    for (size_t c = 0; c < 3; ++c)
        EXPECT_NEAR(got[c], static_cast<int>(want[c] * 255.0f), 8) << where << " channel " << c;
}

// Each kind puts every particle at its projected place, in its material's
// colour, as wide as its size, and leaves the rest of the image alone.
TEST_F(ParticleDrawTest, EachKindDrawsAtProjectedPlacesInMaterialColoursAndSizes) {
    SetMaterial(0, 2);
    SetMaterial(1, 2);
    SetMaterial(2, 2);
    struct Case {
        Kind kind;
        const char* name;
    };
    const Case cases[] = {
        {Kind::Points, "points"}, {Kind::Billboards, "billboards"}, {Kind::Spheres, "spheres"}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        drawer.reset();
        ParticleForRender_cls& f = Keep(MakeFrame({{-2.0f, -2.0f, 0, 0.25f, 0},
                                                   {1.0f, 2.0f, 0, 0.5f, 1},
                                                   {2.0f, -2.0f, 0, 1.0f, 2},
                                                   {0, 0, 0, 1.0f, 0, 0.0f}},
                                                  {kRed, kGreen, kBlue}, PointsLikeOthers(c.kind)));
        const std::vector<unsigned char> px = RenderWhole(c.kind, f);
        ExpectColour(Pixel(px, -2.0f, -2.0f), kRed, "first");
        ExpectColour(Pixel(px, 1.0f, 2.0f), kGreen, "second");
        ExpectColour(Pixel(px, 2.0f, -2.0f), kBlue, "third");
        ExpectColour(Pixel(px, 0.0f, 0.0f), {0, 0, 0}, "hidden particle");
        ExpectColour(Pixel(px, -3.0f, 3.0f), {0, 0, 0}, "background");
        // 2 x size x 8 pixels across.
        EXPECT_NEAR(RunWidth(px, -2.0f, -2.0f), 4, 1);
        EXPECT_NEAR(RunWidth(px, 1.0f, 2.0f), 8, 1);
        EXPECT_NEAR(RunWidth(px, 2.0f, -2.0f), 16, 1);
        EXPECT_EQ(glGetError(), static_cast<GLenum>(GL_NO_ERROR));
    }
}

// The size factor scales every kind: the uploads multiply it in, spheres
// apply it per particle.
TEST_F(ParticleDrawTest, SizeFactorScalesEveryKind) {
    SetMaterial(0, 2);
    for (Kind kind : {Kind::Points, Kind::Billboards, Kind::Spheres}) {
        drawer.reset();
        ParticleForRender_cls& f =
            Keep(MakeFrame({{0, 0, 0, 0.25f, 0}}, {kRed}, PointsLikeOthers(kind, 3.0f)));
        EXPECT_NEAR(RunWidth(RenderWhole(kind, f), 0, 0), 12, 1) << static_cast<int>(kind);
    }
}

// Mixed drawing draws each material by its kind: a plain point sprite is
// square, a billboard round, a sphere takes the size factor that the two
// others leave out; an empty slot draws with the default material (a point)
// instead of failing.
TEST_F(ParticleDrawTest, MixedFrameDrawsEachMaterialItsOwnWay) {
    SetMaterial(0, 0);
    SetMaterial(1, 1);
    SetMaterial(2, 2);
    // Slot 3 stays empty.
    // The point sprites' sizes are pixels (8), the others' scene units.
    ParticleForRender_cls& f = Keep(MakeFrame({{-2, 2, 0, 8.0f, 0, 1.0f, 128},
                                               {2, 2, 0, 0.5f, 1},
                                               {-2, -2, 0, 0.5f, 2},
                                               {2, -2, 0, 8.0f, 3, 1.0f, 128}},
                                              {kRed, kGreen, kBlue, kRed}, 2.0f));
    DrawParticle d;
    Matrix44f_cls identity;
    const std::vector<unsigned char> px =
        Render([&] { d.DrawMixed(f, 0, 0, 0, 2, false, slots, identity, identity, identity, true); });
    ExpectColour(Pixel(px, -2, 2), kRed, "point");
    ExpectColour(Pixel(px, 2, 2), kGreen, "billboard");
    ExpectColour(Pixel(px, -2, -2), kBlue, "sphere");
    ExpectColour(Pixel(px, 2, -2), kRed, "empty slot");
    EXPECT_NEAR(RunWidth(px, -2, 2), 8, 1);
    EXPECT_NEAR(RunWidth(px, 2, 2), 8, 1);
    EXPECT_NEAR(RunWidth(px, -2, -2), 16, 1);
    // Corners of the sprite's square: filled for the plain point, empty for
    // the round billboard.
    ExpectColour(Pixel(px, -2.0f - 0.4f, 2.0f + 0.4f), kRed, "point corner");
    ExpectColour(Pixel(px, 2.0f - 0.4f, 2.0f + 0.4f), {0, 0, 0}, "billboard corner");
    EXPECT_EQ(glGetError(), static_cast<GLenum>(GL_NO_ERROR));
}

// A grid of particles, some hidden, some in the second pass, none
// overlapping: every chunk length gives the image of the whole frame.
TEST_F(ParticleDrawTest, ChunkedFrameDrawsTheImageOfTheWholeFrame) {
    std::vector<P> ps;
    uint32_t seed = 7;
    for (int gy = 0; gy < 14; ++gy)
        for (int gx = 0; gx < 14; ++gx) {
            seed = seed * 1664525u + 1013904223u;
            P p{-3.5f + 0.5f * gx, -3.5f + 0.5f * gy, static_cast<float>(seed % 5) * 0.1f, 0.15f,
                static_cast<int>(seed >> 8) % 3};
            if (seed % 7 == 0) p.alpha = 0.0f;
            p.flag = static_cast<uint8_t>((seed >> 12) & 1);
            p.id = static_cast<int32_t>(seed >> 4);
            ps.push_back(p);
        }
    struct Case {
        Kind kind;
        int32_t chunk;
        bool twoPass;
    };
    // 3: quarters 0 to 2 are empty; 37: a short last chunk; 1000: one chunk.
    const Case cases[] = {{Kind::Points, 3, false},       {Kind::Points, 37, false},
                          {Kind::Points, 1000, false},    {Kind::Points, 37, true},
                          {Kind::Billboards, 3, false},   {Kind::Billboards, 37, false},
                          {Kind::Billboards, 1000, false}};
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::Message()
                     << static_cast<int>(c.kind) << " chunk " << c.chunk << " two-pass " << c.twoPass);
        drawer.reset();
        large.reset();
        ParticleForRender_cls& f = Keep(MakeFrame(ps, {kRed, kGreen, kBlue}, PointsLikeOthers(c.kind)));
        const std::vector<unsigned char> whole = RenderWhole(c.kind, f, c.twoPass);
        const std::vector<unsigned char> chunked = RenderChunked(c.kind, f, c.chunk, c.twoPass);
        EXPECT_GT(std::count(whole.begin(), whole.end(), 255), 200);
        EXPECT_TRUE(whole == chunked);
        EXPECT_EQ(large->GetCapacity(), 0) << "host arrays freed after the frame";
        EXPECT_EQ(glGetError(), static_cast<GLenum>(GL_NO_ERROR));
    }
}

// Five chunks, three of them cached: from the second frame on the cached
// chunks are not prepared again and the image stays the same, also when the
// first chunk has hidden particles and the last computed one has none (the
// copies of a restored chunk follow its own visibility, not the last one's).
// Turning reuse off and destroying the drawer delete the cached buffers.
TEST_F(ParticleDrawTest, ReuseDrawsTheSameImageFromCachedChunks) {
    std::vector<P> ps;
    for (int i = 0; i < 40; ++i) {
        P p{-3.5f + 0.8f * static_cast<float>(i % 10), -3.5f + 0.8f * static_cast<float>(i / 10), 0, 0.2f,
            i % 3};
        if (i < 8 && i % 3 == 1) p.alpha = 0.0f; // hidden ones in chunk 0 only
        ps.push_back(p);
    }
    ParticleForRender_cls& f = Keep(MakeFrame(ps, {kRed, kGreen, kBlue}, PointsLikeOthers(Kind::Points)));
    large = std::make_unique<DrawParticleLargeVBO_cls>();
    large->SetReuse(true);
    large->SetCacheCapacity(3);
    const std::vector<unsigned char> first = RenderChunked(Kind::Points, f, 8);
    GLuint cached[3];
    for (int c = 0; c < 3; ++c) {
        cached[c] = large->GetCachedPositionBuffer(c);
        EXPECT_NE(cached[c], 0u) << c;
    }
    EXPECT_EQ(large->GetCachedPositionBuffer(3), 0u);

    std::vector<unsigned char> second;
    {
        glfixture::LogCapture log;
        second = RenderChunked(Kind::Points, f, 8);
        for (const char* line : {"Reuse MNumNext=", "Reuse", "Skip Prepare ST", "Skip SetST"})
            EXPECT_EQ(std::count_if(log.lines.begin(), log.lines.end(),
                                    [&](const wxString& l) { return l.StartsWith(line); }) >= 3,
                      true)
                << line;
        EXPECT_FALSE(log.Contains("Num:0,"));
        EXPECT_FALSE(log.Contains("Num:2,"));
        EXPECT_TRUE(log.Contains("Num:3,"));
        EXPECT_TRUE(log.Contains("Num:4,"));
    }
    EXPECT_TRUE(first == second);

    large->SetReuse(false);
    for (int c = 0; c < 3; ++c) {
        EXPECT_EQ(large->GetCachedPositionBuffer(c), 0u);
        EXPECT_FALSE(IsBuffer(cached[c])) << c;
    }
    {
        glfixture::LogCapture log;
        EXPECT_TRUE(RenderChunked(Kind::Points, f, 8) == first);
        EXPECT_FALSE(log.Contains("Reuse"));
    }
    large->SetReuse(true);
    RenderChunked(Kind::Points, f, 8);
    const GLuint again = large->GetCachedPositionBuffer(0);
    ASSERT_NE(again, 0u);
    large.reset();
    EXPECT_FALSE(IsBuffer(again));
    EXPECT_EQ(glGetError(), static_cast<GLenum>(GL_NO_ERROR));
}

// Uploads follow the frame: unchanged revisions upload nothing, a colour
// revision replaces only the colour and element buffers, a data revision or a
// new frame object everything; hidden particles stay out of the element list
// while particles of size 0 stay in.
TEST_F(ParticleDrawTest, UploadsFollowTheFrameRevisions) {
    ParticleForRender_cls& f =
        Keep(MakeFrame({{0, 0, 0, 0.5f, 0}, {1, 0, 0, 0.0f, 0}, {2, 0, 0, 0.5f, 0, 0.0f}}, {kRed}));
    DrawParticle d;
    d.SetVBOBuffer(f, false);
    EXPECT_EQ(d.mNumElement[0], 2);
    const GLuint pos = d.GetPositionBuffer();
    const GLuint elements = d.GetElementBuffer(0);
    d.SetVBOBuffer(f, false);
    EXPECT_EQ(d.GetPositionBuffer(), pos);
    EXPECT_EQ(d.GetElementBuffer(0), elements);
    ++f.mSortVersion;
    f.mpWeight[2] = 1.0f;
    d.SetVBOBuffer(f, false);
    EXPECT_EQ(d.GetPositionBuffer(), pos);
    EXPECT_NE(d.GetElementBuffer(0), elements);
    EXPECT_EQ(d.mNumElement[0], 3);
    ++f.mDataVersion;
    d.SetVBOBuffer(f, false);
    EXPECT_NE(d.GetPositionBuffer(), pos);
    const GLuint pos2 = d.GetPositionBuffer();
    ParticleForRender_cls& other = Keep(MakeFrame({{0, 0, 0, 0.5f, 0}}, {kRed}));
    other.mDataVersion = f.mDataVersion;
    other.mSortVersion = f.mSortVersion;
    d.SetVBOBuffer(other, true);
    EXPECT_NE(d.GetPositionBuffer(), pos2);
    EXPECT_EQ(d.mNumElement[0], 1);
    EXPECT_NE(d.GetElementBuffer(1), 0u);
    ++other.mSortVersion;
    d.SetVBOBuffer(other, false);
    EXPECT_EQ(d.GetElementBuffer(1), 0u);
    d.DeleteBuffers();
    EXPECT_EQ(d.GetPositionBuffer(), 0u);
    EXPECT_EQ(glGetError(), static_cast<GLenum>(GL_NO_ERROR));
}

// Drawn from the light in the shadow-map pass, a particle cloud above the
// ground leaves its depth in the map, and the ground under it is in shadow.
TEST_F(ParticleDrawTest, ParticleCloudDarkensTheGroundInTheShadowMapPass) {
    SetMaterial(0, 2);
    std::vector<P> cloud;
    for (int gy = 0; gy < 4; ++gy)
        for (int gx = 0; gx < 4; ++gx)
            cloud.push_back({-0.75f + 0.5f * gx, -0.75f + 0.5f * gy, 3.0f, 0.3f, 0});
    const GLuint program = MakeShadowGroundProgram();
    for (Kind kind : {Kind::Points, Kind::Billboards, Kind::Spheres}) {
        SCOPED_TRACE(static_cast<int>(kind));
        drawer = std::make_unique<DrawParticle>();
        ParticleForRender_cls& f = Keep(MakeFrame(cloud, {kRed}, PointsLikeOthers(kind)));
        GLFrameBuffer* lightTarget = nullptr;
        Render(
            [&] {
                if (kind != Kind::Spheres) drawer->SetVBOBuffer(f, false);
                Draw(kind, *drawer, f, 0, 3);
            },
            true, &lightTarget);
        std::unique_ptr<GLFrameBuffer> light(lightTarget);
        GLTexture_cls slot;
        CopyDepthToShadowSlot(slot, *light, false, 0);
        ASSERT_NE(slot.GetName(), 0u);
        const std::vector<unsigned char> ground = Render([&] { DrawShadowGround(program, slot.GetName()); });
        EXPECT_NEAR(Pixel(ground, -0.75f, -0.75f)[0], 51, 4);
        EXPECT_NEAR(Pixel(ground, 0.25f, 0.75f)[0], 51, 4);
        EXPECT_NEAR(Pixel(ground, -3.0f, 3.0f)[0], 255, 4);
        EXPECT_NEAR(Pixel(ground, 3.0f, 0.0f)[0], 255, 4);
    }
    glDeleteProgram(program);
    EXPECT_EQ(glGetError(), static_cast<GLenum>(GL_NO_ERROR));
}

// Spheres drawn together (instances of the mesh, impostors where the mesh's
// facets are too small to show) look as they do drawn one by one under the
// modelview: lit, twisted, of many sizes, overlapping, half transparent, in
// each shading kind, under both projections. Pixels may differ by 12 levels;
// more only beside an outline (a step of more than 40 levels to a neighbour
// in the one-by-one image), and there in at most 2 % of the image.
TEST_F(ParticleDrawTest, SpheresDrawnTogetherLookAsDrawnOneByOne) {
    struct Case {
        const char* name;
        bool perspective;
        bool twist;
        int level;
        int shader[3]; // "ShaderTypeSphere=" of slots 0 to 2
        bool flat;
    };
    const Case cases[] = {
        {"phong, ortho, level 1: polyhedra stay meshes", false, true, 1, {1, 1, 1}, false},
        {"phong, perspective, level 2: all impostors", true, true, 2, {1, 1, 1}, false},
        {"toon and gouraud beside phong", true, false, 1, {2, 0, 1}, false},
        {"projected normals beside phong, level 0", false, true, 0, {3, 1, 1}, false},
        {"flat shading keeps its facets", false, true, 1, {1, 2, 1}, true},
    };
    std::vector<P> ps;
    for (int gy = 0; gy < 5; ++gy)
        for (int gx = 0; gx < 5; ++gx) {
            const int k = gy * 5 + gx;
            const float size = 0.06f + 0.09f * static_cast<float>(k % 7) * static_cast<float>(1 + k % 3);
            ps.push_back({-3.0f + 1.5f * static_cast<float>(gx), -3.0f + 1.5f * static_cast<float>(gy),
                          0.3f * static_cast<float>(k % 5) - 0.6f, size, k % 3, k % 4 == 0 ? 0.5f : 1.0f, 0,
                          k * 7919});
        }
    // Far apart in depth order so that their order matters for blending.
    std::sort(ps.begin(), ps.end(), [](const P& a, const P& b) { return a.z < b.z; });
    const GLfloat lightDir[4] = {0.3f, 0.5f, 1.0f, 0.0f};
    const GLfloat white[4] = {1.0f, 1.0f, 1.0f, 1.0f};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        materials.clear();
        for (int s = 0; s < 3; ++s) {
            SetMaterial(s, 2, c.shader[s]);
            materials.back()->mShaderFlat.SetInt(c.flat ? 1 : 0);
        }
        ParticleForRender_cls& f = Keep(WithLitRows(MakeFrame(ps, {kRed, kGreen, kBlue})));
        auto draw = [&] {
            if (c.perspective) {
                glMatrixMode(GL_PROJECTION);
                glLoadIdentity();
                glFrustum(-0.45, 0.45, -0.45, 0.45, 1.0, 30.0);
                glMatrixMode(GL_MODELVIEW);
            }
            glLightfv(GL_LIGHT0, GL_POSITION, lightDir);
            glLightfv(GL_LIGHT0, GL_DIFFUSE, white);
            glLightfv(GL_LIGHT0, GL_SPECULAR, white);
            if (c.perspective) glRotatef(10.0f, 1.0f, 0.0f, 0.0f);
            DrawParticle d;
            d.DrawSphere(f, 1, 0, 0, c.level, c.twist, slots);
        };
        ExpectAsDrawnOneByOne(draw, kSize * kSize / 8);
    }
    RestoreLight0();
}

// Sprites that fold a sphere's colour rows per sphere (untextured, lit by
// directions only) look as the meshes drawn one by one: under two coloured
// lights with ambient parts, with hidden, additive and half transparent
// spheres among them. The same bounds as above.
TEST_F(ParticleDrawTest, FoldedSpriteRowsLookAsDrawnOneByOne) {
    SetMaterial(0, 2, 1);
    SetMaterial(1, 2, 1);
    std::vector<P> ps;
    for (int gy = 0; gy < 5; ++gy)
        for (int gx = 0; gx < 5; ++gx) {
            const int k = gy * 5 + gx;
            const uint8_t flag = k % 5 == 1 ? 1 : k % 5 == 2 ? 8 : 0; // additive, hidden
            ps.push_back({-3.0f + 1.5f * static_cast<float>(gx), -3.0f + 1.5f * static_cast<float>(gy),
                          0.2f * static_cast<float>(k % 4), 0.35f + 0.1f * static_cast<float>(k % 3), k % 2,
                          k % 3 == 0 ? 0.5f : 1.0f, flag, k});
        }
    std::sort(ps.begin(), ps.end(), [](const P& a, const P& b) { return a.z < b.z; });
    ParticleForRender_cls& f = Keep(WithLitRows(MakeFrame(ps, {kRed, kGreen})));
    // Ambient rows of their own, for the lights' ambient parts to show.
    for (size_t k = 0; k < 2 * 255; ++k)
        for (int c = 0; c < 3; ++c)
            f.mpColorTable[(3 * 2 * 255 + k) * 4 + static_cast<size_t>(c)] =
                0.4f + 0.2f * static_cast<float>(c);
    ++f.mColorTableVersion;
    UploadParticleColorTable(f);
    const GLfloat dir0[4] = {0.3f, 0.5f, 1.0f, 0.0f}, dir1[4] = {-0.6f, -0.2f, 0.8f, 0.0f};
    const GLfloat white[4] = {1.0f, 1.0f, 1.0f, 1.0f}, amber[4] = {0.8f, 0.5f, 0.1f, 1.0f};
    const GLfloat dim[4] = {0.2f, 0.25f, 0.3f, 1.0f}, black[4] = {0.0f, 0.0f, 0.0f, 1.0f};
    auto draw = [&] {
        glMatrixMode(GL_PROJECTION);
        glLoadIdentity();
        glFrustum(-0.45, 0.45, -0.45, 0.45, 1.0, 30.0);
        glMatrixMode(GL_MODELVIEW);
        glLightfv(GL_LIGHT0, GL_POSITION, dir0);
        glLightfv(GL_LIGHT0, GL_DIFFUSE, white);
        glLightfv(GL_LIGHT0, GL_SPECULAR, white);
        glLightfv(GL_LIGHT0, GL_AMBIENT, dim);
        glLightfv(GL_LIGHT1, GL_POSITION, dir1);
        glLightfv(GL_LIGHT1, GL_DIFFUSE, amber);
        glLightfv(GL_LIGHT1, GL_SPECULAR, amber);
        glLightfv(GL_LIGHT1, GL_AMBIENT, dim);
        DrawParticle d;
        d.DrawSphere(f, 2, 0, 0, 2, false, slots);
    };
    ExpectAsDrawnOneByOne(draw, kSize * kSize / 16);
    const GLfloat z1[4] = {0.0f, 0.0f, 1.0f, 0.0f};
    glPushMatrix();
    glLoadIdentity();
    glLightfv(GL_LIGHT1, GL_POSITION, z1);
    glPopMatrix();
    glLightfv(GL_LIGHT0, GL_AMBIENT, black);
    glLightfv(GL_LIGHT1, GL_DIFFUSE, black);
    glLightfv(GL_LIGHT1, GL_SPECULAR, black);
    glLightfv(GL_LIGHT1, GL_AMBIENT, black);
    RestoreLight0();
}

// The sprite programs build at every light count the drawer passes (0 to 8):
// a program that does not build leaves the spheres to their meshes. With
// eight directional lights the untextured Phong sprite once indexed the
// seven receive flags with the constant 7, which does not compile.
TEST_F(ParticleDrawTest, SpritePhongProgramsBuildForEveryLightCount) {
    ShaderLibrary& lib = *gShaderLibrary;
    for (const bool untextured : {true, false})
        for (int lights = 0; lights <= 8; ++lights) {
            SpherePhongParams p{};
            p.lightNumber = lights;
            p.untextured = untextured;
            p.impostor = true;
            p.flat = false;
            lib.UseSpherePhong(&p);
            EXPECT_NE(lib.GetCurrentProgram(), 0u) << lights << " lights, untextured " << untextured;
            lib.Unbind();
        }
}

// Spheres across the edge of the view show their part inside it as when
// drawn one by one, and spheres wholly outside show nothing; under the
// perspective they are point sprites, whose centres lie outside the view.
TEST_F(ParticleDrawTest, SpheresAcrossTheEdgeOfTheViewLookAsDrawnOneByOne) {
    SetMaterial(0, 2, 1);
    // At z = 0 the view below spans -4.5 .. 4.5; radius 0.8 is about six pixels.
    const float edge = 4.5f, out = edge + 0.25f;
    std::vector<P> ps = {{-out, 1.0f, 0.0f, 0.8f, 0}, {out, -1.0f, 0.0f, 0.8f, 0},
                         {1.5f, -out, 0.0f, 0.8f, 0}, {-1.5f, out, 0.0f, 0.8f, 0},
                         {out, out, 0.0f, 0.8f, 0},   {-edge - 1.5f, -2.5f, 0.0f, 0.3f, 0}};
    ParticleForRender_cls& f = Keep(WithLitRows(MakeFrame(ps, {kRed})));
    const GLfloat lightDir[4] = {0.3f, 0.5f, 1.0f, 0.0f};
    const GLfloat white[4] = {1.0f, 1.0f, 1.0f, 1.0f};
    auto draw = [&] {
        glMatrixMode(GL_PROJECTION);
        glLoadIdentity();
        glFrustum(-0.45, 0.45, -0.45, 0.45, 1.0, 30.0);
        glMatrixMode(GL_MODELVIEW);
        glLightfv(GL_LIGHT0, GL_POSITION, lightDir);
        glLightfv(GL_LIGHT0, GL_DIFFUSE, white);
        DrawParticle d;
        d.DrawSphere(f, 1, 0, 0, 2, false, slots);
    };
    const std::vector<unsigned char> together = Render(draw);
    const std::vector<unsigned char> oneByOne = RenderWithoutInstances(draw);
    auto lit = [](const std::vector<unsigned char>& px, int x, int y) {
        const size_t o = (static_cast<size_t>(y) * kSize + static_cast<size_t>(x)) * 4;
        return px[o] + px[o + 1] + px[o + 2] > 30;
    };
    // Two pixels in from the edge beside each sphere across it.
    const int near = 2, far = kSize - 1 - near;
    auto column = [edge](float u) { return static_cast<int>((u + edge) * kSize / (2.0f * edge)); };
    const int inside[5][2] = {
        {near, column(1.0f)}, {far, column(-1.0f)}, {column(1.5f), near}, {column(-1.5f), far}, {far, far}};
    for (const auto& at : inside) {
        EXPECT_TRUE(lit(oneByOne, at[0], at[1])) << at[0] << ", " << at[1];
        EXPECT_TRUE(lit(together, at[0], at[1])) << at[0] << ", " << at[1];
    }
    int differing = 0;
    for (int y = 0; y < kSize; ++y)
        for (int x = 0; x < kSize; ++x)
            if (ChannelDiff(together, oneByOne, x, y) > 12) ++differing;
    // Outline pixels only: a few per sphere.
    EXPECT_LE(differing, 5 * 8) << "pixels differing by more than 12 levels";
    RestoreLight0();
    EXPECT_EQ(glGetError(), static_cast<GLenum>(GL_NO_ERROR));
}

// Spheres that all come out opaque cover what lies behind them; one that is
// additive, or whose filter alpha or colour-table alpha is below 1, still
// blends with it.
TEST_F(ParticleDrawTest, SpheresBlendWithWhatLiesBehindUnlessOpaque) {
    struct Case {
        const char* what;
        float alpha;
        uint8_t flag;
        float rowAlpha;
        Rgb want;
    };
    const Case cases[] = {
        {"opaque", 1.0f, 0, 1.0f, {1.0f, 0.0f, 0.0f}},
        {"additive", 1.0f, 1, 1.0f, {1.0f, 1.0f, 0.0f}},
        {"half filter alpha", 0.5f, 0, 1.0f, {0.5f, 0.5f, 0.0f}},
        {"half alpha in the table", 1.0f, 0, 0.5f, {0.5f, 0.5f, 0.0f}},
    };
    SetMaterial(0, 2, 1);
    SetMaterial(1, 2, 1);
    for (const Case& c : cases) {
        // A green sphere behind, drawn first, and a red one in front.
        std::unique_ptr<ParticleForRender_cls> made = MakeFrame(
            {{0.0f, 0.0f, -1.0f, 2.0f, 1}, {0.0f, 0.0f, 1.0f, 1.0f, 0, c.alpha, c.flag}}, {kRed, kGreen});
        for (size_t k = 0; k < 255; ++k)
            made->mpColorTable[((3 * 2 + 0) * 255 + k) * 4 + 3] = c.rowAlpha;
        ++made->mColorTableVersion;
        ParticleForRender_cls& f = Keep(std::move(made));
        DrawParticle d;
        const std::vector<unsigned char> px = Render([&] { d.DrawSphere(f, 0, 0, 0, 2, false, slots); });
        ExpectColour(Pixel(px, 0.0f, 0.0f), c.want, c.what);
        ExpectColour(Pixel(px, 1.5f, 0.0f), kGreen, c.what);
    }
    EXPECT_EQ(glGetError(), static_cast<GLenum>(GL_NO_ERROR));
}

// A drawer keeps its instance buffer from frame to frame: a frame drawn after
// a larger one, or after a smaller one, looks as when drawn by a new drawer.
TEST_F(ParticleDrawTest, SpheresDrawnAfterAnotherFrameLookAsDrawnAlone) {
    struct Case {
        const char* what;
        int before; // spheres of the frame drawn first by the same drawer
    };
    const Case cases[] = {{"after a larger frame", 40}, {"after a smaller frame", 3}};
    auto frameOf = [](int n, float shift) {
        std::vector<P> ps;
        for (int k = 0; k < n; ++k)
            ps.push_back({-3.0f + 0.8f * static_cast<float>(k % 8) + shift,
                          -3.0f + 0.8f * static_cast<float>(k / 8) + shift, 0.1f * static_cast<float>(k % 3),
                          0.2f + 0.05f * static_cast<float>(k % 4), k % 3, 1.0f, 0, k});
        return ps;
    };
    for (int s = 0; s < 3; ++s)
        SetMaterial(s, 2, 1);
    ParticleForRender_cls& shown = Keep(WithLitRows(MakeFrame(frameOf(12, 0.3f), {kRed, kGreen, kBlue})));
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        ParticleForRender_cls& first =
            Keep(WithLitRows(MakeFrame(frameOf(c.before, 0.0f), {kRed, kGreen, kBlue})));
        DrawParticle kept;
        Render([&] { kept.DrawSphere(first, 1, 0, 0, 2, false, slots); });
        const std::vector<unsigned char> again =
            Render([&] { kept.DrawSphere(shown, 1, 0, 0, 2, false, slots); });
        DrawParticle fresh;
        const std::vector<unsigned char> alone =
            Render([&] { fresh.DrawSphere(shown, 1, 0, 0, 2, false, slots); });
        int lit = 0;
        for (size_t o = 0; o < alone.size(); o += 4)
            if (alone[o] + alone[o + 1] + alone[o + 2] > 0) ++lit;
        EXPECT_GT(lit, 100) << "the spheres are drawn at all";
        EXPECT_TRUE(again == alone);
    }
    EXPECT_EQ(glGetError(), static_cast<GLenum>(GL_NO_ERROR));
}

// A drawer that draws the same particles again under the same view reuses
// what it sent before; any change of the particles, the view or the shading
// still shows exactly as a new drawer draws it.
TEST_F(ParticleDrawTest, SpheresDrawnAgainFollowEveryChange) {
    std::vector<P> ps;
    for (int k = 0; k < 24; ++k)
        ps.push_back({-3.0f + 1.1f * static_cast<float>(k % 6), -2.5f + 1.4f * static_cast<float>(k / 6),
                      0.2f * static_cast<float>(k % 3), 0.15f + 0.1f * static_cast<float>(k % 4), k % 2,
                      k % 5 == 0 ? 0.5f : 1.0f, 0, k * 31});
    const GLfloat lightDir[4] = {0.3f, 0.5f, 1.0f, 0.0f};
    const GLfloat white[4] = {1.0f, 1.0f, 1.0f, 1.0f};
    float turn = 10.0f;
    bool twist = false;
    auto draw = [&](DrawParticle& d, const ParticleForRender_cls& f) {
        glMatrixMode(GL_PROJECTION);
        glLoadIdentity();
        glFrustum(-0.45, 0.45, -0.45, 0.45, 1.0, 30.0);
        glMatrixMode(GL_MODELVIEW);
        glLightfv(GL_LIGHT0, GL_POSITION, lightDir);
        glLightfv(GL_LIGHT0, GL_DIFFUSE, white);
        glLightfv(GL_LIGHT0, GL_SPECULAR, white);
        glRotatef(turn, 1.0f, 0.0f, 0.0f);
        d.DrawSphere(f, 1, 0, 0, 2, twist, slots);
    };
    struct Case {
        const char* what;
        std::function<void(ParticleForRender_cls&)> change;
        bool shows; // whether the change is visible
    };
    const Case cases[] = {
        {"nothing", [](ParticleForRender_cls&) {}, false},
        {"the view turns", [&](ParticleForRender_cls&) { turn = 25.0f; }, true},
        {"a particle moves",
         [](ParticleForRender_cls& f) {
             f.mpXYZ[3 * 7] += 0.6f;
             ++f.mDataVersion;
         },
         true},
        {"a particle grows",
         [](ParticleForRender_cls& f) {
             f.mpSize[9] *= 2.0f;
             ++f.mDataVersion;
         },
         true},
        {"colours are mapped anew",
         [](ParticleForRender_cls& f) {
             // Every particle takes the colour rows of the other material.
             const float rows[2] = {f.mpCurveV[0], f.mpCurveV[1]};
             for (int32_t i = 0; i < f.mNum; ++i)
                 f.mpCurveV[i] = rows[(i + 1) % 2];
             ++f.mSortVersion;
         },
         true},
        {"the colour table is edited",
         [](ParticleForRender_cls& f) {
             // The first material's base and diffuse rows turn blue.
             const size_t materials = static_cast<size_t>(f.mColorTableMaterials);
             for (size_t block = 0; block < 2; ++block)
                 for (size_t k = 0; k < 255; ++k) {
                     float* e = &f.mpColorTable[(block * materials * 255 + k) * 4];
                     e[0] = e[1] = 0.0f;
                     e[2] = block == 0 ? 0.2f : 0.7f;
                 }
             ++f.mColorTableVersion;
             UploadParticleColorTable(f);
         },
         true},
        {"the spheres twist", [&](ParticleForRender_cls&) { twist = true; }, false},
        {"a material turns to toon shading", [&](ParticleForRender_cls&) { SetMaterial(1, 2, 2); }, true},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        materials.clear();
        SetMaterial(0, 2, 1);
        SetMaterial(1, 2, 1);
        turn = 10.0f;
        twist = false;
        ParticleForRender_cls& f = Keep(WithLitRows(MakeFrame(ps, {kRed, kGreen})));
        DrawParticle kept;
        const std::vector<unsigned char> first = Render([&] { draw(kept, f); });
        c.change(f);
        const std::vector<unsigned char> again = Render([&] { draw(kept, f); });
        DrawParticle fresh;
        const std::vector<unsigned char> alone = Render([&] { draw(fresh, f); });
        int lit = 0;
        for (size_t o = 0; o < alone.size(); o += 4)
            if (alone[o] + alone[o + 1] + alone[o + 2] > 0) ++lit;
        EXPECT_GT(lit, 100) << "the spheres are drawn at all";
        EXPECT_TRUE(again == alone) << "the drawer drew what it drew before the change";
        EXPECT_EQ(first != alone, c.shows);
    }
    RestoreLight0();
    EXPECT_EQ(glGetError(), static_cast<GLenum>(GL_NO_ERROR));
}

// Spheres take the fog of each pass, whatever the same drawer drew before:
// none, a linear fog that ends before them (all fog colour), none again.
TEST_F(ParticleDrawTest, SpheresTakeTheFogOfEachPass) {
    SetMaterial(0, 2, 1);
    ParticleForRender_cls& f = Keep(MakeFrame({{0.0f, 0.0f, 0.0f, 1.0f, 0}}, {kRed}));
    ShaderLibrary& lib = *gShaderLibrary;
    const float noObjectColour[3] = {0.0f, 0.0f, 0.0f};
    const GLfloat fogColour[4] = {0.0f, 0.0f, 1.0f, 1.0f};
    const GLfloat noColour[4] = {0.0f, 0.0f, 0.0f, 0.0f};
    glFogfv(GL_FOG_COLOR, fogColour);
    glFogf(GL_FOG_START, 0.0f);
    glFogf(GL_FOG_END, 0.001f);
    struct Case {
        const char* what;
        int fogMode;
        Rgb want;
    };
    const Case cases[] = {{"no fog", 0, kRed}, {"linear fog", 3, kBlue}, {"fog off again", 0, kRed}};
    DrawParticle d;
    for (const Case& c : cases) {
        lib.SetFog(c.fogMode, noObjectColour);
        const std::vector<unsigned char> px = Render([&] { d.DrawSphere(f, 0, 0, 0, 2, false, slots); });
        ExpectColour(Pixel(px, 0.0f, 0.0f), c.want, c.what);
        ExpectColour(Pixel(px, 3.0f, 3.0f), {0, 0, 0}, c.what);
    }
    lib.SetFog(0, noObjectColour);
    glFogfv(GL_FOG_COLOR, noColour);
    glFogf(GL_FOG_END, 1.0f);
    EXPECT_EQ(glGetError(), static_cast<GLenum>(GL_NO_ERROR));
}

// A sphere flagged for an image texture multiplies its colour by the image
// (black here: no image is bound) and the others keep theirs, whether or not
// the same drawer drew a frame without textured spheres in between.
TEST_F(ParticleDrawTest, OnlySpheresFlaggedForTexturesShowTheImage) {
    SetMaterial(0, 2, 1);
    ParticleForRender_cls& mixed =
        Keep(MakeFrame({{-2.0f, 0.0f, 0.0f, 1.0f, 0, 1.0f, 16}, {2.0f, 0.0f, 0.0f, 1.0f, 0}}, {kRed}));
    ParticleForRender_cls& plain = Keep(MakeFrame({{2.0f, 0.0f, 0.0f, 1.0f, 0}}, {kRed}));
    struct Case {
        const char* what;
        ParticleForRender_cls* frame;
        bool textured;
    };
    const Case cases[] = {{"textured beside plain", &mixed, true},
                          {"plain only", &plain, false},
                          {"textured beside plain again", &mixed, true}};
    DrawParticle d;
    for (const Case& c : cases) {
        const std::vector<unsigned char> px =
            Render([&] { d.DrawSphere(*c.frame, 0, 0, 0, 2, false, slots); });
        ExpectColour(Pixel(px, 2.0f, 0.0f), kRed, c.what);
        if (c.textured) ExpectColour(Pixel(px, -2.0f, 0.0f), {0, 0, 0}, c.what);
    }
    EXPECT_EQ(glGetError(), static_cast<GLenum>(GL_NO_ERROR));
}

// A point light is attenuated with distance and a direction is not, also
// when a direction lit the spheres the same drawer drew before: a sphere
// facing a light at the eye that falls to a quarter is darker than under a
// direction from the eye.
TEST_F(ParticleDrawTest, SpheresUnderPointLightsTakeTheirAttenuation) {
    SetMaterial(0, 2, 1);
    ParticleForRender_cls& f = Keep(WithLitRows(MakeFrame({{0.0f, 0.0f, 0.0f, 2.0f, 0}}, {kRed})));
    struct Case {
        const char* what;
        GLfloat position[4];
        int wantRed;
    };
    // Emission 0.2, diffuse 0.7 and specular 0.5 of red: clamped to full
    // under the direction, 0.2 + 1.2 / 4 under the point light.
    const Case cases[] = {{"direction", {0.0f, 0.0f, 1.0f, 0.0f}, 255},
                          {"point light at the eye", {0.0f, 0.0f, 0.0f, 1.0f}, 128},
                          {"direction again", {0.0f, 0.0f, 1.0f, 0.0f}, 255}};
    const GLfloat white[4] = {1.0f, 1.0f, 1.0f, 1.0f};
    DrawParticle d;
    for (const Case& c : cases) {
        const std::vector<unsigned char> px = Render([&] {
            glPushMatrix();
            glLoadIdentity();
            glLightfv(GL_LIGHT0, GL_POSITION, c.position);
            glPopMatrix();
            glLightfv(GL_LIGHT0, GL_DIFFUSE, white);
            glLightfv(GL_LIGHT0, GL_SPECULAR, white);
            glLightf(GL_LIGHT0, GL_CONSTANT_ATTENUATION, 4.0f);
            d.DrawSphere(f, 1, 0, 0, 2, false, slots);
        });
        EXPECT_NEAR(Pixel(px, 0.0f, 0.0f)[0], c.wantRed, 8) << c.what;
    }
    RestoreLight0();
    glLightf(GL_LIGHT0, GL_CONSTANT_ATTENUATION, 1.0f);
    EXPECT_EQ(glGetError(), static_cast<GLenum>(GL_NO_ERROR));
}

// Twist angles of large IDs: the products leave 32 bits, the angles must not.
TEST(ParticleTwist, AnglesOfLargeAndNegativeIds) {
    struct Case {
        int32_t id;
        int32_t z, x;
    };
    const Case cases[] = {
        {0, 0, 0},
        {1, 137, 107},
        {20000000, 40, 160}, // 2,740,000,000 is past 32 bits
        {2147483647, 119, 269},
        {-3, -51, -321}, // the remainder keeps the sign of the product
    };
    for (const Case& c : cases) {
        int32_t z = -1, x = -1;
        ParticleTwistAngles(c.id, z, x);
        EXPECT_EQ(z, c.z) << c.id;
        EXPECT_EQ(x, c.x) << c.id;
        EXPECT_GT(z, -360);
        EXPECT_LT(z, 360);
    }
}

} // namespace
