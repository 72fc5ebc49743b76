/*
 * Aims an object by rewriting its local matrix as a frame of position and axes. ComputeRotation
 * brings the target point into the parent's space, points the frame at it, blends with the
 * untouched frame, adds the roll and finally chooses which local axis faces the target. The mBusy
 * flag is held for the whole computation, because evaluating the target's world matrix can lead
 * back to this entry. ApplyPanelValues is the route back from the property page: settings go in as
 * items, influence and roll into animated groups.
 */
#include "modifier/clstracking.h"

#include <cmath>
#include <vector>

#include <wx/thread.h>

#include "core/clsdirframe.h"
#include "core/clsmatrix44d.h"
#include "core/clsrequire.h"
#include "modifier/clsmodifierscene.h"
#include "modifier/clstrackingpanel.h"
#include "param/clsparamgroup.h"
#include "param/clstimectrl.h"

namespace {

const char* const kTrackingRefresh = "VIEW3D::PROPERTY_MODIFIER";

// The orientation frame of the tracking: target (local X), top (local Z)
// and right (local -Y) of a local matrix, with its position.
struct Frame {
    double position[3] = {0, 0, 0};
    DirFrame axes;

    static Frame FromMatrix(const Matrix44d_cls& m) {
        double rows[4][4];
        for (int r = 0; r < 4; ++r)
            for (int c = 0; c < 4; ++c)
                rows[r][c] = m.At(r, c);
        Frame f;
        FrameFromMatrix(rows, false, f.position, f.axes);
        return f;
    }
    void ToMatrix(Matrix44d_cls& m) const {
        for (int k = 0; k < 3; ++k) {
            m.At(0, k) = axes.target[k];
            // The frame stores right as the opposite of local Y, so the sign is flipped here to
            // write the Y row.
            m.At(1, k) = -axes.right[k];
            m.At(2, k) = axes.top[k];
            m.At(3, k) = position[k];
        }
        m.At(0, 3) = m.At(1, 3) = m.At(2, 3) = 0.0;
        m.At(3, 3) = 1.0;
    }
};

double Length(const double v[3]) {
    return std::sqrt(v[0] * v[0] + v[1] * v[1] + v[2] * v[2]);
}

double FirstValue(ParamGroup* g, double t, double fallback) {
    if (!g) return fallback;
    const std::vector<double> v = g->Evaluate(t, true);
    return v.empty() ? fallback : v[0];
}

// Clears the busy flag however the computation ends.
struct BusyGuard {
    // Held by reference, so the entry's own flag is cleared on each return path and also when an
    // exception passes through.
    std::atomic<int32_t>& flag;
    ~BusyGuard() { flag.store(0); }
};

} // namespace

Tracking_cls::Tracking_cls(const wxString& name, const wxString& objectName)
    : ModifierBase_cls("Tracking_cls", name) {
    AddItem(&mTarget, "Target=", "None", kTrackingRefresh);
    // The default 4 selects a pair of quarter turns at the end of ComputeRotation, and the 1 on
    // the next item takes the up direction from the target's Z row.
    AddItem(&mBaseDirection, "BaseDirection=", "4", kTrackingRefresh);
    AddItem(&mBaseTopDirection, "BaseTopDirection=", "1", kTrackingRefresh);
    AddItem(&mParticleTarget, "ParticleTarget=", "0", kTrackingRefresh);
    AddItem(&mParticleTargetType, "ParticleTargetType=", "0", kTrackingRefresh);
    SetPropPath(name, objectName);
    AddScalarParamGroup("Influence", "I", 1.0);
    AddScalarParamGroup("Rotate", "R", 0.0);
}

Tracking_cls::~Tracking_cls() = default;

void Tracking_cls::ComputeRotation(Matrix44d_cls& local, const Matrix44d_cls& parent) {
    if (!IsEnabled()) return;
    const ModifierSceneAccess& scene = GetModifierSceneAccess();
    SceneObj_cls* target = GetTargetObject();
    if (!target || !scene.worldMatrix || !scene.swapCopyOffset) return;
    int32_t idle = 0;
    // Whoever finds the flag at 1 leaves with local unchanged. If two objects track each other,
    // the nested request ends here instead of recursing without end.
    if (!mBusy.compare_exchange_strong(idle, 1)) return;
    // The guard is created after the flag has been won; set up earlier, a rejected call would
    // clear the flag of the one still running.
    BusyGuard guard{mBusy};

    const Frame own = Frame::FromMatrix(local);
    Frame aimed = own;
    const double t = REQUIRE_GLOBAL(gTimeCtrl).GetCurrentTime(false);

    // The target itself, not the copy of it being drawn; its own drawing
    // gets its copy offset back afterwards.
    Matrix44d_cls offset;
    int offsetIndex = 0;
    // The locals hold the target's own offset and index until the second swap, so nothing between
    // the two calls may return early.
    scene.swapCopyOffset(*target, offset, offsetIndex);
    const Matrix44d_cls w = scene.worldMatrix(*target, t);
    scene.swapCopyOffset(*target, offset, offsetIndex);

    double q[4] = {w.At(3, 0), w.At(3, 1), w.At(3, 2), 1.0};
    const long long particleType = mParticleTargetType.GetInt();
    // Particle frames are prepared on the main thread only; elsewhere the
    // particle object counts as a plain object.
    if (particleType != 0 && scene.isParticle && scene.isParticle(*target) && scene.particlePosition &&
        wxIsMainThread()) {
        double p[3] = {0.0, 0.0, 0.0};
        // Without a position the particle falls back to the local origin, which the transform
        // below maps to the position of the target object itself.
        if (!scene.particlePosition(*target, mParticleTarget.GetInt(), particleType == 2, p))
            p[0] = p[1] = p[2] = 0.0;
        double v[4] = {p[0], p[1], p[2], 1.0};
        w.TransformVector(v);
        q[0] = v[0], q[1] = v[1], q[2] = v[2];
        q[3] = 1.0;
    }
    double z[4] = {w.At(2, 0), w.At(2, 1), w.At(2, 2), 1.0};
    const double influence = FirstValue(FindParamGroup("Influence"), t, 1.0);
    const double roll = FirstValue(FindParamGroup("Rotate"), t, 0.0);
    Matrix44d_cls inverse;
    // The local matrix is relative to the parent, so the target has to be as well: with an
    // unrotated parent at (10, 0, 0), a target at (12, 0, 0) becomes (2, 0, 0). If the parent
    // cannot be inverted, world coordinates are used as they are.
    if (InvertMatrix(parent, inverse)) {
        inverse.TransformVector(q);
        inverse.TransformVector(z);
    }
    const float pivot[3] = {static_cast<float>(q[0]), static_cast<float>(q[1]), static_cast<float>(q[2])};
    // When both positions coincide there is no direction to aim along, and the object's own target
    // axis stays.
    if (aimed.position[0] != pivot[0] || aimed.position[1] != pivot[1] || aimed.position[2] != pivot[2]) {
        for (int k = 0; k < 3; ++k)
            aimed.axes.target[k] = pivot[k] - aimed.position[k];
        aimed.axes.Orthonormalize();
    }
    switch (mBaseTopDirection.GetInt()) {
    case 1:
        for (int k = 0; k < 3; ++k)
            aimed.axes.top[k] = z[k];
        aimed.axes.Orthonormalize();
        break;
    case 2:
        aimed.axes.top[0] = 0.0, aimed.axes.top[1] = 0.0, aimed.axes.top[2] = 1.0;
        aimed.axes.Orthonormalize();
        break;
    default:
        break;
    }
    Frame blended;
    // Influence 1 gives the aimed frame and 0 the object's own. The position is the same in both,
    // so the blend leaves it in place.
    for (int k = 0; k < 3; ++k) {
        blended.position[k] = influence * aimed.position[k] + (1.0 - influence) * own.position[k];
        blended.axes.target[k] = influence * aimed.axes.target[k] + (1.0 - influence) * own.axes.target[k];
        blended.axes.top[k] = influence * aimed.axes.top[k] + (1.0 - influence) * own.axes.top[k];
        blended.axes.right[k] = influence * aimed.axes.right[k] + (1.0 - influence) * own.axes.right[k];
    }
    // Opposite directions blended half and half cancel: no direction to
    // aim along, so the object keeps its own frame.
    if (!(Length(blended.axes.target) > 1e-12) || !std::isfinite(Length(blended.axes.top))) return;
    // Blended axes lose their unit length: halfway between (1, 0, 0) and (0, 1, 0) lies (0.5, 0.5,
    // 0), about 0.71 long. The negated comparison above also turns away a NaN length.
    blended.axes.Orthonormalize();
    // The roll comes before the base direction is chosen, while the target axis still lies along
    // the line of sight; after the turns below it could tilt the object off its aim.
    blended.axes.RotateAroundTarget(roll);
    // Up to here local X faces the target. Choice 1 turns it straight away, 2 and 3 bring one end
    // of the Y axis round, 4 and 5 one end of the Z axis. In the last two, the second turn is
    // about the top axis, which by then lies along the line of sight.
    switch (mBaseDirection.GetInt()) {
    case 1:
        blended.axes.RotateAroundTop(180.0);
        break;
    case 2:
        blended.axes.RotateAroundTop(90.0);
        break;
    case 3:
        blended.axes.RotateAroundTop(-90.0);
        break;
    case 4:
        blended.axes.RotateAroundRight(90.0);
        blended.axes.RotateAroundTop(90.0);
        break;
    case 5:
        blended.axes.RotateAroundRight(-90.0);
        blended.axes.RotateAroundTop(-90.0);
        break;
    default:
        break;
    }
    blended.ToMatrix(local);
}

void Tracking_cls::ApplyPanelValues(TrackingPanel_cls& panel, SceneObj_cls& object) {
    const ModifierUndoStep step("ApplyModifierPanel");
    ApplyChangesFrom(panel);
    // Influence and roll are animated groups in the entry rather than items, so ApplyChangesFrom
    // does not carry them and they are written one by one.
    SetValuesFromObjectPanel("Influence", {static_cast<float>(panel.mInfluence.GetDouble())}, object);
    SetValuesFromObjectPanel("Rotate", {static_cast<float>(panel.mRotate.GetDouble())}, object);
}
