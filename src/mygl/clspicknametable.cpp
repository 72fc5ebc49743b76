/*
 * Finds the object under the pointer by drawing the scene into a small target whose stencil buffer
 * records a name for each pixel. A name is an object's position in pickedObjects. The stencil is
 * read as bytes, too few values for a large scene, so Pick draws repeatedly, each pass naming the
 * next block of objects, and merges the results. Within a pass BeginRender sets view and stencil
 * state, the scene draw appends each object after drawing it, and EndRender reads the names back.
 */
#include "mygl/clspicknametable.h"

#include <algorithm>
#include <cmath>
#include <limits>
#include <vector>

#include "core/clsrequire.h"
#include "mygl/clsglextention.h"
#include "mygl/clsglframebuffer.h"
#include "mygl/clsviewstate.h"
#include "param/clscolorprovider.h"

PickNameTable::PickNameTable() = default;
PickNameTable::~PickNameTable() = default;

void PickNameTable::Reset() {
    std::fill(std::begin(selectBuffer), std::end(selectBuffer), 0xFFFFFFFFu);
    pickedObjects.clear();
    // What is drawn next will be appended at position 0, so it draws under name 0.
    if (naming) UseName(0);
}

void PickNameTable::Append(SceneObj_cls* object) {
    pickedObjects.push_back(object);
    // The scene draw appends after each object: what it draws next is the
    // next name.
    if (naming) UseName(static_cast<int64_t>(pickedObjects.size()));
}

bool PickNameTable::Contains(const SceneObj_cls* object) const {
    return std::find(pickedObjects.begin(), pickedObjects.end(), object) != pickedObjects.end();
}

SceneObj_cls* PickNameTable::ObjectAt(int64_t name) const {
    if (name < 0 || name >= static_cast<int64_t>(pickedObjects.size())) return nullptr;
    return pickedObjects[static_cast<size_t>(name)];
}

void PickNameTable::UseName(int64_t name) const {
    // Stencil value 0 is kept for pixels without a name, so the first name of a pass is written as
    // 1. EndRender takes the 1 off again.
    const int64_t value = name - passFirstName + 1;
    // Objects of other passes still hide what lies behind them, with no name.
    const GLint ref = value >= 1 && value <= kNamesPerPass ? static_cast<GLint>(value) : 0;
    ::glStencilFunc(GL_ALWAYS, ref, 0xFF);
}

void PickNameTable::BeginRender(const ViewState& view, double angle, double tx, double ty, bool picking,
                                int64_t firstName) {
    if (!target) {
        target = std::make_unique<GLFrameBuffer>(kTargetSize, kTargetSize, nullptr, "");
        target->MakeFBO(false, false);
    }
    target->Begin(true);
    const std::vector<float> bg = REQUIRE_GLOBAL(gColorProvider).GetColourRGBA("GLBG", true);
    ::glClearColor(bg[0], bg[1], bg[2], bg[3]);
    ::glClear(GL_COLOR_BUFFER_BIT);

    ::glMatrixMode(GL_PROJECTION);
    ::glLoadIdentity();
    ::glMatrixMode(GL_MODELVIEW);
    ::glLoadIdentity();
    ::glEnable(GL_DEPTH_TEST);
    ::glDisable(GL_TEXTURE_2D);
    ::glViewport(0, 0, kTargetSize, kTargetSize);

    ::glMatrixMode(GL_PROJECTION);
    // top is half the height of the full view at the near distance 0.1. The frustum keeps only a
    // window round the pointer, given as fractions of the view: tx = 0.5 runs from -0.03 to 0.03
    // times right, which is 3 % of the full width.
    const double top = std::tan(angle * 3.14159 / 180.0 * 0.5) * 0.1;
    const double right = top * kTargetSize * 0.0078125;
    ::glFrustum((tx - 0.015) * 2.0 * right - right, (tx + 0.015) * 2.0 * right - right,
                (ty - 0.015) * 2.0 * top - top, (ty + 0.015) * 2.0 * top - top, 0.1, 100.0);
    ::glMatrixMode(GL_MODELVIEW);
    ApplyViewMatrix(view.position, view.frame);

    ::glInitNames();
    // Both are set before UseName(0) below, which reads passFirstName. During the scene draw Reset
    // and Append check naming to decide whether to touch the stencil function.
    naming = picking;
    passFirstName = firstName;
    // A target that could not be made takes no writes, stencil included.
    const bool writable = target->IsComplete() || !FramebuffersSupported;
    if (picking && writable) {
        ::glStencilMask(0xFF);
        ::glClearStencil(0);
        ::glClear(GL_STENCIL_BUFFER_BIT);
        ::glEnable(GL_STENCIL_TEST);
        // Whatever passes the depth test names its pixel; the nearest surface
        // is the last to pass.
        ::glStencilOp(GL_KEEP, GL_KEEP, GL_REPLACE);
        UseName(0);
    }
}

void PickNameTable::EndRender(std::vector<int64_t>* names) {
    const bool picked = naming;
    // Cleared before any early return, so that an Append outside a pick leaves the stencil
    // function alone.
    naming = false;
    if (picked) {
        ::glDisable(GL_STENCIL_TEST);
        ::glStencilFunc(GL_ALWAYS, 0, 0xFF);
        ::glStencilOp(GL_KEEP, GL_KEEP, GL_KEEP);
    }
    if (!target) return;
    target->End();
    if (!picked || !names || !(target->IsComplete() || !FramebuffersSupported)) return;
    constexpr size_t kPixels = static_cast<size_t>(kTargetSize) * kTargetSize;
    // Filled with -1 for no name on the first pass only; later passes find the right size and keep
    // the names already there.
    if (names->size() != kPixels) names->assign(kPixels, -1);
    std::vector<unsigned char> stencil(kPixels, 0);
    GLint readBefore = 0;
    ::glGetIntegerv(GL_READ_FRAMEBUFFER_BINDING, &readBefore);
    // Without framebuffers the render went to the window's buffer.
    glBindFramebuffer(GL_READ_FRAMEBUFFER, target->IsComplete() ? target->GetFramebuffer() : 0);
    ::glPixelStorei(GL_PACK_ALIGNMENT, 1);
    ::glReadPixels(0, 0, kTargetSize, kTargetSize, GL_STENCIL_INDEX, GL_UNSIGNED_BYTE, stencil.data());
    // The caller's read binding is put back, as the read above needed its own.
    glBindFramebuffer(GL_READ_FRAMEBUFFER, static_cast<GLuint>(readBefore));
    // Stencil value 3 in a pass that starts at name 10 is name 12. Pixels with 0 are left alone,
    // so they keep what another pass found.
    for (size_t i = 0; i < kPixels; ++i)
        if (stencil[i] != 0) (*names)[i] = passFirstName + stencil[i] - 1;
}

int64_t PickNameTable::NameNearestCentre(const std::vector<int64_t>& names) {
    if (names.size() != static_cast<size_t>(kTargetSize) * kTargetSize) return -1;
    // The pointer lies on the window's centre, between the middle four pixels.
    const double centre = kTargetSize * 0.5;
    int64_t best = -1;
    double bestDistance = std::numeric_limits<double>::max();
    for (int y = 0; y < kTargetSize; ++y)
        for (int x = 0; x < kTargetSize; ++x) {
            const int64_t name = names[static_cast<size_t>(y) * kTargetSize + x];
            if (name < 0) continue;
            // Measured from pixel centres: each of the middle four is 0.5 away in x and in y, a
            // squared distance of 0.5.
            const double dx = x + 0.5 - centre, dy = y + 0.5 - centre;
            const double d = dx * dx + dy * dy;
            // On a tie the pixel met first wins, going row by row from the bottom row that
            // glReadPixels returns first.
            if (d < bestDistance) {
                bestDistance = d;
                best = name;
            }
        }
    return best;
}

int64_t PickNameTable::Pick(const ViewState& view, double angle, double tx, double ty,
                            const std::function<void()>& drawScene) {
    std::vector<int64_t> names;
    int64_t first = 0;
    // At least one pass has to run, because the number of objects is known only once the scene has
    // been drawn.
    do {
        BeginRender(view, angle, tx, ty, true, first);
        // The callback has to call Reset before it appends. Otherwise a second pass would go on
        // counting from the first one's list, and its names would not match.
        drawScene();
        EndRender(&names);
        first += kNamesPerPass;
    } while (first < Count());
    return NameNearestCentre(names);
}
