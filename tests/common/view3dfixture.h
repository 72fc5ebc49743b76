#pragma once
// A GUI test with the main window's 3D view as the program shows it: the
// program-wide objects and a main controller (its settings in a temporary
// folder, so nothing lands beside the test binary), a frame holding a
// splittable root with one 3D view, the view's render targets ready and the
// program meshes built on its context. Each test gets a fresh frame.
#include <memory>

#include <gtest/gtest.h>
#include <wx/frame.h>
#include <wx/sizer.h>

#include "app/clsmaincontroller.h"
#include "common/glfixture.h"
#include "common/guitestutil.h"
#include "common/tempdir.h"
#include "glcanvas/clsglcanvas.h"
#include "glcanvas/clsglcanvasbase.h"
#include "glcanvas/clsview3d.h"
#include "misc/clsglobalobjects.h"
#include "mygl/clsglrelease.h"
#include "mygl/clsmeshbuilders.h"
#include "panel/clspanelfactory.h"
#include "panel/clssplittablewindow.h"

namespace view3dfixture {

class View3DFrameTest : public glfixture::GLTest {
protected:
    // The frame's size, and the direction its sizer lays the view and any
    // window added beside it.
    explicit View3DFrameTest(const wxSize& frameSize = wxSize(900, 520), int orientation = wxVERTICAL)
        : mFrameSize(frameSize), mOrientation(orientation) {}

    void SetUp() override {
        GLTest::SetUp();
        if (HasFatalFailure()) return;
        previousContext = GLCanvasBase_cls::SetSharedContext(glfixture::Shared().context);
        controller = std::make_unique<MainController>();
        controller->mSettingsDir = settingsDir.Root();
        CreateGlobalObjects();
        frame = new wxFrame(nullptr, wxID_ANY, "3D view", wxDefaultPosition, mFrameSize);
        frame->SetSizer(new wxBoxSizer(mOrientation));
        auto* root = new SplittableWindow_cls(frame, true);
        frame->GetSizer()->Add(root, 1, wxEXPAND);
        ASSERT_EQ(CreatePanelByType(root, "VIEW3D", true), root);
        view = dynamic_cast<View3D_cls*>(root->GetPanel());
        ASSERT_NE(view, nullptr);
        canvas = view->GetCanvas();
        ASSERT_NE(canvas, nullptr);
        AddBesideView();
        if (HasFatalFailure()) return;
        frame->Show();
        frame->Layout();
        ASSERT_TRUE(testutil::PumpUntil([&] { return canvas->TargetsReady() && !canvas->NeedsRender(); }));
        ASSERT_TRUE(canvas->SetGLContext());
        BuildProgramMeshes();
        view->bufSizeIdx.SetValue("0");
    }

    void TearDown() override {
        if (canvas && canvas->HasCapture()) canvas->ReleaseMouse();
        if (canvas) canvas->SetGLContext();
        if (controller) {
            ReleaseGlobalGLObjects();
            DeleteGlobalObjects();
        }
        if (frame) frame->Destroy();
        testutil::PumpEvents(20);
        controller.reset();
        GLCanvasBase_cls::SetSharedContext(previousContext);
        glfixture::MakeCurrent();
    }

    // Called once the view is in the frame's sizer and before the frame is
    // shown: a test adds the windows it needs beside the view here.
    virtual void AddBesideView() {}

    // Everything the view shows read afresh, and the visible size taken from
    // the window, as after a project is loaded.
    void RefreshView() {
        view->OnRequest("ALL");
        canvas->UpdateVisibleSize();
    }

    testutil::TempDir settingsDir;
    std::unique_ptr<MainController> controller;
    wxGLContext* previousContext = nullptr;
    wxFrame* frame = nullptr;
    View3D_cls* view = nullptr;
    GLCanvas_cls* canvas = nullptr;

private:
    wxSize mFrameSize;
    int mOrientation;
};

} // namespace view3dfixture
