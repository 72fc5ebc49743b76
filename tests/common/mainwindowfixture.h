#pragma once
// The program-wide objects and a main window as the program opens it: the
// window reads the start-up layout at its first idle. Torn down after the
// test, window first.
#include <gtest/gtest.h>

#include <wx/splitter.h>

#include "common/globalsfixture.h"
#include "common/guitestutil.h"
#include "misc/clsframemain.h"
#include "panel/clssplittablewindow.h"
#include "sceneobj/clssceneobj.h"
#include "sceneobj/clssceneobjctrl.h"

namespace testutil {

class MainWindowFixture : public GlobalsFixture {
protected:
    void TearDown() override {
        CloseFrame();
        GlobalsFixture::TearDown();
    }
    void CloseFrame() {
        if (frame) frame->Destroy();
        frame = nullptr;
        PumpEvents(30);
    }
    void StartFrame() {
        FirstIdlePending = 1;
        frame = new FrameMain_cls();
        ASSERT_TRUE(PumpUntil([this] { return frame->IsShown(); }));
    }
    // The panel of that kind in the window's layout, or null.
    template <class T> T* FindPanel(const char* kindName) const {
        return dynamic_cast<T*>(wxWindow::FindWindowByName(kindName, frame));
    }
    // Moves the sash of the splitter levels up from a panel's leaf, giving
    // the panel room.
    static void MoveSash(SplittableWindow_cls* leaf, int levels, int position) {
        wxWindow* w = leaf;
        for (int i = 0; i < levels && w; ++i)
            w = w->GetParent();
        if (auto* split = dynamic_cast<wxSplitterWindow*>(w)) split->SetSashPosition(position);
    }
    static SceneObj_cls* Object(const wxString& name) { return gSceneObjCtrl->mRoot.FindByName(name); }

    FrameMain_cls* frame = nullptr;
};

// Three primitives nested Top > Mid > Leaf: the scene lists' three levels.
inline void MakeThreeLevels(SceneObjCtrl& scene) {
    for (const char* name : {"Top", "Mid", "Leaf"})
        scene.NewPrimitive(1, name);
    scene.SelectObject("Mid", false, false, false);
    scene.SetActiveToChild("Top");
    scene.SelectObject("Leaf", false, false, false);
    scene.SetActiveToChild("Mid");
}

} // namespace testutil
