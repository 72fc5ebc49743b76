/*
 * Drives the main controller's request queue and its notices with a frame that records what it is
 * handed. PostRequest stores text, and ProcessRequests splits it at "::" and passes each field to
 * the registered frames as a key, the newest text first. Broadcast goes past the queue and calls
 * the frames directly.
 */
#include <gtest/gtest.h>

#include "app/clsrequestreceiver.h"
#include "common/globalsfixture.h"
#include "param/clstimechangenotice.h"

namespace {

class RecordingFrame : public RequestReceiver_cls {
public:
    void DispatchRequest(const wxString& key) override { keys.push_back(key); }
    void DispatchNotify(const wxString& name, const wxString& arg) override {
        notes.push_back(name + "|" + arg);
    }
    std::vector<wxString> keys, notes;
};

class RequestQueueTest : public testutil::GlobalsFixture {
protected:
    void SetUp() override {
        GlobalsFixture::SetUp();
        controller->AddFrame(&frame);
    }
    RecordingFrame frame;
};

// Five posts give four keys: the repeated VIEW3D counts once, and B::C, posted last, comes first
// with its fields in their written order.
TEST_F(RequestQueueTest, RepeatsCoalesceAndNewestComesFirst) {
    for (int i = 0; i < 3; ++i)
        controller->PostRequest("VIEW3D");
    controller->PostRequest("A");
    controller->PostRequest("B::C");
    controller->ProcessRequests();
    EXPECT_EQ(frame.keys, (std::vector<wxString>{"B", "C", "A", "VIEW3D"}));
    EXPECT_TRUE(controller->mRequestQueue.empty());
}

TEST_F(RequestQueueTest, EmptyFieldEndsAText) {
    controller->PostRequest("TIMELINE::::VIEW3D");
    controller->PostRequest("");
    controller->ProcessRequests();
    EXPECT_EQ(frame.keys, std::vector<wxString>{"TIMELINE"});
}

// OUTLINER is newest, so it runs first and posts PROPERTY, which is then newer than the waiting
// VIEW3D and overtakes it.
TEST_F(RequestQueueTest, RequestsPostedDuringTheDrainAreTaken) {
    struct Reposting : RecordingFrame {
        MainController* c = nullptr;
        void DispatchRequest(const wxString& key) override {
            RecordingFrame::DispatchRequest(key);
            if (key == "OUTLINER") c->PostRequest("PROPERTY");
        }
    } reposting;
    reposting.c = controller.get();
    controller->RemoveFrame(&frame);
    controller->AddFrame(&reposting);
    controller->PostRequest("VIEW3D");
    controller->PostRequest("OUTLINER");
    controller->ProcessRequests();
    EXPECT_EQ(reposting.keys, (std::vector<wxString>{"OUTLINER", "PROPERTY", "VIEW3D"}));
    // The controller holds a pointer to this local frame, so it must be taken out before the frame
    // goes out of scope.
    controller->RemoveFrame(&reposting);
}

// Nothing is posted here: a drain of an empty queue resets the notice too.
TEST_F(RequestQueueTest, TimeChangeNoticeResetsOnEveryDrain) {
    gTimeChangeNotice->mTimeChanged = true;
    gTimeChangeNotice->mPreviousFrameCount = 120;
    controller->ProcessRequests();
    EXPECT_FALSE(gTimeChangeNotice->mTimeChanged);
    EXPECT_EQ(gTimeChangeNotice->mPreviousFrameCount, -1);
}

TEST_F(RequestQueueTest, BroadcastReachesEveryFrameAtOnce) {
    controller->Broadcast("RenameObject", "Box::Box2");
    controller->Broadcast("quit", "");
    EXPECT_EQ(frame.notes, (std::vector<wxString>{"RenameObject|Box::Box2", "quit|"}));
    EXPECT_TRUE(frame.keys.empty());
}

} // namespace
