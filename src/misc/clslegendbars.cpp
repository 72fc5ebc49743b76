/*
 * Draws a legend's colour bars with their tic labels in fixed-function OpenGL, and works out the
 * time a legend shows. Both entry points look the target object up by name at each call, so a
 * renamed or deleted target is noticed at once. DrawLegendBars fills one BarLayout in pixels,
 * draws a bar and its labels for each curve and moves the layout up in between. The label textures
 * outlast a call: they are kept by LegendImage per legend and bar. Drawing needs a current GL
 * context.
 */
#include "misc/clslegendbars.h"

#include <optional>
#include <vector>

#include <wx/dcmemory.h>

#include "core/clsnumclamp.h"
#include "core/clsrequire.h"
#include "filter/clslegend.h"
#include "mygl/clsglextention.h"
#include "mygl/clsgltexture.h"
#include "mygl/clslegendimage.h"
#include "param/clsparamgroup.h"
#include "simdata/clsparticlesequence.h"
#include "simdata/clsparticlesnap.h"
#include "sceneobj/clssceneobj.h"
#include "sceneobj/clssceneobjctrl.h"
#include "sceneobj/clssceneobjkind.h"
#include "sceneobj/dataviewer/clsparticle.h"
#include "sceneobj/object/clscolorcurve.h"
#include "widgetctrl/clstics.h"

namespace {

// Sizes and places in pixels, y growing upward. Only y changes from bar to bar. unit is the height
// of the label strip above a bar; aspect and ticScale affect just the label bitmap, not the quad
// it is drawn on.
struct BarLayout {
    float x, y;
    int length, thickness, unit;
    float aspect;
    int fontStep, ticScale;
};

void DrawColourBar(ColorCurve_cls& curve, const BarLayout& b) {
    // Brings the texture up to date before its id is bound below.
    curve.UpdateTexture(false, 1.0f, false);
    ::glDisable(GL_TEXTURE_2D);
    ::glEnable(GL_TEXTURE_1D);
    ::glBindTexture(GL_TEXTURE_1D, curve.GetTextureId());
    ::glTexEnvi(GL_TEXTURE_ENV, GL_TEXTURE_ENV_MODE, GL_MODULATE);
    ::glColor4f(1.0f, 1.0f, 1.0f, 1.0f);
    ::glBegin(GL_QUADS);
    ::glTexCoord1f(0.0f);
    ::glVertex2f(b.x, b.y);
    ::glTexCoord1f(1.0f);
    ::glVertex2f(b.x + b.length, b.y);
    ::glTexCoord1f(1.0f);
    ::glVertex2f(b.x + b.length, b.y + b.thickness);
    ::glTexCoord1f(0.0f);
    ::glVertex2f(b.x, b.y + b.thickness);
    ::glEnd();
    ::glBindTexture(GL_TEXTURE_1D, 0);
    ::glDisable(GL_TEXTURE_1D);
}

// The labels of the curve's range, standing directly above the bar. They
// are drawn again only when their size, range or font changed.
void DrawTicLabels(Legend_cls& legend, size_t bar, ColorCurve_cls& curve, const BarLayout& b, double time) {
    ParamGroup* rangeGroup = curve.GetRangeGroup();
    if (!rangeGroup) return;
    const std::vector<double> range = rangeGroup->Evaluate(time, true);
    if (range.size() < 2) return;
    // The tic scale is kept at 1 or more where it is read; the bitmap is capped.
    const int lw = NumClamp::ToInt(b.length * 1.2 / b.ticScale, 0, 8192, 0);
    // A larger tic scale gives a smaller bitmap, which the quad below stretches over the same
    // area, so the labels look bigger. With unit 36, aspect 1 and scale 2 the bitmap is 18 pixels
    // high and still fills 36.
    const int lh = NumClamp::ToInt(b.unit * b.aspect / b.ticScale, 0, 8192, 0);
    if (lw <= 0 || lh <= 0) return;
    const int margin = static_cast<int>(b.length * 0.1);
    const float low = static_cast<float>(range[0]), high = static_cast<float>(range[1]);
    // The key that decides on a redraw. Whatever else comes to influence the bitmap must be added,
    // or old labels would stay; the tic scale is covered through lw and lh.
    const std::vector<double> drawnFrom{static_cast<double>(lw),
                                        static_cast<double>(lh),
                                        static_cast<double>(margin),
                                        static_cast<double>(b.fontStep),
                                        low,
                                        high};
    bool redraw = false;
    GLTexture_cls& labels = LegendImage::TicLabelTexture(legend, bar, drawnFrom, redraw);
    if (redraw) {
        Tics_cls tics;
        // The bitmap's brightness becomes the labels' alpha: draw them white.
        tics.labelColour = *wxWHITE;
        tics.tickColour = *wxWHITE;
        tics.marginLeft = tics.marginRight = margin;
        tics.Compute(wxSize(lw, lh), low, high);
        wxMemoryDC* dc = labels.BeginBitmap(lw, lh);
        // Black turns into zero alpha around the labels, so the bitmap is cleared before they are
        // drawn.
        dc->SetBackground(*wxBLACK_BRUSH);
        dc->Clear();
        tics.DrawLabels(*dc, false, true, b.fontStep);
        labels.EndBitmap();
    }
    ::glEnable(GL_TEXTURE_2D);
    ::glBindTexture(GL_TEXTURE_2D, labels.GetName());
    ::glTexEnvi(GL_TEXTURE_ENV, GL_TEXTURE_ENV_MODE, GL_MODULATE);
    // The quad reaches a tenth of the length past both ends, which matches the 1.2 in lw: x 100
    // and length 300 give 70 to 430.
    const float x0 = b.x - 0.1f * b.length, x1 = b.x + 1.1f * b.length;
    const float y0 = b.y + b.thickness, y1 = y0 + b.unit;
    ::glBegin(GL_QUADS);
    ::glTexCoord2f(0.0f, 0.0f);
    ::glVertex2f(x0, y0);
    ::glTexCoord2f(1.0f, 0.0f);
    ::glVertex2f(x1, y0);
    ::glTexCoord2f(1.0f, 1.0f);
    ::glVertex2f(x1, y1);
    ::glTexCoord2f(0.0f, 1.0f);
    ::glVertex2f(x0, y1);
    ::glEnd();
    ::glBindTexture(GL_TEXTURE_2D, 0);
    ::glDisable(GL_TEXTURE_2D);
}

// The time of a step's snapshot; none while it is not made or not read.
std::optional<double> SnapTime(const DataSequence_cls& sequence, int step) {
    const SnapHeader* snap = sequence.PeekSnap(step);
    if (!snap || !snap->IsLoaded()) return std::nullopt;
    return static_cast<const ParticleSnap_cls*>(snap)->time;
}

} // namespace

// Gives t itself for a target that is not particle data, no value while the current snapshot is
// not loaded, and otherwise the data's own time.
std::optional<double> LegendLabelTime(Legend_cls& legend, double t) {
    SceneObj_cls* target = REQUIRE_GLOBAL(gSceneObjCtrl).mRoot.FindByName(legend.mTarget.GetValue());
    // A null target also casts to null, so one test covers a missing name and another kind of
    // object.
    auto* particle = dynamic_cast<Particle_cls*>(target);
    if (!particle) return t;
    int prev = 0, current = 0, next = 0, next2 = 0, subFrame = 0;
    const double f = particle->GetStepIndices(prev, current, next, next2, subFrame, t);
    const ParticleSequence_cls& sequence = particle->GetSequence();
    if (!sequence.HasSlots()) return std::nullopt;
    // PeekSnap clamps the step to the last one, and reads step 0 of a single file.
    const std::optional<double> now = SnapTime(sequence, current);
    if (!now) return std::nullopt;
    if (!sequence.isSequence || f == 0.0) return now;
    const std::optional<double> later = SnapTime(sequence, next);
    // With the next step not loaded yet, the current step's time is shown instead of none.
    if (!later) return now;
    // Steps at 2.0 and 4.0 with f 0.25 give 2.5.
    return (1.0 - f) * *now + f * *later;
}

void DrawLegendBars(Legend_cls& legend, int w, int h, float aspect, double time) {
    SceneObj_cls* target = REQUIRE_GLOBAL(gSceneObjCtrl).mRoot.FindByName(legend.mTarget.GetValue());
    if (!target) return;
    std::vector<ColorCurve_cls*> curves;
    for (int i = 0; i < target->GetAttributeCount(); ++i) {
        Attribute_cls* a = target->GetAttributeAt(i);
        if (a && a->GetFamily() == AttributeFamily::ColorCurve)
            curves.push_back(static_cast<ColorCurve_cls*>(a));
    }
    // Particle data shows all its curves; other data its first.
    if (!target->HasRole(SceneObjRole_Particle) && curves.size() > 1) curves.resize(1);
    // Leaves before any GL state is pushed.
    if (curves.empty()) return;

    BarLayout b;
    // Scale 1 gives a bar three tenths of the width, 300 pixels for w 1000, and the limit is four
    // widths.
    b.length = NumClamp::ToInt(w * 0.3 * legend.mClrCurveScaleX.GetDouble(), 0, 4 * w, 0);
    b.thickness = NumClamp::ToInt(h * 0.05 * legend.mClrCurveScaleY.GetDouble(), 0, 4 * h, 0);
    b.unit = NumClamp::ToInt(h * 0.05, 0, h, 0);
    b.x = static_cast<float>(w * legend.mClrCurveOffsetX.GetDouble());
    b.y = static_cast<float>(h * legend.mClrCurveOffsetY.GetDouble());
    b.aspect = aspect;
    b.fontStep = static_cast<int>(legend.mClrCurveTicFontSize.GetInt());
    b.ticScale = static_cast<int>(legend.mClrCurveTicScale.GetInt());
    ::glPushAttrib(GL_ENABLE_BIT | GL_TEXTURE_BIT | GL_CURRENT_BIT);
    ::glDisable(GL_DEPTH_TEST);
    ::glDisable(GL_LIGHTING);
    ::glDisable(GL_BLEND);
    // The pushed attributes do not include the matrices, so the two glPopMatrix calls after the
    // loop have to balance this one.
    PushPixelOrtho(w, h);
    for (size_t i = 0; i < curves.size(); ++i) {
        DrawColourBar(*curves[i], b);
        DrawTicLabels(legend, i, *curves[i], b, time);
        // Leaves room for the label strip even if no labels were drawn: from y 60, thickness 30
        // and unit 30 put the next bar at 120.
        b.y += static_cast<float>(b.unit + b.thickness);
    }
    ::glMatrixMode(GL_PROJECTION);
    ::glPopMatrix();
    ::glMatrixMode(GL_MODELVIEW);
    ::glPopMatrix();
    ::glPopAttrib();
}
