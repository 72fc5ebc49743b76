#include "glcanvas/clsgloverlaybutton.h"

#include <cmath>

#include "core/clsrequire.h"
#include "mygl/clsbuiltinmeshes.h"
#include "mygl/clsglframebuffer.h"
#include "mygl/clsprimitivemesh.h"
#include "mygl/clsviewstate.h"
#include "platform/clsplatform.h"

namespace {
constexpr int kNavigatorSize = 192;

void AxisLine(bool longLine) {
    ::glBegin(GL_LINES);
    if (longLine) {
        ::glVertex3f(-10.0f, 0.0f, 0.0f);
        ::glVertex3f(10.0f, 0.0f, 0.0f);
    } else {
        ::glVertex3f(0.0f, 0.0f, 0.0f);
        ::glVertex3f(1.0f, 0.0f, 0.0f);
    }
    ::glEnd();
}

// The head shape scaled onto the arrow tip: x 0.65 to 1.05, 0.12 to the side.
void AxisHead(PrimitiveMesh& mesh) {
    ::glPushMatrix();
    ::glTranslatef(0.85f, 0.0f, 0.0f);
    ::glScalef(0.2f, 0.12f, 0.12f);
    ::glRotatef(90.0f, 0.0f, 1.0f, 0.0f);
    ::glPushClientAttrib(GL_CLIENT_VERTEX_ARRAY_BIT);
    mesh.Draw(0, 0);
    glBindBuffer(GL_ARRAY_BUFFER, 0);
    glBindBuffer(GL_ELEMENT_ARRAY_BUFFER, 0);
    ::glPopClientAttrib();
    ::glPopMatrix();
}
} // namespace

GLOverlayButton::~GLOverlayButton() {
    // Without a current context the texture went with the context that made it.
    if (mTexture != 0 && Platform::HasCurrentGLContext()) ::glDeleteTextures(1, &mTexture);
}

void GLOverlayButton::SetTexture(GLuint name) {
    if (name != mTexture) Release();
    mTexture = name;
}

void GLOverlayButton::Release() {
    if (mTexture != 0) ::glDeleteTextures(1, &mTexture);
    mTexture = 0;
}

void GLOverlayButton::GetCorner(int& x, int& y) const {
    switch (anchor) {
    case 0:
        x = marginX;
        y = windowHeight - marginY - height;
        break;
    case 1:
        x = windowWidth - marginX - width;
        y = windowHeight - marginY - height;
        break;
    case 2:
        x = marginX;
        y = marginY;
        break;
    case 3:
        x = windowWidth - marginX - width;
        y = marginY;
        break;
    default:
        x = 0;
        y = 0;
        break;
    }
}

bool GLOverlayButton::HitTest(int x, int y) const {
    int x0 = 0, y0 = 0;
    GetCorner(x0, y0);
    const int bottom = windowHeight - y0;
    return x > x0 && x < x0 + width && y > bottom - height && y < bottom;
}

void GLOverlayButton::Draw() {
    int x = 0, y = 0;
    GetCorner(x, y);
    ::glPushAttrib(GL_ALL_ATTRIB_BITS);
    if (hovered) {
        ::glDisable(GL_TEXTURE_2D);
        ::glColor4f(0.2f, 0.2f, 0.3f, 1.0f);
        ::glBegin(GL_QUADS);
        ::glVertex2i(x, y);
        ::glVertex2i(x + width, y);
        ::glVertex2i(x + width, y + height);
        ::glVertex2i(x, y + height);
        ::glEnd();
        ::glColor4f(0.3f, 0.3f, 0.5f, 1.0f);
        ::glBegin(GL_LINE_LOOP);
        ::glVertex2i(x, y);
        ::glVertex2i(x + width, y);
        ::glVertex2i(x + width, y + height);
        ::glVertex2i(x, y + height);
        ::glEnd();
    }
    ::glEnable(GL_TEXTURE_2D);
    ::glEnable(GL_BLEND);
    ::glBlendFunc(GL_SRC_ALPHA, GL_ONE_MINUS_SRC_ALPHA);
    ::glBindTexture(GL_TEXTURE_2D, mTexture);
    ::glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MIN_FILTER, GL_LINEAR);
    ::glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MAG_FILTER, GL_LINEAR);
    ::glTexEnvi(GL_TEXTURE_ENV, GL_TEXTURE_ENV_MODE, GL_MODULATE);
    if (pressed)
        ::glColor4f(0.8f, 0.8f, 0.8f, 1.0f);
    else
        ::glColor4f(1.0f, 1.0f, 1.1f, 1.0f);
    ::glBegin(GL_QUADS);
    ::glTexCoord2f(0.0f, 0.0f);
    ::glVertex2i(x, y);
    ::glTexCoord2f(1.0f, 0.0f);
    ::glVertex2i(x + width, y);
    ::glTexCoord2f(1.0f, 1.0f);
    ::glVertex2i(x + width, y + height);
    ::glTexCoord2f(0.0f, 1.0f);
    ::glVertex2i(x, y + height);
    ::glEnd();
    ::glPopAttrib();
}

void DrawAxisArrow(bool longLine) {
    AxisLine(longLine);
    AxisHead(REQUIRE_GLOBAL(gConeMesh));
}

void DrawScaleAxis(bool longLine) {
    AxisLine(longLine);
    AxisHead(REQUIRE_GLOBAL(gCubeMesh));
}

void RotationRingPoints(float points[37][3]) {
    for (int i = 0; i <= 36; ++i) {
        const float a = static_cast<float>(i) * 3.14159f * 10.0f / 180.0f;
        points[i][0] = 0.0f;
        points[i][1] = std::cos(a);
        points[i][2] = std::sin(a);
    }
}

void DrawRotationRing(bool longLine) {
    if (longLine) AxisLine(true);
    float points[37][3];
    RotationRingPoints(points);
    ::glBegin(GL_LINE_STRIP);
    for (const auto& p : points)
        ::glVertex3fv(p);
    ::glEnd();
}

void DrawHandleTriad(void (*shape)(bool), bool longX, bool longY, bool longZ) {
    ::glColor4f(1.0f, 0.1f, 0.1f, 1.0f);
    shape(longX);
    ::glPushMatrix();
    ::glRotatef(90.0f, 0.0f, 0.0f, 1.0f);
    ::glColor4f(0.1f, 1.0f, 0.1f, 1.0f);
    shape(longY);
    ::glPopMatrix();
    ::glPushMatrix();
    ::glRotatef(-90.0f, 0.0f, 1.0f, 0.0f);
    ::glColor4f(0.2f, 0.2f, 1.0f, 1.0f);
    shape(longZ);
    ::glPopMatrix();
}

void DrawAxisTriad(bool longX, bool longY, bool longZ) {
    DrawHandleTriad(DrawAxisArrow, longX, longY, longZ);
}

void DrawNavigatorLayer(std::unique_ptr<GLFrameBuffer>& slot, const ViewState& view) {
    if (!slot) {
        slot = std::make_unique<GLFrameBuffer>(kNavigatorSize, kNavigatorSize, nullptr, "");
        slot->MakeFBO(true, false);
    }
    slot->Begin(true);
    ::glMatrixMode(GL_PROJECTION);
    ::glLoadIdentity();
    ::glMatrixMode(GL_MODELVIEW);
    ::glLoadIdentity();
    ::glEnable(GL_DEPTH_TEST);
    ::glDisable(GL_LIGHTING);
    ::glDisable(GL_TEXTURE_2D);
    ::glViewport(0, 0, kNavigatorSize, kNavigatorSize);
    ::glMatrixMode(GL_PROJECTION);
    SetPerspective(kNavigatorSize, kNavigatorSize, 15.0, 0.1, 100.0);
    ::glMatrixMode(GL_MODELVIEW);
    // The gizmo keeps the view's orientation, 6 units in front of the eye.
    const double eye[3] = {-6.0 * view.frame.target[0], -6.0 * view.frame.target[1],
                           -6.0 * view.frame.target[2]};
    ApplyViewMatrix(eye, view.frame);
    ::glLineWidth(5.0f);
    ::glTranslatef(-0.25f, -0.25f, -0.25f);
    DrawAxisTriad(false, false, false);
    slot->End();
}
