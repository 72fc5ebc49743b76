/*
 * Turns one range of a particle step into drawable arrays: blended positions, material, size,
 * values, colour coordinates, size alpha, IDs and, when asked, sort keys and weights. Work first
 * settles what holds for the whole range: the mode EffectiveMode allows, the colour source of each
 * material and the simplest loop that can do the job. BlockLoop or FillLoop then loads sources,
 * rows and outputs once and writes slots from mOutOffset on. Scripts run in the worker's Lua
 * hosts, while their budget and failures are shared through ParticleScriptPass. At the end the
 * unused slots of a packed share get neutral content.
 */
#include "simdata/clsthreadinterpstep.h"

#include <algorithm>
#include <cmath>

extern "C" {
#include <lua.h>
}

#include "script/clsluahost.h"
#include "simdata/clsparticleforrender.h"
#include "simdata/clsparticlesnap.h"
#include "simdata/clsthreadsetarrayz.h"

namespace {

// Colour sources after resolution: the raw codes 0..10 stay, value channels
// become one of these.
constexpr int32_t kSourceNone = -1;
// Both bases lie above the raw codes, and CurveCoordinateOf tests the larger one first: 101 is
// channel 1 after blending, 201 the same channel as Now holds it.
constexpr int32_t kSourceInterpValue = 100; // + channel
constexpr int32_t kSourceRawValue = 200;    // + channel

inline void Lerp3(const float* a, const float* b, float t, float* out) {
    for (int c = 0; c < 3; ++c)
        out[c] = a[c] * (1.0f - t) + b[c] * t;
}

// Cubic through p1 at t = 0 and p2 at t = 1, with p0 and p3 shaping the ends. For the coordinates
// 0, 0, 1, 1 and t = 0.5 it gives 0 + 0.25 * (1 + 1.5 - 0.5) = 0.5.
void CatmullRom(const float* p0, const float* p1, const float* p2, const float* p3, float t, float* out) {
    for (int c = 0; c < 3; ++c)
        out[c] = p1[c] + (t / 2.0f) * ((p2[c] - p0[c]) + t * (2 * p0[c] - 5 * p1[c] + 4 * p2[c] - p3[c]) +
                                       t * t * (3 * p1[c] - p0[c] - 3 * p2[c] + p3[c]));
}

// Bezier curve from p1 to p2 whose inner control points lie along the chords p0-p2 and p3-p1. How
// far out they lie depends on the turn the path takes at p1; the turn at p2 plays no part.
void SmoothBezier(const float* p0, const float* p1, const float* p2, const float* p3, float t, float* out) {
    float d1[3], d2[3];
    float l1 = 0.0f, l2 = 0.0f, dot = 0.0f;
    for (int c = 0; c < 3; ++c) {
        d1[c] = p1[c] - p0[c];
        d2[c] = p2[c] - p1[c];
        l1 += d1[c] * d1[c];
        l2 += d2[c] * d2[c];
        dot += d1[c] * d2[c];
    }
    l1 = std::sqrt(l1);
    l2 = std::sqrt(l2);
    // A particle that rested during one of the two steps has no direction there; it counts as
    // going straight on, which also avoids a division by zero.
    const float cosine = (l1 == 0.0f || l2 == 0.0f) ? 1.0f : dot / (l1 * l2);
    // Straight on (cosine 1) gives w = 1/6, the same control points as Catmull-Rom; a right angle
    // gives 0.25 and a full reversal 1/3.
    const float w = 0.25f - cosine * 0.083333336f;
    for (int c = 0; c < 3; ++c) {
        const float b0 = p1[c];
        const float b1 = p1[c] + w * (p2[c] - p0[c]);
        const float b2 = p2[c] + w * (p1[c] - p3[c]);
        const float b3 = p2[c];
        // De Casteljau's scheme: three rounds of linear blends between neighbouring control points
        // give the point at t.
        const float a01 = b0 + (b1 - b0) * t, a12 = b1 + (b2 - b1) * t, a23 = b2 + (b3 - b2) * t;
        const float c0 = a01 + (a12 - a01) * t, c1 = a12 + (a23 - a12) * t;
        out[c] = c0 + (c1 - c0) * t;
    }
}

} // namespace

ThreadInterpStep_cls::ThreadInterpStep_cls(WorkerFlag* flag, int32_t start, int32_t end)
    : ThreadInstance_cls(flag, start, end) {}

// The ten material states close with their hosts.
ThreadInterpStep_cls::~ThreadInterpStep_cls() = default;

// Blends two values, or with the timelag switch on lets particles with a large change jump from a
// to b at different moments. The key n picks the moment, so a particle keeps its place in the
// sequence from frame to frame.
float ThreadInterpStep_cls::TimelagBlend(float a, float b, float t, int64_t n) const {
    if (mbTimelag) {
        const float r = a / (std::fabs(b) + 1e-6f);
        // Values within about ten percent of each other are still blended smoothly. The test is
        // written as a negation so that a NaN ratio takes the switch too.
        if (!(r > 0.9f && r < 1.1f)) {
            // The second addition and remainder keep the digit in 0..9 for negative keys: -3 gives
            // 7. At t = 0.35 the digits 0 to 3 already show b, while 4 to 9 still show a.
            const int64_t digit = ((n % 10) + 10) % 10;
            return static_cast<float>(digit) > t * 10.0f ? a : b;
        }
    }
    return b * t + a * (1.0f - t);
}

// Lowers the requested mode until the data it needs is there: 0 copies Now, 1 is linear, 2 a
// Hermite curve from velocities, 3 Catmull-Rom and 4 the Bezier curve. The loops rely on the
// answer and read Next's positions, the links and the velocities without testing them again, so a
// check dropped here becomes a read through null or past an array's end.
int32_t ThreadInterpStep_cls::EffectiveMode() const {
    const ParticleSnap_cls& now = *mpNow;
    const bool byId = mInterpType != 0 && mbByID && (now.id || now.id64);
    int32_t d = mpNext ? mInterpType : 0;
    if (d < 0 || d > 4) d = 1;
    // The four-point curves need four different steps. Where a neighbour is missing or merely
    // repeats Now or Next, the curve falls back to linear.
    if (d >= 3 && (mpNextNext == mpNext || mpPrev == mpNow || !mpNextNext || !mpPrev)) d = 1;
    if (d == 0) return 0;
    if (!byId) {
        // Without IDs particle i of Now is taken for particle i of Next, which makes sense while
        // both steps have the same count; otherwise Now is shown unblended.
        if (mpNow->count != mpNext->count) return 0;
        // Neighbours that do not cover Now's particles are not read.
        if (d >= 3 &&
            (mpPrev->count < now.count || mpNextNext->count < now.count || !mpPrev->xyz || !mpNextNext->xyz))
            d = 1;
    } else if (!mbLinksReady || !now.next) {
        // Links that could not be had: the frame shows Now as it is.
        return 0;
    }
    if (d == 2 && (!now.velocity || !mpNext->velocity)) d = 1;
    if (!mpNext->xyz) return 0;
    return d;
}

// Position of particle i for the cases the loops don't inline: particles without a partner in
// Next, and the four-point curves. It also handles the other modes, with the same formulas as
// PositionOf. link is the particle's index in Next, negative when it has none.
void ThreadInterpStep_cls::Position(int32_t d, int64_t i, int32_t link, float* out) const {
    const ParticleSnap_cls& now = *mpNow;
    const float* p1 = now.xyz.get() + 3 * i;
    const float t = static_cast<float>(mFraction);
    if (d == 0) {
        out[0] = p1[0];
        out[1] = p1[1];
        out[2] = p1[2];
        return;
    }
    const bool byId = mbByID && (now.id || now.id64);
    // The links back to the previous step may not be finished while this runs. The flag is read
    // with acquire before the array is used; until it is set, particles do without extrapolation
    // and fall back from four points to two.
    const int32_t* nowPrev = (byId && now.prev && now.linksFromPrevDone.load(std::memory_order_acquire))
                                 ? now.prev.get()
                                 : nullptr;
    if (link < 0) {
        // Only in Now: it moves on with its last motion when asked, else stays.
        const int32_t pi = nowPrev ? nowPrev[i] : -1;
        if (mExtrapolateType == 1 && pi >= 0 && mpPrev && pi < mpPrev->count) {
            if (d == 2 && now.velocity) {
                // In Hermite mode the particle goes on along its velocity, scaled by the time
                // between the steps, because t covers the whole step from 0 to 1.
                const float dt = static_cast<float>(mpNext->time - now.time);
                for (int c = 0; c < 3; ++c)
                    out[c] = p1[c] + now.velocity[3 * i + c] * dt * t;
                return;
            }
            // Repeats the last displacement: a coordinate that went from 2 to 5 reaches 5 + 3 *
            // 0.5 = 6.5 at t = 0.5.
            const float* p0 = mpPrev->xyz.get() + 3 * int64_t(pi);
            for (int c = 0; c < 3; ++c)
                out[c] = p1[c] + (p1[c] - p0[c]) * t;
            return;
        }
        out[0] = p1[0];
        out[1] = p1[1];
        out[2] = p1[2];
        return;
    }
    const float* p2 = mpNext->xyz.get() + 3 * int64_t(link);
    if (d == 1) {
        Lerp3(p1, p2, t, out);
        return;
    }
    // Cubic Hermite: the velocities times the step's duration are the tangents m0 and m1. At t = 1
    // the m0 and m1 terms cancel and p2 remains, so the path meets the next step without a jump.
    if (d == 2) {
        const float dt = static_cast<float>(mpNext->time - now.time);
        const float* v0 = now.velocity.get() + 3 * i;
        const float* v1 = mpNext->velocity.get() + 3 * int64_t(link);
        const float t2 = t * t, t3 = t2 * t;
        for (int c = 0; c < 3; ++c) {
            const float m0 = v0[c] * dt, m1 = v1[c] * dt;
            out[c] = p1[c] + m0 * t + (3 * p2[c] - 3 * p1[c] - 2 * m0 - m1) * t2 +
                     (2 * p1[c] - 2 * p2[c] + m0 + m1) * t3;
        }
        return;
    }
    const float* p0 = nullptr;
    const float* p3 = nullptr;
    if (!byId) {
        p0 = mpPrev->xyz.get() + 3 * i;
        p3 = mpNextNext->xyz.get() + 3 * i;
    } else if (mbNextLinksReady && nowPrev && mpNext->next) {
        // The outer points are found through two links, one back from Now and one on from Next.
        // Both indices are checked against the counts of the steps they point into.
        const int32_t pi = nowPrev[i];
        const int32_t q = mpNext->next[link];
        if (pi >= 0 && q >= 0 && pi < mpPrev->count && q < mpNextNext->count) {
            p0 = mpPrev->xyz.get() + 3 * int64_t(pi);
            p3 = mpNextNext->xyz.get() + 3 * int64_t(q);
        }
    }
    // A particle without both outer points is blended linearly on its own; the others keep the
    // curve.
    if (!p0) {
        Lerp3(p1, p2, t, out);
        return;
    }
    if (d == 3)
        CatmullRom(p0, p1, p2, p3, t, out);
    else
        SmoothBezier(p0, p1, p2, p3, t, out);
}

// Records the script that ended the whole pass. Several workers can arrive here at once; under the
// lock the first one wins and the later ones leave its message alone. The texts are cloned because
// wxString may share its buffer, and these strings pass between threads.
void ParticleScriptPass::Stop(const wxString& script, const wxString& message) {
    std::lock_guard<std::mutex> lock(mutex);
    if (!stoppedScript.empty()) return;
    stoppedScript = script.Clone();
    stopMessage = message.Clone();
}

// Slot 0 belongs to the classify script and slot m + 1 to material m, so slot 3 is reported as
// material 2.
wxString ParticleScriptPass::ScriptName(int slot) {
    return slot == 0 ? wxString("Classify") : wxString::Format("CustomDependScript (material %d)", slot - 1);
}

// Records the first failure of one script slot. The flag is tested before the lock to keep
// repeated failures cheap, and again under it because another worker may have got there first. It
// is stored with release after the message, so that a thread reading it with acquire finds the
// message complete.
void ParticleScriptPass::Fail(int slot, const wxString& message) {
    if (slot < 0 || slot >= kScriptSlots || Failed(slot)) return;
    std::lock_guard<std::mutex> lock(mutex);
    if (failed[slot].load(std::memory_order_relaxed)) return;
    failError[slot] = message.Clone();
    failed[slot].store(true, std::memory_order_release);
}

// Asks the classify script for the type of one particle, given its blended position. The type is
// set to 0 at the start, and that stays the answer when the budget is spent, the host has no
// state, the call fails or the result is no usable number.
void ThreadInterpStep_cls::RunClassifyScript(int64_t i, const float* p, int32_t& type) {
    const ParticleSnap_cls& now = *mpNow;
    lua_State* L = nullptr;
    type = 0;
    if (mpScriptPass && mpScriptPass->Spent()) return;
    if (!mClassifyReady) {
        // Set before the text is compiled, so a text with an error is compiled once per worker and
        // not again for each particle.
        mClassifyReady = true;
        if (mpScriptPass) mpClassifyHost->BeginPass(&mpScriptPass->budget);
        mClassifyHasId = now.id || now.id64;
        // The user's text becomes the body of a function that is called once per particle. The id
        // parameter exists just when the step has IDs, and the argument count below has to follow
        // it.
        wxString text = mClassifyHasId ? "function script(index, x, y, z, type, id)"
                                       : "function script(index, x, y, z, type)";
        text << "\n" << mClassifyScript << "\nend\n";
        mpClassifyHost->DoString(text);
        L = mpClassifyHost->GetState();
        if (L) {
            // A text that does not compile leaves its message: the calls that
            // fail after it are reported with it.
            if (lua_gettop(L) > 0) mClassifyCompileError = LuaErrorMessage(L);
            lua_settop(L, 0);
            lua_pushnumber(L, mNormTime);
            lua_setglobal(L, "nt");
            lua_pushinteger(L, mFrame);
            lua_setglobal(L, "frame");
            lua_pushinteger(L, mSubFrame);
            lua_setglobal(L, "subframe");
            lua_pushinteger(L, mSeq);
            lua_setglobal(L, "seq");
        }
    }
    L = mpClassifyHost->GetState();
    if (!L) return;
    lua_getglobal(L, "script");
    lua_pushinteger(L, i);
    lua_pushnumber(L, p[0]);
    lua_pushnumber(L, p[1]);
    lua_pushnumber(L, p[2]);
    lua_pushinteger(L, now.type ? now.type[i] : 0);
    int nargs = 5;
    if (mClassifyHasId) {
        lua_pushinteger(L, now.id64 ? now.id64[i] : now.id[i]);
        ++nargs;
    }
    if (mpClassifyHost->PCall(nargs, 1) == LUA_OK) {
        int isNum = 0;
        // The bounds keep the conversion to a 64-bit integer defined, as NaN and huge numbers have
        // no such value. The low byte is then taken: 2.7 gives 2, 257 gives 1 and -1 gives 255,
        // which MaterialOf limits to the last material.
        const lua_Number v = lua_tonumberx(L, -1, &isNum);
        if (isNum && std::isfinite(v) && std::fabs(v) < 9.0e18)
            type = static_cast<int32_t>(static_cast<int64_t>(v) & 0xff);
    } else if (mpScriptPass && mpScriptPass->Spent()) {
        mpScriptPass->Stop(ParticleScriptPass::ScriptName(0), LuaErrorMessage(L));
    } else if (mpScriptPass) {
        mpScriptPass->Fail(0, mClassifyCompileError.empty() ? LuaErrorMessage(L) : mClassifyCompileError);
    }
    // Drops the result or the error message, so that the stack does not grow from particle to
    // particle.
    lua_settop(L, 0);
}

// Colour source value of one particle from material m's own script. It returns 0 when the budget
// is spent, there is no state, the call fails or the result is not a number. The values passed in
// are Now's unblended ones, while the position is the blended one.
float ThreadInterpStep_cls::EvalDependScript(int m, int64_t i, const float* p, float v0, float v1, float v2) {
    if (mpScriptPass && mpScriptPass->Spent()) return 0.0f;
    // A state is made only for a material whose colour really asks for it.
    if (!mDependHost[m]) mDependHost[m] = std::make_unique<LuaHost>(LuaLibs::Project);
    LuaHost& host = *mDependHost[m];
    if (!mDependReady[m]) {
        // As in the classify script, marked before compiling so that the setup is done once per
        // worker and material.
        mDependReady[m] = true;
        if (mpScriptPass) host.BeginPass(&mpScriptPass->budget);
        wxString text = "function script(index, x, y, z, type, value0, value1, value2)\n";
        text << mpTables->dependScript[m] << "\nend\n";
        host.DoString(text);
        if (lua_State* L = host.GetState()) {
            // As for the classify text: the calls that fail after a text that
            // does not compile are reported with its message.
            if (lua_gettop(L) > 0) mDependCompileError[m] = LuaErrorMessage(L);
            lua_settop(L, 0);
            lua_pushnumber(L, mNormTime);
            lua_setglobal(L, "nt");
            lua_pushinteger(L, mFrame);
            lua_setglobal(L, "frame");
            lua_pushinteger(L, mSubFrame);
            lua_setglobal(L, "subframe");
            lua_pushinteger(L, mSeq);
            lua_setglobal(L, "seq");
        }
    }
    lua_State* L = host.GetState();
    if (!L) return 0.0f;
    lua_getglobal(L, "script");
    lua_pushinteger(L, i);
    lua_pushnumber(L, p[0]);
    lua_pushnumber(L, p[1]);
    lua_pushnumber(L, p[2]);
    // The script's type argument is the material after limiting, not the number stored in the
    // data.
    lua_pushinteger(L, m);
    lua_pushnumber(L, v0);
    lua_pushnumber(L, v1);
    lua_pushnumber(L, v2);
    float result = 0.0f;
    if (host.PCall(8, 1) == LUA_OK)
        result = static_cast<float>(lua_tonumberx(L, -1, nullptr));
    else if (mpScriptPass && mpScriptPass->Spent())
        mpScriptPass->Stop(ParticleScriptPass::ScriptName(1 + m), LuaErrorMessage(L));
    else if (mpScriptPass && !mpScriptPass->Failed(1 + m))
        mpScriptPass->Fail(1 + m,
                           mDependCompileError[m].empty() ? LuaErrorMessage(L) : mDependCompileError[m]);
    lua_settop(L, 0);
    return result;
}

// The arrays of Now and Next that the loop of one chunk reads, fetched once.
struct InterpSources {
    // The restrict qualifiers promise the compiler that the arrays written in the loop don't
    // overlap these; a caller that passes overlapping arrays breaks that promise.
    const float* __restrict a = nullptr; // Now's positions
    const float* __restrict b = nullptr; // Next's positions
    const float* __restrict va = nullptr;
    const float* __restrict vb = nullptr;
    float dt = 0.0f; // Next's time - Now's, for Hermite
    // Index in Next of each of Now's particles, negative when it is absent there; null when
    // particles are matched by index.
    const int32_t* __restrict links = nullptr;
    const unsigned char* __restrict inType = nullptr;
    const float* __restrict sizeA = nullptr;
    const float* __restrict sizeB = nullptr;
    const int32_t* __restrict id32 = nullptr;
    const int64_t* __restrict id64 = nullptr;
    const float* valueA[3] = {nullptr, nullptr, nullptr};
    const float* valueB[3] = {nullptr, nullptr, nullptr};
    // 1 goes by the 32-bit ID and 2 by the 64-bit one; other numbers, or a missing ID array, go by
    // the index.
    int32_t thinKey = 0;
};

// The per-material rows the loop reads, copied from the tables.
struct InterpMaterialRows {
    float sizeFactor[kParticleMaterialMax] = {};
    float curveV[kParticleMaterialMax] = {};
    float alphaBase[kParticleMaterialMax] = {};
    float alphaMax[kParticleMaterialMax] = {};
    // True when the particle's own size is multiplied by the factor; false makes the factor the
    // whole size.
    bool dataSize[kParticleMaterialMax] = {};
    bool curveOn[kParticleMaterialMax] = {};
    bool alphaOn[kParticleMaterialMax] = {};
    // The source codes after Work resolved the value channels, not the raw table entries.
    int32_t src[kParticleMaterialMax] = {};
    double lo[kParticleMaterialMax] = {};
    double hi[kParticleMaterialMax] = {};
    uint8_t matFlag[kParticleMaterialMax] = {};
};

// The frame's arrays the loop writes, and what the fused key pass needs.
struct InterpOutputs {
    float* __restrict xyz = nullptr;
    uint8_t* __restrict type = nullptr;
    float* __restrict size = nullptr;
    float* __restrict curveU = nullptr;
    float* __restrict curveV = nullptr;
    uint8_t* __restrict flag = nullptr;
    float* __restrict alpha = nullptr;
    int32_t* __restrict id = nullptr;
    int64_t* __restrict id64 = nullptr;
    float* value[3] = {nullptr, nullptr, nullptr};
    // Turns on the sort pairs, weights and apparent sizes; when false the three pointers below are
    // not used.
    bool keys = false;
    // Whether size alpha is a factor of the weight. It is separate from the alpha pointer, so
    // alpha can count without being stored.
    bool alphaArray = false;
    SortPair* __restrict keyPairs = nullptr;
    float* __restrict weight = nullptr;
    float* __restrict apparent = nullptr;
    int32_t keySort = 0;
    float eye[3] = {0.0f, 0.0f, 0.0f};
    float dir[3] = {0.0f, 0.0f, 0.0f};
};

namespace {

// Whether the key that thinning goes by is the particle's index.
inline bool ThinKeyIsIndex(const InterpSources& in) {
    // Asking for an ID that the step does not have means thinning by index, which lets the loop
    // step over dropped particles instead of testing each one.
    return !(in.thinKey == 1 && in.id32) && !(in.thinKey == 2 && in.id64);
}

// The key that thinning and the timelag switch go by.
[[gnu::always_inline]] inline int64_t ThinKeyOf(const InterpSources& in, int64_t i) {
    return in.thinKey == 1 && in.id32 ? int64_t(in.id32[i]) : in.thinKey == 2 && in.id64 ? in.id64[i] : i;
}

// Alpha that falls with the square of the size. With a base of 2, a size of 4 and a maximum of 1
// it is 0.5 * 0.5 = 0.25, and a critical value of 0.3 would turn that into 0.
[[gnu::always_inline]] inline float SizeAlphaOf(const InterpMaterialRows& rows, int m, float size,
                                                float alphaCrit) {
    if (!rows.alphaOn[m]) return 1.0f;
    // Size 0 gives infinity, which the minimum below turns into the material's maximum alpha.
    const float q = size != 0.0f ? rows.alphaBase[m] / size : INFINITY;
    const float alpha = std::min(rows.alphaMax[m], q * q);
    return alpha < alphaCrit ? 0.0f : alpha;
}

// Writes the ID from the widest source there is, or the index when the step has no IDs. The 32-bit
// output keeps just the low part of a 64-bit ID.
[[gnu::always_inline]] inline void WriteIds(const InterpSources& in, const InterpOutputs& out, int64_t i,
                                            int64_t o) {
    const int64_t id = in.id64 ? in.id64[i] : in.id32 ? int64_t(in.id32[i]) : i;
    if (out.id) out.id[o] = static_cast<int32_t>(id);
    if (out.id64) out.id64[o] = id;
}

// The weight, apparent size and sort pair that the reset and key passes
// would give the particle, operation for operation.
[[gnu::always_inline]] inline void WriteKeyPair(const InterpOutputs& out, const InterpMaterialRows& rows,
                                                int64_t o, int m, const float* p, float alpha) {
    if (out.keyPairs) {
        // The pair names the output slot o and not the source index: after thinning the two
        // differ, and the drawing order refers to the packed arrays.
        float key = 0.0f;
        ParticleSortKey(out.keySort, out.eye, out.dir, p, static_cast<uint8_t>(m), key);
        out.keyPairs[o] = SortPair{static_cast<int32_t>(o), key};
    }
    if (out.weight) {
        float w = 1.0f;
        if (out.alphaArray) w *= alpha;
        // Bit 8 of the material flag hides its particles by weight. Multiplying keeps a NaN alpha
        // a NaN, as in the separate pass.
        if (rows.matFlag[m] & 8) w *= 0.0f;
        out.weight[o] = w;
    }
    if (out.apparent) out.apparent[o] = 1.0f;
}

} // namespace

// The three loads are inlined into each loop: the loop then sees every value
// it reads where it is stored.
template <int D, bool ById>
[[gnu::always_inline]] inline void ThreadInterpStep_cls::LoadSources(InterpSources& in) const {
    // Mode 0 may run with no next step at all, so each read of next depends on D. The same goes
    // for the velocities and links, which other modes may lack.
    const ParticleSnap_cls& now = *mpNow;
    const ParticleSnap_cls* next = mpNext;
    in.a = now.xyz.get();
    in.b = D != 0 ? next->xyz.get() : nullptr;
    in.va = D == 2 ? now.velocity.get() : nullptr;
    in.vb = D == 2 ? next->velocity.get() : nullptr;
    in.dt = D == 2 ? static_cast<float>(next->time - now.time) : 0.0f;
    in.links = ById ? now.next.get() : nullptr;
    in.inType = now.type.get();
    in.sizeA = now.size.get();
    in.sizeB = D != 0 ? next->size.get() : nullptr;
    in.id32 = now.id.get();
    in.id64 = now.id64.get();
    for (int k = 0; k < 3; ++k) {
        in.valueA[k] = now.value[k].get();
        in.valueB[k] = D != 0 ? next->value[k].get() : nullptr;
    }
    in.thinKey = mThinKey;
}

[[gnu::always_inline]] inline void ThreadInterpStep_cls::LoadMaterialRows(InterpMaterialRows& rows,
                                                                          const int32_t* source,
                                                                          int numMaterial,
                                                                          bool nowHasSizes) const {
    const ParticleMaterialTables& tables = *mpTables;
    for (int m = 0; m < numMaterial; ++m) {
        rows.sizeFactor[m] = tables.sizeFactor[m];
        rows.curveV[m] = (static_cast<float>(m) + 0.5f) / static_cast<float>(numMaterial) * 0.25f;
        rows.alphaBase[m] = tables.alphaBase[m];
        rows.alphaMax[m] = tables.alphaMax[m];
        // A material that wants data sizes falls back to the plain factor when Now has none, so
        // SizeOf can read sizeA untested.
        rows.dataSize[m] = tables.sizeType[m] == 0 && nowHasSizes;
        rows.curveOn[m] = tables.colorCurveType[m] == 1;
        rows.alphaOn[m] = tables.alphaType[m] == 1;
        rows.src[m] = source[m];
        rows.lo[m] = tables.colorRange[m][0];
        rows.hi[m] = tables.colorRange[m][1];
        rows.matFlag[m] = tables.matFlag[m];
    }
}

[[gnu::always_inline]] inline void ThreadInterpStep_cls::LoadOutputs(InterpOutputs& out) const {
    out.xyz = mpXYZ;
    out.type = mpType;
    out.size = mpSize;
    out.curveU = mpCurveU;
    out.curveV = mpCurveV;
    out.flag = mpMatFlag;
    out.alpha = mpSizeAlpha;
    out.id = mpID;
    out.id64 = mpIDLongLong;
    for (int k = 0; k < 3; ++k)
        out.value[k] = mpValue[k];
    out.keys = mbKeys;
    out.alphaArray = mbSizeAlphaArray;
    out.keyPairs = mpKeyPairs;
    out.weight = mpWeight;
    out.apparent = mpApparentSize;
    out.keySort = mKeySortType;
    for (int c = 0; c < 3; ++c) {
        out.eye[c] = mKeyEye[c];
        out.dir[c] = mKeyDir[c];
    }
}

// Inlines the common cases, a plain copy and the linear and Hermite blends of linked particles,
// and leaves the rest to Position. The formulas must stay equal to those in Position, or a
// particle would move differently depending on the path taken.
template <int D, bool ById>
[[gnu::always_inline]] inline void ThreadInterpStep_cls::PositionOf(const InterpSources& in, int64_t i,
                                                                    int32_t link, bool linked, float t,
                                                                    float* p) const {
    const float* p1 = in.a + 3 * i;
    if (D == 0) {
        p[0] = p1[0];
        p[1] = p1[1];
        p[2] = p1[2];
    } else if (!linked || D >= 3) {
        Position(D, i, link, p);
    } else if (D == 1) {
        const float* p2 = in.b + 3 * int64_t(link);
        for (int c = 0; c < 3; ++c)
            p[c] = p1[c] * (1.0f - t) + p2[c] * t;
    } else {
        const float* p2 = in.b + 3 * int64_t(link);
        const float* v0 = in.va + 3 * i;
        const float* v1 = in.vb + 3 * int64_t(link);
        const float dt = in.dt;
        const float t2 = t * t, t3 = t2 * t;
        for (int c = 0; c < 3; ++c) {
            const float m0 = v0[c] * dt, m1 = v1[c] * dt;
            p[c] = p1[c] + m0 * t + (3 * p2[c] - 3 * p1[c] - 2 * m0 - m1) * t2 +
                   (2 * p1[c] - 2 * p2[c] + m0 + m1) * t3;
        }
    }
}

// Needs the finished position, which the classify script receives. The result is limited to the
// materials in use, since it indexes the rows: type 7 with 3 materials becomes 2.
[[gnu::always_inline]] inline int ThreadInterpStep_cls::MaterialOf(const InterpSources& in, int64_t i,
                                                                   const float* p, bool classify,
                                                                   int numMaterial) {
    int32_t type = 0;
    if (classify)
        RunClassifyScript(i, p, type);
    else if (in.inType)
        type = in.inType[i];
    if (type >= numMaterial) type = numMaterial - 1;
    if (type < 0) type = 0;
    return type;
}

// Size of a particle at fraction t. With a partner it is blended, or stays Now's when Next has no
// sizes; without one the particle vanishes in the way mVanishSizeType asks for.
template <int D>
[[gnu::always_inline]] inline float
ThreadInterpStep_cls::SizeOf(const InterpSources& in, const InterpMaterialRows& rows, int m, int64_t i,
                             int32_t link, bool linked, float t) const {
    const float f = rows.sizeFactor[m];
    if (!rows.dataSize[m]) return f;
    const float s0 = in.sizeA[i];
    if (D == 0) return s0 * f;
    if (linked && in.sizeB) return (s0 * (1.0f - t) + in.sizeB[link] * t) * f;
    if (linked) return s0 * f;
    switch (mVanishSizeType) {
    case 1:
        return s0 * f * (1.0f - t);
    case 2:
        return 0.0f;
    case 3:
        // Tenths of the particles drop out one after another by the last digit of their index. At
        // t = 0.35 the limit is 6.5, so digits 0 to 6 are still shown and 7 to 9 have size 0.
        return (1.0f - t) * 10.0f > static_cast<float>(i % 10) ? s0 * f : 0.0f;
    default:
        return s0 * f;
    }
}

// Blends the three value channels into values, for the colour source as well as the output. A
// channel Now does not have stays 0 and is not written out; a particle or channel without a
// counterpart in Next keeps Now's value. i reads the sources and o is the slot written.
template <int D>
[[gnu::always_inline]] inline void
ThreadInterpStep_cls::ValuesOf(const InterpSources& in, const InterpOutputs& out, int64_t i, int64_t o,
                               int32_t link, bool linked, float t, float* values) const {
    for (int k = 0; k < 3; ++k) {
        values[k] = 0.0f;
        if (!in.valueA[k]) continue;
        const float va0 = in.valueA[k][i];
        if (D == 0 || !in.valueB[k] || !linked)
            values[k] = va0;
        else
            values[k] = TimelagBlend(va0, in.valueB[k][link], t, ThinKeyOf(in, i));
        if (out.value[k]) out.value[k][o] = values[k];
    }
}

// Maps the material's colour source onto its range: a value of 15 in the range 10 to 20 gives 0.5.
// The result isn't limited, so 25 gives 1.5. Codes without a case, such as the sort key's 9, count
// as the value 0.
template <bool General>
[[gnu::always_inline]] inline float
ThreadInterpStep_cls::CurveCoordinateOf(const InterpSources& in, const InterpMaterialRows& rows, int m,
                                        int64_t i, const float* p, float size, const float* values) {
    if (!rows.curveOn[m]) return 0.0f;
    double sv = 0.0;
    const int32_t from = rows.src[m];
    switch (from) {
    case 0:
        sv = static_cast<double>(i);
        break;
    case 1:
        sv = size;
        break;
    case 2:
        sv = in.id64 ? static_cast<double>(in.id64[i]) : in.id32 ? in.id32[i] : 0.0;
        break;
    case 6:
        sv = p[0];
        break;
    case 7:
        sv = p[1];
        break;
    case 8:
        sv = p[2];
        break;
    case 10:
        // Without General the script call is not compiled in, so Work must send each material
        // coloured by script to the general loop.
        if (General)
            sv = EvalDependScript(m, i, p, in.valueA[0] ? in.valueA[0][i] : 0.0f,
                                  in.valueA[1] ? in.valueA[1][i] : 0.0f,
                                  in.valueA[2] ? in.valueA[2][i] : 0.0f);
        break;
    default:
        // Safe to read without a test, because Work chooses these codes for channels that Now has.
        if (from >= kSourceRawValue)
            sv = in.valueA[from - kSourceRawValue][i];
        else if (from >= kSourceInterpValue)
            sv = values[from - kSourceInterpValue];
        break;
    }
    // An empty range would divide by zero; it maps everything to the curve's end.
    return rows.hi[m] == rows.lo[m] ? 1.0f
                                    : static_cast<float>((sv - rows.lo[m]) / (rows.hi[m] - rows.lo[m]));
}

// Goes through the range one particle at a time and handles any mix of materials. Each kept
// particle takes the next slot from mOutOffset on, and the slot after the last one is returned.
// Position comes first, then material, size, values and colour, because each may use what came
// before.
template <int D, bool ById, bool General>
int64_t ThreadInterpStep_cls::FillLoop(const int32_t* source, int numMaterial) {
    // Every invariant is read once into the three structures below, so the
    // compiler keeps them in registers; thinning and the scripts are
    // compiled in only for the general case.
    InterpSources in;
    LoadSources<D, ById>(in);
    // With one material every type becomes 0: the data's types are not read.
    if (numMaterial == 1) in.inType = nullptr;
    InterpMaterialRows rows;
    LoadMaterialRows(rows, source, numMaterial, in.sizeA != nullptr);
    InterpOutputs out;
    LoadOutputs(out);
    const float t = static_cast<float>(mFraction);
    const float alphaCrit = mAlphaCrit;
    const int32_t thin = mThinStep > 0 ? mThinStep : 1;
    const bool classify = General && mClassifyType == 1 && mpClassifyHost;

    // Thinning by index visits the multiples of the step only; by ID every
    // particle's key is tested.
    const bool thinByIndex = ThinKeyIsIndex(in);
    // Stepping applies to the index alone; with IDs the loop visits each particle and tests its
    // key.
    const int64_t step = thin > 1 && thinByIndex ? thin : 1;
    // Rounds the start up to a multiple of the step: a chunk from 10 with step 4 begins at 12.
    // Chunks thus keep the same particles however the range is divided.
    const int64_t first = (int64_t(mStart) + step - 1) / step * step;
    int64_t o = mOutOffset;
    for (int64_t i = first; i < mEnd; i += step) {
        // Keeps the keys divisible by the step, so a particle kept in one frame is kept in the
        // next one even when its index changes.
        if (General && thin > 1 && !thinByIndex && ThinKeyOf(in, i) % thin != 0) continue;
        // Without IDs the partner has the same index, and EffectiveMode has made sure that Next is
        // as long.
        const int32_t link = ById ? in.links[i] : int32_t(i);
        const bool linked = !ById || link >= 0;
        float* p = out.xyz + 3 * o;
        PositionOf<D, ById>(in, i, link, linked, t, p);
        const int m = MaterialOf(in, i, p, classify, numMaterial);
        if (out.type) out.type[o] = static_cast<uint8_t>(m);
        const float size = SizeOf<D>(in, rows, m, i, link, linked, t);
        out.size[o] = size;
        // Values (also a colour source).
        float values[3];
        ValuesOf<D>(in, out, i, o, link, linked, t, values);
        // The scripts run whether or not their result is stored.
        const float u = CurveCoordinateOf<General>(in, rows, m, i, p, size, values);
        if (out.curveU) out.curveU[o] = u;
        if (out.curveV) out.curveV[o] = rows.curveV[m];
        if (out.flag) out.flag[o] = rows.matFlag[m];
        const float alpha = SizeAlphaOf(rows, m, size, alphaCrit);
        if (out.alpha) out.alpha[o] = alpha;
        WriteIds(in, out, i, o);
        if (out.keys) WriteKeyPair(out, rows, o, m, p, alpha);
        ++o;
    }
    return o;
}

// The fast path for a range whose particles all have material 0 and none of which is dropped. Each
// output is filled in a pass of its own over a block, which gives the compiler simple loops. It
// must give the same results as FillLoop, and slot o0 + k belongs to particle i0 + k throughout.
template <int D, bool ById> int64_t ThreadInterpStep_cls::BlockLoop(const int32_t* source, int numMaterial) {
    InterpSources in;
    LoadSources<D, ById>(in);
    InterpMaterialRows rows;
    LoadMaterialRows(rows, source, numMaterial, in.sizeA != nullptr);
    InterpOutputs out;
    LoadOutputs(out);
    const float t = static_cast<float>(mFraction);
    const float alphaCrit = mAlphaCrit;
    constexpr int kBlock = 1024;
    constexpr int m = 0;
    const float f = rows.sizeFactor[m];
    // Alphas and values are kept for one block, as later passes need them even when no output
    // array stores them.
    float alphas[kBlock];
    float values[3][kBlock];
    bool hasValue[3];
    for (int k = 0; k < 3; ++k)
        hasValue[k] = in.valueA[k] != nullptr;
    int64_t o0 = mOutOffset;
    for (int64_t i0 = mStart; i0 < mEnd; i0 += kBlock, o0 += kBlock) {
        const int64_t len = std::min<int64_t>(kBlock, mEnd - i0);
        float* __restrict xyz = out.xyz + 3 * o0;
        float* __restrict size = out.size + o0;
        // Positions.
        if (D == 0) {
            std::copy(in.a + 3 * i0, in.a + 3 * (i0 + len), xyz);
        } else if (D == 1 && !ById) {
            // Matched by index, the coordinates lie side by side in both steps and can be blended
            // as one run of 3 * len floats.
            const float* __restrict a = in.a + 3 * i0;
            const float* __restrict b = in.b + 3 * i0;
            for (int64_t k = 0; k < 3 * len; ++k)
                xyz[k] = a[k] * (1.0f - t) + b[k] * t;
        } else {
            for (int64_t k = 0; k < len; ++k) {
                const int64_t i = i0 + k;
                const int32_t link = ById ? in.links[i] : int32_t(i);
                PositionOf<D, ById>(in, i, link, !ById || link >= 0, t, xyz + 3 * k);
            }
        }
        // Sizes.
        if (!rows.dataSize[m]) {
            std::fill(size, size + len, f);
        } else if (D == 0 || (!ById && !in.sizeB)) {
            const float* __restrict s0 = in.sizeA + i0;
            for (int64_t k = 0; k < len; ++k)
                size[k] = s0[k] * f;
        } else if (!ById) {
            const float* __restrict s0 = in.sizeA + i0;
            const float* __restrict s1 = in.sizeB + i0;
            for (int64_t k = 0; k < len; ++k)
                size[k] = (s0[k] * (1.0f - t) + s1[k] * t) * f;
        } else {
            // By ID the partners are scattered and some are missing, so each size goes through
            // SizeOf and its rules for vanishing particles.
            for (int64_t k = 0; k < len; ++k) {
                const int64_t i = i0 + k;
                const int32_t link = in.links[i];
                size[k] = SizeOf<D>(in, rows, m, i, link, link >= 0, t);
            }
        }
        // Value channels (also a colour source).
        for (int c = 0; c < 3; ++c) {
            if (!hasValue[c]) continue;
            const float* __restrict va = in.valueA[c];
            float* __restrict v = values[c];
            if (D == 0 || !in.valueB[c]) {
                std::copy(va + i0, va + i0 + len, v);
            } else {
                for (int64_t k = 0; k < len; ++k) {
                    const int64_t i = i0 + k;
                    const int32_t link = ById ? in.links[i] : int32_t(i);
                    // A particle that is gone from Next keeps Now's value, as in ValuesOf; the
                    // negative link must not be used as an index.
                    v[k] = ById && link < 0 ? va[i]
                                            : TimelagBlend(va[i], in.valueB[c][link], t, ThinKeyOf(in, i));
                }
            }
            if (out.value[c]) std::copy(v, v + len, out.value[c] + o0);
        }
        // Colour-curve coordinates, material rows and flags.
        if (out.curveU) {
            if (!rows.curveOn[m]) {
                std::fill(out.curveU + o0, out.curveU + o0 + len, 0.0f);
            } else {
                for (int64_t k = 0; k < len; ++k) {
                    // Channels that Now lacks have an unfilled buffer and are passed as 0, the
                    // value ValuesOf would give.
                    const float vk[3] = {hasValue[0] ? values[0][k] : 0.0f, hasValue[1] ? values[1][k] : 0.0f,
                                         hasValue[2] ? values[2][k] : 0.0f};
                    out.curveU[o0 + k] =
                        CurveCoordinateOf<false>(in, rows, m, i0 + k, xyz + 3 * k, size[k], vk);
                }
            }
        }
        if (out.curveV) std::fill(out.curveV + o0, out.curveV + o0 + len, rows.curveV[m]);
        if (out.flag) std::fill(out.flag + o0, out.flag + o0 + len, rows.matFlag[m]);
        if (out.type) std::fill(out.type + o0, out.type + o0 + len, uint8_t(m));
        // Size alpha, wherever it is stored or weighs in.
        const bool alphaUsed = out.alpha || (out.keys && out.weight && out.alphaArray);
        // alphas is filled here under the same conditions under which it is read below; a new
        // reader has to be added to alphaUsed.
        if (alphaUsed && rows.alphaOn[m]) {
            for (int64_t k = 0; k < len; ++k)
                alphas[k] = SizeAlphaOf(rows, m, size[k], alphaCrit);
        } else if (alphaUsed) {
            std::fill(alphas, alphas + len, 1.0f);
        }
        if (out.alpha) std::copy(alphas, alphas + len, out.alpha + o0);
        // IDs: the 64-bit ones, else the 32-bit ones, else the indices.
        if (out.id && in.id64) {
            for (int64_t k = 0; k < len; ++k)
                out.id[o0 + k] = static_cast<int32_t>(in.id64[i0 + k]);
        } else if (out.id && in.id32) {
            std::copy(in.id32 + i0, in.id32 + i0 + len, out.id + o0);
        } else if (out.id) {
            for (int64_t k = 0; k < len; ++k)
                out.id[o0 + k] = static_cast<int32_t>(i0 + k);
        }
        if (out.id64 && in.id64) {
            std::copy(in.id64 + i0, in.id64 + i0 + len, out.id64 + o0);
        } else if (out.id64) {
            for (int64_t k = 0; k < len; ++k)
                out.id64[o0 + k] = in.id32 ? int64_t(in.id32[i0 + k]) : i0 + k;
        }
        // Goes on to the next block, not out of the loop; the rest of the body belongs to the key
        // pass.
        if (!out.keys) continue;
        // Sort pairs, weights and apparent sizes of the fused key pass.
        if (out.keyPairs) {
            for (int64_t k = 0; k < len; ++k) {
                float key = 0.0f;
                ParticleSortKey(out.keySort, out.eye, out.dir, xyz + 3 * k, static_cast<uint8_t>(m), key);
                out.keyPairs[o0 + k] = SortPair{static_cast<int32_t>(o0 + k), key};
            }
        }
        if (out.weight) {
            // One factor for the whole block, since there is one material: its hidden flag makes
            // each weight 0.
            const float hidden = (rows.matFlag[m] & 8) ? 0.0f : 1.0f;
            for (int64_t k = 0; k < len; ++k) {
                float w = 1.0f;
                if (out.alphaArray) w *= alphas[k];
                out.weight[o0 + k] = w * hidden;
            }
        }
        if (out.apparent) std::fill(out.apparent + o0, out.apparent + o0 + len, 1.0f);
    }
    // One slot per particle: a range from 100 to 150 with offset 100 ends at 150. An empty range
    // returns the offset itself.
    return mOutOffset + std::max<int64_t>(0, int64_t(mEnd) - mStart);
}

// Picks the loop compiled for the mode and the way particles are matched, so these tests don't run
// per particle. Mode 0 reads no partner, and so has no version by ID.
template <bool General>
int64_t ThreadInterpStep_cls::DispatchLoop(int32_t d, bool byId, const int32_t* source, int numMaterial) {
    switch (d) {
    case 0:
        return FillLoop<0, false, General>(source, numMaterial);
    case 1:
        return byId ? FillLoop<1, true, General>(source, numMaterial)
                    : FillLoop<1, false, General>(source, numMaterial);
    case 2:
        return byId ? FillLoop<2, true, General>(source, numMaterial)
                    : FillLoop<2, false, General>(source, numMaterial);
    default:
        break;
    }
    // The four-point curves only come with the general loop.
    if constexpr (General) {
        if (d == 3)
            return byId ? FillLoop<3, true, true>(source, numMaterial)
                        : FillLoop<3, false, true>(source, numMaterial);
        return byId ? FillLoop<4, true, true>(source, numMaterial)
                    : FillLoop<4, false, true>(source, numMaterial);
    }
    // Nothing was written, so the offset comes back unchanged. Work marks modes above 2 as not
    // plain and thereby keeps them away from here.
    return mOutOffset;
}

// Runs the whole chunk: resolves mode and colour sources, picks a loop, then tidies the slots left
// over and ends the script passes.
void ThreadInterpStep_cls::Work() {
    const ParticleSnap_cls& now = *mpNow;
    const ParticleMaterialTables& tables = *mpTables;
    // At least one material is assumed and at most as many as the fixed rows hold, so that the
    // limited type is a valid index.
    const int numMaterial = std::max(1, std::min(tables.numMaterial, kParticleMaterialMax));
    const int32_t d = EffectiveMode();
    const bool byId = d != 0 && mInterpType != 0 && mbByID && (now.id || now.id64);
    const ParticleSnap_cls* next = mpNext;
    const int32_t thin = mThinStep > 0 ? mThinStep : 1;

    // Colour sources of the ten materials.
    int32_t source[kParticleMaterialMax];
    for (int m = 0; m < kParticleMaterialMax; ++m) {
        int32_t s = tables.colorCurveDepend[m];
        // Raw codes 3 to 5 stand for value channels 0 to 2. Code 4 becomes 101 when both steps
        // have channel 1 and are blended, 201 when Now alone can serve it, and none when Now lacks
        // it.
        if (s >= 3 && s <= 5) {
            const int k = s - 3;
            if (d != 0 && now.value[k] && next && next->value[k])
                s = kSourceInterpValue + k;
            else if (now.value[k])
                s = kSourceRawValue + k;
            else
                s = kSourceNone;
        }
        source[m] = s;
    }

    // Thinning by ID, scripts and the four-point curves take the general
    // loop; thinning by index only steps over the particles it drops.
    const bool thinById = (mThinKey == 1 && now.id) || (mThinKey == 2 && now.id64);
    // Plain means that nothing has to be tested or called for a single particle beyond the blend
    // itself.
    bool plain = (thin == 1 || !thinById) && !(mClassifyType == 1 && mpClassifyHost) && d <= 2;
    for (int m = 0; m < numMaterial; ++m)
        if (tables.colorCurveType[m] == 1 && source[m] == 10) plain = false;
    // Every particle of material 0, none thinned out: the block loops.
    const bool oneMaterial = numMaterial == 1 || !now.type;
    int64_t o = mOutOffset;
    if (plain && thin == 1 && oneMaterial && d == 0)
        o = BlockLoop<0, false>(source, numMaterial);
    else if (plain && thin == 1 && oneMaterial && d == 1)
        o = byId ? BlockLoop<1, true>(source, numMaterial) : BlockLoop<1, false>(source, numMaterial);
    else if (plain && thin == 1 && oneMaterial && d == 2)
        o = byId ? BlockLoop<2, true>(source, numMaterial) : BlockLoop<2, false>(source, numMaterial);
    else
        o = plain ? DispatchLoop<false>(d, byId, source, numMaterial)
                  : DispatchLoop<true>(d, byId, source, numMaterial);
    if (mPackedShare) {
        // End of the slots reserved for this chunk, as if nothing had been thinned. With offset
        // 100, particles 100 to 199 and every fourth kept by index, o is 125 and the slots 125 to
        // 199 are left over.
        const int64_t endSlot = mOutOffset + (int64_t(mEnd) - mStart);
        // The hidden slots hold whatever the arrays' last user left there:
        // NaN there would turn a zero weight into NaN (a drawn particle) in
        // the key pass and give the sort unordered keys, and a stray type
        // would index past the material tables. They get neutral content.
        auto clear = [&](auto* array, int64_t width, auto value) {
            // Arrays the frame does not use are null and skipped. width is the number of elements
            // per particle, 3 for positions.
            if (array) std::fill(array + width * o, array + width * endSlot, value);
        };
        clear(mpWeight, 1, 0.0f);
        clear(mpXYZ, 3, 0.0f);
        clear(mpType, 1, uint8_t(0));
        clear(mpSize, 1, 0.0f);
        clear(mpSizeAlpha, 1, 0.0f);
        clear(mpCurveU, 1, 0.0f);
        clear(mpCurveV, 1, 0.0f);
        clear(mpMatFlag, 1, uint8_t(0));
        for (float* value : mpValue)
            clear(value, 1, 0.0f);
        // The hidden slots repeat the last kept ID, so the frame's IDs stay
        // ascending for the look-up by ID; a chunk that kept nothing is
        // filled by the caller, who knows the chunks before it.
        if (o > mOutOffset) {
            if (mpID) std::fill(mpID + o, mpID + endSlot, mpID[o - 1]);
            if (mpIDLongLong) std::fill(mpIDLongLong + o, mpIDLongLong + endSlot, mpIDLongLong[o - 1]);
        }
        // Tells the caller where the kept particles of this chunk end; a value equal to the offset
        // means that none was kept.
        if (mpKeptEnd) *mpKeptEnd = o;
    }
    // mClassifyReady is set by the first call, so a host that classified nothing in this chunk is
    // left alone.
    if (mpClassifyHost && mClassifyReady) {
        mpClassifyHost->EndPass();
        mpClassifyHost->Close();
    }
    // Just the materials whose script was asked for have a host; these end their pass here.
    for (auto& host : mDependHost)
        if (host) host->EndPass();
}
