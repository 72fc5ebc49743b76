// Every modifier and data-processor kind on the pages of the objects that
// offer it, under Xvfb: both add menus of every object class read item by
// item from the real popup, and the kinds reached only through these pages
// added, typed into, switched off, deleted, saved and read back by real
// clicks and keys, each step one undo step.
#include <functional>
#include <memory>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include <wx/button.h>
#include <wx/menu.h>
#include <wx/textctrl.h>

#include "common/glfixture.h"
#include "common/glreadback.h"
#include "common/glscenefixture.h"
#include "common/logcapture.h"
#include "common/popupmenuhands.h"
#include "common/propertyframefixture.h"
#include "common/tempdir.h"
#include "common/userhands.h"
#include "common/volumefiles.h"
#include "core/clscommandids.h"
#include "core/clsundohistory.h"
#include "fileio/clsprojectreader.h"
#include "mygl/clsglframebuffer.h"
#include "mygl/clsglrelease.h"
#include "mygl/clsmeshbuilders.h"
#include "mygl/clspicknametable.h"
#include "mygl/clsviewstate.h"
#include "panel/clsmnumpainbase.h"
#include "panel/clsmultiinputpanel.h"
#include "param/clsattribute.h"
#include "param/clsparamgroup.h"
#include "param/clstimectrl.h"
#include "property/clspropertymodifier.h"
#include "sceneobj/clsdrawpass.h"
#include "sceneobj/clssceneobjctrl.h"
#include "sceneobj/clssceneobjfactory.h"
#include "sceneobj/dataviewer/clsvolumebox.h"
#include "sceneobj/object/clscolorcurve.h"
#include "widgetctrl/clsbitmappanel.h"

namespace {

// One item of an add menu as the user sees it.
using MenuItem = testutil::PopupMenuHands::Entry;

// The pages of one property panel, driven by the pointer and the keys.
class EntryPageTest : public testutil::PropertyFrameTest {
protected:
    void BeforePropertyFrame() override {
        ParentObj_cls* root = &gSceneObjCtrl->mRoot;
        for (const char* c : {"VolumeBox_cls", "Particle_cls", "Streamline_cls", "HeightField_cls"})
            ASSERT_NE(root->AppendChild(SceneObjFactory::Create(c, root, "ANY", ObjectOf(c))), nullptr) << c;
    }
    void SetUp() override {
        PropertyFrameTest::SetUp();
        if (HasFatalFailure()) return;
        modifiers = static_cast<PropertyModifier_cls*>(host->GetPage(Property_cls::Slot_Modifier));
        dataProcs = static_cast<PropertyModifier_cls*>(host->GetPage(Property_cls::Slot_DataProc));
        ASSERT_NE(modifiers, nullptr);
        ASSERT_NE(dataProcs, nullptr);
    }
    void TearDown() override {
        ClosePropertyFrame();
        gSceneObjCtrl->mRoot.DeleteChildren();
        PropertyFrameTest::TearDown();
    }

    // The object this test made of the class; the scene's own box and
    // camera stand for primitives and for every other class.
    static const char* ObjectOf(const wxString& className) {
        if (className == "VolumeBox_cls") return "Vol";
        if (className == "Particle_cls") return "Dots";
        if (className == "Streamline_cls") return "Lines";
        if (className == "HeightField_cls") return "Field";
        if (className == "Primitive_cls") return "Box";
        return "Camera";
    }
    void Select(const wxString& name) { host->DispatchNotify("SelectObject", ObjectLinkPath(name)); }
    PropertyModifier_cls* Page(bool dataProc) { return dataProc ? dataProcs : modifiers; }
    void Show(bool dataProc) {
        hands.ShowPage(host, dataProc ? Property_cls::Slot_DataProc : Property_cls::Slot_Modifier);
    }

    // Clicks the add button; the items the menu showed, after the item at
    // the index was chosen (none for -1).
    std::vector<MenuItem> UseAddMenu(PropertyModifier_cls* p, int index) {
        testutil::PopupMenuHands menus(p, hands);
        menus.Walk(p->GetAddButton(), {index});
        const auto& seen = menus.SeenEntries();
        return seen.empty() ? std::vector<MenuItem>() : seen.front();
    }

    static BitmapPanel_cls* HeaderButton(PropertyModifier_cls* p, int id, const wxString& entry) {
        if (!p->GetSectionPanel()) return nullptr;
        for (wxWindow* w : p->GetSectionPanel()->GetChildren())
            if (auto* b = dynamic_cast<BitmapPanel_cls*>(w))
                if (b->GetId() == id && b->mEventText == entry) return b;
        return nullptr;
    }
    // The first text field of the row bound to the key.
    static wxTextCtrl* FieldOf(MultiInputPanel_cls* panel, const wxString& key) {
        if (!panel) return nullptr;
        for (size_t i = 0; i < panel->GetRowCount(); ++i) {
            MultiInputRow& row = panel->GetRow(static_cast<int>(i));
            if (!row.item || row.item->GetKey() != key) continue;
            for (wxWindow* w : row.Controls())
                if (auto* field = dynamic_cast<wxTextCtrl*>(w)) return field;
        }
        return nullptr;
    }
    static Attribute_cls* Entry(const wxString& object, bool dataProc, const wxString& name) {
        SceneObj_cls* o = gSceneObjCtrl->mRoot.FindByName(object);
        if (!o) return nullptr;
        return dataProc ? o->FindDataProcByName(name) : o->FindAttributeByName(name, 0);
    }
    // The change since the cursor stood at `before` is one undo step: one
    // undo takes the cursor back there and undoes it; a redo makes it again.
    void ExpectOneUndoStep(int before, const std::function<bool()>& changed) {
        UndoHistory_cls& history = *gUndoHistory;
        ASSERT_GT(history.GetCursor(), before) << "nothing was recorded";
        ASSERT_TRUE(changed());
        history.Undo();
        controller->ProcessRequests();
        EXPECT_EQ(history.GetCursor(), before);
        EXPECT_FALSE(changed()) << "the undo left the change";
        history.Redo();
        controller->ProcessRequests();
        EXPECT_TRUE(changed()) << "the redo did not make it again";
    }

    testutil::UserHands hands;
    PropertyModifier_cls* modifiers = nullptr;
    PropertyModifier_cls* dataProcs = nullptr;
};

// Both add menus of every object class, item by item, in their order.
TEST_F(EntryPageTest, EveryAddMenuHoldsItsKindsInOrder) {
    const std::vector<MenuItem> any = {{6141, "Tracking"}, {6142, "ArrayCopy"}};
    auto withAny = [&any](std::vector<MenuItem> own) {
        own.insert(own.begin(), any.begin(), any.end());
        return own;
    };
    struct Case {
        const char* objectClass;
        std::vector<MenuItem> modifiers;
        std::vector<MenuItem> dataProcs;
    };
    const Case cases[] = {
        {"Primitive_cls", withAny({{6150, "Texture Space Modifier"}, {6151, "Sequence Remap"}}), {}},
        {"VolumeBox_cls",
         withAny({{6149, "Trimming"},
                  {6150, "Texture Space Modifier"},
                  {6151, "Sequence Remap"},
                  {6153, "Volume Mask"},
                  {6152, "Volume Coordinates"},
                  {6145, "Nested Volume"}}),
         {{6154, "Volume Boolean"}, {6155, "Volume Downsize"}}},
        {"Particle_cls",
         withAny({{6146, "Particle Boolean"},
                  {6147, "Particle Filtering"},
                  {6148, "Particle Tweak"},
                  {6143, "Modify Apparent Size"},
                  {6144, "Modify Particle Size or Alpha"},
                  {6151, "Sequence Remap"}}),
         {{6156, "Particle Downsizing"}, {6157, "Particle Exclude"}, {6158, "Particle Merge"}}},
        {"Streamline_cls",
         withAny({{6151, "Sequence Remap"}, {6149, "Trimming"}, {6150, "Texture Space Modifier"}}),
         {{6159, "Streamline Filtering"}, {6160, "Streamline SetAlph"}, {6161, "Streamline Transform"}}},
        {"HeightField_cls", withAny({{6151, "Sequence Remap"}, {6150, "Texture Space Modifier"}}), {}},
        {"Camera_cls (any other class)", any, {}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.objectClass);
        Select(ObjectOf(wxString(c.objectClass).BeforeFirst(' ')));
        for (const bool dataProc : {false, true}) {
            SCOPED_TRACE(dataProc ? "data processors" : "modifiers");
            Show(dataProc);
            const int before = gUndoHistory->GetCursor();
            EXPECT_EQ(UseAddMenu(Page(dataProc), -1), dataProc ? c.dataProcs : c.modifiers);
            EXPECT_EQ(gUndoHistory->GetCursor(), before) << "closing the menu added something";
        }
    }
}

// The kinds reached only through the pages: each added from its menu, one
// value typed, switched off with the eye, deleted with the close button,
// each one undo step; the object's saved text reads back with the entry's
// settings.
TEST_F(EntryPageTest, EachKindIsAddedEditedSwitchedDeletedAndSaved) {
    struct Case {
        const char* className;
        const char* objectClass;
        bool dataProc;
        int menuIndex; // in the object's menu
        const char* name;
        const char* key;   // of the row typed into
        const char* typed; // the text typed
        // Where the entry keeps the value: a settings item, or else the
        // first component of a group at the current time.
        const char* item;
        const char* group;
        double expected;
    };
    const Case cases[] = {
        {"ParticleBoolean_cls", "Particle_cls", false, 2, "ParticleBoolean", "XMin=", "-0.5", nullptr,
         "X Min/Max", -0.5},
        {"VolumeBoolean_cls", "VolumeBox_cls", true, 0, "VolumeBoolean", "XMin=", "-0.5", nullptr,
         "X Min/Max", -0.5},
        {"Trimming_cls", "Streamline_cls", false, 3, "Trimming", "SmoothWidth=", "0.25",
         "SmoothWidth=", nullptr, 0.25},
        {"NestedVolume_cls", "VolumeBox_cls", false, 7, "NestedVolume", "NestSize=", "0.25",
         "NestSize=", nullptr, 0.25},
        {"VolumeDownsize_cls", "VolumeBox_cls", true, 1, "VolumeDownsize", "DownsizeX=", "3",
         "DownsizeX=", nullptr, 3},
        {"StreamFiltering_cls", "Streamline_cls", true, 0, "StreamFiltering", "FilteringString=", "7",
         "FilteringString=", nullptr, 7},
        {"StreamSetAlpha_cls", "Streamline_cls", true, 1, "StreamSetAlpha", "Crit=", "0.5", "Crit=", nullptr,
         0.5},
        {"StreamTransform_cls", "Streamline_cls", true, 2, "StreamTransform", "Offset=", "5",
         "Offset=", nullptr, 5},
    };
    UndoHistory_cls& history = *gUndoHistory;
    for (const Case& c : cases) {
        SCOPED_TRACE(c.className);
        const wxString object = ObjectOf(c.objectClass);
        Select(object);
        Show(c.dataProc);
        PropertyModifier_cls* p = Page(c.dataProc);
        auto entry = [&] { return Entry(object, c.dataProc, c.name); };
        auto value = [&]() -> double {
            Attribute_cls* e = entry();
            if (!e) return -1e9;
            if (c.group) {
                const std::vector<double> v =
                    e->FindParamGroup(c.group)->Evaluate(gTimeCtrl->GetCurrentTime(false), true);
                return v.empty() ? -1e9 : v[0];
            }
            double d = -1e9;
            e->FindItem(c.item)->GetValue().BeforeFirst(' ').ToCDouble(&d);
            return d;
        };

        // Added from the menu.
        int before = history.GetCursor();
        UseAddMenu(p, c.menuIndex);
        ASSERT_TRUE(testutil::PumpUntil([&] { return p->FindSectionPanel(c.name) != nullptr; }))
            << "the menu item made no section";
        ASSERT_NE(entry(), nullptr);
        EXPECT_EQ(entry()->GetClassName(), c.className);
        // The step's texts name the object, the list, the class and the entry.
        ASSERT_EQ(history.GetCursor(), before + 1);
        const wxString path = "SceneObjCtrl::Obj::" + object + "::";
        const wxString list = c.dataProc ? "DataProc::" : "Modifier::";
        EXPECT_EQ(history.GetRedoTexts()[static_cast<size_t>(before)],
                  path + "New::" + list + c.className + "::" + c.name + "\n");
        EXPECT_EQ(history.GetUndoTexts()[static_cast<size_t>(before)],
                  path + "Delete::" + list + c.name + "\n");
        ExpectOneUndoStep(before, [&] { return entry() != nullptr; });
        ASSERT_TRUE(testutil::PumpUntil([&] { return p->FindSectionPanel(c.name) != nullptr; }));

        // One value typed.
        wxTextCtrl* field = FieldOf(p->FindSectionPanel(c.name), c.key);
        ASSERT_NE(field, nullptr) << "no field for " << c.key;
        before = history.GetCursor();
        hands.TypeAndReturn(field, c.typed);
        ASSERT_TRUE(testutil::PumpUntil([&] { return value() == c.expected; })) << "now " << value();
        ExpectOneUndoStep(before, [&] { return value() == c.expected; });

        // Switched off with the eye.
        before = history.GetCursor();
        hands.Click(HeaderButton(p, CommandId::kSectionEye, c.name));
        ASSERT_TRUE(testutil::PumpUntil([&] { return !entry()->IsSwitchedOn(); }));
        ExpectOneUndoStep(before, [&] { return !entry()->IsSwitchedOn(); });
        wxString saved;
        gSceneObjCtrl->mRoot.FindByName(object)->WriteProject(saved);

        // Deleted with the close button.
        before = history.GetCursor();
        hands.Click(HeaderButton(p, CommandId::kSectionClose, c.name));
        ASSERT_TRUE(testutil::PumpUntil([&] { return entry() == nullptr; }));
        ExpectOneUndoStep(before, [&] { return entry() == nullptr; });
        EXPECT_EQ(p->FindSectionPanel(c.name), nullptr);

        // The saved text reads back with the entry as it was.
        Select("Camera");
        ASSERT_TRUE(gSceneObjCtrl->DeleteByName(object, wxString()));
        ProjectReader_cls::ParseText(saved);
        ASSERT_NE(entry(), nullptr) << "not read back";
        EXPECT_EQ(entry()->GetClassName(), c.className);
        EXPECT_FALSE(entry()->IsSwitchedOn());
        EXPECT_EQ(value(), c.expected);
        Select(object);
        EXPECT_NE(p->FindSectionPanel(c.name), nullptr) << "the read entry has no section";
    }
}

// A volume box whose grid is over GL's 3-D texture limit, drawn into an
// offscreen target before and after the user adds a Volume Downsize from
// the data-processor page.
class DownsizeDrawTest : public EntryPageTest {
protected:
    static constexpr int kSize = 64;
    // The volume box alone, so that nothing else is drawn.
    void BeforePropertyFrame() override {
        ASSERT_TRUE(glfixture::MakeCurrent());
        glfixture::ClearGLErrors();
        BuildProgramMeshes();
        ParentObj_cls* root = &gSceneObjCtrl->mRoot;
        root->DeleteChildren();
        ASSERT_NE(root->AppendChild(SceneObjFactory::Create("VolumeBox_cls", root, "ANY", "Vol")), nullptr);
    }
    // The GL objects go while the program-wide objects still exist.
    void TearDown() override {
        ClosePropertyFrame();
        gSceneObjCtrl->mRoot.DeleteChildren();
        if (glfixture::MakeCurrent()) ReleaseGlobalGLObjects();
        ::glMatrixMode(GL_PROJECTION);
        ::glLoadIdentity();
        ::glMatrixMode(GL_MODELVIEW);
        ::glLoadIdentity();
        EntryPageTest::TearDown();
    }
    // The scene from (0, 0, 10) looking down -z; the centre pixel's RGB.
    static std::vector<int> CentreAfterDraw() {
        EXPECT_TRUE(glfixture::MakeCurrent());
        GLFrameBuffer target(kSize, kSize, nullptr, "");
        EXPECT_TRUE(target.MakeFBO(true, false));
        glClearColor(0, 0, 0, 0);
        const std::vector<unsigned char> px = glfixture::RenderAndRead(target, [] {
            glfixture::LookDownZ();
            glEnable(GL_DEPTH_TEST);
            glClear(GL_COLOR_BUFFER_BIT | GL_DEPTH_BUFFER_BIT);
            glfixture::DrawSceneLookingDown();
            glDisable(GL_DEPTH_TEST);
        });
        const size_t at = (static_cast<size_t>(kSize / 2) * kSize + kSize / 2) * 4;
        return {px[at], px[at + 1], px[at + 2]};
    }
    testutil::TempDir dir;
};

TEST_F(DownsizeDrawTest, AGridOverTheTextureLimitDrawsOnceDownsizedFromThePage) {
    GLint limit = 0;
    glGetIntegerv(GL_MAX_3D_TEXTURE_SIZE, &limit);
    ASSERT_GT(limit, 0);
    // One voxel more than the limit along x, a uniform 200 everywhere; the
    // curve maps it to opaque red.
    const std::string path = dir.Path("long.df3");
    ASSERT_TRUE(
        testutil::WriteFile(path, testutil::Df3Bytes(limit + 1, 2, 2, 1, [](int64_t) { return 200; })));
    auto* v = static_cast<VolumeBox_cls*>(gSceneObjCtrl->mRoot.FindByName("Vol"));
    ASSERT_NE(v, nullptr);
    v->mPath.SetValue(path);
    v->mDataSequence.SetValue("0");
    const double keys[15] = {0, 1, 0, 0, 0, 0.1, 1, 0, 0, 1, 1, 1, 0, 0, 1};
    v->GetColorCurve(0)->LoadKeyTable(3, keys);
    v->FindParamGroup("Scale", "")->SetInitialValues(3, 3, 3, 0);

    testutil::LogCapture log;
    std::vector<int> centre = CentreAfterDraw();
    EXPECT_EQ(centre, (std::vector<int>{0, 0, 0})) << "drawn over the limit";
    EXPECT_EQ(log.Count("3-D texture limit"), 1);
    EXPECT_TRUE(log.Contains("add a \"Volume Downsize\" processor")) << "the log does not say how to draw it";

    Select("Vol");
    Show(true);
    UseAddMenu(dataProcs, 1);
    ASSERT_TRUE(testutil::PumpUntil([&] { return v->FindDataProcByName("VolumeDownsize") != nullptr; }));
    centre = CentreAfterDraw();
    EXPECT_GT(centre[0], 100) << "not drawn after the downsize";
    EXPECT_LT(centre[1], 40);
    EXPECT_LT(centre[2], 40);
    EXPECT_EQ(glGetError(), static_cast<GLenum>(GL_NO_ERROR));
}

} // namespace
