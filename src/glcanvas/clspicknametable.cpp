/*
 * Keeps the objects of a scene draw in a list whose index is the GL selection name, and sets up
 * the small render that yields those names. Objects are appended while the scene is drawn, and a
 * hit's name is turned back by ObjectAt.
 */
#include "glcanvas/clspicknametable.h"

#include <algorithm>
#include <cmath>
#include <vector>

#include "core/clsrequire.h"
#include "mygl/clsglextention.h"
#include "mygl/clsglframebuffer.h"
#include "mygl/clsviewstate.h"
#include "panel/clscolorprovider.h"

PickNameTable::PickNameTable() = default;
PickNameTable::~PickNameTable() = default;

void PickNameTable::Reset() {
    std::fill(std::begin(selectBuffer), std::end(selectBuffer), 0xFFFFFFFFu);
    pickedObjects.clear();
}

bool PickNameTable::Contains(const SceneObj_cls* object) const {
    return std::find(pickedObjects.begin(), pickedObjects.end(), object) != pickedObjects.end();
}

SceneObj_cls* PickNameTable::ObjectAt(int64_t name) const {
    // The name is compared as a signed 64-bit value, so the 0xFFFFFFFF left by Reset is simply out
    // of range.
    if (name < 0 || name >= static_cast<int64_t>(pickedObjects.size())) return nullptr;
    return pickedObjects[static_cast<size_t>(name)];
}

void PickNameTable::BeginRender(const ViewState& view, double angle, double tx, double ty, bool picking) {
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
    const double top = std::tan(angle * 3.14159 / 180.0 * 0.5) * 0.1;
    // 128 * 0.0078125 is 1, so the view is square. With tx 0.5 the left and right planes are -0.03
    // and 0.03 times right.
    const double right = top * kTargetSize * 0.0078125;
    ::glFrustum((tx - 0.015) * 2.0 * right - right, (tx + 0.015) * 2.0 * right - right,
                (ty - 0.015) * 2.0 * top - top, (ty + 0.015) * 2.0 * top - top, 0.1, 100.0);
    ::glMatrixMode(GL_MODELVIEW);
    ApplyViewMatrix(view.position, view.frame);

    ::glSelectBuffer(kSelectBufferSize, selectBuffer);
    // GL needs the buffer set before selection mode starts, and ignores glInitNames outside that
    // mode.
    if (picking) ::glRenderMode(GL_SELECT);
    ::glInitNames();
}
