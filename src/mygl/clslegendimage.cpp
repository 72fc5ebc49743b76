/*
 * Composes a legend's time label and, through an installed painter, its colour bars into an
 * off-screen image. The label textures, their build counters and the image live in a cache
 * attached to the legend and created on first access, so later frames reuse them. Draw first
 * brings the label texture up to date, then binds the image, clears it to transparent black and
 * paints the label before the bars. The painter is one pointer shared by all legends and has to be
 * set before Draw for bars to appear.
 */
#include "mygl/clslegendimage.h"

#include <cmath>
#include <optional>
#include <vector>

#include <wx/dcmemory.h>
#include <wx/bitmap.h>
#include <wx/font.h>

#include "core/clsnumclamp.h"
#include "filter/clslegend.h"
#include "mygl/clsglextention.h"
#include "mygl/clsglframebuffer.h"
#include "mygl/clsgltexture.h"

namespace {

LegendImage::BarPainter gBarPainter = nullptr;

struct LegendTextures : Legend_cls::DrawCache {
    GLTexture_cls timeLabel;
    int width = 0, height = 0;
    wxString text, fontDesc;
    bool made = false;
    int builds = 0;
    // One per colour bar, with what its labels were drawn from.
    struct TicLabel {
        GLTexture_cls texture;
        std::vector<double> drawnFrom;
    };
    std::vector<std::unique_ptr<TicLabel>> ticLabels;
    int ticBuilds = 0;
    // Kept between frames: making a full-frame target costs more than drawing it.
    std::unique_ptr<GLFrameBuffer> image;
};

// The cast is unchecked, so nothing but a LegendTextures may be stored in the legend's draw cache.
LegendTextures& TexturesOf(Legend_cls& legend) {
    std::unique_ptr<Legend_cls::DrawCache>& cache = legend.GetDrawCache();
    if (!cache) cache = std::make_unique<LegendTextures>();
    return static_cast<LegendTextures&>(*cache);
}

// An empty or unparsable description falls back to a 24-point swiss font.
wxFont FontOf(const wxString& desc) {
    wxFont font;
    if (!desc.empty() && font.SetNativeFontInfoUserDesc(desc) && font.IsOk()) return font;
    return wxFont(wxFontInfo(24).Family(wxFONTFAMILY_SWISS));
}

// Remakes the time-label texture when its text or font changed.
void UpdateTimeText(Legend_cls& legend, LegendTextures& t, double time) {
    const std::optional<double> value = legend.LabelTime(time);
    // Without a value for this time the old texture and size stay, so Draw goes on showing the
    // last label.
    if (!value) return;
    const wxString text = legend.TimeLabel(*value);
    const wxString desc = legend.mTextFontDesc.GetValue();
    // The made flag tells the first call apart from a cached empty label, whose strings would
    // already match.
    if (t.made && text == t.text && desc == t.fontDesc) return;
    t.made = true;
    t.text = text;
    t.fontDesc = desc;
    ++t.builds;
    t.timeLabel.DeleteTexture();
    // A zero size means there is no label: Draw skips the quad when the text is empty or measures
    // to nothing.
    t.width = t.height = 0;
    if (text.empty()) return;
    const wxFont font = FontOf(desc);
    wxCoord w = 0, h = 0;
    {
        // Measured where it is drawn: a screen's resolution may differ from
        // a bitmap's, and the label would then be cut.
        wxBitmap probe(1, 1);
        wxMemoryDC measure(probe);
        measure.SetFont(font);
        measure.GetMultiLineTextExtent(text, &w, &h);
    }
    if (w <= 0 || h <= 0) return;
    wxMemoryDC* dc = t.timeLabel.BeginBitmap(w, h);
    dc->SetBackground(*wxBLACK_BRUSH);
    dc->Clear();
    dc->SetFont(font);
    dc->SetTextForeground(*wxWHITE);
    dc->DrawLabel(text, wxRect(0, 0, w, h), wxALIGN_LEFT | wxALIGN_TOP);
    t.timeLabel.EndBitmap();
    t.width = w;
    t.height = h;
}

} // namespace

GLFrameBuffer* LegendImage::Draw(Legend_cls& legend, int w, int h, GLTargetSlot* canvas, const float frame[3],
                                 double time) {
    // The camera frame's height over its width.
    float aspect = 1.0f;
    // With hx 2, hy 1 and t 1 the aspect is 0.5. A view without a perspective camera, or a ratio
    // that is not finite and positive, keeps 1.
    if (frame && frame[0] != -1.0f && frame[0] != 0.0f && frame[2] != 0.0f) {
        aspect = (frame[1] / frame[2]) / (frame[0] / frame[2]);
        if (!std::isfinite(aspect) || aspect <= 0.0f) aspect = 1.0f;
    }
    LegendTextures& t = TexturesOf(legend);
    UpdateTimeText(legend, t, time);

    // A target is tied to its canvas, so another canvas needs a new target; a changed size is only
    // requested anew below.
    if (!t.image || t.image->GetCanvas() != canvas)
        t.image = std::make_unique<GLFrameBuffer>(w, h, canvas, "");
    GLFrameBuffer* image = t.image.get();
    image->SetRequestedSize(w, h);
    if (!image->MakeFBO(true, false) || !image->Begin(true)) return nullptr;
    ::glClearColor(0.0f, 0.0f, 0.0f, 0.0f);
    ::glClear(GL_COLOR_BUFFER_BIT);
    if (legend.mUseTime.GetInt() != 0 && t.width > 0 && t.height > 0) {
        const double scale = legend.mTimeScale.GetDouble();
        // Only the height is corrected by the aspect: a 200 x 50 label at scale 1 and aspect 0.5
        // becomes 200 x 100, if the limits allow. The offsets are fractions of the image's size.
        const int qw = NumClamp::ToInt(t.width * scale, 0, 4 * w, 0);
        const int qh = NumClamp::ToInt(t.height * scale / aspect, 0, 4 * h, 0);
        const int x = NumClamp::ToInt(w * legend.mTimeOffsetX.GetDouble(), -w, w, 0);
        const int y = NumClamp::ToInt(h * legend.mTimeOffsetY.GetDouble(), -h, h, 0);
        t.timeLabel.DrawQuad(w, h, qw, qh, x, y, false, 0.0f, 0.0f, GL_MODULATE);
    }
    // The colour bar is painted by an optional hook of a higher layer.
    if (gBarPainter && legend.mUseClrCurve.GetInt() != 0) gBarPainter(legend, w, h, aspect, time);
    image->End();
    return image;
}

void LegendImage::SetBarPainter(BarPainter painter) {
    gBarPainter = painter;
}

bool LegendImage::HasBarPainter() {
    return gBarPainter != nullptr;
}

int LegendImage::TimeLabelBuilds(Legend_cls& legend) {
    return TexturesOf(legend).builds;
}

GLTexture_cls& LegendImage::TicLabelTexture(Legend_cls& legend, size_t bar,
                                            const std::vector<double>& drawnFrom, bool& redraw) {
    LegendTextures& t = TexturesOf(legend);
    // Entries are held by pointer, so growing the vector leaves texture references handed out
    // earlier valid.
    while (t.ticLabels.size() <= bar)
        t.ticLabels.push_back(std::make_unique<LegendTextures::TicLabel>());
    LegendTextures::TicLabel& labels = *t.ticLabels[bar];
    // A new entry's list is empty, so it is drawn even if the caller's list is empty too. The new
    // list is stored at once, so the caller must draw now: the next call with the same values
    // reports no redraw.
    redraw = labels.drawnFrom.empty() || labels.drawnFrom != drawnFrom;
    if (redraw) {
        labels.drawnFrom = drawnFrom;
        ++t.ticBuilds;
    }
    return labels.texture;
}

int LegendImage::TicLabelBuilds(Legend_cls& legend) {
    return TexturesOf(legend).ticBuilds;
}
