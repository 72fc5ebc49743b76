// The particle object's drawing: the export that replaces it while an export
// runs, the tweak's billboard and shadow options, the choice of draw routine
// by the kinds of the materials, and the point and billboard drivers that
// feed a frame too large for one upload chunk by chunk.
#include <algorithm>
#include <cstdint>
#include <memory>

#include <wx/log.h>

#include "core/clsapphooks.h"
#include "core/clschoicevalues.h"
#include "core/clsmatrix44f.h"
#include "core/clsprogramstate.h"
#include "core/clsrecordtext.h"
#include "core/clsrequire.h"
#include "modifier/clsparticletweak.h"
#include "core/clsdirframe.h"
#include "mygl/clsglextention.h"
#include "mygl/clsshadowmapctrl.h"
#include "param/clstimectrl.h"
#include "sceneobj/clsdrawpass.h"
#include "sceneobj/dataviewer/clsdrawparticle.h"
#include "sceneobj/dataviewer/clsdrawparticlelargevbo.h"
#include "sceneobj/dataviewer/clsparticle.h"
#include "sceneobj/object/clsmaterialparticle.h"
#include "simdata/clsparticleforrender.h"
#include "simdata/clsparticlesnap.h"

namespace {

enum {
    kBasePoint = ParticleBase_Point,
    kBaseBillboard = ParticleBase_Billboard,
    kBaseSphere = ParticleBase_Sphere
};

bool RenderingShadowMaps() {
    return REQUIRE_GLOBAL(gShadowMapCtrl).rendering != 0;
}

// The billboard driver's records name the object's source and the driver.
void LogBillboard(const wxString& text) {
    wxLogger(wxLOG_Message, "src/sceneobj/dataviewer/clsparticle", 0, "Particle_cls::GLDrawBillboardAll",
             wxLOG_COMPONENT)
        .Log("%s", text);
}

// The view matrix seen through a camera frame turned by the focus angles:
// axes and position are read off the view, turned, and the matrix rebuilt
// with the translation minus the turned axes times the position.
Matrix44f_cls TurnedBillboardView(const Matrix44f_cls& view, const ParticleTweakDraw& tweak) {
    const float* m = view.m;
    DirFrame frame;
    double position[3];
    for (int i = 0; i < 3; ++i) {
        frame.right[i] = m[4 * i + 0];
        frame.top[i] = m[4 * i + 1];
        frame.target[i] = -m[4 * i + 2];
        // The camera position is minus the transposed rotation times the translation.
        position[i] = -(m[4 * i + 0] * m[12] + m[4 * i + 1] * m[13] + m[4 * i + 2] * m[14]);
    }
    if (tweak.rotOrder == 1) {
        frame.RotateAroundTarget(tweak.focus[2]);
        frame.RotateAroundRight(tweak.focus[1]);
        frame.RotateAroundTop(tweak.focus[0]);
    } else {
        frame.RotateAroundTop(tweak.focus[0]);
        frame.RotateAroundRight(tweak.focus[1]);
        frame.RotateAroundTarget(tweak.focus[2]);
    }
    Matrix44f_cls out;
    for (int i = 0; i < 3; ++i) {
        out.m[4 * i + 0] = static_cast<float>(frame.right[i]);
        out.m[4 * i + 1] = static_cast<float>(frame.top[i]);
        out.m[4 * i + 2] = static_cast<float>(-frame.target[i]);
        out.m[4 * i + 3] = 0.0f;
    }
    const double* axes[3] = {frame.right, frame.top, frame.target};
    for (int r = 0; r < 3; ++r) {
        const double sign = r == 2 ? -1.0 : 1.0;
        const double dot = axes[r][0] * position[0] + axes[r][1] * position[1] + axes[r][2] * position[2];
        out.m[12 + r] = static_cast<float>(-sign * dot);
    }
    out.m[15] = 1.0f;
    return out;
}

} // namespace

void Particle_cls::DrawFrame(const DrawPass& pass, int lightArg) {
    TimeCtrl& time = REQUIRE_GLOBAL(gTimeCtrl);
    const double t = time.GetCurrentTime(false);
    if (mRunning) {
        ExportInsteadOfDraw();
        return;
    }
    if (!mDrawer) mDrawer = std::make_unique<DrawParticle>();
    if (!mLargeDrawer) mLargeDrawer = std::make_unique<DrawParticleLargeVBO_cls>();

    // The first tweak counts whether or not it is switched on.
    ParticleTweakDraw tweak;
    for (const auto& a : mAttributes) {
        auto* entry = dynamic_cast<ParticleTweak_cls*>(a.get());
        if (!entry || !entry->IsSwitchedOn()) continue;
        tweak = entry->GetDrawValues(t);
        break;
    }
    for (DrawParticle* d : {mDrawer.get(), static_cast<DrawParticle*>(mLargeDrawer.get())}) {
        d->mShadowClip = static_cast<float>(tweak.shadowClip);
        d->mAtlasX = tweak.atlasX;
        d->mAtlasY = tweak.atlasY;
    }

    Matrix44f_cls view;
    if (pass.viewMatrix) view = Matrix44f_cls(pass.viewMatrix);
    // The routines compose model-view x object x base; the inverse of the
    // pass's view as the object matrix leaves the model-view turned by the
    // focus angles (or unchanged when orthographic).
    Matrix44f_cls object;
    InvertMatrixFloat(view, object);
    const Matrix44f_cls base = pass.orthographic ? view : TurnedBillboardView(view, tweak);
    Matrix44f_cls baseInverse;
    InvertMatrixFloat(base, baseInverse);

    ::glPushAttrib(GL_ALL_ATTRIB_BITS);
    const bool shadowPass = RenderingShadowMaps();
    if (mDepthMask.GetInt() == 0 && !shadowPass) ::glDepthMask(GL_FALSE);

    const int64_t vboMax = std::max<int64_t>(1, AppHooks::PreferenceInt("ParticleVBOMax=", 2000));
    const int32_t chunkLength = static_cast<int32_t>(std::min<int64_t>(vboMax * 1000, INT32_MAX / 2));
    const int64_t count = mCurrent->mNum;
    const bool large = count > chunkLength;
    const int64_t staticBuffer = AppHooks::PreferenceInt("ParticleStaticBuffer", 6000);
    const int32_t capacity = static_cast<int32_t>(
        std::clamp<int64_t>(staticBuffer / vboMax, 0, DrawParticleLargeVBO_cls::kCacheSlots));

    GLint renderMode = GL_RENDER;
    ::glGetIntegerv(GL_RENDER_MODE, &renderMode);
    if (renderMode == GL_RENDER) {
        const int materialCount = CountMaterials();
        const MaterialParticle_cls* slots[kParticleMaterialSlots] = {};
        bool allPoint = true, allBillboard = true, allSphere = true;
        const MaterialParticle_cls* lodMaterial = nullptr;
        for (int i = 0; i < materialCount; ++i) {
            const MaterialParticle_cls* m = GetMaterial(i);
            if (!m) continue;
            if (i < kParticleMaterialSlots) slots[i] = m;
            const long long kind = m->mBaseType.GetInt();
            allPoint = allPoint && kind == kBasePoint;
            allBillboard = allBillboard && kind == kBaseBillboard;
            allSphere = allSphere && kind == kBaseSphere;
            if (m->mShaderTypeBillboard.GetInt() == BillboardShader_Lod) lodMaterial = m;
        }
        const int sample = pass.sampleIndex;
        if (allPoint) DrawPointsAll(chunkLength, capacity, count, large, lightArg, sample);
        if (allBillboard) {
            const float threshold =
                lodMaterial ? static_cast<float>(lodMaterial->mLODThreshold.GetDouble()) : 0.0f;
            const float radius =
                lodMaterial ? static_cast<float>(lodMaterial->mLODCritRadius.GetDouble()) : 0.0f;
            GLDrawBillboardAll(chunkLength, capacity, count, large, lightArg, sample, base, baseInverse,
                               object, pass.orthographic, lodMaterial != nullptr, threshold, radius);
        }
        const bool twist = mTwistRandom.GetInt() != 0;
        const int dissolve = static_cast<int>(mDissolve.GetInt());
        const int sphereLevel = static_cast<int>(mSphereDepth.GetInt());
        if (allSphere) {
            mDrawer->mbCastShadow = mCastShadow.GetInt() != 0;
            mDrawer->DrawSphere(*mCurrent, lightArg, sample, dissolve, sphereLevel, twist, slots);
        }
        if (!allPoint && !allBillboard && !allSphere)
            mDrawer->DrawMixed(*mCurrent, lightArg, sample, dissolve, sphereLevel, twist, slots, base,
                               baseInverse, object, pass.orthographic);
    }
    ::glPopAttrib();
    WaitForPrepareNext();
}

void Particle_cls::ExportInsteadOfDraw() {
    TimeCtrl& time = REQUIRE_GLOBAL(gTimeCtrl);
    ParticleSnap_cls* snap = GetCurrentSnap();
    const int frame = time.GetCurrentSubFrameIndex();
    if (IsNewExportFrame(frame) && snap && CheckExportFolder()) {
        const wxString fileName = ExportFileName(frame);
        if (CheckFileFree(fileName)) {
            const int32_t mode = static_cast<int32_t>(mExportDir.GetInt());
            const bool written = mExportType.GetInt() == 1 ? mCurrent->ExportRaw(fileName, mode)
                                                           : snap->ExportRaw(fileName, mode);
            if (!written) wxLogError("Particle export: could not write \"%s\".", RecordText::Path(fileName));
        }
    }
    // Output playback advances only once this is set, written or not.
    time.mExportStepDone = true;
}

void Particle_cls::RefreshDrawBuffers(int ensembleSample, bool twoPass) {
    // Later passes of a drawing reuse the buffers. A pass that meets a frame
    // the buffers do not hold yet (a shadow-map pass drawn before the first
    // sample) uploads it, or it and the passes after it would draw the
    // previous frame.
    const bool stale = mUploadedFrame != mCurrent.get() || mUploadedData != mCurrent->mDataVersion ||
                       mUploadedSort != mCurrent->mSortVersion || mUploadedTwoPass != twoPass;
    if (!(ensembleSample == 0 && mDrawn == 0) && !stale && mDrawer->RefusedBytes() == 0) return;
    mDrawer->SetVBOBuffer(*mCurrent, twoPass);
    // Buffers that do not fit take the room of data no frame shows, when
    // that is enough.
    if (mDrawer->RefusedBytes() > 0 && MakeRoomToShow(mDrawer->RefusedBytes()))
        mDrawer->SetVBOBuffer(*mCurrent, twoPass);
    if (mDrawer->RefusedBytes() > 0)
        TellNoRoom(NoRoom_Texture, "its vertex buffers", mDrawer->RefusedBytes());
    else
        RoomFound(NoRoom_Texture);
    mUploadedFrame = mCurrent.get();
    mUploadedData = mCurrent->mDataVersion;
    mUploadedSort = mCurrent->mSortVersion;
    mUploadedTwoPass = twoPass;
}

void Particle_cls::DrawPointsAll(int32_t chunkLength, int32_t cacheCapacity, int64_t count, bool large,
                                 int lightNumber, int ensembleSample) {
    (void)count;
    const bool twoPass = mTwoPass.GetInt() != 0;
    const int dissolve = RenderingShadowMaps() ? 3 : static_cast<int>(mDissolve.GetInt());
    if (!large) {
        RefreshDrawBuffers(ensembleSample, twoPass);
        mDrawer->DrawPoints(*mCurrent, lightNumber, ensembleSample, dissolve);
        return;
    }
    DrawParticleLargeVBO_cls& builder = *mLargeDrawer;
    builder.SetReuse(mStatic.GetInt() != 0);
    builder.SetCacheCapacity(cacheCapacity);
    builder.DrawChunks(
        *mCurrent, chunkLength, twoPass,
        [&] { builder.DrawPoints(*mCurrent, lightNumber, ensembleSample, dissolve); },
        [] {
            AppHooks::PollAbortClick();
            return AbortRequested.load();
        });
}

void Particle_cls::GLDrawBillboardAll(int32_t chunkLength, int32_t cacheCapacity, int64_t count, bool large,
                                      int lightNumber, int ensembleSample, const Matrix44f_cls& base,
                                      const Matrix44f_cls& baseInverse, const Matrix44f_cls& object,
                                      bool ortho, bool useLOD, float lodThreshold, float lodCritRadius) {
    (void)count;
    const bool twoPass = mTwoPass.GetInt() != 0;
    const int dissolve = RenderingShadowMaps() ? 3 : static_cast<int>(mDissolve.GetInt());
    const bool twist = mTwistRandom.GetInt() != 0;
    if (!large) {
        RefreshDrawBuffers(ensembleSample, twoPass);
        mDrawer->DrawBillboards(*mCurrent, lightNumber, ensembleSample, dissolve, twist, base, baseInverse,
                                object, ortho, useLOD, lodThreshold, lodCritRadius);
        return;
    }
    DrawParticleLargeVBO_cls& builder = *mLargeDrawer;
    builder.SetReuse(mStatic.GetInt() != 0);
    builder.SetCacheCapacity(cacheCapacity);
    // A chunk's visible count is settled once its stages are done: before the
    // next chunk is asked for, and before the last draw.
    int32_t lastPrepared = -1;
    int32_t nextChunk = 0;
    int32_t prepared = 0;
    int32_t draws = 0;
    const auto logIfEmpty = [&] {
        if (lastPrepared >= 0 && builder.GetVisibleCountNext() == 0)
            LogBillboard(wxString::Format("mNumNext = 0:: Skip Making VBO Data%d\n", lastPrepared));
    };
    const int64_t sum = builder.DrawChunks(
        *mCurrent, chunkLength, twoPass,
        [&] {
            if (++draws > prepared) logIfEmpty();
            builder.DrawBillboards(*mCurrent, lightNumber, ensembleSample, dissolve, twist, base, baseInverse,
                                   object, ortho, useLOD, lodThreshold, lodCritRadius);
        },
        [&] {
            const int32_t chunk = nextChunk++;
            AppHooks::PollAbortClick();
            if (AbortRequested.load()) return true;
            logIfEmpty();
            lastPrepared = chunk;
            ++prepared;
            return false;
        });
    LogBillboard(wxString::Format("mNumValidSum = %lld\n", static_cast<long long>(sum)));
}
