#pragma once
// Turns one prepared particle frame into GL draw calls: point sprites and
// billboards from vertex buffers that follow the frame's revisions, spheres
// and mixed material kinds straight from the frame's arrays. Main thread
// only, with the view's GL context current; the frame is only read.
#include <cstdint>
#include <memory>
#include <vector>

#include "core/clsmemoryaccount.h"
#include "mygl/clsglextention.h"

class Matrix44f_cls;
class MaterialParticle_cls;
class ParticleForRender_cls;
class PrimitiveMesh;
struct SphereParams;

// Materials of a particle object, one pointer per material slot, null where
// the slot is empty.
constexpr int kParticleMaterialSlots = 10;
using ParticleMaterialSlots = const MaterialParticle_cls* const[kParticleMaterialSlots];

class DrawParticle {
public:
    DrawParticle();
    // Deletes the buffers when a context is current; otherwise they die with
    // the context that made them.
    virtual ~DrawParticle();
    DrawParticle(const DrawParticle&) = delete;
    DrawParticle& operator=(const DrawParticle&) = delete;

    // Uploads what changed since the last call (all of it for a new frame
    // object or data revision, colour coordinates and element lists for a
    // colour revision) and rebuilds the element lists. Buffers that do not
    // fit beside what is held are not made (RefusedBytes tells what they
    // needed; nothing is drawn until a later call finds room).
    void SetVBOBuffer(const ParticleForRender_cls& set, bool twoPass);
    int64_t RefusedBytes() const { return mRefusedBytes; }
    // Bytes of the buffers of one particle: seven vertex arrays, two element
    // lists, and the flag and element lists they are made from.
    static constexpr int64_t kBytesPerParticle = 12 + 6 * 4 + 2 * 4 + 2 * 4;
    void DrawPoints(const ParticleForRender_cls& set, int lightNumber, int ensembleSample, int dissolveMode);
    void DrawBillboards(const ParticleForRender_cls& set, int lightNumber, int ensembleSample,
                        int dissolveMode, bool twist, const Matrix44f_cls& base,
                        const Matrix44f_cls& baseInverse, const Matrix44f_cls& object, bool ortho,
                        bool useLOD, float lodThreshold, float lodCritRadius);
    // One sphere mesh of the level per visible particle, or their shadow
    // volumes during the shadow-volume pass.
    void DrawSphere(const ParticleForRender_cls& set, int lightNumber, int ensembleSample, int dissolveMode,
                    int sphereLevel, bool twist, ParticleMaterialSlots materials);
    // Each visible particle drawn by its material's kind: point, billboard or sphere.
    void DrawMixed(const ParticleForRender_cls& set, int lightNumber, int ensembleSample, int dissolveMode,
                   int sphereLevel, bool twist, ParticleMaterialSlots materials, const Matrix44f_cls& base,
                   const Matrix44f_cls& baseInverse, const Matrix44f_cls& object, bool ortho);
    // Deletes the seven vertex buffers, both element buffers and the sphere
    // instance buffer.
    virtual void DeleteBuffers();

    // Element counts of the two lists the draws use.
    int32_t mNumElement[2] = {0, 0};
    // Texture-atlas division of billboard textures, set by the particle object.
    int32_t mAtlasX = 0, mAtlasY = 0;
    // Clip distance of sphere shadow volumes (-1: none), set by the particle object.
    float mShadowClip = 0.0f;
    // Whether the frame's spheres cast shadow volumes, set by the particle object.
    bool mbCastShadow = true;

    GLuint GetPositionBuffer() const { return mVBOPos; }
    GLuint GetElementBuffer(int list) const { return mVBOElement[list]; }

    // Uniform values of one material slot's sphere program for one draw.
    struct ShadingRecord;

protected:
    // Buffer group shared with the chunked drawer.
    const ParticleForRender_cls* mpLastSet = nullptr;
    int32_t mLastDataRevision = -1;
    int32_t mLastColorRevision = -1;
    // "pointSize", "colorCurveS", "colorCurveT", "filterAlpha", "paramBit".
    GLint mPointAttr[5] = {-1, -1, -1, -1, -1};
    // "vertex", then the five point names, then "twistID".
    GLint mBillboardAttr[7] = {-1, -1, -1, -1, -1, -1, -1};
    GLuint mVBOPos = 0, mVBOColorS = 0, mVBOColorT = 0, mVBOAlpha = 0, mVBOSize = 0, mVBOFlag = 0,
           mVBOTwist = 0;
    GLuint mVBOElement[2] = {0, 0};

    void BindParticleTextures(const ParticleForRender_cls& set);
    void LookUpPointAttributes();
    void LookUpBillboardAttributes(GLuint program);
    // Replaces a buffer by a new one holding the data.
    static void ReplaceBuffer(GLuint& name, GLenum target, const void* data, size_t bytes, GLenum usage);
    static void DeleteBuffer(GLuint& name);
    // The fixed-function state every particle draw starts from: no lighting
    // or texturing, sprites on, white, premultiplied blending.
    static void FixedParticleState();

private:
    std::vector<int32_t> mIndexScratch;
    std::vector<int32_t> mFlagScratch;
    MemoryAccount::Charge mBufferCharge;
    int64_t mRefusedBytes = 0;
    // Per sphere shading kind: "colorCurveST", "filterAlpha", "paramBit".
    GLint mSphereAttr[5][3] = {{-1, -1, -1}, {-1, -1, -1}, {-1, -1, -1}, {-1, -1, -1}, {-1, -1, -1}};
    bool mSphereAttrLooked[5] = {false, false, false, false, false};
    // Per sphere shading kind 0 to 2: "spherePlacement", "sphereTwist".
    GLint mSpherePlaceAttr[3][2] = {{-1, -1}, {-1, -1}, {-1, -1}};
    // Per sphere shading kind 0 to 2: whether its sprite program builds.
    bool mSphereImpostor[3] = {false, false, false};
    // What one drawn sphere passes to its instance: centre and radius, twist
    // quaternion, colour-table coordinates, filter alpha and flags.
    struct SphereInstance {
        float placement[4];
        float twist[4];
        float curveST[2];
        float alpha;
        int32_t flags;
    };
    // Rebuilt per draw in drawing order; kept to reuse its memory.
    std::vector<SphereInstance> mSphereInstances;
    GLuint mVBOSphereInstance = 0;
    size_t mSphereInstanceBytes = 0; // storage of that buffer
    // A run of sort entries drawn by one instanced draw: one program (by
    // material slot), spheres as meshes or as impostors.
    struct SphereRun {
        int slot;
        bool impostor;
        int64_t firstEntry, endEntry;
        size_t firstInstance, instances;
    };
    // The runs of the last instanced draw, whether it could leave blending
    // off, and the bytes of everything both and the instance buffer were
    // made from: a draw of the same particles under the same view and
    // shading draws them again without walking and uploading them anew.
    std::vector<SphereRun> mSphereRuns;
    bool mSphereOpaque = false;
    std::vector<unsigned char> mSphereDrawKey;

    // Stands in for an empty material slot.
    std::unique_ptr<MaterialParticle_cls> mDefaultMaterial;

    void BuildElementList(const ParticleForRender_cls& set);
    void BuildElementListByBit(const ParticleForRender_cls& set, int list, int bit);
    const MaterialParticle_cls& MaterialOf(ParticleMaterialSlots materials, int slot);
    // `set`: the particles drawn with the records (whether any has an image texture).
    void MakeShadingRecords(std::vector<ShadingRecord>& records, int lightNumber, int ensembleSample,
                            int dissolveMode, ParticleMaterialSlots materials,
                            const ParticleForRender_cls& set);
    void BindSphereProgram(const ShadingRecord& r, bool impostor = false);
    // Draws the visible spheres of the sort entries first to end one by one,
    // placed by the modelview matrix; `previousSlot` carries the bound slot.
    void DrawSpheresOneByOne(const ParticleForRender_cls& set, const std::vector<ShadingRecord>& records,
                             PrimitiveMesh& mesh, bool twist, int64_t first, int64_t end, int& previousSlot);
    // Draws the visible spheres as instances of the mesh, one draw per run of
    // material slots with equal uniforms; spheres too small on screen for the
    // mesh's facets to show are drawn as impostors (point sprites) instead.
    void DrawSpheresInstanced(const ParticleForRender_cls& set, const std::vector<ShadingRecord>& records,
                              PrimitiveMesh& mesh, int sphereLevel, bool twist);
    // Its steps: the instances and runs of the drawn spheres in drawing order
    // (with whether blending may stay off), their upload into the instance
    // buffer, and one run's draw with the program bound.
    template <class Plan, class Small>
    void CollectSphereInstances(const ParticleForRender_cls& set, const std::vector<ShadingRecord>& records,
                                const Plan& plan, const Small& small, bool twist);
    void UploadSphereInstances();
    void DrawSphereRun(const SphereRun& run, const ShadingRecord& r, PrimitiveMesh& mesh,
                       const float (&viewport)[4], const float (&ray)[9]);
    void DrawSphereShadowVolumes(const ParticleForRender_cls& set, int ensembleSample, int sphereLevel,
                                 bool twist, ParticleMaterialSlots materials);
    void MakeBillboardMatrices(const Matrix44f_cls& base, const Matrix44f_cls& object, float out[5][16],
                               const Matrix44f_cls& baseInverse);
    // The settings the two billboard programs share; matrices as made above.
    template <class Params>
    static void FillBillboardParams(Params& params, int lightNumber, int ensembleSample, int dissolveMode,
                                    bool twist, bool ortho, const float (&matrices)[5][16]) {
        params.lightNumber = lightNumber;
        params.ensembleSample = ensembleSample;
        params.dissolveMode = dissolveMode;
        params.twistMode = twist ? 1 : 0;
        params.ortho = ortho ? 1 : 0;
        params.baseInvModelMatrix = matrices[0];
        params.modelInvBaseMatrix = matrices[1];
        params.baseInvMatrix = matrices[2];
        params.modelViewMatrix = matrices[3];
        params.modelViewProjectionMatrix = matrices[4];
    }
    // Binds the point program, or the plain billboard program, with this
    // draw's settings.
    void UsePointBasicProgram(const ParticleForRender_cls& set, int lightNumber, int ensembleSample,
                              int dissolveMode);
    void UseBillboardProgram(int lightNumber, int ensembleSample, int dissolveMode, bool twist, bool ortho,
                             const float (&matrices)[5][16]);
    void EndArrays(bool twistOn);
};

// The twist angles of a particle ID in degrees, about Z and then about X:
// (ID x 137) and (ID x 107) modulo 360 in 64-bit arithmetic, keeping the
// sign of the product.
void ParticleTwistAngles(int32_t id, int32_t& aroundZ, int32_t& aroundX);

// Uploads the frame's material colour table into its colour texture when the
// table changed since the last upload, making the texture on first use and
// replacing it when the frame asks. The drawing side owns the GL name.
void UploadParticleColorTable(ParticleForRender_cls& set);
