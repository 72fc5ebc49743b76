// The render page under Xvfb with a real 3D view: a still and the frames of
// the work area written as numbered files of the page's size, the output
// started while playback runs, the guards before a render, the preset size
// and extension rules, and single colours through the clipboard.
#include <unistd.h>

#include <cstdio>

#include <memory>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include <wx/clipbrd.h>
#include <wx/dataobj.h>
#include <wx/image.h>
#include <wx/sizer.h>

#include "core/clsapphooks.h"
#include "common/guitestutil.h"
#include "common/tempdir.h"
#include "common/useranswers.h"
#include "common/view3dfixture.h"
#include "mygl/clsimagesavering.h"
#include "filter/clsrenderoutputsettings.h"
#include "glcanvas/clsglcanvas.h"
#include "glcanvas/clsview3d.h"
#include "mygl/clsglinfo.h"
#include "mygl/clsshadowmapctrl.h"
#include "param/clscolorprovider.h"
#include "panel/clsmnumpainbase.h"
#include "panel/clsmultiinputpanel.h"
#include "panel/clsmultiinputrow.h"
#include "param/clstimectrl.h"
#include "property/clscolourclipboardtext.h"
#include "property/clsproperty.h"
#include "property/clspropertyrender.h"
#include "sceneobj/clssceneobj.h"
#include "sceneobj/clssceneobjctrl.h"

namespace {

// Answers every message, question and modal dialog without showing it and
// keeps the texts.
struct AnswerEvery : testutil::DialogAnswers {
    explicit AnswerEvery(int answerWith) {
        answer = answerWith;
        messageAnswer = answerWith;
    }
};

bool FileExists(const std::string& path) {
    return access(path.c_str(), F_OK) == 0;
}

class RenderPageTest : public view3dfixture::View3DFrameTest {
protected:
    RenderPageTest() : View3DFrameTest(wxSize(900, 700), wxHORIZONTAL) {}
    // The property window with the render page stands beside the view.
    void AddBesideView() override {
        host = new Property_cls(frame);
        frame->GetSizer()->Add(host, 0, wxEXPAND);
    }
    void SetUp() override {
        View3DFrameTest::SetUp();
        if (HasFatalFailure()) return;
        view->SetActiveView();
        RefreshView();
        page = host->GetRenderPage();
        ASSERT_NE(page, nullptr);
        RenderOutputSettings& out = *gRenderOutputSettings;
        out.mSizeIndex.SetValue("0"); // "Custom"
        out.mWidth.SetValue("64");
        out.mHeight.SetValue("48");
        out.mImageType.SetValue("0");
        out.mFileFormat.SetValue(wxString::FromUTF8(dir.Path("frame_%04d.png")));
        gTimeCtrl->mWAMin.SetValue("0");
        // The run stops when it reaches the end of the work area: frames 0 to 3.
        gTimeCtrl->mWAMax.SetValue("4");
        gTimeCtrl->mFrameCurrent.SetValue("2");
        // One image per frame, so that file numbers are frame numbers.
        gTimeCtrl->mSubFrameMax.SetValue("1");
        gTimeCtrl->mSubFrameStepping.SetValue("1");
        page->RefreshPage("ALL");
    }
    void TearDown() override {
        if (controller) {
            gImageSaveRing->WaitAll();
            if (gTimeCtrl->IsPlaying()) gTimeCtrl->StopPlay();
            gTimeCtrl->mOutputMode = false;
        }
        View3DFrameTest::TearDown();
    }
    void Press(int id) {
        wxCommandEvent click(wxEVT_BUTTON, id);
        page->GetEventHandler()->ProcessEvent(click);
    }
    // Draws and steps as the main window's idle loop does until the output
    // run ends (at most the given number of frames).
    void RunOutput(int maxFrames) {
        for (int i = 0; i < maxFrames * 4 && gTimeCtrl->mOutputMode; ++i) {
            canvas->SetGLContext();
            canvas->SetNeedsRender(true);
            canvas->DrawFrame();
            gImageSaveRing->WaitAll();
            gTimeCtrl->PlayStep();
        }
        gImageSaveRing->WaitAll();
    }
    std::string Frame(int n) const {
        char name[32];
        std::snprintf(name, sizeof name, "frame_%04d.png", n);
        return dir.Path(name);
    }
    static wxSize ImageSize(const std::string& path) {
        wxImage image;
        if (!image.LoadFile(path, wxBITMAP_TYPE_PNG)) return wxSize(-1, -1);
        return image.GetSize();
    }

    testutil::TempDir dir;
    Property_cls* host = nullptr;
    PropertyRender_cls* page = nullptr;
};

TEST_F(RenderPageTest, RenderSnapWritesTheCurrentFrameAtThePageSize) {
    Press(5055);
    ASSERT_TRUE(gTimeCtrl->mOutputMode);
    RunOutput(1);
    EXPECT_FALSE(gTimeCtrl->mOutputMode);
    EXPECT_TRUE(FileExists(Frame(2))) << "the still is numbered by the current frame";
    EXPECT_EQ(ImageSize(Frame(2)), wxSize(64, 48));
    EXPECT_FALSE(FileExists(Frame(3)));
}

TEST_F(RenderPageTest, RenderAnimWritesEveryFrameOfTheWorkArea) {
    Press(5056);
    ASSERT_TRUE(gTimeCtrl->mOutputMode);
    RunOutput(8);
    EXPECT_FALSE(gTimeCtrl->mOutputMode);
    for (int f = 0; f <= 3; ++f) {
        EXPECT_TRUE(FileExists(Frame(f))) << f;
        EXPECT_EQ(ImageSize(Frame(f)), wxSize(64, 48)) << f;
    }
    EXPECT_FALSE(FileExists(Frame(4)));
}

// A paint may come before the output run's refresh request: the saved frame
// is drawn anew all the same, never the picture kept from before the run.
TEST_F(RenderPageTest, ASavedFrameIsDrawnAnewEvenBeforeTheRunsRefresh) {
    auto snapWithoutRefresh = [&] {
        Press(5055);
        canvas->SetGLContext();
        canvas->SetNeedsRender(false);
        canvas->DrawFrame();
        gImageSaveRing->WaitAll();
        gTimeCtrl->PlayStep();
        gImageSaveRing->WaitAll();
        return testutil::ReadFile(Frame(2));
    };
    canvas->SetGLContext();
    canvas->SetNeedsRender(true);
    canvas->DrawFrame();
    const std::string withBox = snapWithoutRefresh();
    ASSERT_FALSE(withBox.empty());
    ConfItem* visible = gSceneObjCtrl->mRoot.FindByName("Box")->FindItem("Visible=");
    ASSERT_NE(visible, nullptr);
    visible->SetValue("0"); // no refresh reaches the view before the next paint
    const std::string withoutBox = snapWithoutRefresh();
    ASSERT_FALSE(withoutBox.empty());
    EXPECT_NE(withoutBox, withBox) << "the frame was saved from the picture kept before the run";
}

TEST_F(RenderPageTest, RenderAnimWhilePlayingStopsPlaybackAndStartsItsOwnRun) {
    gTimeCtrl->StartPlay(+1);
    ASSERT_TRUE(gTimeCtrl->IsPlaying());
    Press(5056);
    EXPECT_TRUE(gTimeCtrl->mOutputMode);
    EXPECT_TRUE(gTimeCtrl->IsPlaying()) << "the output run plays; it is no toggle of the playback";
    EXPECT_EQ(gTimeCtrl->GetFrameCurrent(), 0) << "from the start of the work area";
    RunOutput(8);
    EXPECT_TRUE(FileExists(Frame(3)));
}

TEST_F(RenderPageTest, GuardsStopARenderBeforeAnythingIsWritten) {
    struct Case {
        const char* what;
        const char* path;
        int activeView; // -1: none
        int answer;
        const char* message;
    } cases[] = {
        {"missing folder", "/nonexistent-folder/frame_%04d.png", 1, wxID_OK, "Filepath is invalid"},
        {"no active view", "frame_%04d.png", -1, wxID_OK, "No Active 3DView Panel"},
        {"no number field, answered No", "still.png", 1, wxID_NO, "Not Sequence. Append 4-digit tag ?"},
    };
    for (const Case& c : cases) {
        const std::string path = c.path[0] == '/' ? std::string(c.path) : dir.Path(c.path);
        gRenderOutputSettings->mFileFormat.SetValue(wxString::FromUTF8(path));
        AppHooks::SetActiveViewId(c.activeView == -1 ? -1 : view->GetId());
        AnswerEvery answers(c.answer);
        Press(5056);
        EXPECT_FALSE(gTimeCtrl->mOutputMode) << c.what;
        ASSERT_EQ(answers.messages.size(), 1u) << c.what;
        EXPECT_EQ(answers.messages[0], c.message) << c.what;
    }
    EXPECT_FALSE(FileExists(Frame(0)));
}

// A size beyond what the GL context can render is refused before anything
// is drawn, with the limit named, by both render buttons.
TEST_F(RenderPageTest, OutputSizesBeyondTheGLLimitAreRefusedBeforeRendering) {
    ASSERT_NE(gGLInfo, nullptr);
    if (gGLInfo->maxTextureSize == 0) {
        canvas->SetGLContext();
        FillGLInfo(*gGLInfo); // as the first paint does
    }
    const int limit = gGLInfo->maxTextureSize > 0 ? gGLInfo->maxTextureSize : kMaxOutputSide;
    if (limit >= kMaxOutputSide) GTEST_SKIP() << "this context renders every size that can be read";
    gRenderOutputSettings->mWidth.SetValue(wxString::Format("%d", limit + 1));
    for (int button : {5055, 5056}) {
        SCOPED_TRACE(button);
        AnswerEvery answers(wxID_OK);
        Press(button);
        EXPECT_FALSE(gTimeCtrl->mOutputMode);
        ASSERT_EQ(answers.messages.size(), 1u);
        EXPECT_NE(answers.messages[0].Find(
                      wxString::Format("each side must be 1 to %d pixels (the GL limit)", limit)),
                  wxNOT_FOUND)
            << answers.messages[0];
    }
    RunOutput(1);
    EXPECT_FALSE(FileExists(Frame(2)));
}

TEST_F(RenderPageTest, ANameWithoutNumberGetsAFourDigitTagOnYes) {
    gRenderOutputSettings->mFileFormat.SetValue(wxString::FromUTF8(dir.Path("preview.png")));
    {
        AnswerEvery answers(wxID_YES);
        Press(5056);
    }
    EXPECT_EQ(gRenderOutputSettings->mFileFormat.GetValue(), wxString::FromUTF8(dir.Path("preview%04d.png")));
    RunOutput(8);
    EXPECT_TRUE(FileExists(dir.Path("preview0003.png")));
}

TEST_F(RenderPageTest, PresetSizeAndExtensionFollowTheOutputChoices) {
    RenderOutputSettings& out = *gRenderOutputSettings;
    out.mSizeType.SetValue("1");
    out.mSizeIndex.SetValue("1");
    page->RefreshPage("PropertyRender");
    EXPECT_EQ(out.mWidth.GetInt(), 1920);
    EXPECT_EQ(out.mHeight.GetInt(), 1080);
    EXPECT_EQ(page->mPresetWidth.GetInt(), 1920);

    out.mFileFormat.SetValue(wxString::FromUTF8(dir.Path("shot_%04d.png")));
    out.mImageType.SetValue("1");
    page->OnOutputChanged();
    EXPECT_EQ(out.mFileFormat.GetValue(), wxString::FromUTF8(dir.Path("shot_%04d.jpg")));
    out.mImageType.SetValue("6"); // "NONE" leaves the path alone
    page->OnOutputChanged();
    EXPECT_EQ(out.mFileFormat.GetValue(), wxString::FromUTF8(dir.Path("shot_%04d.jpg")));

    // Rows under a switched-off option go away and come back.
    MultiInputPanel_cls* shadow = page->GetSectionPanel()->FindSection("Shadow Map");
    ASSERT_NE(shadow, nullptr);
    wxWindow* bufferSize = nullptr;
    for (size_t i = 0; i < shadow->GetRowCount(); ++i)
        if (shadow->GetRow(static_cast<int>(i)).item == &gShadowMapCtrl->mBufferSizeIdx)
            bufferSize = shadow->GetRow(static_cast<int>(i)).mainControl;
    ASSERT_NE(bufferSize, nullptr);
    for (const char* use : {"0", "1", "0"}) {
        gShadowMapCtrl->mUseShadowMap.SetValue(use);
        page->RefreshPage("ALL");
        EXPECT_EQ(bufferSize->IsShown(), use[0] == '1') << use;
    }
}

TEST_F(RenderPageTest, ColourCopiedFromOneSwatchPastesIntoTheOtherAndBadTextIsRefused) {
    ColorProvider& colours = *gColorProvider;
    colours.mGLBG.SetValue("255 0 0");
    colours.mMaskBG.SetValue("0 0 0");
    wxCommandEvent copy(wxEVT_MENU, 6172);
    copy.SetInt(5052);
    page->GetEventHandler()->ProcessEvent(copy);
    EXPECT_EQ(ReadClipboardText(), "COLOR=1.000000 0.000000 0.000000");
    wxCommandEvent paste(wxEVT_MENU, 6173);
    paste.SetInt(5053);
    page->GetEventHandler()->ProcessEvent(paste);
    EXPECT_EQ(colours.mMaskBG.GetValue(), "255 0 0");

    for (const char* bad : {"COLOR=0 1 0 1", "COLOR=0 1", "COLOR=0 2 0", "COLOR=x y z", "green"}) {
        ASSERT_TRUE(WriteClipboardText(bad));
        page->GetEventHandler()->ProcessEvent(paste);
        EXPECT_EQ(colours.mMaskBG.GetValue(), "255 0 0") << bad;
    }
    // Another swatch id than the two of the page is ignored.
    ASSERT_TRUE(WriteClipboardText("COLOR=0 0 1"));
    paste.SetInt(5099);
    page->GetEventHandler()->ProcessEvent(paste);
    EXPECT_EQ(colours.mMaskBG.GetValue(), "255 0 0");
}

} // namespace
