// The GL harness every GL test stands on: a real canvas with a compatibility
// context under Xvfb, drawn and read back.
#include <gtest/gtest.h>

#include <wx/frame.h>
#include <wx/glcanvas.h>

#include <GL/gl.h>

#include "common/guitestutil.h"

// Shows a frame with a double-buffered canvas, makes a compatibility context current on it, clears
// the back buffer to a known colour and reads one pixel back through glReadPixels.
TEST(GLSmoke, CompatibilityContextClearsAndReadsBack) {
    auto* frame = new wxFrame(nullptr, wxID_ANY, "gl", wxDefaultPosition, wxSize(64, 64));
    wxGLAttributes attrs;
    attrs.PlatformDefaults().RGBA().DoubleBuffer().Depth(24).Stencil(8).EndList();
    auto* canvas = new wxGLCanvas(frame, attrs, wxID_ANY, wxDefaultPosition, wxSize(64, 64));
    frame->Show();
    testutil::PumpEvents(100);

    wxGLContextAttrs cattrs;
    cattrs.PlatformDefaults().CompatibilityProfile().EndList();
    wxGLContext ctx(canvas, nullptr, &cattrs);
    ASSERT_TRUE(ctx.IsOK());
    ASSERT_TRUE(canvas->SetCurrent(ctx));

    const char* version = reinterpret_cast<const char*>(glGetString(GL_VERSION));
    ASSERT_NE(version, nullptr);

    glViewport(0, 0, 64, 64);
    glClearColor(0.2f, 0.4f, 0.8f, 1.0f);
    glClear(GL_COLOR_BUFFER_BIT | GL_DEPTH_BUFFER_BIT);
    glFinish();
    unsigned char px[4] = {0, 0, 0, 0};
    // Nothing has swapped the buffers, so the cleared pixels are still in the back buffer.
    glReadBuffer(GL_BACK);
    glReadPixels(10, 10, 1, 1, GL_RGBA, GL_UNSIGNED_BYTE, px);
    // A clear value of 0.2 is stored in 8 bits as 0.2 * 255 = 51, 0.4 as 102 and 0.8 as 204; the
    // tolerance of 1 allows for rounding.
    EXPECT_NEAR(px[0], 51, 1);
    EXPECT_NEAR(px[1], 102, 1);
    EXPECT_NEAR(px[2], 204, 1);
    EXPECT_EQ(glGetError(), static_cast<GLenum>(GL_NO_ERROR));
    frame->Destroy();
    testutil::PumpEvents(20);
}
