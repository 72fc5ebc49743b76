// The main road through the program, end to end and driven as a user drives
// it: start with an empty settings folder, add a particle object from the
// ribbon and choose its data files through the file dialog, key the camera's
// position at two frames, render frames 0 to 9 from the render page, save
// the project, quit, start again, open the project from the recent list and
// render once more. Both renders must be the same images, byte for byte, and
// every image must show the particles.
#include <unistd.h>

#include <algorithm>
#include <atomic>
#include <cstdio>
#include <map>
#include <memory>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include <wx/image.h>
#include <wx/log.h>
#include <wx/mstream.h>
#include <wx/ribbon/toolbar.h>
#include <wx/textctrl.h>

#include "app/clsmaincontroller.h"
#include "misc/clsmyapp.h"
#include "misc/clsframemain.h"
#include "core/clsapphooks.h"
#include "glcanvas/clsglcanvas.h"
#include "common/guitestutil.h"
#include "common/particlefiles.h"
#include "common/pngpixels.h"
#include "common/runningprogram.h"
#include "common/tempdir.h"
#include "common/useranswers.h"
#include "mygl/clsimagesavering.h"
#include "filter/clsrenderoutputsettings.h"
#include "glcanvas/clsglnumericalpanel.h"
#include "glcanvas/clsview3d.h"
#include "misc/clsglobalobjects.h"
#include "panel/clsmnumpainbase.h"
#include "param/clsparamgroup.h"
#include "param/clstimectrl.h"
#include "property/clsproperty.h"
#include "property/clspropertyobject.h"
#include "property/clspropertyrender.h"
#include "sceneobj/clssceneobjctrl.h"
#include "sceneobj/dataviewer/clsparticle.h"
#include "simdata/clsparticleformatdesc.h"
#include "timeline/clstimeline.h"
#include "timeline/clstimelineparam.h"
#include "widgetctrl/clsiconselector.h"

namespace {

constexpr int kSteps = 10;
constexpr int kParticles = 400;

// The running program with the steps this road takes in it.
class Program : public testutil::RunningProgram {
public:
    using RunningProgram::RunningProgram;

    void Click(int tool) {
        wxRibbonToolBarEvent click(wxEVT_RIBBONTOOLBAR_CLICKED, tool, nullptr);
        wxQueueEvent(frame->GetEventHandler(), click.Clone());
        testutil::PumpEvents(30);
    }
    // A row of the timeline's channel list, after opening every row on its
    // path ("Camera", "Camera::Position", ...).
    int ChannelRow(const wxString& path) {
        TimelineParam_cls* list = timeline->mChannels;
        wxString prefix;
        for (const wxString& part : wxSplit(path, ':', '\0')) {
            if (part.empty()) continue;
            const int row = Row(prefix);
            if (!prefix.empty() && row >= 0 && !list->IsOpen(prefix))
                Press(list->mButtons[TLRowButton_Group][row]);
            prefix = prefix.empty() ? part : prefix + "::" + part;
        }
        return Row(path);
    }
    int Row(const wxString& path) {
        TimelineParam_cls* list = timeline->mChannels;
        // The list lays out its rows while it paints.
        list->SetSize(list->GetSize().x, 600);
        list->Refresh();
        list->Update();
        testutil::PumpEvents(10);
        const int i = list->mRowPaths.Index(path);
        return i == wxNOT_FOUND ? -1 : i;
    }
    void Press(const wxRect& r) {
        TimelineParam_cls* list = timeline->mChannels;
        const wxPoint p(r.x + r.width / 2, r.y + r.height / 2);
        for (wxEventType type : {wxEVT_LEFT_DOWN, wxEVT_LEFT_UP}) {
            wxMouseEvent e(type);
            e.m_x = p.x;
            e.m_y = p.y;
            e.m_leftDown = type == wxEVT_LEFT_DOWN;
            e.SetEventObject(list);
            list->GetEventHandler()->ProcessEvent(e);
        }
        testutil::PumpEvents(10);
    }
    // Clicks an object's name in the channel list, which selects it.
    void SelectInTimeline(const wxString& name) {
        const int row = Row(name);
        ASSERT_GE(row, 0) << name;
        Press(timeline->mChannels->mNameRects[static_cast<size_t>(row)]);
    }
    // Types a frame number into the timeline's frame field.
    void GoToFrame(int f) {
        wxTextCtrl* field = dynamic_cast<wxTextCtrl*>(timeline->FindWindow(5172));
        ASSERT_NE(field, nullptr);
        field->ChangeValue(wxString::Format("%d", f));
        wxCommandEvent enter(wxEVT_TEXT_ENTER, 5172);
        enter.SetEventObject(field);
        field->GetEventHandler()->ProcessEvent(enter);
        testutil::PumpEvents(10);
    }
    void ClickInView() {
        GLCanvas_cls* canvas = view->GetCanvas();
        const wxSize size = canvas->GetClientSize();
        for (wxEventType type : {wxEVT_LEFT_DOWN, wxEVT_LEFT_UP}) {
            wxMouseEvent e(type);
            e.m_x = size.x / 2;
            e.m_y = size.y / 2;
            e.m_leftDown = type == wxEVT_LEFT_DOWN;
            e.SetEventObject(canvas);
            canvas->GetEventHandler()->ProcessEvent(e);
        }
        testutil::PumpEvents(10);
    }
    void PressOn(wxWindow* page, int id) {
        wxCommandEvent click(wxEVT_BUTTON, id);
        page->GetEventHandler()->ProcessEvent(click);
    }
    // Presses "Render Anim" and lets the main window's idle loop run the
    // output to its end.
    bool RenderAnimation() {
        ShowPage(Property_cls::Slot_Render);
        PressOn(property->GetRenderPage(), 5056);
        if (!gTimeCtrl->mOutputMode) return false;
        const bool ended = testutil::PumpUntil([] { return !gTimeCtrl->mOutputMode; }, 60000);
        gImageSaveRing->WaitAll();
        return ended;
    }
};

std::string FrameFile(const testutil::TempDir& dir, int n) {
    char name[32];
    std::snprintf(name, sizeof name, "shot_%04d.png", n);
    return dir.Path(name);
}

TEST(MainRoad, ParticlesRenderedSavedReopenedAndRenderedAgainAlike) {
    testutil::TempDir settings; // the empty home of a first start
    testutil::TempDir data;
    testutil::TempDir shots;
    const wxLogLevel oldLevel = wxLog::GetLogLevel();
    const std::string project = data.Path("road.mvx");
    std::vector<std::string> first;

    {
        SCOPED_TRACE("first start");
        Program run(settings.Root());
        ASSERT_TRUE(run.started);
        EXPECT_EQ(run.controller->mRecentFiles[0], "");

        // The initial box would hide whether the particles are drawn.
        run.SelectInTimeline("Box");
        run.Click(5033);
        ASSERT_EQ(gSceneObjCtrl->mRoot.FindByName("Box"), nullptr);

        // A particle object from the ribbon, its files through the dialog.
        run.Click(5036);
        Particle_cls* particle = nullptr;
        for (int i = 0; i < gSceneObjCtrl->mRoot.GetChildCount(); ++i)
            if (gSceneObjCtrl->mRoot.GetChild(i)->IsClass("Particle_cls"))
                particle = static_cast<Particle_cls*>(gSceneObjCtrl->mRoot.GetChild(i));
        ASSERT_NE(particle, nullptr);
        ParticleFormatDesc_cls desc;
        desc.Assign(particle->GetFormat(), false);
        for (int s = 0; s < kSteps; ++s) {
            char name[32];
            std::snprintf(name, sizeof name, "dust_%04d.dat", s);
            testutil::ParticleData d = testutil::RandomParticles(kParticles, 7u + s, static_cast<float>(s));
            ASSERT_TRUE(testutil::WriteFile(data.Path(name), testutil::BinaryParticleFile(desc, d)));
        }
        run.SelectInTimeline(particle->GetName());
        run.ShowPage(Property_cls::Slot_Object);
        {
            testutil::DialogAnswers answers;
            answers.chosen = wxString::FromUTF8(data.Path("dust_0000.dat"));
            run.PressOn(run.property->GetObjectPage(), 5204);
            ASSERT_EQ(answers.titles.size(), 1u);
        }
        EXPECT_EQ(particle->mPath.GetValue(), wxString::FromUTF8(data.Path("dust_0000.dat")));

        // A click into the 3D view makes it the view that renders.
        run.ClickInView();
        ASSERT_EQ(AppHooks::GetActiveViewId(), run.view->GetId());

        // The view looks through the camera, whose position is keyed at
        // frames 0 and 9 in the view's side panel.
        wxCommandEvent follow(wxEVT_MENU, 6105);
        run.view->GetEventHandler()->ProcessEvent(follow);
        ASSERT_NE(run.view->follow.GetInt(), 0);
        // Turned to look straight down on the data.
        gSceneObjCtrl->mRoot.FindByName("Camera")
            ->FindParamGroup("RotationEuler", "")
            ->SetInitialValues(0, 90, 0, 0);
        run.SelectInTimeline("Camera");
        const int xRow = run.ChannelRow("Camera::Position::x");
        ASSERT_GE(xRow, 0);
        run.Press(run.timeline->mChannels->mButtons[TLRowButton_Time][static_cast<size_t>(xRow)]);
        ParamGroup* position = gSceneObjCtrl->mRoot.FindByName("Camera")->FindParamGroup("Position", "");
        ASSERT_NE(position, nullptr);
        ASSERT_TRUE(position->mDims[0].IsTimeDependent());
        GLNumericalPanel_cls* side = run.view->GetNumericPanel();
        ASSERT_NE(side, nullptr);
        MultiInputPanel_cls* objectRows = side->objectSection;
        const struct {
            int frame;
            std::vector<wxString> xyz;
        } keys[] = {{0, {"0", "0", "40"}}, {9, {"6", "3", "34"}}};
        for (const auto& k : keys) {
            run.GoToFrame(k.frame);
            ASSERT_EQ(gTimeCtrl->GetFrameCurrent(), k.frame);
            ASSERT_TRUE(
                testutil::TypeIntoRow(objectRows, testutil::RowOf(objectRows, run.view->objPos), k.xyz));
        }
        for (Param& channel : position->mDims)
            EXPECT_EQ(channel.KeyCount(), 2) << channel.GetName();

        // Frames 0 to 9 as numbered PNG files of 96 x 64. The work area
        // ends at frame 10 and a frame is one image.
        gTimeCtrl->mWAMin.SetValue("0");
        gTimeCtrl->mWAMax.SetValue("10");
        gTimeCtrl->mSubFrameMax.SetValue("1");
        run.ShowPage(Property_cls::Slot_Render);
        RenderOutputSettings& out = *gRenderOutputSettings;
        MultiInputPanel_cls* outputRows = nullptr;
        for (MultiInputPanel_cls* s : run.property->GetRenderPage()->GetSectionPanel()->sections)
            if (testutil::RowOf(s, out.mFileFormat)) outputRows = s;
        ASSERT_NE(outputRows, nullptr);
        out.mSizeIndex.SetValue("0"); // "Custom"
        run.property->GetRenderPage()->RefreshPage("ALL");
        ASSERT_TRUE(testutil::TypeIntoRow(outputRows, testutil::RowOf(outputRows, out.mWidth), {"96"}));
        ASSERT_TRUE(testutil::TypeIntoRow(outputRows, testutil::RowOf(outputRows, out.mHeight), {"64"}));
        ASSERT_TRUE(testutil::TypeIntoRow(outputRows, testutil::RowOf(outputRows, out.mFileFormat),
                                          {wxString::FromUTF8(shots.Path("shot_%04d.png"))}));
        ASSERT_TRUE(run.RenderAnimation());
        for (int f = 0; f < kSteps; ++f) {
            first.push_back(testutil::ReadFile(FrameFile(shots, f)));
            ASSERT_FALSE(first.back().empty()) << "frame " << f;
            EXPECT_GT(testutil::ForegroundPixels(first.back()), 30) << "frame " << f << " shows no particles";
            std::remove(FrameFile(shots, f).c_str());
        }
        EXPECT_NE(first[0], first[9]) << "the camera moves and the data change";

        // Save as, through the file dialog, then quit.
        {
            testutil::DialogAnswers answers;
            answers.chosen = wxString::FromUTF8(project);
            run.Click(5008);
            ASSERT_TRUE(testutil::PumpUntil([&] { return !testutil::ReadFile(project).empty(); }, 20000));
        }
        run.Quit();
    }
    {
        SCOPED_TRACE("second start");
        Program run(settings.Root());
        ASSERT_TRUE(run.started);
        ASSERT_EQ(run.controller->mRecentFiles[0], wxString::FromUTF8(project));
        run.Click(5006); // the newest entry of the recent list
        ASSERT_TRUE(testutil::PumpUntil(
            [] {
                for (int i = 0; i < gSceneObjCtrl->mRoot.GetChildCount(); ++i)
                    if (gSceneObjCtrl->mRoot.GetChild(i)->IsClass("Particle_cls")) return true;
                return false;
            },
            20000));
        testutil::PumpEvents(50);
        ASSERT_TRUE(run.FindPanels());
        EXPECT_EQ(AppHooks::GetActiveViewId(), run.view->GetId()) << "the saved layout names the active view";
        ASSERT_TRUE(run.RenderAnimation());
        for (int f = 0; f < kSteps; ++f) {
            const std::string again = testutil::ReadFile(FrameFile(shots, f));
            EXPECT_EQ(again.size(), first[static_cast<size_t>(f)].size()) << "frame " << f;
            EXPECT_TRUE(again == first[static_cast<size_t>(f)]) << "frame " << f << " differs";
        }
        EXPECT_FALSE(access(FrameFile(shots, kSteps).c_str(), F_OK) == 0) << "nothing past the work area";
        run.Quit();
    }
    wxLog::SetLogLevel(oldLevel);
}

} // namespace
