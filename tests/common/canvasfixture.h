#pragma once
// A 3D canvas in a 160 x 160 window of its own, with the program-wide
// objects, drawing through the tests' shared context: the set-up of every
// test that renders whole frames.
#include <gtest/gtest.h>

#include <memory>
#include <vector>

#include <wx/frame.h>

#include "app/clsmaincontroller.h"
#include "common/glfixture.h"
#include "common/glreadback.h"
#include "glcanvas/clsglcanvas.h"
#include "glcanvas/clsglcanvasbase.h"
#include "misc/clsglobalobjects.h"
#include "mygl/clsglrelease.h"
#include "mygl/clsmeshbuilders.h"

namespace glfixture {

// Renders are 256 pixels a side, without grid, guides or light and camera
// gizmos unless a test turns them on.
class CanvasTest : public GLTest {
protected:
    void SetUp() override {
        GLTest::SetUp();
        // All canvases of the run share the tests' context and its meshes.
        previousContext = GLCanvasBase_cls::SetSharedContext(Shared().context);
        controller = std::make_unique<MainController>();
        CreateGlobalObjects();
        frame = new wxFrame(nullptr, wxID_ANY, "canvas", wxDefaultPosition, wxSize(160, 160));
        canvas = new GLCanvas_cls(frame, GLCanvas_cls::DefaultAttributes());
        frame->Show();
        testutil::PumpEvents(50);
        ASSERT_TRUE(canvas->SetGLContext());
        GLCanvas_cls::InitGLOnce();
        BuildProgramMeshes();
        canvas->CreateRenderTargets();
        canvas->Settings().bufSizeIdx = 0;
        canvas->Settings().dispGrid = false;
        canvas->Settings().dispLightCam = false;
        canvas->Settings().dispGuideObj = false;
    }
    void TearDown() override {
        // A test may have closed the canvas itself.
        if (canvas)
            canvas->SetGLContext();
        else
            MakeCurrent();
        ReleaseGlobalGLObjects();
        DeleteGlobalObjects();
        controller.reset();
        frame->Destroy();
        testutil::PumpEvents(20);
        GLCanvasBase_cls::SetSharedContext(previousContext);
        MakeCurrent();
    }

    // One frame drawn anew; the canvas's eye image read back.
    std::vector<unsigned char> Render() {
        canvas->SetGLContext();
        canvas->SetNeedsRender(true);
        canvas->DrawFrame();
        return ReadTarget(*canvas->GetRenderOut());
    }
    int Side() const { return canvas->GetRenderOut()->GetWidth(); }

    std::unique_ptr<MainController> controller;
    wxGLContext* previousContext = nullptr;
    wxFrame* frame = nullptr;
    GLCanvas_cls* canvas = nullptr;
};

} // namespace glfixture
