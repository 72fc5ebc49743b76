/*
 * Composes a texture-space matrix from three animated groups and multiplies it onto a matrix of
 * the caller or onto the current OpenGL matrix. The helpers append on the right, so the operation
 * appended last is the first to act on a coordinate. GetTransform holds the whole composition, and
 * ApplyTextureTransform runs it on a fresh matrix at the current time. Edits from the property
 * page come back through ApplyPanelValues, which writes the switch as a setting and the three
 * vectors into the groups.
 */
#include "modifier/clstexspacemod.h"

#include <GL/gl.h>

#include <cmath>

#include "core/clsrequire.h"
#include "modifier/clstexspacemodpanel.h"
#include "param/clsparamgroup.h"
#include "param/clstimectrl.h"

namespace {

const char* const kTexSpaceRefresh = "VIEW3D::PROPERTY_MODIFIER";
constexpr double kTexSpacePi = 3.14159265358979323846;

// current := current x op, both in OpenGL's column-major memory layout
// (the transposed row-vector form of Matrix44d_cls).
void Multiply(Matrix44d_cls& current, const Matrix44d_cls& op) {
    // MultiplyInto changes its argument, so op is copied to receive the product, and current is
    // replaced once that is complete.
    Matrix44d_cls product = op;
    current.MultiplyInto(product);
    current = product;
}

void Scale(Matrix44d_cls& m, double x, double y, double z) {
    // Just the diagonal is written here, so this relies on a default-constructed matrix being the
    // identity; Translate and Rotate rely on it too.
    Matrix44d_cls op;
    op.m[0] = x;
    op.m[5] = y;
    op.m[10] = z;
    Multiply(m, op);
}

void Translate(Matrix44d_cls& m, double x, double y, double z) {
    Matrix44d_cls op;
    op.m[12] = x;
    op.m[13] = y;
    op.m[14] = z;
    Multiply(m, op);
}

// As glRotated about one axis (0 x, 1 y, 2 z).
void Rotate(Matrix44d_cls& m, double degrees, int axis) {
    const double a = degrees * kTexSpacePi / 180.0;
    const double c = std::cos(a), s = std::sin(a);
    // The two axes that turn follow the fixed one cyclically. Axis 2 gives i = 0 and j = 1, which
    // puts the cosine at m[0] and m[5], the sine at m[1] and its negative at m[4].
    const int i = (axis + 1) % 3, j = (axis + 2) % 3;
    Matrix44d_cls op;
    op.m[4 * i + i] = c;
    op.m[4 * i + j] = s;
    op.m[4 * j + i] = -s;
    op.m[4 * j + j] = c;
    Multiply(m, op);
}

std::vector<double> Values(ParamGroup* g, double t, double fallback) {
    // A missing group counts as an empty list, and the resize fills it with the fallback, so
    // callers can index 0 to 2 without a check.
    std::vector<double> v = g ? g->Evaluate(t, true) : std::vector<double>();
    v.resize(3, fallback);
    return v;
}

} // namespace

TexSpaceMod_cls::TexSpaceMod_cls(const wxString& name, const wxString& objectName)
    : ModifierBase_cls("TexSpaceMod_cls", name) {
    AddItem(&mAdjustScale, "AdjustScale=", "1", kTexSpaceRefresh);
    SetPropPath(name, objectName);
    AddParamGroup(CreateParamGroup("translate", "x", "y", "z"), 0.0, 0.0, 0.0);
    AddParamGroup(CreateParamGroup("rotate", "x", "y", "z"), 0.0, 0.0, 0.0);
    AddParamGroup(CreateParamGroup("scale", "x", "y", "z"), 1.0, 1.0, 1.0);
}

TexSpaceMod_cls::~TexSpaceMod_cls() = default;

void TexSpaceMod_cls::GetTransform(Matrix44d_cls& current, const std::vector<double>& objectScale, double t) {
    if (!IsEnabled()) return;
    std::vector<double> s = objectScale;
    s.resize(3, 1.0);
    // A zero (or non-finite) scale cannot be divided out: that axis stays as it is.
    for (double& c : s)
        if (c == 0.0 || !std::isfinite(c)) c = 1.0;
    const bool adjust = mAdjustScale.GetInt() != 0;
    // Together with the last line this wraps the transform in the object's scale: a coordinate is
    // multiplied by s, transformed, then divided by s. With s = 2 and a move of 0.5 along x, x
    // becomes (2x + 0.5) / 2 = x + 0.25.
    if (adjust) Scale(current, 1.0 / s[0], 1.0 / s[1], 1.0 / s[2]);
    const std::vector<double> scale = Values(FindParamGroup("scale"), t, 1.0);
    Scale(current, scale[0], scale[1], scale[2]);
    const std::vector<double> rotate = Values(FindParamGroup("rotate"), t, 0.0);
    // Appending z, y, x means that a coordinate is turned about x first and about z last.
    Rotate(current, rotate[2], 2);
    Rotate(current, rotate[1], 1);
    Rotate(current, rotate[0], 0);
    const std::vector<double> move = Values(FindParamGroup("translate"), t, 0.0);
    Translate(current, move[0], move[1], move[2]);
    if (adjust) Scale(current, s[0], s[1], s[2]);
}

void TexSpaceMod_cls::ApplyTextureTransform(const std::vector<double>& scale) {
    if (!IsEnabled()) return;
    Matrix44d_cls m;
    GetTransform(m, scale, REQUIRE_GLOBAL(gTimeCtrl).GetCurrentTime(false));
    glMultMatrixd(m.m);
}

void TexSpaceMod_cls::ApplyPanelValues(TexSpaceModPanel_cls& panel, SceneObj_cls& object) {
    const ModifierUndoStep step("ApplyModifierPanel");
    ApplyChangesFrom(panel);
    const std::pair<const char*, const ConfItem*> groups[3] = {
        {"translate", &panel.mTranslate}, {"rotate", &panel.mRotate}, {"scale", &panel.mScale}};
    for (const auto& [group, item] : groups) {
        std::vector<float> v = item->GetFloatVector();
        // Padding keeps the values lined up with the x, y and z members of the group when the item
        // yields fewer than three.
        v.resize(3, 0.0f);
        SetValuesFromObjectPanel(group, v, object);
    }
}
