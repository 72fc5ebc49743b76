// Spheres, their shadow volumes and mixed material kinds, drawn straight from
// the frame's arrays.
#include <cmath>
#include <memory>
#include <vector>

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

// The record of a particle's material number; numbers beyond the slots take
// the last record, that of the default material.
int SlotOf(const ParticleForRender_cls& set, int32_t i) {
    return set.mpType[i] < kParticleMaterialSlots ? set.mpType[i] : kParticleMaterialSlots;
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
                                      int ensembleSample, int dissolveMode, ParticleMaterialSlots materials) {
    ShaderLibrary& lib = REQUIRE_GLOBAL(gShaderLibrary);
    // One record per slot and a last one for material numbers beyond the slots.
    records.assign(kParticleMaterialSlots + 1, ShadingRecord());
    for (int s = 0; s <= kParticleMaterialSlots; ++s) {
        const MaterialParticle_cls& m = MaterialOf(materials, s);
        ShadingRecord& r = records[static_cast<size_t>(s)];
        r.material = &m;
        r.baseType = static_cast<int>(m.mBaseType.GetInt());
        const long long kind = m.mShaderTypeSphere.GetInt();
        r.kind = kind >= 0 && kind <= 3 ? static_cast<int>(kind) : 1;
        r.sphere = SphereParams{lightNumber, ensembleSample, dissolveMode};
        const bool flat = m.mShaderFlat.GetInt() != 0;
        r.phong.lightNumber = lightNumber;
        r.phong.ensembleSample = ensembleSample;
        r.phong.dissolveMode = dissolveMode;
        r.phong.flat = flat;
        r.toon.lightNumber = lightNumber;
        r.toon.ensembleSample = ensembleSample;
        r.toon.dissolveMode = dissolveMode;
        r.toon.edgeThreshold = static_cast<float>(m.mToonThreshold.GetDouble());
        r.toon.boldness = static_cast<float>(m.mToonBoldness.GetDouble());
        r.toon.flat = flat;
        if (r.kind <= 2 && !mSphereAttrLooked[r.kind]) {
            mSphereAttrLooked[r.kind] = true;
            BindSphereProgram(r);
            static const char* const programs[3] = {"SphereGouraud", "SpherePhong", "SphereToon"};
            const ShaderItem_cls& item = lib.GetProgram(lib.IndexOf(programs[r.kind]));
            if (item.mBuilt) {
                mSphereAttr[r.kind][0] = glGetAttribLocation(item.mProgram, "colorCurveST");
                mSphereAttr[r.kind][1] = glGetAttribLocation(item.mProgram, "filterAlpha");
                mSphereAttr[r.kind][2] = glGetAttribLocation(item.mProgram, "paramBit");
            }
        }
    }
}

void DrawParticle::BindSphereProgram(const ShadingRecord& r) {
    ShaderLibrary& lib = REQUIRE_GLOBAL(gShaderLibrary);
    switch (r.kind) {
    case 0:
        lib.UseSphereGouraud(&r.sphere);
        break;
    case 1:
        lib.UseSpherePhong(&r.phong);
        break;
    case 2:
        lib.UseSphereToon(&r.toon);
        break;
    default: {
        ShaderItem_cls& item = lib.GetProgram(lib.IndexOf("ObjectProjectNormal"));
        if (lib.Bind(item) && !item.mUniformLocations.empty())
            glUniform1i(item.mUniformLocations[0], r.phong.flat ? 1 : 0);
        break;
    }
    }
}

namespace {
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
    if (gShadowVolumeCtrl && gShadowVolumeCtrl->volumePass == 1) {
        DrawSphereShadowVolumes(set, ensembleSample, sphereLevel, twist, materials);
        return;
    }
    BindParticleTextures(set);
    std::vector<ShadingRecord> records;
    MakeShadingRecords(records, lightNumber, ensembleSample, dissolveMode, materials);
    ApplySphereCulling(records);
    ::glDisable(GL_LIGHTING);
    ::glDisable(GL_TEXTURE_2D);
    ::glColor4f(1.0f, 1.0f, 1.0f, 1.0f);
    ::glEnable(GL_BLEND);
    ::glBlendFunc(GL_ONE, GL_ONE_MINUS_SRC_ALPHA);
    ShaderLibrary& lib = REQUIRE_GLOBAL(gShaderLibrary);
    PrimitiveMesh* mesh = SphereMesh(sphereLevel);
    const int64_t n = set.mNum;
    if (mesh && n > 0) {
        BindSphereMesh(*mesh);
        const SortPair* order = set.mpSortPair.get();
        int previousSlot = -1;
        for (int64_t b = 0; b < n; b += kSphereBatch) {
            ::glPushMatrix();
            float at[3] = {0.0f, 0.0f, 0.0f};
            float invScale = 1.0f;
            int attrLoc = -2;
            float lastS = NAN, lastT = NAN, lastAlpha = NAN;
            int lastFlag = -1;
            const int64_t end = std::min<int64_t>(n, b + kSphereBatch);
            for (int64_t e = b; e < end; ++e) {
                const int32_t i = order[e].index;
                if (i < 0 || i >= n) continue;
                const float alpha = set.mpWeight[i];
                if (alpha == 0.0f) continue;
                const float s = SizeOf(set, i);
                if (s == 0.0f) continue;
                const int slot = SlotOf(set, i);
                const ShadingRecord& r = records[static_cast<size_t>(slot)];
                if (slot != previousSlot) {
                    lib.Unbind();
                    BindSphereProgram(r);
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
                DrawSphereMesh(*mesh);
                if (twist) TwistOff(set.mpID[i]);
            }
            ::glPopMatrix();
        }
        ClientArraysOff();
    }
    lib.Unbind();
    GLCheckError_cls::CheckGLError("DrawParticle::DrawSphere");
}

void DrawParticle::DrawSphereShadowVolumes(const ParticleForRender_cls& set, int ensembleSample,
                                           int sphereLevel, bool twist, ParticleMaterialSlots materials) {
    if (!mbCastShadow) return;
    ShadowVolumeCtrl& volumes = REQUIRE_GLOBAL(gShadowVolumeCtrl);
    ShaderLibrary& lib = REQUIRE_GLOBAL(gShaderLibrary);
    const bool transparent = volumes.mUseTransparentShadow.GetInt() != 0;
    const double time = gTimeCtrl ? gTimeCtrl->GetCurrentTime(false) : 0.0;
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
    if (gShadowVolumeCtrl && gShadowVolumeCtrl->volumePass == 1) return;
    BindParticleTextures(set);
    ::glEnable(GL_VERTEX_PROGRAM_POINT_SIZE);
    float matrices[5][16];
    MakeBillboardMatrices(base, object, matrices, baseInverse);
    std::vector<ShadingRecord> records;
    MakeShadingRecords(records, lightNumber, ensembleSample, dissolveMode, materials);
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
