/*
 * Draws a prepared particle set with OpenGL, as point sprites or as billboards. SetVBOBuffer
 * copies the set's arrays into buffers and builds the sorted element lists; DrawPoints and
 * DrawBillboards then bind textures, choose a shader program, attach the buffers to its attributes
 * and draw by those lists. So the colour table has to be uploaded and SetVBOBuffer called before a
 * draw, all with a current GL context. Version numbers in the set decide what is sent again, and
 * element counts of zero make both draw calls return early.
 */
#include "sceneobj/dataviewer/clsdrawparticle.h"

#include <memory>

#include "core/clsmatrix44f.h"
#include "core/clsrequire.h"
#include "glsl/clsshaderlibrary.h"
#include "mygl/clstexturecache.h"
#include "platform/clsplatform.h"
#include "sceneobj/object/clsmaterialparticle.h"
#include "simdata/clsparticleforrender.h"

namespace {

bool Visible(const float* weight, int64_t i) {
    // NaN counts as shown: only an exact 0 hides a particle.
    return weight[i] != 0.0f;
}

bool HasPath(const wxString& path) {
    return !path.empty() && path != "None";
}

} // namespace

// ID 3 gives 411 % 360 = 51 around Z and 321 around X. The angles depend on the ID alone, so a
// particle keeps its orientation from frame to frame. The remainder takes the sign of the ID, so
// negative IDs give angles from -359 to 0.
void ParticleTwistAngles(int32_t id, int32_t& aroundZ, int32_t& aroundX) {
    // 64-bit products: ID x 137 leaves 32 bits for IDs above about 15.6 million.
    aroundZ = static_cast<int32_t>((static_cast<int64_t>(id) * 137) % 360);
    aroundX = static_cast<int32_t>((static_cast<int64_t>(id) * 107) % 360);
}

void UploadParticleColorTable(ParticleForRender_cls& set) {
    // A pending release is handled first, so that a table still present below gets a new texture
    // in the same call.
    if (set.ColorTextureReleaseWanted()) {
        if (set.mColorTexture != 0) {
            const GLuint name = set.mColorTexture;
            ::glDeleteTextures(1, &name);
        }
        set.mColorTexture = 0;
        set.ColorTextureReleased();
        // One less than the current version can never equal it, which marks the table as not
        // uploaded.
        set.mColorTableUploaded = set.mColorTableVersion - 1;
    }
    const int rows = 4 * set.mColorTableMaterials;
    // Each material takes 4 rows of 255 RGBA texels: 2 materials make 8 rows and 8 x 255 x 4 =
    // 8160 floats. With another size glTexImage2D could read past the end of the table, so nothing
    // is sent.
    if (rows <= 0 || set.mpColorTable.size() != static_cast<size_t>(rows) * 255 * 4) return;
    if (set.mColorTexture != 0 && set.mColorTableUploaded == set.mColorTableVersion) return;
    // The texture name is made once and kept in the set; a later version of the table replaces
    // only the storage behind it.
    if (set.mColorTexture == 0) {
        GLuint name = 0;
        ::glGenTextures(1, &name);
        set.mColorTexture = name;
    }
    ::glBindTexture(GL_TEXTURE_2D, set.mColorTexture);
    ::glTexImage2D(GL_TEXTURE_2D, 0, GL_RGBA32F, 255, rows, 0, GL_RGBA, GL_FLOAT, set.mpColorTable.data());
    // Rows are materials and blocks: sampling must never blend two of them.
    ::glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MIN_FILTER, GL_NEAREST);
    ::glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MAG_FILTER, GL_NEAREST);
    ::glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_WRAP_S, GL_CLAMP_TO_EDGE);
    ::glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_WRAP_T, GL_CLAMP_TO_EDGE);
    ::glBindTexture(GL_TEXTURE_2D, 0);
    set.mColorTableUploaded = set.mColorTableVersion;
}

DrawParticle::DrawParticle() = default;

DrawParticle::~DrawParticle() {
    // Deleting buffers needs a current context, and the second test covers an entry point that was
    // never loaded.
    if (Platform::HasCurrentGLContext() && glDeleteBuffers) DrawParticle::DeleteBuffers();
}

void DrawParticle::DeleteBuffer(GLuint& name) {
    if (name != 0) glDeleteBuffers(1, &name);
    // Zero means no buffer, so deleting twice does no harm and the draw code can test whether a
    // buffer exists.
    name = 0;
}

// Leaves the new buffer bound to target; SetVBOBuffer unbinds both targets once all buffers are
// made. glBufferData copies the data, so the source array may be freed right after the call.
void DrawParticle::ReplaceBuffer(GLuint& name, GLenum target, const void* data, size_t bytes, GLenum usage) {
    DeleteBuffer(name);
    glGenBuffers(1, &name);
    glBindBuffer(target, name);
    glBufferData(target, static_cast<GLsizeiptr>(bytes), data, usage);
}

void DrawParticle::DeleteBuffers() {
    for (GLuint* b : {&mVBOPos, &mVBOColorS, &mVBOColorT, &mVBOAlpha, &mVBOSize, &mVBOFlag, &mVBOTwist,
                      &mVBOElement[0], &mVBOElement[1], &mVBOSphereInstance})
        DeleteBuffer(*b);
    mBufferCharge.Reset();
}

void DrawParticle::SetVBOBuffer(const ParticleForRender_cls& set, bool twoPass) {
    GLCheckError_cls::CheckGLError("DrawParticle::SetVBOBuffer");
    // The address is compared as well as the version, because two different sets can carry the
    // same version number.
    const bool dataChanged = &set != mpLastSet || set.mDataVersion != mLastDataRevision;
    // When only the sort version moves, say from 4 to 5, the curve coordinates and element lists
    // are made again while positions, sizes, flags and IDs stay in their buffers.
    const bool colorChanged = dataChanged || set.mSortVersion != mLastColorRevision;
    const size_t n = set.mNum > 0 ? static_cast<size_t>(set.mNum) : 0;
    const size_t fb = sizeof(float);
    if (dataChanged) {
        // The driver keeps the buffers beside the frame, and the flag and
        // element lists are made for them: all are charged like the frame.
        // Buffers that do not fit are not made (nothing is drawn) and are
        // tried again with the next call.
        const int64_t bytes = static_cast<int64_t>(n) * kBytesPerParticle;
        mRefusedBytes = 0;
        // The old charge is returned before the new one is requested, so a replaced frame is not
        // counted twice.
        mBufferCharge.Reset();
        if (!mBufferCharge.Add(bytes)) {
            DeleteBuffers();
            // DeleteBuffers does not touch the counts. They must be zero here, or a draw would use
            // element buffers that no longer exist.
            mNumElement[0] = mNumElement[1] = 0;
            mRefusedBytes = bytes;
            // No set has a null address, so the next call finds the data changed and asks for room
            // again.
            mpLastSet = nullptr;
            return;
        }
    }
    // Remembered only after the room was granted; a refused set must not pass for an uploaded one.
    mpLastSet = &set;
    mLastDataRevision = set.mDataVersion;
    mLastColorRevision = set.mSortVersion;
    if (dataChanged) ReplaceBuffer(mVBOPos, GL_ARRAY_BUFFER, set.mpXYZ.get(), 3 * n * fb, GL_STATIC_DRAW);
    if (colorChanged) {
        ReplaceBuffer(mVBOColorS, GL_ARRAY_BUFFER, set.mpCurveU.get(), n * fb, GL_STATIC_DRAW);
        ReplaceBuffer(mVBOColorT, GL_ARRAY_BUFFER, set.mpCurveV.get(), n * fb, GL_STATIC_DRAW);
    }
    if (dataChanged) {
        ReplaceBuffer(mVBOAlpha, GL_ARRAY_BUFFER, set.mpWeight.get(), n * fb, GL_STATIC_DRAW);
        // The drawn size is the product of both arrays, so a size of 0.5 with an apparent size of
        // 2 is sent as 1. Without the second array the sizes go out directly.
        if (set.mpApparentSize) {
            std::unique_ptr<float[]> sizes(new float[n > 0 ? n : 1]);
            for (size_t i = 0; i < n; ++i)
                sizes[i] = set.mpSize[i] * set.mpApparentSize[i];
            ReplaceBuffer(mVBOSize, GL_ARRAY_BUFFER, sizes.get(), n * fb, GL_STATIC_DRAW);
        } else {
            ReplaceBuffer(mVBOSize, GL_ARRAY_BUFFER, set.mpSize.get(), n * fb, GL_STATIC_DRAW);
        }
        // The flags are copied into 32-bit integers because IntAttribute describes the buffer to
        // GL as GL_INT.
        if (mFlagScratch.size() != n) mFlagScratch.assign(n, 0);
        for (size_t i = 0; i < n; ++i)
            mFlagScratch[i] = set.mpMatFlag[i];
        ReplaceBuffer(mVBOFlag, GL_ARRAY_BUFFER, mFlagScratch.data(), n * sizeof(int32_t), GL_STATIC_DRAW);
        ReplaceBuffer(mVBOTwist, GL_ARRAY_BUFFER, set.mpID.get(), n * sizeof(int32_t), GL_STATIC_DRAW);
    }
    if (colorChanged) {
        // Both lists go, even for a single pass: the second name then stays 0, and DrawPoints
        // skips its second pass.
        DeleteBuffer(mVBOElement[0]);
        DeleteBuffer(mVBOElement[1]);
        glGenBuffers(1, &mVBOElement[0]);
        if (twoPass) {
            glGenBuffers(1, &mVBOElement[1]);
            // Particles whose lowest flag bit is 0 go to list 0 and those with 1 to list 1, so the
            // two lists never share a particle.
            BuildElementListByBit(set, 0, 0);
            BuildElementListByBit(set, 1, 1);
        } else {
            mNumElement[1] = 0;
            BuildElementList(set);
        }
    }
    // A buffer left bound would make later code that passes client memory pointers have them read
    // as offsets into it.
    glBindBuffer(GL_ARRAY_BUFFER, 0);
    glBindBuffer(GL_ELEMENT_ARRAY_BUFFER, 0);
}

void DrawParticle::BuildElementList(const ParticleForRender_cls& set) {
    BuildElementListByBit(set, 0, -1);
}

// bit -1: every visible particle into list 0.
void DrawParticle::BuildElementListByBit(const ParticleForRender_cls& set, int list, int bit) {
    const int64_t n = set.mNum;
    const float* w = set.mpWeight.get();
    const SortPair* order = set.mpSortPair.get();
    int64_t count = 0;
    // Counts the visible particles whatever their bit, so with a bit given the scratch array may
    // be larger than the list.
    for (int64_t i = 0; i < n; ++i)
        if (Visible(w, i)) ++count;
    if (static_cast<int64_t>(mIndexScratch.size()) != count)
        mIndexScratch.assign(static_cast<size_t>(count), 0);
    size_t k = 0;
    // Walks the sort order, so the list keeps the drawing order. With weights 1, 0, 1, 1, flags 0,
    // 0, 1, 1 and the order 3, 1, 0, 2, bit -1 gives 3, 0, 2; bit 0 gives 0; bit 1 gives 3, 2.
    for (int64_t e = 0; e < n; ++e) {
        const int32_t i = order[e].index;
        // An index outside the frame would make GL read past the buffers.
        if (i < 0 || i >= n || !Visible(w, i)) continue;
        if (bit >= 0 && (set.mpMatFlag[i] & 1) != bit) continue;
        // The bound matters if the order names a particle twice: there could then be more entries
        // than visible particles.
        if (k < mIndexScratch.size()) mIndexScratch[k++] = i;
    }
    glBindBuffer(GL_ELEMENT_ARRAY_BUFFER, mVBOElement[list]);
    // Only the first k entries are sent, since the rest of the scratch array can hold values from
    // an earlier list.
    glBufferData(GL_ELEMENT_ARRAY_BUFFER, static_cast<GLsizeiptr>(k * sizeof(int32_t)), mIndexScratch.data(),
                 GL_STATIC_DRAW);
    mNumElement[list] = static_cast<int32_t>(k);
}

void DrawParticle::BindParticleTextures(const ParticleForRender_cls& set) {
    // Units 1 to 3 take the paths 0 to 2, and unit 0 is kept for the colour table. A unit without
    // a path gets texture 0, so that the shader does not sample an image left there by another
    // set.
    for (int unit = 1; unit <= 3; ++unit) {
        glActiveTexture(static_cast<GLenum>(GL_TEXTURE0 + unit));
        const wxString& path = set.mTexturePath[unit - 1];
        if (HasPath(path)) {
            ::glEnable(GL_TEXTURE_2D);
            REQUIRE_GLOBAL(gTextureCache).Bind(path);
            ::glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_WRAP_S, GL_CLAMP_TO_EDGE);
            ::glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_WRAP_T, GL_CLAMP_TO_EDGE);
        } else {
            ::glBindTexture(GL_TEXTURE_2D, 0);
        }
    }
    // Unit 0 is made active last, so the texture calls that follow, such as those in
    // FixedParticleState, act on it.
    glActiveTexture(GL_TEXTURE0);
    ::glBindTexture(GL_TEXTURE_2D, set.mColorTexture);
}

void DrawParticle::LookUpPointAttributes() {
    ShaderLibrary& lib = REQUIRE_GLOBAL(gShaderLibrary);
    const GLuint program = lib.GetProgram(lib.IndexOf("PointBasic")).mProgram;
    // The order is fixed: DrawPoints attaches its buffers by these places, for example the flags
    // at 4.
    const char* names[5] = {"pointSize", "colorCurveS", "colorCurveT", "filterAlpha", "paramBit"};
    for (int k = 0; k < 5; ++k)
        mPointAttr[k] = glGetAttribLocation(program, names[k]);
}

void DrawParticle::LookUpBillboardAttributes(GLuint program) {
    // The position stands at 0 and the twist ID at 6; DrawBillboards and EndArrays address both by
    // these numbers. A name the linked program does not use gives -1, and its buffer is then not
    // attached.
    const char* names[7] = {"vertex",      "pointSize", "colorCurveS", "colorCurveT",
                            "filterAlpha", "paramBit",  "twistID"};
    for (int k = 0; k < 7; ++k)
        mBillboardAttr[k] = glGetAttribLocation(program, names[k]);
}

// The blend expects colours already multiplied by their alpha: a half-opaque red of (0.5, 0, 0,
// 0.5) over white gives (1, 0.5, 0.5).
void DrawParticle::FixedParticleState() {
    ::glDisable(GL_LIGHTING);
    ::glDisable(GL_TEXTURE_2D);
    ::glPointSize(12.0f);
    // The sprite programs shape their dots from the point coordinate, which
    // a compatibility context only gives with sprites on.
    ::glEnable(GL_POINT_SPRITE);
    ::glColor4f(1.0f, 1.0f, 1.0f, 1.0f);
    ::glEnable(GL_BLEND);
    ::glBlendFunc(GL_ONE, GL_ONE_MINUS_SRC_ALPHA);
}

namespace {

void FloatAttribute(GLint loc, GLuint buffer) {
    if (loc < 0) return;
    glEnableVertexAttribArray(static_cast<GLuint>(loc));
    // glVertexAttribPointer takes the buffer bound at that moment, so the bind has to come first;
    // the null pointer means offset 0 in it.
    glBindBuffer(GL_ARRAY_BUFFER, buffer);
    glVertexAttribPointer(static_cast<GLuint>(loc), 1, GL_FLOAT, GL_FALSE, 0, nullptr);
}

void IntAttribute(GLint loc, GLuint buffer) {
    if (loc < 0) return;
    glEnableVertexAttribArray(static_cast<GLuint>(loc));
    glBindBuffer(GL_ARRAY_BUFFER, buffer);
    glVertexAttribIPointer(static_cast<GLuint>(loc), 1, GL_INT, 0, nullptr);
}

void DisableAttribute(GLint loc) {
    if (loc >= 0) glDisableVertexAttribArray(static_cast<GLuint>(loc));
}

} // namespace

void DrawParticle::EndArrays(bool twistOn) {
    ::glDisableClientState(GL_VERTEX_ARRAY);
    // Disables the attributes of both kinds of program, whichever one drew; places without a
    // location are skipped.
    for (GLint loc : mPointAttr)
        DisableAttribute(loc);
    for (int k = 0; k < 6; ++k)
        DisableAttribute(mBillboardAttr[k]);
    if (twistOn) DisableAttribute(mBillboardAttr[6]);
    glBindBuffer(GL_ARRAY_BUFFER, 0);
    glBindBuffer(GL_ELEMENT_ARRAY_BUFFER, 0);
    REQUIRE_GLOBAL(gShaderLibrary).Unbind();
}

void DrawParticle::UsePointBasicProgram(const ParticleForRender_cls& set, int lightNumber, int ensembleSample,
                                        int dissolveMode) {
    // The braces set all fields to zero before the known ones are filled. The viewport is read
    // from GL, so it must be set before the draw.
    PointBasicParams params{};
    params.lightNumber = lightNumber;
    params.ensembleSample = ensembleSample;
    params.dissolveMode = dissolveMode;
    params.baseDistance = static_cast<float>(set.mDistanceBase);
    ::glGetIntegerv(GL_VIEWPORT, params.viewport);
    REQUIRE_GLOBAL(gShaderLibrary).UsePointBasic(&params);
}

void DrawParticle::UseBillboardProgram(int lightNumber, int ensembleSample, int dissolveMode, bool twist,
                                       bool ortho, const float (&matrices)[5][16]) {
    PointBillboardParams params{};
    FillBillboardParams(params, lightNumber, ensembleSample, dissolveMode, twist, ortho, matrices);
    params.atlasSizeX = mAtlasX;
    params.atlasSizeY = mAtlasY;
    REQUIRE_GLOBAL(gShaderLibrary).UsePointBillboard(&params);
}

void DrawParticle::DrawPoints(const ParticleForRender_cls& set, int lightNumber, int ensembleSample,
                              int dissolveMode) {
    BindParticleTextures(set);
    ::glEnable(GL_VERTEX_PROGRAM_POINT_SIZE);
    GLCheckError_cls::CheckGLError("DrawParticle::DrawPoints");
    // Both counts are zero for an empty set, for one with no visible particle, and after
    // SetVBOBuffer was refused room.
    if (mNumElement[0] == 0 && mNumElement[1] == 0) return;
    FixedParticleState();
    UsePointBasicProgram(set, lightNumber, ensembleSample, dissolveMode);

    ::glEnableClientState(GL_VERTEX_ARRAY);
    ::glDisableClientState(GL_NORMAL_ARRAY);
    ::glDisableClientState(GL_COLOR_ARRAY);
    ::glDisableClientState(GL_TEXTURE_COORD_ARRAY);
    // While place 0 is -1 the locations count as not looked up; later draws reuse them.
    if (mPointAttr[0] == -1) LookUpPointAttributes();
    // Positions go through the fixed vertex array rather than a named attribute, and
    // glVertexPointer refers to the buffer bound here.
    glBindBuffer(GL_ARRAY_BUFFER, mVBOPos);
    ::glVertexPointer(3, GL_FLOAT, 0, nullptr);
    FloatAttribute(mPointAttr[0], mVBOSize);
    FloatAttribute(mPointAttr[1], mVBOColorS);
    FloatAttribute(mPointAttr[2], mVBOColorT);
    FloatAttribute(mPointAttr[3], mVBOAlpha);
    IntAttribute(mPointAttr[4], mVBOFlag);
    if (mNumElement[0] != 0) {
        glBindBuffer(GL_ELEMENT_ARRAY_BUFFER, mVBOElement[0]);
        ::glDrawElements(GL_POINTS, mNumElement[0], GL_UNSIGNED_INT, nullptr);
        GLCheckError_cls::CheckGLError("Tag");
    }
    // The second list exists only when the buffers were made for two passes.
    if (mVBOElement[1] != 0 && mNumElement[1] != 0) {
        // The second pass blends over the first without hiding what lies behind it.
        ::glDepthMask(GL_FALSE);
        glBindBuffer(GL_ELEMENT_ARRAY_BUFFER, mVBOElement[1]);
        ::glDrawElements(GL_POINTS, mNumElement[1], GL_UNSIGNED_INT, nullptr);
    }
    // The point program has no twist attribute among its five, so there is none to disable.
    EndArrays(false);
}

void DrawParticle::MakeBillboardMatrices(const Matrix44f_cls& base, const Matrix44f_cls& object,
                                         float out[5][16], const Matrix44f_cls& baseInverse) {
    // The modelview and projection come from GL's current matrices, so the camera must be loaded
    // before the draw.
    Matrix44f_cls m, p;
    ::glGetFloatv(GL_MODELVIEW_MATRIX, m.m);
    ::glGetFloatv(GL_PROJECTION_MATRIX, p.m);
    Matrix44f_cls mvp = m;
    p.MultiplyInto(mvp);
    Matrix44f_cls baseModel = m;
    object.MultiplyInto(baseModel);
    base.MultiplyInto(baseModel);
    Matrix44f_cls modelBase;
    InvertMatrixFloat(baseModel, modelBase);
    for (int k = 0; k < 16; ++k) {
        // The five places hold the modelview combined with object and base, the inverse of that,
        // the given inverse of base, the plain modelview, and the modelview combined with the
        // projection.
        out[0][k] = baseModel.m[k];
        out[1][k] = modelBase.m[k];
        out[2][k] = baseInverse.m[k];
        out[3][k] = m.m[k];
        out[4][k] = mvp.m[k];
    }
}

void DrawParticle::DrawBillboards(const ParticleForRender_cls& set, int lightNumber, int ensembleSample,
                                  int dissolveMode, bool twist, const Matrix44f_cls& base,
                                  const Matrix44f_cls& baseInverse, const Matrix44f_cls& object, bool ortho,
                                  bool useLOD, float lodThreshold, float lodCritRadius) {
    BindParticleTextures(set);
    GLCheckError_cls::CheckGLError("DrawParticle::DrawBillboards");
    if (mNumElement[0] == 0 && mNumElement[1] == 0) return;
    FixedParticleState();
    ShaderLibrary& lib = REQUIRE_GLOBAL(gShaderLibrary);
    float matrices[5][16];
    MakeBillboardMatrices(base, object, matrices, baseInverse);
    const char* programName = useLOD ? "PointBillboardLOD" : "PointBillboard";
    if (useLOD) {
        PointBillboardLODParams params{};
        FillBillboardParams(params, lightNumber, ensembleSample, dissolveMode, twist, ortho, matrices);
        params.lodThreshold = lodThreshold;
        params.lodCritRadius = lodCritRadius;
        lib.UsePointBillboardLOD(&params);
    } else {
        UseBillboardProgram(lightNumber, ensembleSample, dissolveMode, twist, ortho, matrices);
    }
    const ShaderItem_cls& program = lib.GetProgram(lib.IndexOf(programName));
    // A program that was not built cannot draw, so the call ends before any attribute is looked up
    // or enabled.
    if (!program.mBuilt) {
        lib.Unbind();
        return;
    }
    ::glDisableClientState(GL_VERTEX_ARRAY);
    ::glDisableClientState(GL_NORMAL_ARRAY);
    ::glDisableClientState(GL_COLOR_ARRAY);
    ::glDisableClientState(GL_TEXTURE_COORD_ARRAY);
    // Both billboard programs declare the same attributes at the same
    // places, so one lookup serves them.
    if (mBillboardAttr[1] == -1) LookUpBillboardAttributes(program.mProgram);
    // The position has three components, so FloatAttribute, which describes one float per
    // particle, cannot attach it.
    if (mBillboardAttr[0] >= 0) {
        glEnableVertexAttribArray(static_cast<GLuint>(mBillboardAttr[0]));
        glBindBuffer(GL_ARRAY_BUFFER, mVBOPos);
        glVertexAttribPointer(static_cast<GLuint>(mBillboardAttr[0]), 3, GL_FLOAT, GL_FALSE, 0, nullptr);
    }
    FloatAttribute(mBillboardAttr[1], mVBOSize);
    FloatAttribute(mBillboardAttr[2], mVBOColorS);
    FloatAttribute(mBillboardAttr[3], mVBOColorT);
    FloatAttribute(mBillboardAttr[4], mVBOAlpha);
    IntAttribute(mBillboardAttr[5], mVBOFlag);
    // Kept for EndArrays, so that the twist array is disabled exactly when it was enabled here.
    const bool twistOn = mBillboardAttr[6] >= 0;
    IntAttribute(mBillboardAttr[6], mVBOTwist);
    if (mNumElement[0] != 0) {
        glBindBuffer(GL_ELEMENT_ARRAY_BUFFER, mVBOElement[0]);
        ::glDrawElements(GL_POINTS, mNumElement[0], GL_UNSIGNED_INT, nullptr);
    }
    EndArrays(twistOn);
}
