#pragma once
// The program-wide objects and a main window as the program opens it: the
// window reads the start-up layout at its first idle. Torn down after the
// test, window first.
#include <gtest/gtest.h>

#include <wx/splitter.h>

#include "app/clspreference.h"
#include "common/globalsfixture.h"
#include "common/guitestutil.h"
#include "common/usermessages.h"
#include "core/clsmemoryaccount.h"
#include "misc/clsframemain.h"
#include "param/clstimectrl.h"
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

// A main window shown and raised for tests of the data its view shows:
// messages to the user are collected here (a question about unsaved changes
// is answered "Discard"), nothing is read ahead, the time is frame 0, and a
// memory limit a test set is put back afterwards.
class DataWindowFixture : public MainWindowFixture {
protected:
    void SetUp() override {
        MainWindowFixture::SetUp();
        messages = std::make_unique<UserMessages>();
        messages->answersQuestions = true;
        messages->answer = UserMessage::Answer::No;
        StartFrame();
        if (::testing::Test::HasFatalFailure()) return;
        frame->Raise();
        gPreference->mPrefetchLength.SetValue("0");
        gTimeCtrl->mFrameCurrent.SetValue("0");
    }
    void TearDown() override {
        MemoryAccount::SetLimitForTesting(-1);
        MainWindowFixture::TearDown();
        messages.reset();
    }

    std::unique_ptr<UserMessages> messages;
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
