/*
 * Draws a reference grid with immediate-mode OpenGL lines and, for the three square grids, text
 * labels at the axis ends and corners. Draw is the working path: it saves the GL state, takes the
 * line colour from the material at the current time, lets DrawLines pick the shape from the grid
 * type, then places the labels one by one. Labels are addressed by line number, so the order in
 * which MakeLabelText writes them and the indexes Draw passes to DrawLabelAt must change together.
 * The material is created once in the constructor, and the drawing code uses it without a null
 * check.
 */
#include "sceneobj/object/clscustomgrid.h"

#include <cmath>
#include <memory>
#include <vector>

#include "core/clsrequire.h"
#include "mygl/clsglextention.h"
#include "mygl/clsshadowvolumectrl.h"
#include "param/clsparamgroup.h"
#include "param/clstimectrl.h"
#include "sceneobj/clsdrawpass.h"
#include "sceneobj/object/clsmaterialcustomgrid.h"
#include "sceneobj/object/clstextprop.h"

namespace {
const char* const kRefresh = "VIEW3D::PROPERTY_OBJECT";

// A square grid through the plane where the third coordinate is c; axes a
// and b (0 x, 1 y, 2 z) span it.
void SquareGrid(int a, int b, float c, float lo, float hi, const std::vector<float>& positions) {
    // The axis numbers 0, 1 and 2 add up to 3, so the remaining one falls out by subtraction: a =
    // 0 and b = 2 give 1, the y axis. a and b must differ.
    const int third = 3 - a - b;
    auto vertex = [&](float u, float v) {
        float p[3];
        p[a] = u;
        p[b] = v;
        p[third] = c;
        glVertex3f(p[0], p[1], p[2]);
    };
    glBegin(GL_LINES);
    // Each position gives two lines, one along b and one along a, so 21 positions make 42 lines.
    // An empty list draws nothing.
    for (float f : positions) {
        vertex(f, lo);
        vertex(f, hi);
        vertex(lo, f);
        vertex(hi, f);
    }
    glEnd();
}
} // namespace

CustomGrid_cls::CustomGrid_cls(ParentObj_cls* parent, const wxString& name) : SceneObj_cls(parent) {
    AddItem(&mGridType, "GridType=", "0", kRefresh);
    AddItem(&mGridMin, "GridMin=", "-1", kRefresh);
    AddItem(&mGridMax, "GridMax=", "1", kRefresh);
    AddItem(&mGridNum, "GridNum=", "20", kRefresh);
    AddItem(&mGridLineWidth, "GridLineWidth=", "1", kRefresh);
    AddItem(&mGridAxis, "GridAxis=", "0", kRefresh);
    AddItem(&mGridCoord, "GridCoord=", "0", kRefresh);
    AddItem(&mScale3D, "Scale3D=", "0", kRefresh);
    AddItem(&mFontDesc, "TextFontDesc=", DefaultFontDesc(), kRefresh);
    AddItem(&mGridTextScale, "GridTextScale=", "0.2", kRefresh);
    AddItem(&mXRay, "XRay=", "0", kRefresh);
    AddItem(&mDepthTest, "DepthTest=", "1", kRefresh);
    mDrawPriority = 1;
    mClassName = "CustomGrid_cls";
    InitCommonSettings(name);
    // Made after the grid has its name, so that every grid's material list
    // is its own.
    mMaterial = AttachAttribute(std::make_unique<MaterialCustomGrid_cls>("Material", GetName()));
    SetPropertyPaths();
}

CustomGrid_cls::~CustomGrid_cls() {
    ClearItems();
}

Attribute_cls* CustomGrid_cls::GetMaterial() {
    return mMaterial;
}

void CustomGrid_cls::WriteClassBlock(wxString& out) {
    WriteObjectWrittenAttributes(*this, out);
}

// Writes one label per line: four axis ends if enabled, then four corners if enabled.
// coordinateStart receives the line number of the first corner, 4 with axis labels and 0 without.
// The circular and cubic types give an empty text.
wxString CustomGrid_cls::MakeLabelText(int* coordinateStart) const {
    const long long type = mGridType.GetInt();
    // Rounded through float so that the labels show the limits Draw really uses.
    const double lo = static_cast<float>(mGridMin.GetDouble());
    const double hi = static_cast<float>(mGridMax.GetDouble());
    wxString text;
    int start = 0;
    if (mGridAxis.GetInt() != 0 && type >= 0 && type <= 2) {
        static const char* const axes[3] = {"-X\n+X\n-Y\n+Y\n", "-X\n+X\n-Z\n+Z\n", "-Y\n+Y\n-Z\n+Z\n"};
        text << axes[type];
        start = 4;
    }
    if (mGridCoord.GetInt() != 0 && type >= 0 && type <= 2) {
        static const char* const formats[3] = {"(%+g, %+g, 0)", "(%+g, 0, %+g)", "(0, %+g, %+g)"};
        // The first value runs fastest. For the X-Z grid from -1 to 1 the lines are (-1, 0, -1),
        // (+1, 0, -1), (-1, 0, +1), (+1, 0, +1); Draw places its corner labels in this same order.
        const double corners[4][2] = {{lo, lo}, {hi, lo}, {lo, hi}, {hi, hi}};
        for (const auto& c : corners)
            text << wxString::Format(formats[type], c[0], c[1]) << "\n";
    }
    if (coordinateStart) *coordinateStart = start;
    return text;
}

// n counts the intervals, not the lines: -1 to 1 with n = 20 gives a step of 0.1 and 21 positions.
// A negative n leaves the list empty and draws nothing.
void CustomGrid_cls::DrawLines(float lo, float hi, int n) {
    std::vector<float> positions;
    // Zero intervals would divide by zero below, so that case draws a single position halfway
    // between the limits.
    const float start = n == 0 ? (lo + hi) * 0.5f : lo;
    const float step = n == 0 ? 1.0f : (hi - lo) / static_cast<float>(n);
    for (int i = 0; i <= n; ++i)
        positions.push_back(start + static_cast<float>(i) * step);
    const long long type = mGridType.GetInt();
    switch (type) {
    case 0:
        SquareGrid(0, 1, 0, lo, hi, positions);
        break;
    case 1:
        SquareGrid(0, 2, 0, lo, hi, positions);
        break;
    case 2:
        SquareGrid(1, 2, 0, lo, hi, positions);
        break;
    case 3:
    case 4:
    case 5:
        for (float r : positions) {
            // For circles the positions are radii. Zero, negative and NaN values are skipped, so
            // with limits -1 and 1 only the positive half of the positions shows.
            if (!(r > 0)) continue;
            glBegin(GL_LINE_LOOP);
            for (int a = 0; a <= 360; ++a) {
                const float angle = static_cast<float>(a * 3.14159 / 180.0);
                const float c = r * std::cos(angle), s = r * std::sin(angle);
                if (type == 3) glVertex3f(c, s, 0);
                if (type == 4) glVertex3f(c, 0, s);
                if (type == 5) glVertex3f(0, c, s);
            }
            glEnd();
        }
        break;
    case 6:
        if (mMaterial->mOption.mCullBack.GetInt() != 0) {
            // Only the three faces away from the viewer.
            GLfloat t[16];
            // Read transposed, elements 8 to 10 are the third row of the modelview matrix: how far
            // the object's x, y and z axes point towards the viewer. If t[8] is positive, +x faces
            // the viewer and the far face is the one at lo; otherwise it is the one at hi.
            glGetFloatv(GL_TRANSPOSE_MODELVIEW_MATRIX, t);
            SquareGrid(1, 2, t[8] > 0 ? lo : hi, lo, hi, positions);
            SquareGrid(0, 2, t[9] > 0 ? lo : hi, lo, hi, positions);
            SquareGrid(0, 1, t[10] > 0 ? lo : hi, lo, hi, positions);
        } else {
            for (float c : {lo, hi})
                SquareGrid(1, 2, c, lo, hi, positions);
            for (float c : {lo, hi})
                SquareGrid(0, 2, c, lo, hi, positions);
            for (float c : {lo, hi})
                SquareGrid(0, 1, c, lo, hi, positions);
        }
        break;
    default:
        break;
    }
}

void CustomGrid_cls::Draw() {
    if (REQUIRE_GLOBAL(gShadowVolumeCtrl).volumePass == 1) return;
    // The pops at the end undo the state changes made from here on, so a new early return must
    // come before these pushes or pop both stacks itself.
    glPushAttrib(GL_ALL_ATTRIB_BITS);
    glPushClientAttrib(GL_CLIENT_VERTEX_ARRAY_BIT);
    if (mDepthTest.GetInt() != 0) glEnable(GL_DEPTH_TEST);
    glEnable(GL_BLEND);
    mMaterial->mOption.SetBlendFunc();
    glDepthMask(mMaterial->mOption.mDepthMask.GetInt() != 0 ? GL_TRUE : GL_FALSE);
    GLint savedWidth = 1;
    glGetIntegerv(GL_LINE_WIDTH, &savedWidth);
    // The setting multiplies the width already in force, and the product is cut to a whole number:
    // 2 times 1.5 gives 3, but 1 times 1.5 gives 1.
    glLineWidth(static_cast<GLfloat>(static_cast<int>(savedWidth * mGridLineWidth.GetDouble())));
    const double t = REQUIRE_GLOBAL(gTimeCtrl).GetCurrentTime(false);
    std::vector<double> emission, alpha;
    if (ParamGroup* g = mMaterial->FindParamGroup("Emission")) emission = g->Evaluate(t, true);
    if (ParamGroup* g = mMaterial->FindParamGroup("AlphaFactor")) alpha = g->Evaluate(t, true);
    // Missing components are filled with 1, so a material without these groups draws opaque white
    // lines. The resize also guarantees the elements indexed below.
    emission.resize(3, 1.0);
    alpha.resize(1, 1.0);
    glColor4f(static_cast<float>(emission[0]), static_cast<float>(emission[1]),
              static_cast<float>(emission[2]), static_cast<float>(alpha[0]));
    // With texturing and lighting off, the colour set above reaches the lines unchanged.
    glDisable(GL_TEXTURE_2D);
    glDisable(GL_LIGHTING);
    const float lo = static_cast<float>(mGridMin.GetDouble());
    const float hi = static_cast<float>(mGridMax.GetDouble());
    DrawLines(lo, hi, static_cast<int>(mGridNum.GetInt()));
    glEnable(GL_TEXTURE_2D);
    const bool axis = mGridAxis.GetInt() != 0;
    if (axis || mGridCoord.GetInt() != 0) {
        int m = 0;
        // The text must be set before any label is drawn, since DrawLabelAt refers to its lines by
        // number; m becomes the number of the first corner line.
        Update(mFontDesc.mValue, MakeLabelText(&m));
        float s = static_cast<float>(mGridTextScale.GetDouble());
        // Without 3D scale the text scale counts a tenth: the default 0.2 becomes 0.02.
        // DrawLabelAt passes the same setting on to DrawItems.
        if (mScale3D.GetInt() == 0) s = static_cast<float>(s * 0.1);
        const long long type = mGridType.GetInt();
        if (type >= 0 && type <= 2) {
            // Points of the axis ends and of the corners, per grid plane.
            const int a = type == 2 ? 1 : 0;
            // Together with a this names the axes DrawLines uses for the same type, for example 1
            // and 2 for the Y-Z grid. The third coordinate stays 0, in the plane of the grid.
            const int b = type == 0 ? 1 : 2;
            auto at = [&](float u, float v, float size, int index) {
                float p[3] = {0, 0, 0};
                p[a] = u;
                p[b] = v;
                DrawLabelAt(p[0], p[1], p[2], size, index);
            };
            if (axis) {
                at(lo, 0, s, 0);
                at(hi, 0, s, 1);
                at(0, lo, s, 2);
                at(0, hi, s, 3);
            }
            if (mGridCoord.GetInt() != 0) {
                // m is 4 when the axis labels come first and 0 when the corners stand alone.
                at(lo, lo, s, m);
                at(hi, lo, s, m + 1);
                at(lo, hi, s, m + 2);
                at(hi, hi, s, m + 3);
            }
        }
    }
    glLineWidth(static_cast<GLfloat>(savedWidth));
    glDisable(GL_CULL_FACE);
    glDisable(GL_BLEND);
    glDepthMask(GL_TRUE);
    glPopClientAttrib();
    glPopAttrib();
}

// The matrix is saved around each label so that every position counts from the grid's own origin,
// not from the label before.
void CustomGrid_cls::DrawLabelAt(float x, float y, float z, float size, int index) {
    glPushMatrix();
    glTranslatef(x, y, z);
    DrawItems(size, index, true, mScale3D.GetInt() == 0);
    glPopMatrix();
}

void CustomGrid_cls::DrawOwn(const DrawPass& pass, int lightArg, bool) {
    DrawOwnXRay(pass, lightArg);
}

// The normal and the X-ray route both end here and draw the same picture; the pass and light
// arguments have no effect.
void CustomGrid_cls::DrawOwnXRay(const DrawPass&, int) {
    Draw();
}

// The type name is ignored, as this function makes only one class. The caller owns the result.
std::unique_ptr<SceneObj_cls> CustomGrid_cls::Create(ParentObj_cls* parent, const wxString&,
                                                     const wxString& name) {
    return std::make_unique<CustomGrid_cls>(parent, name);
}
