// What the main window's 3D view shows after a setting is changed on a
// property page with real clicks, without the pointer ever touching the view:
// the picture on screen must be the one a fresh draw of the scene gives.
#include <cstring>
#include <functional>
#include <memory>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include <wx/menu.h>

#include "app/clspreference.h"
#include "common/guitestutil.h"
#include "mygl/clsglextention.h"
#include "common/mainwindowfixture.h"
#include "common/tempdir.h"
#include "common/userhands.h"
#include "common/usermessages.h"
#include "common/volumefiles.h"
#include "core/clscommandids.h"
#include "glcanvas/clsglcanvas.h"
#include "glcanvas/clsview3d.h"
#include "panel/clsmnumpainbase.h"
#include "panel/clsmultiinputpanel.h"
#include "panel/clsmultiinputrow.h"
#include "param/clsparamgroup.h"
#include "param/clstimectrl.h"
#include "property/clsproperty.h"
#include "property/clspropertyobject.h"
#include "property/clspropertymaterial.h"
#include "sceneobj/object/clsmaterial.h"
#include "common/blobscene.h"
#include "common/colourhands.h"
#include "sceneobj/clssceneobjctrl.h"
#include "sceneobj/clssceneobjfactory.h"
#include "sceneobj/dataviewer/clsisosurface.h"
#include "sceneobj/dataviewer/clsvolumebox.h"
#include "sceneobj/object/clsisosurfprop.h"
#include "widgetctrl/clsatoicomboctrl.h"
#include "simdata/clsisosurfmesh.h"
#include "simdata/clsvolumeforrender.h"

namespace {

// RGB pixels of a view's picture, top row first.
struct Picture {
    int width = 0;
    int height = 0;
    std::vector<unsigned char> rgb;
};

// Pixels that differ below the top rows, where the view writes the time its
// last frame took.
int DifferentPixels(const Picture& a, const Picture& b) {
    if (a.width != b.width || a.height != b.height || a.rgb.empty()) return -1;
    constexpr int kStatisticsRows = 28;
    int n = 0;
    for (int y = kStatisticsRows; y < a.height; ++y)
        for (int x = 0; x < a.width; ++x) {
            const size_t i = (static_cast<size_t>(y) * a.width + x) * 3;
            n += std::memcmp(&a.rgb[i], &b.rgb[i], 3) != 0 ? 1 : 0;
        }
    return n;
}

class ViewAfterPageEditTest : public testutil::MainWindowFixture {
protected:
    void SetUp() override {
        MainWindowFixture::SetUp();
        openFailures = testutil::RecordOpenFailures([](const wxString&, const wxString&) {});
        StartFrame();
        if (HasFatalFailure()) return;
        view = FindPanel<View3D_cls>("VIEW3D");
        property = FindPanel<Property_cls>("PROPERTY");
        ASSERT_NE(view, nullptr);
        ASSERT_NE(property, nullptr);
        canvas = view->GetCanvas();
        ASSERT_NE(canvas, nullptr);
        frame->Raise();
        gTimeCtrl->mFrameMax.SetValue("2");
        gTimeCtrl->mSubFrameMax.SetValue("1");
        gTimeCtrl->mFrameCurrent.SetValue("0");
        gPreference->mPrefetchLength.SetValue("0");

        // A hidden volume box of a sphere blob and an isosurface beside it,
        // not yet linked: the view shows the isosurface's outline only.
        const testutil::BlobScene scene = testutil::AddBlobAndIsosurface(dir.Path("blob.df3"));
        ASSERT_TRUE(scene.volume && scene.iso);
        iso = scene.iso;
        for (const char* name : {"Blob", "Iso"})
            gSceneObjCtrl->mRoot.FindByName(name)->FindParamGroup("Scale", "")->SetInitialValues(2, 2, 2, 0);
        gSceneObjCtrl->SelectObject("Iso", false, true, false);
        hands.ShowPage(property, Property_cls::Slot_Object);
        page = property->GetObjectPage();
        ASSERT_NE(page, nullptr);
        ASSERT_TRUE(testutil::PumpUntil([&] { return Section("Iso") != nullptr; }));
        Settle();
    }
    void TearDown() override {
        openFailures.reset();
        MainWindowFixture::TearDown();
    }

    MultiInputPanel_cls* Section(const wxString& name) const {
        return page->GetSectionPanel() ? page->GetSectionPanel()->FindSection(name) : nullptr;
    }
    // Lets every posted request, read and paint run, as the idle loop does
    // between the user's inputs.
    static void Settle() {
        testutil::PumpEvents(60);
        wxMilliSleep(50);
        testutil::PumpEvents(60);
    }
    // The picture the view's last paint put on the screen: its window's
    // buffer, which the paint fills whole before showing it.
    Picture Shown() const {
        Picture p;
        if (!canvas->SetGLContext()) return p;
        const wxSize size = canvas->GetClientSize();
        p.width = size.x;
        p.height = size.y;
        std::vector<unsigned char> rgba(static_cast<size_t>(size.x) * size.y * 4);
        glBindFramebuffer(GL_READ_FRAMEBUFFER, 0);
        glReadBuffer(GL_BACK);
        glPixelStorei(GL_PACK_ALIGNMENT, 1);
        glReadPixels(0, 0, size.x, size.y, GL_RGBA, GL_UNSIGNED_BYTE, rgba.data());
        p.rgb.resize(static_cast<size_t>(size.x) * size.y * 3);
        for (int y = 0; y < size.y; ++y)
            for (int x = 0; x < size.x; ++x)
                for (int c = 0; c < 3; ++c)
                    p.rgb[(static_cast<size_t>(y) * size.x + x) * 3 + c] =
                        rgba[(static_cast<size_t>(size.y - 1 - y) * size.x + x) * 4 + c];
        return p;
    }
    // What the view shows once it is drawn afresh.
    Picture Redrawn() {
        canvas->Refresh(false);
        canvas->Update();
        Settle();
        return Shown();
    }
    // The edit changes the picture, and what the view shows after it without
    // any input of its own is what a fresh draw shows.
    void ExpectTheViewFollows(const char* what, const std::function<void()>& edit) {
        SCOPED_TRACE(what);
        const Picture before = Redrawn();
        int paints = 0;
        auto count = [&paints](wxPaintEvent& event) {
            ++paints;
            event.Skip();
        };
        canvas->Bind(wxEVT_PAINT, count);
        edit();
        if (HasFatalFailure()) return;
        Settle();
        canvas->Unbind(wxEVT_PAINT, count);
        const Picture shown = Shown();
        const Picture fresh = Redrawn();
        EXPECT_GT(paints, 0) << "the view was not drawn after the edit";
        EXPECT_GT(DifferentPixels(before, fresh), 100) << "the edit does not change the picture";
        EXPECT_EQ(DifferentPixels(shown, fresh), 0) << "the view kept a picture from before the edit";
    }

    testutil::TempDir dir;
    std::unique_ptr<testutil::UserMessages> openFailures;
    testutil::UserHands hands;
    View3D_cls* view = nullptr;
    GLCanvas_cls* canvas = nullptr;
    Property_cls* property = nullptr;
    PropertyObject_cls* page = nullptr;
    Isosurface_cls* iso = nullptr;
};

// The link chosen from the isosurface's drop-down, a typed threshold, and on
// the material page a check box, a colour from the colour dialog and a
// choice: each shows in the view at once.
TEST_F(ViewAfterPageEditTest, EditsOnThePagesShowInTheViewAtOnce) {
    MultiInputPanel_cls* rows = Section("Iso");
    ASSERT_NE(rows, nullptr);
    ExpectTheViewFollows("link", [&] {
        const int64_t serial = iso->GetMeshSerial();
        wxWindow* button = rows->FindWindow("VolumeLink");
        ASSERT_NE(button, nullptr);
        // The menu the button opens is the toolkit's own; its choice arrives
        // as the menu command the toolkit sends for the entry.
        bool offered = false;
        page->mPicker.presentMenu = [&offered, this](wxMenu*) {
            offered = true;
            const int entry = page->mPicker.labels.Index("Blob");
            ASSERT_NE(entry, wxNOT_FOUND);
            wxCommandEvent pick(wxEVT_MENU, CommandId::kPickerFirstEntry + entry);
            page->GetEventHandler()->ProcessEvent(pick);
        };
        hands.Click(button);
        ASSERT_TRUE(testutil::PumpUntil([&] { return offered; }));
        ASSERT_EQ(iso->mVolumeLink.GetValue(), "Blob");
        ASSERT_TRUE(testutil::PumpUntil([&] { return iso->GetMeshSerial() > serial && !iso->IsBuilding(); }));
    });
    rows = Section("Iso");
    ASSERT_NE(rows, nullptr);
    ExpectTheViewFollows("threshold", [&] {
        // The surface is built on a worker: wait until the view has taken
        // over the surface of the new threshold.
        const int64_t serial = iso->GetMeshSerial();
        hands.TypeAndReturn(testutil::UserHands::TextAt(rows, iso->GetIsosurfProp().mThreshold), "0.2");
        ASSERT_TRUE(testutil::PumpUntil([&] { return iso->GetMeshSerial() > serial && !iso->IsBuilding(); }));
    });

    // The material page: a check box, a colour chosen in the colour dialog
    // and a choice.
    hands.ShowPage(property, Property_cls::Slot_Material);
    auto* material = dynamic_cast<PropertyMaterial_cls*>(property->GetPage(Property_cls::Slot_Material));
    ASSERT_NE(material, nullptr);
    auto materialSection = [&](const char* name) {
        return material->GetSectionPanel() ? material->GetSectionPanel()->FindSection(name) : nullptr;
    };
    ASSERT_TRUE(testutil::PumpUntil([&] { return materialSection("Coloring") != nullptr; }));
    ExpectTheViewFollows("check box", [&] {
        auto* shader = static_cast<Material_cls*>(iso->GetMaterial());
        MultiInputPanel_cls* section = materialSection("Option");
        ASSERT_NE(section, nullptr);
        wxWindow* check = testutil::RowOf(section, shader->mOption.mWireframe)->mainControl;
        testutil::UserHands::ScrollTo(property, check);
        const long long was = shader->mOption.mWireframe.GetInt();
        hands.Click(check);
        ASSERT_TRUE(testutil::PumpUntil([&] { return shader->mOption.mWireframe.GetInt() != was; }));
    });
    ExpectTheViewFollows("colour", [&] {
        wxWindow* button = materialSection("Coloring")->FindWindow(CommandId::kColouringDiffuse);
        ASSERT_NE(button, nullptr);
        testutil::UserHands::ScrollTo(property, button);
        testutil::ColourHands dialog("#00FF00");
        hands.Click(button);
        ASSERT_TRUE(testutil::PumpUntil([&] { return dialog.closed > 0; }, 5000));
    });
    ExpectTheViewFollows("choice", [&] {
        auto* shader = static_cast<Material_cls*>(iso->GetMaterial());
        MultiInputPanel_cls* section = materialSection("Shader");
        ASSERT_NE(section, nullptr);
        auto* combo =
            dynamic_cast<AtoiComboCtrl_cls*>(testutil::RowOf(section, shader->mShaderType)->mainControl);
        ASSERT_NE(combo, nullptr);
        const int was = static_cast<int>(shader->mShaderType.GetInt());
        combo->SetSelection(was == 0 ? 1 : 0);
        wxPostEvent(combo->GetEventHandler(), wxCommandEvent(wxEVT_COMBOBOX, combo->GetId()));
        ASSERT_TRUE(testutil::PumpUntil([&] { return shader->mShaderType.GetInt() != was; }));
    });
}

} // namespace
