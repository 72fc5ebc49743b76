/*
 * Stitches several square renders of a scene into a fisheye disc, a pair of discs or an
 * equirectangular panorama. Each cube face becomes a fine mesh whose texture coordinates address a
 * part image and whose vertices lie where those directions land in the output. The meshes are
 * compiled into display lists and kept until Release or, for the plain fisheye, a new angle. A
 * composition builds missing lists, sets up a flat view, masks the discs in the stencil buffer,
 * fills the mask colour and then draws the parts over it. Part cameras and mesh directions
 * describe the same cube, so they must change together.
 */
#include "mygl/clswidecamera.h"

#include <algorithm>
#include <cmath>
#include <functional>
#include <vector>

#include <GL/glu.h>

#include "core/clsrequire.h"
#include "core/clsdirframe.h"
#include "param/clscolorprovider.h"

WideCamera* gWideCamera = nullptr;

namespace {

// A direction of any length; both projections work from ratios, so the length drops out.
struct Vec3 {
    double x, y, z;
};
// Serves both as a texture coordinate and as a position on the output plane.
struct Vec2 {
    double u, v;
};

// Square root of 2: the distance from the y axis to the vertical edges of the side-2 cube in
// F4Direction.
constexpr double kR2 = 1.4142135623730951;
// The 94° parts hold the cube face in their central 90°.
const float kC4 = static_cast<float>(std::tan(45.0 * 3.14159 / 180.0) / std::tan(47.0 * 3.14159 / 180.0));

// kC4 is about 0.9325, so 0 maps to 0.034, 0.5 stays at 0.5 and 1 maps to 0.966. The border left
// over gives linear filtering, and meshes that run slightly past the face, real pixels to read.
Vec2 T94(double u, double v) {
    return {(2.0 * u - 1.0) * kC4 / 2.0 + 0.5, (2.0 * v - 1.0) * kC4 / 2.0 + 0.5};
}

// Equidistant fisheye position of a direction; phiOverride replaces the
// azimuth (for a vertex on the axis).
Vec2 FisheyePosition(const Vec3& p, double angle, const double* phiOverride = nullptr) {
    const double len = std::sqrt(p.x * p.x + p.y * p.y + p.z * p.z);
    // A zero vector counts as lying on the axis and lands in the centre of the disc.
    double s = len > 0.0 ? p.z / len : 1.0;
    // Rounding can push the ratio just past 1, where asin would return NaN.
    s = std::max(-1.0, std::min(1.0, s));
    const double theta = (1.570796 - std::asin(s)) / 3.1415926 * 180.0;
    const double phi = phiOverride ? *phiOverride : std::atan2(p.y, p.x);
    // theta is the angle from +z in degrees, and half the view angle falls on the rim: with angle
    // 180, a direction 90° off the axis gets r = 1 and one at 45° gets r = 0.5.
    const double r = 2.0 * theta / angle;
    return {r * std::cos(phi), r * std::sin(phi)};
}

double Azimuth(const Vec3& p) {
    return std::atan2(p.y, p.x);
}

// An exact comparison is enough for the pole vertices of BuildSphericalFisheyeMeshes, whose x and
// y come out as exact zeros.
bool OnAxis(const Vec3& p) {
    return p.x == 0.0 && p.y == 0.0;
}

// The texture coordinate has to be set first, because glVertex3d emits the vertex with the current
// one.
void Emit(const Vec2& tex, const Vec2& pos) {
    glTexCoord2d(tex.u, tex.v);
    glVertex3d(pos.u, pos.v, 0.0);
}

// The same, but a vertex on the axis takes the azimuth of its partner, so
// that the pole is spread along the circle instead of collapsing to one point.
void EmitFisheyePairAtPole(const Vec3& a, const Vec2& ta, const Vec3& b, const Vec2& tb, double angle) {
    // Each vertex borrows the azimuth of the other. At 360° the back pole has r = 1, so this
    // azimuth decides where on the rim it lands.
    const double phiA = Azimuth(b), phiB = Azimuth(a);
    Emit(ta, FisheyePosition(a, angle, OnAxis(a) ? &phiA : nullptr));
    Emit(tb, FisheyePosition(b, angle, OnAxis(b) ? &phiB : nullptr));
}

using DirectionFn = std::function<Vec3(double u, double v)>;
using TextureFn = std::function<Vec2(double u, double v)>;
// Emits the vertex of grid point (u, v) of a face.
using VertexFn = std::function<void(double u, double v)>;

// A face grid as row strips over columns cStart..cEnd: strip r joins row
// r + 1 and row r, row r + 1 first.
void BuildGridStrips(GLuint list, const VertexFn& vertex, int cStart, int cEnd) {
    const int n = WideCamera::kGrid;
    // GL_COMPILE records the commands without drawing. The vertex callback runs only during this
    // call, so callers may capture their locals by reference.
    glNewList(list, GL_COMPILE);
    for (int r = 0; r < n; ++r) {
        glBegin(GL_TRIANGLE_STRIP);
        const double v1 = static_cast<double>(r + 1) / n, v0 = static_cast<double>(r) / n;
        for (int c = cStart; c <= cEnd; ++c) {
            // Columns outside 0..n give u outside 0..1, which extends the face within its own
            // plane.
            const double u = static_cast<double>(c) / n;
            vertex(u, v1);
            vertex(u, v0);
        }
        glEnd();
    }
    glEndList();
}

// A face grid in the fisheye mapping of the angle.
void BuildGridList(GLuint list, const DirectionFn& dir, const TextureFn& tex, double angle, int cStart,
                   int cEnd) {
    BuildGridStrips(
        list, [&](double u, double v) { Emit(tex(u, v), FisheyePosition(dir(u, v), angle)); }, cStart, cEnd);
}

// The cube is turned 45° about y, so a vertical edge faces +z. Shapes 0 and 1 are the sides at
// negative and positive x, 2 is the bottom and 3 the top. At u = 1 shape 0 ends at x = 0.001 while
// shape 1 starts at x = 0, so the two overlap slightly at the shared edge.
Vec3 F4Direction(int shape, double u, double v) {
    switch (shape) {
    case 0:
        return {(u - 1.0) * kR2 + 0.001, 2.0 * v - 1.0, u * kR2};
    case 1:
        return {u * kR2, 2.0 * v - 1.0, (1.0 - u) * kR2};
    case 2:
        return {(u + v - 1.0) * kR2, -1.0, (v - u) * kR2};
    default:
        return {(u + v - 1.0) * kR2, 1.0, (u - v) * kR2};
    }
}

// Here the cube stands on a corner with its diagonal along z, and lists 0 to 2 are the three faces
// round that corner. The constants are 45° and 35.2643° in radians, matching the turns
// SetPartCamera makes for type 3.
Vec3 Fisheye3Direction(int list, double u, double v) {
    const double a45 = std::cos(0.7853975), b45 = std::sin(0.7853975);
    const double c35 = std::cos(-0.6154776235388889), d35 = std::sin(-0.6154776235388889);
    if (list == 0) {
        // X and Y are coordinates in the plane of a face that covers -1..1. The image spans three
        // units, here -2..1 and -1..2, so it runs past the face on the two sides away from the
        // shared corner. That corner is at u = 1, v = 0: X = 1 and Y = -1 give a direction along
        // +z.
        const double X = 3.0 * u - 2.0, Y = 3.0 * v - 1.0;
        const double m = a45 * X + b45;
        return {b45 * X - a45, c35 * Y - d35 * m, c35 * m + d35 * Y};
    }
    if (list == 1) {
        const double X = 3.0 * u - 1.0, Y = 3.0 * v - 1.0;
        const double m = a45 - b45 * X;
        return {a45 * X + b45, c35 * Y - d35 * m, c35 * m + d35 * Y};
    }
    const double X = 3.0 * u - 1.0, Y = 3.0 * v - 2.0;
    const double m = a45 * Y - b45 * X;
    return {a45 * X + b45 * Y, -c35 - d35 * m, c35 * m - d35};
}

// Points of the three-sided boundary about the back pole (spherical fisheye).
Vec2 BackBoundary(int k) {
    // k runs from 0 to 360, 120 steps a side. The side u = -0.5 is left open; the caller places it
    // on the cube edge that holds the pole.
    if (k < 120) return {k / 120.0 - 0.5, -0.5};
    if (k < 240) return {0.5, (k - 120) / 120.0 - 0.5};
    return {0.5 - (k - 240) / 120.0, 0.5};
}

// Points of the square boundary of a cap, counter-clockwise from (0, -0.5).
Vec2 CapBoundary(int k) {
    // k runs from 0 to 480, 120 steps a side. The first side is split in half so that the walk
    // starts and ends on the ±180° seam.
    if (k < 60) return {k / 120.0, -0.5};
    if (k < 180) return {0.5, (k - 60) / 120.0 - 0.5};
    if (k < 300) return {0.5 - (k - 180) / 120.0, 0.5};
    if (k < 420) return {-0.5, 0.5 - (k - 300) / 120.0};
    if (k < 480) return {(k - 420) / 120.0 - 0.5, -0.5};
    return {0.0, -0.5};
}

// Longitude and latitude are divided by pi, so the panorama spans -1..1 by -0.5..0.5 with +z in
// the middle. The direction (-0.5, 0, 0.5) has longitude -45° and lands at u = -0.25.
Vec2 Equirect(const Vec3& p) {
    return {std::atan2(p.x, p.z) / 3.14159, std::atan(p.y / std::sqrt(p.x * p.x + p.z * p.z)) / 3.14159};
}

// These settings belong to the bound texture, so bind first. Clamping keeps the filter from
// blending in the opposite edge of the image, and GL_LINEAR minification needs no mipmaps.
void SetPartTextureParameters() {
    glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_WRAP_S, GL_CLAMP_TO_EDGE);
    glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_WRAP_T, GL_CLAMP_TO_EDGE);
    glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MIN_FILTER, GL_LINEAR);
    glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MAG_FILTER, GL_LINEAR);
}

// The quad reaches to ±10, far beyond the discs' ±1, so the stencil alone decides what it paints.
void DrawUnitQuad() {
    glBegin(GL_QUADS);
    glVertex3f(-10.0f, -10.0f, 0.0f);
    glVertex3f(10.0f, -10.0f, 0.0f);
    glVertex3f(10.0f, 10.0f, 0.0f);
    glVertex3f(-10.0f, 10.0f, 0.0f);
    glEnd();
}

// Zero stands for no list yet. The old name is invalid after the call, so the caller must store
// the new one.
GLuint NewList(GLuint old) {
    if (old) glDeleteLists(old, 1);
    return glGenLists(1);
}

// One whole-face fisheye grid list per face k of a set, in place of the old lists.
void BuildFaceLists(GLuint* lists, int count, Vec3 (*direction)(int face, double u, double v),
                    const TextureFn& tex, double angle) {
    for (int k = 0; k < count; ++k) {
        lists[k] = NewList(lists[k]);
        BuildGridList(
            lists[k], [k, direction](double u, double v) { return direction(k, u, v); }, tex, angle, 0,
            WideCamera::kGrid);
    }
}

} // namespace

WideCamera::WideCamera() = default;
WideCamera::~WideCamera() = default;

int WideCamera::PartCount(int type) {
    switch (type) {
    case 2:
        return 4;
    case 3:
        return 3;
    case 4:
    case 5:
    case 6:
        return 6;
    default:
        return 1;
    }
}

// At 94° an image reaches 2° past the 90° face on each side, which T94 crops off. Half of
// 126.8698° has tangent 2, the farthest reach of X and Y in Fisheye3Direction.
double WideCamera::PartAngle(int type, double viewAngle) {
    switch (type) {
    case 0:
        return std::min(viewAngle, 120.0);
    case 3:
        return 126.8698;
    case 6:
        return 90.0;
    case 2:
    case 4:
    case 5:
        return 94.0;
    default:
        return viewAngle;
    }
}

// Entry k must aim at the face whose mesh is drawn with texture k, so the entries cannot be
// reordered alone. A part outside 0..5 leaves the frame as it was.
void WideCamera::OrientCubePart(DirFrame& frame, int part) {
    static const double angles[6][2] = {{45, 0}, {-45, 0}, {-45, 90}, {45, -90}, {-135, 0}, {135, 0}};
    if (part < 0 || part >= 6) return;
    frame.RotateByAngles(angles[part][0], angles[part][1], 0.0);
}

// The turns build on each other, so their order matters: the tilt moves the whole cube, the extra
// turn of type 3 puts a cube corner on the view axis, and the part's own turn comes last. Types
// below 2 or above 6 get the tilt only.
void WideCamera::SetPartCamera(DirFrame& frame, int part, int type, double tilt) {
    frame.RotateByAngles(0.0, tilt, 0.0);
    if (type == 3) frame.RotateByAngles(0.0, -35.2643, 0.0);
    if (type >= 2 && type <= 5) {
        OrientCubePart(frame, part);
    } else if (type == 6) {
        static const double angles[6][2] = {{0, 0}, {90, 0}, {180, 0}, {270, 0}, {0, 90}, {0, -90}};
        if (part >= 0 && part < 6) frame.RotateByAngles(angles[part][0], angles[part][1], 0.0);
    }
}

// Makes the target on first use and afterwards only updates the requested size and bits. The index
// is not checked and must be 0..5; the reference is valid until Release.
GLFrameBuffer& WideCamera::PartTarget(int part, int side) {
    std::unique_ptr<GLFrameBuffer>& slot = mpCFBOParts[part];
    if (!slot)
        slot = std::make_unique<GLFrameBuffer>(side, side, nullptr,
                                               wxString::Format("WideCamera.mpCFBOParts[%d]", part));
    slot->SetRequestedSize(side, side);
    slot->SetRequestedBits(16);
    return *slot;
}

// The flags and the angle are reset along with the lists, so the next composition rebuilds them
// instead of calling deleted names. The destructor deletes no display lists, so call this before
// it runs.
void WideCamera::Release() {
    for (auto& part : mpCFBOParts)
        part.reset();
    DeleteLists(fisheye4Lists, 4);
    DeleteLists(fisheye3Lists, 3);
    DeleteLists(equirectLists, 6);
    DeleteLists(sphericalLists, 6);
    DeleteLists(dualLists, 6);
    fisheyeBuilt = equirectBuilt = dualBuilt = sphericalBuilt = false;
    fisheyeAngle = -1.0;
}

// Setting each name to 0 makes a second call do nothing and tells NewList that there is nothing to
// delete.
void WideCamera::DeleteLists(GLuint* lists, int count) {
    for (int k = 0; k < count; ++k)
        if (lists[k]) {
            glDeleteLists(lists[k], 1);
            lists[k] = 0;
        }
}

void WideCamera::BuildFisheye4Meshes(double angle) {
    BuildFaceLists(fisheye4Lists, 4, F4Direction, T94, angle);
}

// The texture coordinates are the grid's own, since the directions already span the whole image
// and no 94° inset applies.
void WideCamera::BuildFisheye3Meshes(double angle) {
    BuildFaceLists(
        fisheye3Lists, 3, Fisheye3Direction,
        [](double u, double v) {
            return Vec2{u, v};
        },
        angle);
}

void WideCamera::BuildDualFisheyeMeshes() {
    // Half a turn about y gives the bottom and top faces as the back disc sees them.
    auto turned = [](int shape) {
        return [shape](double u, double v) {
            Vec3 p = F4Direction(shape, u, v);
            return Vec3{-p.x, p.y, -p.z};
        };
    };
    // Two extra columns carry the outer edge of each side face over the rim: at mid-height u =
    // -2/480 lies at r of about 1.003. T94 still finds pixels there, at about 0.030 of the image
    // width.
    const int starts[6] = {-2, 0, 0, 0, 0, 0};
    const int ends[6] = {kGrid, kGrid + 2, kGrid, kGrid, kGrid, kGrid};
    for (int k = 0; k < 6; ++k) {
        dualLists[k] = NewList(dualLists[k]);
        // Lists 0 to 3 are the four plain shapes; lists 4 and 5 are shapes 2 and 3 turned to the
        // back.
        DirectionFn dir = k < 4 ? DirectionFn([k](double u, double v) { return F4Direction(k, u, v); })
                                : DirectionFn(turned(k - 2));
        BuildGridList(dualLists[k], dir, T94, 180.0, starts[k], ends[k]);
    }
    dualBuilt = true;
}

void WideCamera::BuildSphericalFisheyeMeshes() {
    BuildFaceLists(sphericalLists, 4, F4Direction, T94, 360.0);
    // The last two faces meet at the back pole, which 360° spreads over the whole rim. They are
    // meshed as rings about the pole, because plain grid cells around it would stretch across the
    // disc.
    for (int part = 4; part < 6; ++part) {
        sphericalLists[part] = NewList(sphericalLists[part]);
        auto face = [part](const Vec2& b, double h, Vec3& dir, Vec2& tex) {
            // With h = 0 both parts give the direction (0, 0, -1.414), the pole; with h = 1 the
            // points trace the three sides of the face away from it. Part 4 covers positive x and
            // part 5 negative x.
            const double s = part == 4 ? 1.0 - (b.u + 0.5) * h : (b.u + 0.5) * h;
            const double t = b.v * h + 0.5;
            dir = part == 4 ? Vec3{(1.0 - s) * kR2, 2.0 * t - 1.0, -s * kR2}
                            : Vec3{-s * kR2, 2.0 * t - 1.0, -(1.0 - s) * kR2};
            tex = T94(s, t);
        };
        glNewList(sphericalLists[part], GL_COMPILE);
        for (int j = 0; j < 360; ++j) {
            glBegin(GL_TRIANGLE_STRIP);
            for (int k = 0; k <= 360; ++k) {
                const Vec2 b = BackBoundary(k);
                Vec3 inner, outer;
                Vec2 ti, to;
                face(b, j / 360.0, inner, ti);
                face(b, (j + 1) / 360.0, outer, to);
                EmitFisheyePairAtPole(inner, ti, outer, to, 360.0);
            }
            glEnd();
        }
        glEndList();
    }
    sphericalBuilt = true;
}

void WideCamera::BuildEquirectangularMeshes() {
    const int n = kGrid;
    // Front, left and right faces as row strips.
    const DirectionFn sides[4] = {
        [](double u, double v) {
            return Vec3{u - 0.5, v - 0.5, 0.5};
        },
        [](double u, double v) {
            return Vec3{-0.5, v - 0.5, u - 0.5};
        },
        [](double u, double v) {
            return Vec3{0.5 - u, v - 0.5, -0.5};
        },
        [](double u, double v) {
            return Vec3{0.5, v - 0.5, 0.5 - u};
        },
    };
    for (int part : {0, 1, 3}) {
        equirectLists[part] = NewList(equirectLists[part]);
        const DirectionFn& side = sides[part];
        BuildGridStrips(
            equirectLists[part],
            [&side](double u, double v) {
                Emit({u, v}, Equirect(side(u, v)));
            },
            0, n);
    }
    // The back face holds the ±180° seam: column strips, and the one strip
    // that wraps is moved to the left edge of the panorama.
    equirectLists[2] = NewList(equirectLists[2]);
    glNewList(equirectLists[2], GL_COMPILE);
    for (int c = 0; c < n; ++c) {
        const double u0 = static_cast<double>(c) / n, u1 = static_cast<double>(c + 1) / n;
        const double lonLeft = Equirect(sides[2](u0, 0.5)).u, lonRight = Equirect(sides[2](u1, 0.5)).u;
        // Longitude rises with u up to the seam, which is the left edge of strip c = 240: there
        // the left side is at +1 and the right side at about -0.9987. Without the shift this strip
        // would be drawn across the whole panorama.
        const double shift = lonLeft > lonRight ? -2.0 : 0.0;
        glBegin(GL_TRIANGLE_STRIP);
        for (int r = 0; r <= n; ++r) {
            const double v = static_cast<double>(r) / n;
            Vec2 left = Equirect(sides[2](u0, v));
            left.u += shift;
            Emit({u0, v}, left);
            Emit({u1, v}, Equirect(sides[2](u1, v)));
        }
        glEnd();
    }
    glEndList();
    // The caps as rings about the face centre.
    for (int part : {4, 5}) {
        const bool bottom = part == 4;
        equirectLists[part] = NewList(equirectLists[part]);
        glNewList(equirectLists[part], GL_COMPILE);
        for (int j = 0; j < n; ++j) {
            const double rhoIn = static_cast<double>(j) / n, rhoOut = static_cast<double>(j + 1) / n;
            glBegin(GL_TRIANGLE_STRIP);
            // 480 is the number of steps in CapBoundary, not kGrid, although the two are equal.
            for (int k = 0; k <= 480; ++k) {
                const Vec2 b = CapBoundary(k);
                // The walk begins and ends at (0, -0.5), where atan2 gives +pi both times. The end
                // has to be -1, or the last cell would run from about -0.995 back to +1.
                const double lon = k == 0 ? 1.0 : k == 480 ? -1.0 : std::atan2(b.u, b.v) / 3.14159;
                const double y = bottom ? -0.5 : 0.5;
                auto latitude = [&](double rho) {
                    // At rho = 1 in the middle of a side this is atan(0.5 / 0.5) / pi = 0.25,
                    // exactly where the side faces end, so the cap joins them.
                    return std::atan(y / std::sqrt(rho * b.u * rho * b.u + rho * b.v * rho * b.v)) / 3.14159;
                };
                auto texture = [&](double rho) {
                    // The edge towards the front, b.v = 0.5, is at v = 1 in the bottom image but
                    // at v = 0 in the top one, hence the opposite signs.
                    return bottom ? Vec2{rho * b.u + 0.5, rho * b.v + 0.5}
                                  : Vec2{rho * b.u + 0.5, 0.5 - rho * b.v};
                };
                double latIn = j == 0 ? (bottom ? -0.252 : 0.252) : latitude(rhoIn);
                double latOut = latitude(rhoOut);
                if (bottom && latIn < -0.498) latIn = -0.5;
                if (!bottom && latOut > 0.498) latOut = 0.5;
                const Vec2 inner{lon, latIn}, outer{lon, latOut};
                if (bottom) {
                    Emit(texture(rhoIn), inner);
                    Emit(texture(rhoOut), outer);
                } else {
                    Emit(texture(rhoOut), outer);
                    Emit(texture(rhoIn), inner);
                }
            }
            glEnd();
        }
        glEndList();
    }
    equirectBuilt = true;
}

// Overwrites the projection and modelview matrices and a good deal of other state, so the
// compositions push attributes before calling it.
void WideCamera::PrepareComposition(int width, int height) {
    const ColorProvider& colours = REQUIRE_GLOBAL(gColorProvider);
    std::vector<float> c = colours.GetColourRGBA("MaskBG", true);
    // A colour with fewer than four components falls back to opaque black, as all four are read
    // below.
    if (c.size() < 4) c.assign({0.0f, 0.0f, 0.0f, 1.0f});
    glClearColor(c[0], c[1], c[2], c[3]);
    glClearStencil(0);
    glClear(GL_COLOR_BUFFER_BIT | GL_DEPTH_BUFFER_BIT | GL_STENCIL_BUFFER_BIT);
    glViewport(0, 0, width, height);
    glMatrixMode(GL_PROJECTION);
    glLoadIdentity();
    SetPerspective(width, height, 90.0, 0.1, 10.0);
    glMatrixMode(GL_MODELVIEW);
    glLoadIdentity();
    DirFrame frame;
    frame.target[0] = 0.0, frame.target[1] = 0.0, frame.target[2] = 1.0;
    frame.top[0] = 0.0, frame.top[1] = 1.0, frame.top[2] = 0.0;
    frame.right[0] = 1.0, frame.right[1] = 0.0, frame.right[2] = 0.0;
    // The eye is 1 away from the mesh plane z = 0 and half of 90° has tangent 1, so the view shows
    // -1..1 along the side that the angle spans.
    const double eye[3] = {0.0, 0.0, -1.0};
    ApplyViewMatrix(eye, frame);
    glDisable(GL_LIGHTING);
    glDisable(GL_CULL_FACE);
    glEnable(GL_TEXTURE_2D);
    glTexEnvi(GL_TEXTURE_ENV, GL_TEXTURE_ENV_MODE, GL_MODULATE);
    glColor4f(1.0f, 1.0f, 1.0f, 1.0f);
}

// Writes 1 into the stencil wherever the output may be painted, leaving colour and depth alone.
// The stencil test must already be enabled, because the buffer is not updated without it.
void WideCamera::DrawMaskDisc() {
    glColorMask(GL_FALSE, GL_FALSE, GL_FALSE, GL_FALSE);
    glDepthMask(GL_FALSE);
    glDisable(GL_DEPTH_TEST);
    glDisable(GL_TEXTURE_2D);
    glStencilMask(0xFF);
    glStencilFunc(GL_ALWAYS, 1, 0xFF);
    glStencilOp(GL_REPLACE, GL_REPLACE, GL_REPLACE);
    // Reaches slightly past the projected rim at r = 1; an output height of 1000 gives 1.004. The
    // max avoids dividing by a height still at 0.
    const double radius = 1.0 + 4.0 / std::max(outputHeight, 1);
    glBegin(GL_TRIANGLE_FAN);
    glVertex3d(0.0, 0.0, 0.0);
    for (int i = 0; i <= 72; ++i) {
        const double a = i / 72.0 * 2.0 * 3.1416;
        glVertex3d(radius * std::cos(a), radius * std::sin(a), 0.0);
    }
    glEnd();
    // Later draws leave the mask unchanged, but GL_ALWAYS is still in force, so the caller has to
    // set GL_EQUAL before painting.
    glStencilOp(GL_KEEP, GL_KEEP, GL_KEEP);
    glColorMask(GL_TRUE, GL_TRUE, GL_TRUE, GL_TRUE);
    glDepthMask(GL_TRUE);
}

void WideCamera::FillMaskColour() {
    glDisable(GL_POLYGON_SMOOTH);
    glDisable(GL_TEXTURE_2D);
    glDisable(GL_BLEND);
    REQUIRE_GLOBAL(gColorProvider).SetGLColour("MaskBG");
    DrawUnitQuad();
}

// Has to follow FillMaskColour, which turns texturing and blending off and sets the mask colour.
// White keeps GL_MODULATE from tinting the parts, and blending lets the mask colour show where a
// part is transparent.
void WideCamera::BeginPartDrawing() {
    glEnable(GL_BLEND);
    glBlendFunc(GL_SRC_ALPHA, GL_ONE_MINUS_SRC_ALPHA);
    glEnable(GL_TEXTURE_2D);
    const GLfloat white[4] = {1.0f, 1.0f, 1.0f, 1.0f};
    glMaterialfv(GL_FRONT, GL_DIFFUSE, white);
    glColor4f(1.0f, 1.0f, 1.0f, 1.0f);
}

void WideCamera::BindPart(int part) {
    GLFrameBuffer* target = mpCFBOParts[part].get();
    // A part that was never made binds texture 0 instead of dereferencing a null pointer.
    glBindTexture(GL_TEXTURE_2D, target ? target->GetName() : 0);
    SetPartTextureParameters();
}

void WideCamera::ComposeFisheye(double angle, int width, int height, int partCount) {
    // The meshes depend on the angle alone, so a new size or part count reuses them. Both sets are
    // built together, which lets partCount change without a rebuild.
    if (!fisheyeBuilt || angle != fisheyeAngle) {
        BuildFisheye4Meshes(angle);
        BuildFisheye3Meshes(angle);
        fisheyeAngle = angle;
        fisheyeBuilt = true;
        ++mFisheyeBuilds;
    }
    glPushAttrib(GL_ALL_ATTRIB_BITS);
    PrepareComposition(width, height);
    glDisable(GL_DEPTH_TEST);
    glEnable(GL_STENCIL_TEST);
    DrawMaskDisc();
    glStencilFunc(GL_EQUAL, 1, 0xFF);
    FillMaskColour();
    BeginPartDrawing();
    // Any count other than 3 is drawn as four parts.
    const int count = partCount == 3 ? 3 : 4;
    for (int k = 0; k < count; ++k) {
        BindPart(k);
        glCallList(count == 3 ? fisheye3Lists[k] : fisheye4Lists[k]);
    }
    glBindTexture(GL_TEXTURE_2D, 0);
    glDisable(GL_STENCIL_TEST);
    glPopAttrib();
}

void WideCamera::ComposeSphericalFisheye(int width, int height) {
    if (!sphericalBuilt) BuildSphericalFisheyeMeshes();
    glPushAttrib(GL_ALL_ATTRIB_BITS);
    // The attribute stack does not hold matrix contents, so the modelview matrix needs its own
    // push. It is popped before the attributes, while PrepareComposition's modelview mode is still
    // selected.
    glPushMatrix();
    PrepareComposition(width, height);
    glDisable(GL_DEPTH_TEST);
    glEnable(GL_STENCIL_TEST);
    DrawMaskDisc();
    glStencilFunc(GL_EQUAL, 1, 0xFF);
    FillMaskColour();
    BeginPartDrawing();
    for (int k = 0; k < 6; ++k) {
        BindPart(k);
        glCallList(sphericalLists[k]);
    }
    glBindTexture(GL_TEXTURE_2D, 0);
    glPopMatrix();
    glPopAttrib();
}

void WideCamera::ComposeDualFisheye(int width, int height) {
    if (!dualBuilt) BuildDualFisheyeMeshes();
    glPushAttrib(GL_ALL_ATTRIB_BITS);
    glPushMatrix();
    PrepareComposition(width, height);
    glDisable(GL_DEPTH_TEST);
    glEnable(GL_STENCIL_TEST);
    for (double dx : {-1.0, 1.0}) {
        glPushMatrix();
        // A vertex x becomes 0.5 * (x + dx), so the left disc covers -1..0 and the right one 0..1.
        // The meshes below need this same transform to fit their masks.
        glScaled(0.5, 0.5, 1.0);
        glTranslated(dx, 0.0, 0.0);
        DrawMaskDisc();
        glPopMatrix();
    }
    // Set only after both discs, since each DrawMaskDisc call switches the test back to GL_ALWAYS.
    glStencilFunc(GL_EQUAL, 1, 0xFF);
    FillMaskColour();
    BeginPartDrawing();
    // Part texture, list on the front (left) disc, list on the back (right) disc.
    static const int plan[6][2] = {{0, -1}, {1, -1}, {2, 4}, {3, 5}, {-1, 0}, {-1, 1}};
    for (int k = 0; k < 6; ++k) {
        BindPart(k);
        for (int side = 0; side < 2; ++side) {
            // -1 means the part does not appear on that disc. The bottom and top, parts 2 and 3,
            // appear on both; parts 4 and 5 reuse lists 0 and 1, as they take the places of parts
            // 0 and 1 when looking backwards.
            if (plan[k][side] < 0) continue;
            glPushMatrix();
            glScaled(0.5, 0.5, 1.0);
            glTranslated(side == 0 ? -1.0 : 1.0, 0.0, 0.0);
            glCallList(dualLists[plan[k][side]]);
            glPopMatrix();
        }
    }
    glBindTexture(GL_TEXTURE_2D, 0);
    glPopMatrix();
    glPopAttrib();
}

void WideCamera::ComposeEquirectangular(int width, int height) {
    if (!equirectBuilt) BuildEquirectangularMeshes();
    glPushAttrib(GL_ALL_ATTRIB_BITS);
    glPushMatrix();
    PrepareComposition(width, height);
    glDisable(GL_DEPTH_TEST);
    // There is no disc to mask here, so the fill covers the whole view and the parts paint over
    // it.
    FillMaskColour();
    BeginPartDrawing();
    for (int k = 0; k < 6; ++k) {
        BindPart(k);
        glCallList(equirectLists[k]);
    }
    glBindTexture(GL_TEXTURE_2D, 0);
    glPopMatrix();
    glPopAttrib();
}
