// Spheres, their shadow volumes and mixed material kinds, drawn straight from
// the frame's arrays.
#include <algorithm>
#include <cmath>
#include <cstddef>
#include <memory>
#include <vector>

#include "core/clschoicevalues.h"
#include "core/clsmatrix44f.h"
#include "core/clsrequire.h"
#include "glsl/clsshaderlibrary.h"
#include "mygl/clsbuiltinmeshes.h"
#include "mygl/clsshadowvolumectrl.h"
#include "param/clsparamgroup.h"
#include "param/clstimectrl.h"
#include "sceneobj/dataviewer/clsdrawparticle.h"
#include "sceneobj/object/clsmaterialparticle.h"
#include "simdata/clsparticleforrender.h"

// The uniform values of one material slot's sphere program for one draw.
struct DrawParticle::ShadingRecord {
    int kind = 1;
    SphereParams sphere{};
    SpherePhongParams phong{};
    SphereToonParams toon{};
    int baseType = 0;
    const MaterialParticle_cls* material = nullptr;
};

namespace {

constexpr int kSphereBatch = 500;
constexpr double kPi = 3.14159265358979323846;

PrimitiveMesh* SphereMesh(int level) {
    BuiltinMeshes& meshes = REQUIRE_GLOBAL(gBuiltinMeshes);
    if (level < 0) level = 0;
    if (level >= BuiltinMeshes::kLevels) level = BuiltinMeshes::kLevels - 1;
    PrimitiveMesh& mesh = meshes.spheres[level];
    return mesh.vertexBuffer != 0 && !mesh.triangleIndexBuffers.empty() ? &mesh : nullptr;
}

void BindSphereMesh(PrimitiveMesh& mesh) {
    mesh.BindArrays(true, 0, false, 0, false);
}

void DrawSphereMesh(const PrimitiveMesh& mesh) {
    ::glDrawElements(GL_TRIANGLES, mesh.triangleIndexCount, GL_UNSIGNED_INT, nullptr);
}

float SizeOf(const ParticleForRender_cls& set, int32_t i) {
    return set.mpApparentSize ? set.mpSize[i] * set.mpApparentSize[i] : set.mpSize[i];
}

void TwistOn(int32_t id) {
    int32_t z = 0, x = 0;
    ParticleTwistAngles(id, z, x);
    ::glRotatef(static_cast<float>(z), 0.0f, 0.0f, 1.0f);
    ::glRotatef(static_cast<float>(x), 1.0f, 0.0f, 0.0f);
}

void TwistOff(int32_t id) {
    int32_t z = 0, x = 0;
    ParticleTwistAngles(id, z, x);
    ::glRotatef(static_cast<float>(-x), 1.0f, 0.0f, 0.0f);
    ::glRotatef(static_cast<float>(-z), 0.0f, 0.0f, 1.0f);
}

// The unit quaternion of the twist rotation about Z and then about X, as
// (x, y, z, w); the product of the two half-angle rotations is written out.
void TwistQuaternion(int32_t id, float q[4]) {
    int32_t z = 0, x = 0;
    ParticleTwistAngles(id, z, x);
    const double hz = static_cast<double>(z) * kPi / 360.0, hx = static_cast<double>(x) * kPi / 360.0;
    const double cz = std::cos(hz), sz = std::sin(hz), cx = std::cos(hx), sx = std::sin(hx);
    q[0] = static_cast<float>(cz * sx);
    q[1] = static_cast<float>(sz * sx);
    q[2] = static_cast<float>(cx * sz);
    q[3] = static_cast<float>(cz * cx);
}

// Tells spheres whose outline on screen lies within half a pixel of their
// mesh's from the others, from the current matrices and viewport. A sphere
// must lie wholly between the clip planes, and the modelview must keep
// spheres round; otherwise no sphere is small.
class ImpostorChoice {
public:
    explicit ImpostorChoice(int level) {
        ::glGetFloatv(GL_MODELVIEW_MATRIX, mMv);
        float p[16];
        ::glGetFloatv(GL_PROJECTION_MATRIX, p);
        GLint viewport[4] = {0, 0, 0, 0};
        ::glGetIntegerv(GL_VIEWPORT, viewport);
        for (int k = 0; k < 4; ++k)
            mViewport[k] = static_cast<float>(viewport[k]);
        std::copy(p, p + 16, mP);
        GLfloat pointSizes[2] = {1.0f, 1.0f};
        ::glGetFloatv(GL_ALIASED_POINT_SIZE_RANGE, pointSizes);
        const bool perspective = p[3] == 0.0f && p[7] == 0.0f && p[11] == -1.0f && p[15] == 0.0f;
        const bool ortho = p[3] == 0.0f && p[7] == 0.0f && p[11] == 0.0f && p[15] == 1.0f;
        // Mirrored views turn the meshes inside out; impostors would not follow.
        if ((!perspective && !ortho) || !(p[0] > 0.0f && p[5] > 0.0f)) return;
        // The two coarsest meshes are polyhedra at any size, not spheres.
        if (level < 2) return;
        mPerspective = perspective;
        if (perspective) {
            mNear = p[14] / (p[10] - 1.0f);
            mFar = p[14] / (p[10] + 1.0f);
        } else {
            mNear = (p[14] + 1.0f) / p[10];
            mFar = (p[14] - 1.0f) / p[10];
        }
        const float c0 = Dot(mMv, mMv), c1 = Dot(mMv + 4, mMv + 4), c2 = Dot(mMv + 8, mMv + 8);
        const float tol = 1e-4f * c0;
        if (!(c0 > 0.0f) || std::fabs(c1 - c0) > tol || std::fabs(c2 - c0) > tol ||
            std::fabs(Dot(mMv, mMv + 4)) > tol || std::fabs(Dot(mMv, mMv + 8)) > tol ||
            std::fabs(Dot(mMv + 4, mMv + 8)) > tol)
            return;
        const float det = mMv[0] * (mMv[5] * mMv[10] - mMv[6] * mMv[9]) -
                          mMv[4] * (mMv[1] * mMv[10] - mMv[2] * mMv[9]) +
                          mMv[8] * (mMv[1] * mMv[6] - mMv[2] * mMv[5]);
        if (!(det > 0.0f)) return;
        mScale = std::sqrt(c0);
        mPixelsPerUnit = 0.5f * std::max(std::fabs(p[0]) * static_cast<float>(viewport[2]),
                                         std::fabs(p[5]) * static_cast<float>(viewport[3]));
        // A facet of the level spans about atan(2) / 2^level radians of the
        // sphere; its chord falls short of the outline by r (1 - cos(angle / 2)).
        // Facets are uneven and outlines widen off the axis: a third to spare.
        const double angle = std::atan(2.0) / static_cast<double>(1 << std::clamp(level, 0, 4));
        mMaxRadius = static_cast<float>(0.5 / (1.0 - std::cos(0.5 * angle)) / 1.5);
        // The sprite, up to half as wide again as the outline off the axis,
        // must stay within the largest point size.
        mMaxRadius = std::min(mMaxRadius, (pointSizes[1] - 4.0f) / 3.0f);
        // Across the edge of the view the sprite moves inside by up to its
        // half-width and one pixel, and grows by as much.
        mMaxEdgeRadius = std::min(mMaxRadius, (pointSizes[1] - 3.0f) / 6.0f);
        mUsable = mPixelsPerUnit > 0.0f;
    }
    bool Usable() const { return mUsable; }
    bool Small(const float* c, float s) const {
        const float depth = -(mMv[2] * c[0] + mMv[6] * c[1] + mMv[10] * c[2] + mMv[14]);
        const float r = s * mScale;
        if (!(depth - r > mNear && depth + r < mFar)) return false;
        const float px = r * mPixelsPerUnit / (mPerspective ? depth : 1.0f);
        if (!(px <= mMaxRadius)) return false;
        float eye[3];
        for (int k = 0; k < 3; ++k)
            eye[k] = mMv[k] * c[0] + mMv[4 + k] * c[1] + mMv[8 + k] * c[2] + mMv[12 + k];
        const float w = mPerspective ? depth : 1.0f;
        const float x = (mP[0] * eye[0] + mP[4] * eye[1] + mP[8] * eye[2] + mP[12]) / w;
        const float y = (mP[1] * eye[0] + mP[5] * eye[1] + mP[9] * eye[2] + mP[13]) / w;
        if (std::fabs(x) < 1.0f && std::fabs(y) < 1.0f) return true;
        // With its centre out of view the sprite moves inside (see the vertex
        // stage) and grows; wholly out of view (beyond the widest sprite it
        // could need), the mesh draws nothing either.
        if (px <= mMaxEdgeRadius) return true;
        const float reach = 1.5f * px + 2.0f;
        return std::fabs(x) > 1.0f + 2.0f * reach / mViewport[2] ||
               std::fabs(y) > 1.0f + 2.0f * reach / mViewport[3];
    }
    float Viewport(int k) const { return mViewport[k]; }
    // Hands every value the choice is made from to `keep` (pointer, bytes).
    template <class Keep> void Describe(Keep&& keep) const {
        const float values[] = {mNear,
                                mFar,
                                mScale,
                                mPixelsPerUnit,
                                mMaxRadius,
                                mMaxEdgeRadius,
                                mPerspective ? 1.0f : 0.0f,
                                mUsable ? 1.0f : 0.0f};
        keep(mMv, sizeof mMv);
        keep(mP, sizeof mP);
        keep(mViewport, sizeof mViewport);
        keep(values, sizeof values);
    }
    // The eye-space line of sight through window position (x, y) as a 3 x 3
    // matrix (column-major) applied to (x, y, 1): under a perspective the
    // line's direction, away from the eye; under an orthographic projection
    // its point on the near plane. Unproject through the inverse projection
    // the point (x, y) has on the near plane; both results are affine in
    // (x, y). False when the projection has no inverse.
    bool RayMatrix(float ray[9]) const {
        Matrix44f_cls p, inv;
        std::copy(mP, mP + 16, p.m);
        if (!InvertMatrixFloat(p, inv) || !(mViewport[2] > 0.0f && mViewport[3] > 0.0f)) return false;
        // Normalised device coordinates are s * window + t per axis.
        const float sx = 2.0f / mViewport[2], sy = 2.0f / mViewport[3];
        const float tx = -1.0f - sx * mViewport[0], ty = -1.0f - sy * mViewport[1];
        float w[3] = {0.0f, 0.0f, 0.0f};
        for (int r = 0; r < 4; ++r) {
            const float a = inv.m[r] * sx, b = inv.m[4 + r] * sy;
            const float c = inv.m[r] * tx + inv.m[4 + r] * ty - inv.m[8 + r] + inv.m[12 + r];
            if (r == 3) {
                w[0] = a;
                w[1] = b;
                w[2] = c;
                break;
            }
            ray[r] = a;
            ray[3 + r] = b;
            ray[6 + r] = c;
        }
        // The homogeneous w of the near plane's points: 1 for an orthographic
        // projection; under a perspective its sign (the same across the view)
        // tells whether the unprojected vector points away from the eye.
        const float cx = mViewport[0] + 0.5f * mViewport[2], cy = mViewport[1] + 0.5f * mViewport[3];
        const float wc = w[0] * cx + w[1] * cy + w[2];
        if (!(wc != 0.0f)) return false;
        if (!mPerspective) {
            // w is 1 everywhere; divided out for safety.
            for (int k = 0; k < 9; ++k)
                ray[k] /= wc;
        } else if (wc < 0.0f) {
            for (int k = 0; k < 9; ++k)
                ray[k] = -ray[k];
        }
        return true;
    }

private:
    static float Dot(const float* a, const float* b) { return a[0] * b[0] + a[1] * b[1] + a[2] * b[2]; }
    float mMv[16] = {}, mP[16] = {}, mViewport[4] = {};
    float mNear = 0.0f, mFar = 0.0f, mScale = 1.0f, mPixelsPerUnit = 0.0f, mMaxRadius = 0.0f,
          mMaxEdgeRadius = 0.0f;
    bool mPerspective = true, mUsable = false;
};

// Leaves the placement of a sphere program to the modelview matrix: a
// generic attribute's value is shared by every program using its location.
void IdentityPlacement(const GLint loc[2]) {
    for (int k = 0; k < 2; ++k)
        if (loc[k] >= 0) glVertexAttrib4f(static_cast<GLuint>(loc[k]), 0.0f, 0.0f, 0.0f, 1.0f);
}

// The record of a particle's material number; numbers beyond the slots take
// the last record, that of the default material.
int SlotOf(const ParticleForRender_cls& set, int32_t i) {
    return set.mpType[i] < kParticleMaterialSlots ? set.mpType[i] : kParticleMaterialSlots;
}

// The particle of sort entry e when it is drawn: an index in range, a
// non-zero filter alpha and a non-zero size; false otherwise.
bool DrawnEntry(const ParticleForRender_cls& set, const SortPair* order, int64_t e, int32_t& i, float& alpha,
                float& s) {
    i = order[e].index;
    if (i < 0 || i >= set.mNum) return false;
    alpha = set.mpWeight[i];
    if (alpha == 0.0f) return false;
    s = SizeOf(set, i);
    return s != 0.0f;
}

// Whether every alpha the sphere programs can read from the colour table's
// alpha rows (the last block) is exactly 1.
bool AlphaRowsOpaque(const ParticleForRender_cls& set) {
    const int64_t materials = set.mColorTableMaterials;
    if (materials <= 0 || set.mpColorTable.size() != static_cast<size_t>(4 * materials * 255 * 4))
        return false;
    for (size_t k = static_cast<size_t>(3 * materials * 255); k < static_cast<size_t>(4 * materials * 255);
         ++k)
        if (set.mpColorTable[4 * k + 3] != 1.0f) return false;
    return true;
}

// Whether a particle drawn by a sphere program of kinds 0 to 2 comes out with
// alpha 1 and so covers what lies behind it: full filter alpha, no image
// texture (whose alpha counts), not additive, and its colour-table row among
// the alpha rows.
bool OpaqueSphere(const ParticleForRender_cls& set, int32_t i, float alpha) {
    const int flags = set.mpMatFlag[i];
    if (flags & 8) return true; // not drawn at all
    const float v = set.mpCurveV[i];
    return alpha == 1.0f && (flags & 16) == 0 && (flags & 3) != 1 && v >= 0.0f && v <= 0.25f;
}

void ClientArraysOff() {
    ::glDisableClientState(GL_VERTEX_ARRAY);
    ::glDisableClientState(GL_NORMAL_ARRAY);
    ::glDisableClientState(GL_COLOR_ARRAY);
    ::glDisableClientState(GL_TEXTURE_COORD_ARRAY);
    glBindBuffer(GL_ARRAY_BUFFER, 0);
    glBindBuffer(GL_ELEMENT_ARRAY_BUFFER, 0);
}

} // namespace

const MaterialParticle_cls& DrawParticle::MaterialOf(ParticleMaterialSlots materials, int slot) {
    if (slot >= 0 && slot < kParticleMaterialSlots && materials[slot]) return *materials[slot];
    // An empty slot draws as a material with every setting at its default.
    if (!mDefaultMaterial) mDefaultMaterial = std::make_unique<MaterialParticle_cls>("Material", "");
    return *mDefaultMaterial;
}

void DrawParticle::MakeShadingRecords(std::vector<ShadingRecord>& records, int lightNumber,
                                      int ensembleSample, int dissolveMode, ParticleMaterialSlots materials,
                                      const ParticleForRender_cls& set) {
    ShaderLibrary& lib = REQUIRE_GLOBAL(gShaderLibrary);
    // Without textured particles the programs leave their texture code out.
    bool untextured = true;
    if (set.mpMatFlag)
        for (int64_t i = 0; i < set.mNum && untextured; ++i)
            if (set.mpMatFlag[i] & 16) untextured = false;
    // One record per slot and a last one for material numbers beyond the slots.
    records.assign(kParticleMaterialSlots + 1, ShadingRecord());
    for (int s = 0; s <= kParticleMaterialSlots; ++s) {
        const MaterialParticle_cls& m = MaterialOf(materials, s);
        ShadingRecord& r = records[static_cast<size_t>(s)];
        r.material = &m;
        r.baseType = static_cast<int>(m.mBaseType.GetInt());
        const long long kind = m.mShaderTypeSphere.GetInt();
        r.kind = kind >= SphereShader_Gouraud && kind <= SphereShader_Normal ? static_cast<int>(kind)
                                                                             : SphereShader_Phong;
        r.sphere = SphereParams{lightNumber, ensembleSample, dissolveMode, untextured};
        const bool flat = m.mShaderFlat.GetInt() != 0;
        r.phong.lightNumber = lightNumber;
        r.phong.ensembleSample = ensembleSample;
        r.phong.dissolveMode = dissolveMode;
        r.phong.untextured = untextured;
        r.phong.flat = flat;
        r.toon.lightNumber = lightNumber;
        r.toon.ensembleSample = ensembleSample;
        r.toon.dissolveMode = dissolveMode;
        r.toon.untextured = untextured;
        r.toon.edgeThreshold = static_cast<float>(m.mToonThreshold.GetDouble());
        r.toon.boldness = static_cast<float>(m.mToonBoldness.GetDouble());
        r.toon.flat = flat;
        if (r.kind <= 2 && !mSphereAttrLooked[r.kind]) {
            mSphereAttrLooked[r.kind] = true;
            BindSphereProgram(r);
            // The pass may bind a variant of the program; the attributes have
            // fixed locations in every variant.
            const GLuint program = lib.GetCurrentProgram();
            if (program != 0) {
                mSphereAttr[r.kind][0] = glGetAttribLocation(program, "colorCurveST");
                mSphereAttr[r.kind][1] = glGetAttribLocation(program, "filterAlpha");
                mSphereAttr[r.kind][2] = glGetAttribLocation(program, "paramBit");
                mSpherePlaceAttr[r.kind][0] = glGetAttribLocation(program, "spherePlacement");
                mSpherePlaceAttr[r.kind][1] = glGetAttribLocation(program, "sphereTwist");
            }
            if (r.kind != 0) {
                BindSphereProgram(r, true);
                const GLuint sprites = lib.GetCurrentProgram();
                mSphereImpostor[r.kind] =
                    sprites != 0 && glGetUniformLocation(sprites, "impostorViewport") >= 0;
            }
        }
    }
}

void DrawParticle::BindSphereProgram(const ShadingRecord& r, bool impostor) {
    ShaderLibrary& lib = REQUIRE_GLOBAL(gShaderLibrary);
    switch (r.kind) {
    case 0: {
        SphereParams p = r.sphere;
        p.impostor = impostor;
        lib.UseSphereGouraud(&p);
        break;
    }
    case 1: {
        SpherePhongParams p = r.phong;
        p.impostor = impostor;
        lib.UseSpherePhong(&p);
        break;
    }
    case 2: {
        SphereToonParams p = r.toon;
        p.impostor = impostor;
        lib.UseSphereToon(&p);
        break;
    }
    default: {
        ShaderItem_cls& item = lib.GetProgram(lib.IndexOf("ObjectProjectNormal"));
        if (lib.Bind(item) && !item.mUniformLocations.empty())
            glUniform1i(item.mUniformLocations[0], r.phong.flat ? 1 : 0);
        break;
    }
    }
}

namespace {
// Whether two records bind the same program with the same uniform values.
bool SameUniforms(const DrawParticle::ShadingRecord& a, const DrawParticle::ShadingRecord& b) {
    if (a.kind != b.kind || a.phong.flat != b.phong.flat) return false;
    return a.kind != 2 ||
           (a.toon.edgeThreshold == b.toon.edgeThreshold && a.toon.boldness == b.toon.boldness);
}

void ApplySphereCulling(const std::vector<DrawParticle::ShadingRecord>& records) {
    bool keepBackFaces = false;
    for (const DrawParticle::ShadingRecord& r : records)
        if (r.kind == 2 && r.toon.boldness != 0.0f) keepBackFaces = true;
    if (keepBackFaces) {
        ::glDisable(GL_CULL_FACE);
    } else {
        ::glEnable(GL_CULL_FACE);
        ::glCullFace(GL_BACK);
    }
}

// Spheres are placed relative to the previous one: the modelview moves from
// the last centre `at` (in that sphere's scaled frame, hence `invScale`) to
// the centre `p` and scales to the new size `s`.
void StepToSphere(float at[3], const float* p, float s, float invScale) {
    ::glTranslatef((p[0] - at[0]) * invScale, (p[1] - at[1]) * invScale, (p[2] - at[2]) * invScale);
    const float k = s * invScale;
    if (k != 1.0f) ::glScalef(k, k, k);
    at[0] = p[0];
    at[1] = p[1];
    at[2] = p[2];
}
} // namespace

void DrawParticle::DrawSphere(const ParticleForRender_cls& set, int lightNumber, int ensembleSample,
                              int dissolveMode, int sphereLevel, bool twist,
                              ParticleMaterialSlots materials) {
    if (REQUIRE_GLOBAL(gShadowVolumeCtrl).volumePass == 1) {
        DrawSphereShadowVolumes(set, ensembleSample, sphereLevel, twist, materials);
        return;
    }
    BindParticleTextures(set);
    std::vector<ShadingRecord> records;
    MakeShadingRecords(records, lightNumber, ensembleSample, dissolveMode, materials, set);
    ApplySphereCulling(records);
    ::glDisable(GL_LIGHTING);
    ::glDisable(GL_TEXTURE_2D);
    ::glColor4f(1.0f, 1.0f, 1.0f, 1.0f);
    ::glEnable(GL_BLEND);
    ::glBlendFunc(GL_ONE, GL_ONE_MINUS_SRC_ALPHA);
    ShaderLibrary& lib = REQUIRE_GLOBAL(gShaderLibrary);
    PrimitiveMesh* mesh = SphereMesh(sphereLevel);
    if (mesh && set.mNum > 0) {
        BindSphereMesh(*mesh);
        if (glVertexAttribDivisor && glDrawElementsInstanced) {
            DrawSpheresInstanced(set, records, *mesh, sphereLevel, twist);
        } else {
            int previousSlot = -1;
            DrawSpheresOneByOne(set, records, *mesh, twist, 0, set.mNum, previousSlot);
        }
        ClientArraysOff();
    }
    lib.Unbind();
    GLCheckError_cls::CheckGLError("DrawParticle::DrawSphere");
}

void DrawParticle::DrawSpheresOneByOne(const ParticleForRender_cls& set,
                                       const std::vector<ShadingRecord>& records, PrimitiveMesh& mesh,
                                       bool twist, int64_t first, int64_t end, int& previousSlot) {
    ShaderLibrary& lib = REQUIRE_GLOBAL(gShaderLibrary);
    const SortPair* order = set.mpSortPair.get();
    for (int64_t b = first; b < end; b += kSphereBatch) {
        ::glPushMatrix();
        float at[3] = {0.0f, 0.0f, 0.0f};
        float invScale = 1.0f;
        int attrLoc = -2;
        float lastS = NAN, lastT = NAN, lastAlpha = NAN;
        int lastFlag = -1;
        const int64_t batchEnd = std::min<int64_t>(end, b + kSphereBatch);
        for (int64_t e = b; e < batchEnd; ++e) {
            int32_t i = 0;
            float alpha = 0.0f, s = 0.0f;
            if (!DrawnEntry(set, order, e, i, alpha, s)) continue;
            const int slot = SlotOf(set, i);
            const ShadingRecord& r = records[static_cast<size_t>(slot)];
            if (slot != previousSlot) {
                lib.Unbind();
                BindSphereProgram(r);
                if (r.kind <= 2) IdentityPlacement(mSpherePlaceAttr[r.kind]);
                previousSlot = slot;
            }
            StepToSphere(at, &set.mpXYZ[3 * static_cast<int64_t>(i)], s, invScale);
            const int kind = r.kind;
            if (kind <= 2) {
                const GLint* loc = mSphereAttr[kind];
                const float cs = set.mpCurveU[i], ct = set.mpCurveV[i];
                if (loc[0] >= 0 && (loc[0] != attrLoc || cs != lastS || ct != lastT)) {
                    glVertexAttrib2f(static_cast<GLuint>(loc[0]), cs, ct);
                    attrLoc = loc[0];
                    lastS = cs;
                    lastT = ct;
                }
                if (loc[1] >= 0 && alpha != lastAlpha) {
                    glVertexAttrib1f(static_cast<GLuint>(loc[1]), alpha);
                    lastAlpha = alpha;
                }
                if (loc[2] >= 0 && set.mpMatFlag[i] != lastFlag) {
                    glVertexAttribI1i(static_cast<GLuint>(loc[2]), set.mpMatFlag[i]);
                    lastFlag = set.mpMatFlag[i];
                }
            }
            invScale = 1.0f / s;
            if (twist) TwistOn(set.mpID[i]);
            DrawSphereMesh(mesh);
            if (twist) TwistOff(set.mpID[i]);
        }
        ::glPopMatrix();
    }
}

namespace {

// What the instanced draw decides per material slot before it walks the
// particles.
struct SphereSlotPlan {
    float ray[9] = {};
    bool rays = false;
    bool keepBackFaces = false;
    // Gouraud colours are the mesh's vertices', flat shading shows its
    // facets, and without culling its inside shows through: those stay meshes.
    bool mayImpostor[kParticleMaterialSlots + 1] = {};
    // Slots whose programs get the same uniforms share runs: they differ only
    // in the colour-table rows that each instance names.
    int programSlot[kParticleMaterialSlots + 1] = {};
    int kinds[kParticleMaterialSlots + 1] = {};
};

SphereSlotPlan PlanSphereSlots(const std::vector<DrawParticle::ShadingRecord>& records,
                               const ImpostorChoice& small, const bool (&impostorProgram)[3]) {
    SphereSlotPlan plan;
    plan.rays = small.Usable() && small.RayMatrix(plan.ray);
    for (const DrawParticle::ShadingRecord& r : records)
        if (r.kind == 2 && r.toon.boldness != 0.0f) plan.keepBackFaces = true;
    for (int a = 0; a <= kParticleMaterialSlots; ++a) {
        const DrawParticle::ShadingRecord& r = records[static_cast<size_t>(a)];
        plan.mayImpostor[a] = plan.rays && !plan.keepBackFaces && (r.kind == 1 || r.kind == 2) &&
                              !r.phong.flat && impostorProgram[r.kind];
    }
    for (int a = 0; a <= kParticleMaterialSlots; ++a) {
        plan.programSlot[a] = a;
        plan.kinds[a] = records[static_cast<size_t>(a)].kind;
        for (int b = 0; b < a; ++b)
            if (SameUniforms(records[static_cast<size_t>(a)], records[static_cast<size_t>(b)])) {
                plan.programSlot[a] = b;
                break;
            }
    }
    return plan;
}

// Everything the walk over the particles reads: the particles (their
// arrays, and the versions that every change of them raises), the twist,
// the view that decides the impostors, and the slots' programs.
std::vector<unsigned char> SphereDrawKey(const ParticleForRender_cls& set, bool twist,
                                         const ImpostorChoice& small, const SphereSlotPlan& plan) {
    std::vector<unsigned char> key;
    auto keep = [&key](const void* p, size_t bytes) {
        const auto* b = static_cast<const unsigned char*>(p);
        key.insert(key.end(), b, b + bytes);
    };
    const void* arrays[10] = {&set,
                              set.mpXYZ.get(),
                              set.mpSize.get(),
                              set.mpApparentSize.get(),
                              set.mpWeight.get(),
                              set.mpCurveU.get(),
                              set.mpCurveV.get(),
                              set.mpMatFlag.get(),
                              set.mpID.get(),
                              set.mpSortPair.get()};
    keep(arrays, sizeof arrays);
    const int64_t versions[5] = {set.mNum, set.mDataVersion, set.mSortVersion, set.mColorTableVersion,
                                 twist ? 1 : 0};
    keep(versions, sizeof versions);
    small.Describe(keep);
    const int flags[2] = {plan.rays ? 1 : 0, plan.keepBackFaces ? 1 : 0};
    keep(flags, sizeof flags);
    for (bool may : plan.mayImpostor) {
        const int m = may ? 1 : 0;
        keep(&m, sizeof m);
    }
    keep(plan.programSlot, sizeof plan.programSlot);
    keep(plan.kinds, sizeof plan.kinds);
    return key;
}

} // namespace

template <class Plan, class Small>
void DrawParticle::CollectSphereInstances(const ParticleForRender_cls& set,
                                          const std::vector<ShadingRecord>& records, const Plan& plan,
                                          const Small& small, bool twist) {
    const int64_t n = set.mNum;
    const SortPair* order = set.mpSortPair.get();
    // Runs of sort entries with one material slot, in drawing order; each
    // becomes one instanced draw, so blending sees the spheres in the same
    // order as when they are drawn one by one.
    std::vector<SphereRun>& runs = mSphereRuns;
    // Where every drawn sphere comes out with alpha 1, blending with
    // (1, 1 - alpha) gives the sphere's own colour: it is left off.
    bool opaque = AlphaRowsOpaque(set);
    runs.clear();
    mSphereInstances.clear();
    mSphereInstances.reserve(static_cast<size_t>(n));
    for (int64_t e = 0; e < n; ++e) {
        int32_t i = 0;
        float alpha = 0.0f, s = 0.0f;
        if (!DrawnEntry(set, order, e, i, alpha, s)) continue;
        const int slot = plan.programSlot[SlotOf(set, i)];
        const float* p = &set.mpXYZ[3 * static_cast<int64_t>(i)];
        const bool impostor = plan.mayImpostor[slot] && small.Small(p, s);
        // The projected-normal program's alpha is always 1.
        if (opaque && records[static_cast<size_t>(slot)].kind <= 2) opaque = OpaqueSphere(set, i, alpha);
        if (runs.empty() || runs.back().slot != slot || runs.back().impostor != impostor)
            runs.push_back(SphereRun{slot, impostor, e, e, mSphereInstances.size(), 0});
        runs.back().endEntry = e + 1;
        ++runs.back().instances;
        SphereInstance inst;
        inst.placement[0] = p[0];
        inst.placement[1] = p[1];
        inst.placement[2] = p[2];
        inst.placement[3] = s;
        if (twist) {
            TwistQuaternion(set.mpID[i], inst.twist);
        } else {
            inst.twist[0] = inst.twist[1] = inst.twist[2] = 0.0f;
            inst.twist[3] = 1.0f;
        }
        inst.curveST[0] = set.mpCurveU[i];
        inst.curveST[1] = set.mpCurveV[i];
        inst.alpha = alpha;
        inst.flags = set.mpMatFlag[i];
        mSphereInstances.push_back(inst);
    }
    mSphereOpaque = opaque;
}

void DrawParticle::UploadSphereInstances() {
    if (mVBOSphereInstance == 0) {
        glGenBuffers(1, &mVBOSphereInstance);
        mSphereInstanceBytes = 0;
    }
    glBindBuffer(GL_ARRAY_BUFFER, mVBOSphereInstance);
    // The buffer keeps its storage from frame to frame: new storage for
    // every frame would fault in fresh pages each time.
    const size_t instanceBytes = mSphereInstances.size() * sizeof(SphereInstance);
    if (instanceBytes > mSphereInstanceBytes || !glBufferSubData) {
        glBufferData(GL_ARRAY_BUFFER, static_cast<GLsizeiptr>(instanceBytes), mSphereInstances.data(),
                     GL_STREAM_DRAW);
        mSphereInstanceBytes = instanceBytes;
    } else {
        glBufferSubData(GL_ARRAY_BUFFER, 0, static_cast<GLsizeiptr>(instanceBytes), mSphereInstances.data());
    }
}

void DrawParticle::DrawSphereRun(const SphereRun& run, const ShadingRecord& r, PrimitiveMesh& mesh,
                                 const float (&viewport)[4], const float (&ray)[9]) {
    const GLint locs[5] = {mSpherePlaceAttr[r.kind][0], mSpherePlaceAttr[r.kind][1], mSphereAttr[r.kind][0],
                           mSphereAttr[r.kind][1], mSphereAttr[r.kind][2]};
    const size_t offsets[5] = {offsetof(SphereInstance, placement), offsetof(SphereInstance, twist),
                               offsetof(SphereInstance, curveST), offsetof(SphereInstance, alpha),
                               offsetof(SphereInstance, flags)};
    const GLint sizes[5] = {4, 4, 2, 1, 1};
    // Impostors are one vertex per sphere, meshes one instance.
    const GLuint divisor = run.impostor ? 0 : 1;
    const size_t base = run.firstInstance * sizeof(SphereInstance);
    glBindBuffer(GL_ARRAY_BUFFER, mVBOSphereInstance);
    for (int k = 0; k < 5; ++k) {
        if (locs[k] < 0) continue;
        const GLuint loc = static_cast<GLuint>(locs[k]);
        const void* at = reinterpret_cast<const void*>(base + offsets[k]);
        if (k == 4)
            glVertexAttribIPointer(loc, 1, GL_INT, sizeof(SphereInstance), at);
        else
            glVertexAttribPointer(loc, sizes[k], GL_FLOAT, GL_FALSE, sizeof(SphereInstance), at);
        glVertexAttribDivisor(loc, divisor);
        glEnableVertexAttribArray(loc);
    }
    if (run.impostor) {
        ::glVertexPointer(3, GL_FLOAT, sizeof(SphereInstance),
                          reinterpret_cast<const void*>(base + offsetof(SphereInstance, placement)));
        ::glDisableClientState(GL_NORMAL_ARRAY);
        ::glDisableClientState(GL_TEXTURE_COORD_ARRAY);
        const GLboolean pointSize = ::glIsEnabled(GL_VERTEX_PROGRAM_POINT_SIZE);
        const GLboolean smooth = ::glIsEnabled(GL_POINT_SMOOTH);
        ::glEnable(GL_VERTEX_PROGRAM_POINT_SIZE);
        ::glDisable(GL_POINT_SMOOTH);
        // Uniform locations are the bound variant's own.
        const GLuint program = REQUIRE_GLOBAL(gShaderLibrary).GetCurrentProgram();
        glUniform4f(glGetUniformLocation(program, "impostorViewport"), viewport[0], viewport[1], viewport[2],
                    viewport[3]);
        glUniformMatrix3fv(glGetUniformLocation(program, "impostorRay"), 1, GL_FALSE, ray);
        ::glDrawArrays(GL_POINTS, 0, static_cast<GLsizei>(run.instances));
        if (!pointSize) ::glDisable(GL_VERTEX_PROGRAM_POINT_SIZE);
        if (smooth) ::glEnable(GL_POINT_SMOOTH);
        BindSphereMesh(mesh);
    } else {
        glDrawElementsInstanced(GL_TRIANGLES, mesh.triangleIndexCount, GL_UNSIGNED_INT, nullptr,
                                static_cast<GLsizei>(run.instances));
    }
    for (int k = 0; k < 5; ++k) {
        if (locs[k] < 0) continue;
        const GLuint loc = static_cast<GLuint>(locs[k]);
        glDisableVertexAttribArray(loc);
        glVertexAttribDivisor(loc, 0);
    }
    // Values left behind by the arrays are undefined; later draws of these
    // programs rely on the placement's defaults.
    IdentityPlacement(mSpherePlaceAttr[r.kind]);
}

void DrawParticle::DrawSpheresInstanced(const ParticleForRender_cls& set,
                                        const std::vector<ShadingRecord>& records, PrimitiveMesh& mesh,
                                        int sphereLevel, bool twist) {
    ShaderLibrary& lib = REQUIRE_GLOBAL(gShaderLibrary);
    const ImpostorChoice small(sphereLevel);
    const SphereSlotPlan plan = PlanSphereSlots(records, small, mSphereImpostor);
    std::vector<unsigned char> key = SphereDrawKey(set, twist, small, plan);
    // The same particles under the same view and shading are drawn again
    // from the runs and the buffer as they stand.
    if (mVBOSphereInstance == 0 || key != mSphereDrawKey) {
        mSphereDrawKey.clear();
        CollectSphereInstances(set, records, plan, small, twist);
        if (mSphereInstances.empty()) return;
        UploadSphereInstances();
        mSphereDrawKey.swap(key);
    }
    if (mSphereRuns.empty()) return;
    const bool opaque = mSphereOpaque;
    const GLboolean blend = ::glIsEnabled(GL_BLEND);
    if (opaque) ::glDisable(GL_BLEND);
    const float viewport[4] = {small.Viewport(0), small.Viewport(1), small.Viewport(2), small.Viewport(3)};
    int previousSlot = -1;
    bool previousSprites = false;
    for (const SphereRun& run : mSphereRuns) {
        const ShadingRecord& r = records[static_cast<size_t>(run.slot)];
        if (r.kind > 2) {
            // The projected-normal program knows nothing of instances.
            glBindBuffer(GL_ARRAY_BUFFER, 0);
            DrawSpheresOneByOne(set, records, mesh, twist, run.firstEntry, run.endEntry, previousSlot);
            previousSprites = false;
            continue;
        }
        if (run.slot != previousSlot || run.impostor != previousSprites) {
            lib.Unbind();
            BindSphereProgram(r, run.impostor);
            previousSlot = run.slot;
            previousSprites = run.impostor;
        }
        DrawSphereRun(run, r, mesh, viewport, plan.ray);
    }
    if (opaque && blend) ::glEnable(GL_BLEND);
    glBindBuffer(GL_ARRAY_BUFFER, 0);
}

void DrawParticle::DrawSphereShadowVolumes(const ParticleForRender_cls& set, int ensembleSample,
                                           int sphereLevel, bool twist, ParticleMaterialSlots materials) {
    if (!mbCastShadow) return;
    ShadowVolumeCtrl& volumes = REQUIRE_GLOBAL(gShadowVolumeCtrl);
    ShaderLibrary& lib = REQUIRE_GLOBAL(gShaderLibrary);
    const bool transparent = volumes.mUseTransparentShadow.GetInt() != 0;
    const double time = REQUIRE_GLOBAL(gTimeCtrl).GetCurrentTime(false);
    volumes.UseProgram();
    const ShaderItem_cls& sv = lib.GetProgram(lib.IndexOf("SVTriangleMesh"));
    const GLint cullingLoc = sv.mBuilt ? glGetUniformLocation(sv.mProgram, "cullingSide") : -1;
    const bool forClosed = volumes.mForClosed.GetInt() != 0;
    const bool clipCheck = volumes.mClipCheck.GetInt() != 0;
    PrimitiveMesh* mesh = SphereMesh(sphereLevel);
    const int64_t n = set.mNum;
    auto pass = [&](GLenum op, bool side) {
        ::glStencilOp(GL_KEEP, GL_KEEP, op);
        if (cullingLoc >= 0) glUniform1i(cullingLoc, side ? 1 : 0);
        mesh->Draw(1, 0);
    };
    if (mesh && n > 0) {
        const SortPair* order = set.mpSortPair.get();
        for (int64_t b = 0; b < n; b += kSphereBatch) {
            ::glPushMatrix();
            float at[3] = {0.0f, 0.0f, 0.0f};
            float invScale = 1.0f;
            const int64_t end = std::min<int64_t>(n, b + kSphereBatch);
            for (int64_t e = b; e < end; ++e) {
                const int32_t i = order[e].index;
                if (i < 0 || i >= n) continue;
                if (mShadowClip > 0.0f && -order[e].key > mShadowClip) continue;
                if (set.mpWeight[i] == 0.0f) continue;
                const float s = SizeOf(set, i);
                if (s == 0.0f) continue;
                if (transparent) {
                    const MaterialParticle_cls& m = MaterialOf(materials, set.mpType[i]);
                    ParamGroup* g = const_cast<MaterialParticle_cls&>(m).FindParamGroup("AlphaFactor");
                    const double alpha = g ? g->Evaluate(time, true).at(0) : 1.0;
                    if (volumes.TestTransparentShadow(static_cast<float>(alpha), ensembleSample,
                                                      reinterpret_cast<uintptr_t>(&set), i))
                        continue;
                }
                StepToSphere(at, &set.mpXYZ[3 * static_cast<int64_t>(i)], s, invScale);
                if (twist) TwistOn(set.mpID[i]);
                if (clipCheck) {
                    ::glDisable(GL_DEPTH_TEST);
                    pass(GL_INCR, !forClosed);
                    pass(GL_DECR, forClosed);
                }
                ::glEnable(GL_DEPTH_TEST);
                pass(GL_INCR, forClosed);
                pass(GL_DECR, !forClosed);
                if (twist) TwistOff(set.mpID[i]);
                invScale = 1.0f / s;
            }
            ::glPopMatrix();
        }
        ClientArraysOff();
    }
    lib.Unbind();
}

void DrawParticle::DrawMixed(const ParticleForRender_cls& set, int lightNumber, int ensembleSample,
                             int dissolveMode, int sphereLevel, bool twist, ParticleMaterialSlots materials,
                             const Matrix44f_cls& base, const Matrix44f_cls& baseInverse,
                             const Matrix44f_cls& object, bool ortho) {
    if (REQUIRE_GLOBAL(gShadowVolumeCtrl).volumePass == 1) return;
    BindParticleTextures(set);
    ::glEnable(GL_VERTEX_PROGRAM_POINT_SIZE);
    float matrices[5][16];
    MakeBillboardMatrices(base, object, matrices, baseInverse);
    std::vector<ShadingRecord> records;
    MakeShadingRecords(records, lightNumber, ensembleSample, dissolveMode, materials, set);
    ApplySphereCulling(records);
    FixedParticleState();
    ShaderLibrary& lib = REQUIRE_GLOBAL(gShaderLibrary);
    PrimitiveMesh* mesh = SphereMesh(sphereLevel);
    const SortPair* order = set.mpSortPair.get();
    const int64_t n = set.mNum;
    int previousSlot = -1;
    int previousKind = -1;
    // Positions are read from the host array.
    glBindBuffer(GL_ARRAY_BUFFER, 0);
    glBindBuffer(GL_ELEMENT_ARRAY_BUFFER, 0);
    auto leaveSphere = [&]() {
        if (previousKind == 2) ClientArraysOff();
    };
    for (int64_t e = 0; e < n; ++e) {
        const int32_t i = order[e].index;
        if (i < 0 || i >= n) continue;
        const float alpha = set.mpWeight[i];
        if (alpha == 0.0f || SizeOf(set, i) == 0.0f) continue;
        const int slot = SlotOf(set, i);
        const ShadingRecord& r = records[static_cast<size_t>(slot)];
        const float* p = &set.mpXYZ[3 * static_cast<int64_t>(i)];
        const int kind = r.baseType;
        if (kind == 0 || kind == 1) {
            const GLint* loc = kind == 0 ? mPointAttr : mBillboardAttr + 1;
            if (slot != previousSlot || kind != previousKind) {
                leaveSphere();
                // A generic position array left on by billboards would
                // override the points' conventional one.
                if (previousKind == 1 && mBillboardAttr[0] >= 0)
                    glDisableVertexAttribArray(static_cast<GLuint>(mBillboardAttr[0]));
                if (kind == 0) {
                    UsePointBasicProgram(set, lightNumber, ensembleSample, dissolveMode);
                    if (mPointAttr[0] == -1) LookUpPointAttributes();
                } else {
                    UseBillboardProgram(lightNumber, ensembleSample, dissolveMode, twist, ortho, matrices);
                    if (mBillboardAttr[1] == -1)
                        LookUpBillboardAttributes(lib.GetProgram(lib.IndexOf("PointBillboard")).mProgram);
                }
                glBindBuffer(GL_ARRAY_BUFFER, 0);
                glBindBuffer(GL_ELEMENT_ARRAY_BUFFER, 0);
                for (int k = 0; k < 5; ++k)
                    if (loc[k] >= 0) glDisableVertexAttribArray(static_cast<GLuint>(loc[k]));
                if (kind == 0) {
                    ::glEnableClientState(GL_VERTEX_ARRAY);
                } else if (mBillboardAttr[0] >= 0) {
                    glEnableVertexAttribArray(static_cast<GLuint>(mBillboardAttr[0]));
                }
                previousSlot = slot;
            }
            // Points and billboards take the size without its factor.
            if (loc[0] >= 0) glVertexAttrib1f(static_cast<GLuint>(loc[0]), set.mpSize[i]);
            if (loc[1] >= 0) glVertexAttrib1f(static_cast<GLuint>(loc[1]), set.mpCurveU[i]);
            if (loc[2] >= 0) glVertexAttrib1f(static_cast<GLuint>(loc[2]), set.mpCurveV[i]);
            if (loc[3] >= 0) glVertexAttrib1f(static_cast<GLuint>(loc[3]), alpha);
            if (loc[4] >= 0) glVertexAttribI1i(static_cast<GLuint>(loc[4]), set.mpMatFlag[i]);
            if (kind == 1 && mBillboardAttr[6] >= 0)
                glVertexAttribI1i(static_cast<GLuint>(mBillboardAttr[6]), set.mpID[i]);
            if (kind == 0)
                ::glVertexPointer(3, GL_FLOAT, 0, p);
            else if (mBillboardAttr[0] >= 0)
                glVertexAttribPointer(static_cast<GLuint>(mBillboardAttr[0]), 3, GL_FLOAT, GL_FALSE, 0, p);
            ::glDrawArrays(GL_POINTS, 0, 1);
        } else if (kind == 2) {
            if (!mesh) continue;
            ::glPushMatrix();
            if (slot != previousSlot || kind != previousKind) {
                if (previousKind == 1 && mBillboardAttr[0] >= 0)
                    glDisableVertexAttribArray(static_cast<GLuint>(mBillboardAttr[0]));
                lib.Unbind();
                if (r.kind <= 2) BindSphereProgram(r);
                BindSphereMesh(*mesh);
                previousSlot = slot;
            }
            ::glTranslatef(p[0], p[1], p[2]);
            const float s = SizeOf(set, i);
            ::glScalef(s, s, s);
            if (r.kind <= 2) {
                IdentityPlacement(mSpherePlaceAttr[r.kind]);
                const GLint* loc = mSphereAttr[r.kind];
                if (loc[0] >= 0)
                    glVertexAttrib2f(static_cast<GLuint>(loc[0]), set.mpCurveU[i], set.mpCurveV[i]);
                if (loc[1] >= 0) glVertexAttrib1f(static_cast<GLuint>(loc[1]), alpha);
                if (loc[2] >= 0) glVertexAttribI1i(static_cast<GLuint>(loc[2]), set.mpMatFlag[i]);
            }
            if (twist) TwistOn(set.mpID[i]);
            DrawSphereMesh(*mesh);
            if (twist) TwistOff(set.mpID[i]);
            ::glPopMatrix();
        } else {
            continue;
        }
        previousKind = kind;
    }
    if (previousKind == 1 && mBillboardAttr[0] >= 0)
        glDisableVertexAttribArray(static_cast<GLuint>(mBillboardAttr[0]));
    ClientArraysOff();
    lib.Unbind();
}
