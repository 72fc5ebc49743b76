/*
 * Turns drags into movements of the eye around, across and towards a pivot point. Orbit, Zoom and
 * LookAtPivot end by orthonormalizing the frame; Pan leaves the frame alone because it only shifts
 * the position. The pivot itself is not moved here, so after a Pan the next Orbit works with a new
 * distance.
 */
#include "mygl/clsviewstate.h"

#include <algorithm>
#include <cmath>

void ViewState::Orbit(float x, float y, float dx, float dy) {
    dx = std::clamp(dx, -0.2f, 0.2f);
    dy = std::clamp(dy, -0.2f, 0.2f);
    double p[3];
    for (int k = 0; k < 3; ++k)
        p[k] = position[k] - pivot[k];
    float r[3], u[3];
    for (int k = 0; k < 3; ++k) {
        r[k] = static_cast<float>(frame.right[k]);
        u[k] = static_cast<float>(frame.top[k]);
    }
    const float lr = std::sqrt(r[0] * r[0] + r[1] * r[1] + r[2] * r[2]);
    const float lu = std::sqrt(u[0] * u[0] + u[1] * u[1] + u[2] * u[2]);
    for (int k = 0; k < 3; ++k) {
        r[k] /= lr;
        u[k] /= lu;
    }
    const float dist = static_cast<float>(std::sqrt(p[0] * p[0] + p[1] * p[1] + p[2] * p[2]));
    // Sideways motion fades as y nears -1 or 1, and vertical motion as x does; there the drag
    // turns into roll instead. At x = 1, y = 0 with dy = 0.1, wy is 0 and roll is 0.1.
    const float wx = std::max(0.0f, 1.0f - y * y);
    const float wy = std::max(0.0f, 1.0f - x * x);
    for (int k = 0; k < 3; ++k) {
        const float s = dx * r[k] * wx;
        // The step is scaled by the distance for the eye but not for the viewing direction, so
        // both turn by about the same angle.
        p[k] -= s * dist;
        frame.target[k] += s;
    }
    for (int k = 0; k < 3; ++k) {
        const float s = dy * u[k] * wy;
        p[k] -= s * dist;
        frame.target[k] += s;
    }
    const float roll = x * dy - y * dx;
    for (int k = 0; k < 3; ++k)
        frame.top[k] += r[k] * roll;
    // The eye keeps its distance to the pivot.
    const double lp = std::sqrt(p[0] * p[0] + p[1] * p[1] + p[2] * p[2]);
    // A sideways step lengthens the arm: 2 units at distance 10 give about 10.2, scaled back to 10
    // here. An eye on the pivot has no length to divide by.
    if (lp > 0.0)
        for (int k = 0; k < 3; ++k)
            p[k] = p[k] / lp * dist;
    for (int k = 0; k < 3; ++k)
        position[k] = p[k] + pivot[k];
    frame.Orthonormalize();
}

// Moving the eye against the drag makes the scene follow it. A lock holds one world coordinate of
// the eye.
void ViewState::Pan(float a, float b) {
    const bool locked[3] = {lockX, lockY, lockZ};
    for (int k = 0; k < 3; ++k) {
        if (locked[k]) continue;
        position[k] = position[k] - a * frame.right[k] * panScale - b * frame.top[k] * panScale;
    }
}

void ViewState::Zoom(float a, float b) {
    double p[3];
    for (int k = 0; k < 3; ++k)
        p[k] = position[k] - pivot[k];
    const float len = static_cast<float>(std::sqrt(p[0] * p[0] + p[1] * p[1] + p[2] * p[2]));
    // A long drag would otherwise give a factor of zero or below, putting the
    // eye on or through the pivot; a non-finite step changes nothing.
    const float factor = b + 1.0f - 0.2f * a;
    // An eye sitting on the pivot has no direction to move along.
    if (len > 0.0f && std::isfinite(len) && std::isfinite(factor)) {
        // With a = 1 and b = 0 the factor is 0.8, so a distance of 10 becomes 8.
        const float f = static_cast<float>(std::max(factor, kMinZoomFactor) * len);
        double moved[3];
        // Below the float range the eye would land on the pivot: it stays.
        bool finite = std::isnormal(f);
        for (int k = 0; k < 3; ++k) {
            moved[k] = pivot[k] + p[k] / len * f;
            finite = finite && std::isfinite(moved[k]);
        }
        if (finite)
            for (int k = 0; k < 3; ++k)
                position[k] = moved[k];
    }
    frame.Orthonormalize();
}

void ViewState::LookAtPivot() {
    // A zero viewing direction could not be normalized, so the frame stays as it is.
    if (position[0] == static_cast<double>(pivot[0]) && position[1] == static_cast<double>(pivot[1]) &&
        position[2] == static_cast<double>(pivot[2]))
        return;
    for (int k = 0; k < 3; ++k)
        frame.target[k] = pivot[k] - position[k];
    frame.Orthonormalize();
}

// Inverting negates both the place and the step of the drag, so the orbit reverses while the roll,
// a sum of their products, keeps its sign. The negated rectangle is written back to the caller.
void ViewState::OrbitFromDrag(ViewState& state, DragRect& rect, float fx, float fy, bool invert) {
    if (invert) rect = DragRect{-rect.x0, -rect.y0, -rect.x1, -rect.y1};
    state.Orbit(rect.x1, rect.y1, (rect.x1 - rect.x0) * fx, (rect.y1 - rect.y0) * fy);
}
