// The slice geometry of a volume box and its drawing.
#include "sceneobj/dataviewer/clsvolumeslices.h"

#include <algorithm>
#include <cmath>

#include "core/clsapphooks.h"
#include "core/clsprogramstate.h"
#include "mygl/clsglextention.h"

namespace {
// No view makes more slices than this: a stretched box seen along its long
// axis must not grow the loop or the lists without bound.
constexpr double kMaxSliceIndex = 200000.0;
} // namespace

// Index i counts planes along the normal, each interval * b / length from the box centre, with
// negative i on the side the normal points to. Both lists are emptied first, so an early return
// leaves nothing to draw.
float VolumeSlices::Build(const double a[10], double length, int count, const float lo[3], const float hi[3],
                          float offset, int thinType, int thinFactor, double thinCrit) {
    mPolygons.clear();
    mWeights.clear();
    if (count < 1) count = 1;
    const double interval = 2.0 / count;
    // A degenerate view (zero or non-finite axes) cuts nothing.
    if (!(length > 0.0) || !std::isfinite(length)) return static_cast<float>(interval);
    // With count 100 and length 1 this is 52.2, so i runs from -52 to 52 at a spacing of 0.02, and
    // the end planes lie 1.04 from the centre, beyond the box corners at 0.87. The cap also keeps
    // the value within the range of an int.
    const double reach = std::min(count * 0.87 * length * 0.6, kMaxSliceIndex);
    const int last = static_cast<int>(std::trunc(reach));
    const int first = static_cast<int>(std::trunc(-reach));
    if (first > last) return static_cast<float>(interval);
    const double step = interval / length;
    bool found = false;
    int u = first;
    for (int i = first; i <= last; ++i) {
        float weight = 1.0f;
        // Thins towards both ends. With last 52, thinCrit 0.25 and thinFactor 4 the bounds are 13,
        // 26 and 39: at i = 30 the first two are passed, so i moves on to 32 and that one slice
        // has weight 3, standing for 30, 31 and 32.
        if (thinType == 0) {
            for (int j = 1; j <= 3; ++j) {
                const float bound = static_cast<float>(j) * static_cast<float>(thinCrit);
                if (thinFactor >= j + 1 && (static_cast<float>(first) * bound > static_cast<float>(i) ||
                                            static_cast<float>(i) > static_cast<float>(last) * bound)) {
                    ++i;
                    weight += 1.0f;
                }
            }
        } else if (thinType == 1 && found) {
            // Thins the early slices most, counted from u, the first plane that cut the box, so it
            // waits until one is found. With first -52, u -43, thinCrit 0.25 and thinFactor 4 the
            // limits are 30, 17 and 4: i = 0 moves to 3 with weight 4, i = 20 to 21 with weight 2,
            // and from 30 on each slice is kept.
            for (int j = 1; j <= 3; ++j) {
                const float bound =
                    static_cast<float>(first) * static_cast<float>(j) * static_cast<float>(thinCrit);
                if (thinFactor >= j + 1 && bound - static_cast<float>(u) > static_cast<float>(i)) {
                    ++i;
                    weight += 1.0f;
                }
            }
        }
        const float b = weight * offset + static_cast<float>(i);
        const Point p = {-(step * a[1] * b) / length, -(step * a[2] * b) / length,
                         -(step * a[3] * b) / length};
        if (AddPolygon(a, p, lo, hi, weight) && !found) {
            u = i;
            found = true;
        }
    }
    return static_cast<float>(interval);
}

// Solves the plane equation along the four box edges parallel to each axis and keeps the hits
// strictly between the edge's ends. An axis whose normal component is 0 is skipped: its edges run
// parallel to the plane and the division would fail. The trim limits, given as 0 ... 1, are first
// shifted to -0.5 ... 0.5.
bool VolumeSlices::AddPolygon(const double a[10], const Point& p, const float lo[3], const float hi[3],
                              float weight) {
    const double x0 = lo[0] - 0.5, x1 = hi[0] - 0.5;
    const double y0 = lo[1] - 0.5, y1 = hi[1] - 0.5;
    const double z0 = lo[2] - 0.5, z1 = hi[2] - 0.5;
    const double nx = a[1], ny = a[2], nz = a[3];
    std::vector<Point> points;
    if (nz != 0.0) {
        const double corners[4][2] = {{x0, y0}, {x1, y0}, {x1, y1}, {x0, y1}};
        for (const auto& c : corners) {
            const double z = static_cast<float>(((p[0] - c[0]) * nx + (p[1] - c[1]) * ny) / nz + p[2]);
            if (z0 < z && z < z1) points.push_back({c[0], c[1], z});
        }
    }
    if (nx != 0.0) {
        const double corners[4][2] = {{y0, z0}, {y1, z0}, {y1, z1}, {y0, z1}};
        for (const auto& c : corners) {
            const double x = static_cast<float>(((p[2] - c[1]) * nz + (p[1] - c[0]) * ny) / nx + p[0]);
            if (x0 < x && x < x1) points.push_back({x, c[0], c[1]});
        }
    }
    if (ny != 0.0) {
        const double corners[4][2] = {{z0, x0}, {z1, x0}, {z1, x1}, {z0, x1}};
        for (const auto& c : corners) {
            const double y = static_cast<float>(((p[0] - c[1]) * nx + (p[2] - c[0]) * nz) / ny + p[1]);
            if (y0 < y && y < y1) points.push_back({c[1], y, c[0]});
        }
    }
    if (points.empty()) return false;

    // Around the polygon: angles on the view plane measured from the point
    // farthest left, as slopes, so no trigonometry is needed.
    const size_t n = points.size();
    std::vector<float> k(n), v(n);
    size_t pivot = 0;
    for (size_t i = 0; i < n; ++i) {
        k[i] = static_cast<float>(points[i][0] * a[7] + points[i][1] * a[8] + points[i][2] * a[9]);
        v[i] = static_cast<float>(points[i][0] * a[4] + points[i][1] * a[5] + points[i][2] * a[6]);
        if (k[i] < k[pivot]) pivot = i;
    }
    // A triangle fan needs its points in order around the outline. No point lies left of the
    // pivot, so rising slope is rising angle. The pivot normally sorts first; if a point lies
    // straight below it, that point takes the lowest key and the pivot the highest, behind any
    // point straight above at 9.9e9, and the ring stays in order.
    std::vector<std::pair<float, size_t>> keys(n);
    float pivotKey = -9.99e9f;
    for (size_t i = 0; i < n; ++i) {
        keys[i].second = i;
        if (i == pivot) continue;
        const float dk = k[i] - k[pivot], dv = v[i] - v[pivot];
        if (dk != 0.0f) {
            keys[i].first = dv / dk;
        } else if (dv < 0.0f) {
            keys[i].first = -9.99e9f;
            pivotKey = 9.99e9f;
        } else {
            keys[i].first = 9.9e9f;
        }
    }
    keys[pivot].first = pivotKey;
    std::stable_sort(keys.begin(), keys.end(),
                     [](const std::pair<float, size_t>& l, const std::pair<float, size_t>& r) {
                         return l.first < r.first;
                     });
    std::vector<Point> sorted;
    sorted.reserve(n);
    for (const auto& key : keys)
        sorted.push_back(points[key.second]);
    // The two lists grow together, so Draw can use one index for both.
    mPolygons.push_back(std::move(sorted));
    mWeights.push_back(weight);
    return true;
}

void VolumeSlices::Draw(int count, float alpha) const {
    // Alpha 1 with count 100 gives q = 0.08: grey 1, and 0.24 as the alpha of a slice of weight 3.
    // Alpha 50 gives q = 4, which goes into the colour while the factor stops at 1.
    const float q = alpha / static_cast<float>(std::max(count, 1)) * 8.0f;
    const float grey = std::max(q, 1.0f);
    const float factor = std::min(q, 1.0f);
    for (size_t k = 0; k < mPolygons.size(); ++k) {
        if (k % 20 == 0) AppHooks::PollAbortClick();
        // After an abort the loop still runs out without drawing, so the blend function below is
        // set in that case too.
        if (AbortRequested.load()) continue;
        glColor4f(grey, grey, grey, mWeights[k] * factor);
        glBegin(GL_TRIANGLE_FAN);
        for (const Point& p : mPolygons[k]) {
            glTexCoord3d(p[0] + 0.5, p[1] + 0.5, p[2] + 0.5);
            glVertex3d(p[0], p[1], p[2]);
        }
        glEnd();
    }
    // The slices above are blended with whatever function the caller had set; this one holds only
    // for what is drawn afterwards.
    if (glBlendFuncSeparate)
        glBlendFuncSeparate(GL_SRC_ALPHA, GL_ONE_MINUS_SRC_ALPHA, GL_SRC_ALPHA, GL_ONE_MINUS_SRC_ALPHA);
    else
        glBlendFunc(GL_SRC_ALPHA, GL_ONE_MINUS_SRC_ALPHA);
}
