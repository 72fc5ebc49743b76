// The scene draw without a GL context: the draw order, and which object is
// drawn under which selection name in which phase. GL calls go nowhere here;
// what is checked is the bookkeeping, through recording class hooks.
#include <cmath>
#include <memory>
#include <random>

#include <gtest/gtest.h>

#include "common/globalsfixture.h"
#include "common/testkinds.h"
#include "misc/clsprogramkinds.h"
#include "mygl/clspicknametable.h"
#include "mygl/clsglinfo.h"
#include "mygl/clsviewstate.h"
#include "param/clsparamgroup.h"
#include "sceneobj/clsdrawpass.h"
#include "sceneobj/clssceneobjctrl.h"
#include "sceneobj/clssceneobjfactory.h"
#include "sceneobj/object/clscamera.h"
#include "sceneobj/object/clslightsource.h"
#include "sceneobj/object/clsprimitive.h"
#include "sceneobj/object/clsworld.h"

#include <GL/gl.h>

namespace {

// ---------------------------------------------------------------- order

// A plain object that carries only a class name and a draw priority.
std::unique_ptr<SceneObj_cls> Plain(const char* className, int priority) {
    auto o = std::make_unique<SceneObj_cls>(nullptr);
    o->SetClassName(className);
    o->mDrawPriority = priority;
    return o;
}

DrawItem Item(SceneObj_cls* o, double distance) {
    DrawItem item;
    item.mObject = o;
    item.mDistance = distance;
    return item;
}

// The draw groups are the kinds' rows, registered as at start-up
// (registering again changes nothing).
class DrawOrder : public ::testing::Test {
protected:
    void SetUp() override { RegisterProgramKinds(); }
};

TEST_F(DrawOrder, KindsByPriorityAndOneKindByDistance) {
    struct Side {
        const char* cls;
        int priority;
        double distance;
    };
    struct Case {
        const char* what;
        Side a, b;
        bool aFirst;
    };
    const Case cases[] = {
        {"two particles: farther first", {"Particle_cls", 2, 9}, {"Particle_cls", 5, 4}, true},
        {"two particles, other way", {"Particle_cls", 5, 4}, {"Particle_cls", 2, 9}, false},
        {"particle before a box of lower priority, nearer",
         {"Particle_cls", 3, 1},
         {"Primitive_cls", 2, 50},
         true},
        {"box before a particle of lower priority, nearer",
         {"Particle_cls", 1, 50},
         {"Primitive_cls", 2, 1},
         false},
        {"camera and primitive by distance alone", {"Camera_cls", 1, 30}, {"Primitive_cls", 7, 20}, true},
        {"primitive and camera by distance alone", {"Camera_cls", 7, 20}, {"Primitive_cls", 1, 30}, false},
        {"light before nearer other objects", {"Primitive_cls", 2, 99}, {"LightSource_cls", 4, 1}, false},
        {"equal priorities of two kinds: the kinds' order",
         {"TextObj_cls", 2, 99},
         {"World_cls", 2, 1},
         false},
        {"equal priorities: a listed kind before the others",
         {"Mesh_cls", 2, 99},
         {"TextObj_cls", 2, 1},
         false},
        {"equal priorities: a volume after the solid kinds, however far",
         {"VolumeBox_cls", 2, 99},
         {"Primitive_cls", 2, 1},
         false},
        {"unknown distance counts as farthest", {"Primitive_cls", 2, NAN}, {"Camera_cls", 2, 1e300}, true},
    };
    for (const Case& c : cases) {
        auto a = Plain(c.a.cls, c.a.priority);
        auto b = Plain(c.b.cls, c.b.priority);
        // Both input orders give the same result.
        for (bool swap : {false, true}) {
            std::vector<DrawItem> items{Item(a.get(), c.a.distance), Item(b.get(), c.b.distance)};
            if (swap) std::swap(items[0], items[1]);
            SceneObjCtrl::SortDrawItems(items);
            EXPECT_EQ(items[0].mObject == a.get(), c.aFirst) << c.what << (swap ? " (swapped)" : "");
        }
    }
}

// A kind's draw group is its registration row's: a kind registered as a
// volume draws between lights and particles, whatever its class name says.
TEST_F(DrawOrder, GroupComesFromTheKindsRow) {
    SceneObjKind volume;
    volume.drawGroup = SceneObjDrawGroup::Volume;
    SceneObjFactory::Register("TestVoxels_cls", nullptr, volume);
    auto voxels = Plain("TestVoxels_cls", 1);
    auto light = Plain("LightSource_cls", 1);
    auto particles = Plain("Particle_cls", 1);
    auto unknown = Plain("TestNothing_cls", 1);
    EXPECT_EQ(SceneObjCtrl::DrawOrderGroup(*voxels), static_cast<int>(SceneObjDrawGroup::Volume));
    EXPECT_EQ(SceneObjCtrl::DrawOrderGroup(*unknown), static_cast<int>(SceneObjDrawGroup::Other));
    std::vector<DrawItem> items{Item(particles.get(), 9), Item(voxels.get(), 1), Item(light.get(), 1)};
    SceneObjCtrl::SortDrawItems(items);
    EXPECT_EQ(items[0].mObject, light.get());
    EXPECT_EQ(items[1].mObject, voxels.get());
    EXPECT_EQ(items[2].mObject, particles.get());
    SceneObjFactory::Unregister("TestVoxels_cls");
}

// The comparison is a strict weak ordering over a mixed scene of many kinds
// whose priorities vary within a kind and tie across kinds, so any sort of
// the items is well defined; each kind stays together, farther first.
TEST_F(DrawOrder, StrictWeakOrderingOverMixedKinds) {
    const char* classes[] = {"LightSource_cls", "VolumeBox_cls", "Particle_cls", "Streamline_cls",
                             "World_cls",       "TextObj_cls",   "Camera_cls",   "Primitive_cls"};
    std::mt19937 rng(7);
    std::vector<std::unique_ptr<SceneObj_cls>> objects;
    std::vector<DrawItem> items;
    for (int i = 0; i < 28; ++i) {
        objects.push_back(Plain(classes[rng() % 8], static_cast<int>(rng() % 4)));
        items.push_back(Item(objects.back().get(), static_cast<double>(rng() % 5)));
    }
    int groupPriority[7] = {};
    for (const DrawItem& it : items) {
        int& p = groupPriority[SceneObjCtrl::DrawOrderGroup(*it.mObject)];
        p = std::max(p, it.mObject->mDrawPriority);
    }
    auto less = [&](const DrawItem& a, const DrawItem& b) {
        return SceneObjCtrl::CompareDrawOrder(a, b, groupPriority);
    };
    auto equiv = [&](const DrawItem& a, const DrawItem& b) { return !less(a, b) && !less(b, a); };
    for (const DrawItem& a : items) {
        EXPECT_FALSE(less(a, a));
        for (const DrawItem& b : items) {
            if (less(a, b)) {
                EXPECT_FALSE(less(b, a));
            }
            for (const DrawItem& c : items) {
                if (less(a, b) && less(b, c)) {
                    ASSERT_TRUE(less(a, c));
                }
                if (equiv(a, b) && equiv(b, c)) {
                    ASSERT_TRUE(equiv(a, c));
                }
            }
        }
    }
    SceneObjCtrl::SortDrawItems(items);
    for (size_t i = 1; i < items.size(); ++i) {
        const int g0 = SceneObjCtrl::DrawOrderGroup(*items[i - 1].mObject);
        const int g1 = SceneObjCtrl::DrawOrderGroup(*items[i].mObject);
        if (g0 == g1) {
            EXPECT_GE(items[i - 1].mDistance, items[i].mDistance) << i;
        } else {
            // A kind never comes back once the next one has started.
            for (size_t j = i; j < items.size(); ++j)
                EXPECT_NE(SceneObjCtrl::DrawOrderGroup(*items[j].mObject), g0) << i << " " << j;
            EXPECT_GE(groupPriority[g0], groupPriority[g1]);
        }
    }
}

// ---------------------------------------------------------------- draw bookkeeping

struct DrawCall {
    wxString name;
    wxString phase; // "draw" or "xray"
    int glName;     // the selection name in force: the table's count at the call
    int selection;
    int lightArg;
    double x; // world x of the drawing (the copy's for array copies)
};

std::vector<DrawCall>* gCalls = nullptr;
PickNameTable* gTable = nullptr;

void Record(SceneObj_cls& o, const char* phase, int selection, int lightArg) {
    if (!gCalls) return;
    double p[3];
    o.GetWorldPosition(0, p);
    gCalls->push_back({o.GetName(), phase, gTable ? gTable->Count() : -1, selection, lightArg, p[0]});
}

// A recording object with an "XRay=" item, drawn by the X-ray pass alone
// while it is on.
class TestRec : public SceneObj_cls {
public:
    TestRec(ParentObj_cls* parent, const wxString& name) : SceneObj_cls(parent) {
        AddItem(&mXRay, "XRay=", "0", "");
        mClassName = "TestRec_cls";
        InitCommonSettings(name);
    }
    ~TestRec() override { ClearItems(); }
    void DrawOwn(const DrawPass& pass, int lightArg, bool) override {
        Record(*this, "draw", pass.selection, lightArg);
    }
    bool HasXRayDraw() const override { return true; }
    void DrawOwnXRay(const DrawPass& pass, int lightArg) override {
        Record(*this, "xray", pass.selection, lightArg);
    }
    bool IsDrawnByXRayOnly() const override { return true; }
    ConfItem mXRay{ConfItemKind_Bool};
};

// The real light, with its two draws recorded before they run.
class RecordedLight : public LightSource_cls {
public:
    RecordedLight(ParentObj_cls* parent, const wxString& name)
        : LightSource_cls(parent, "PointLight", name) {}
    void DrawOwn(const DrawPass& pass, int lightArg, bool showData) override {
        Record(*this, "draw", pass.selection, *pass.lightCounter - GL_LIGHT0);
        LightSource_cls::DrawOwn(pass, lightArg, showData);
    }
    void DrawOwnXRay(const DrawPass& pass, int lightArg) override {
        Record(*this, "xray", pass.selection, lightArg);
        LightSource_cls::DrawOwnXRay(pass, lightArg);
    }
};

class SceneDrawTest : public testutil::GlobalsFixture {
protected:
    void SetUp() override {
        GlobalsFixture::SetUp();
        kinds = std::make_unique<testkinds::Scope>();
        gSceneObjCtrl->mRoot.DeleteChildren();
        gGLInfo->maxLights = 8;

        gCalls = &calls;
        gTable = &table;
    }
    void TearDown() override {
        gCalls = nullptr;
        gTable = nullptr;
        gSceneObjCtrl->mRoot.DeleteChildren();
        GlobalsFixture::TearDown();
        kinds.reset();
    }

    template <class T> T* Add(std::unique_ptr<T> o, double x) {
        o->FindParamGroup("Position", "")->SetInitialValues(x, 0, 0, 0);
        return gSceneObjCtrl->mRoot.AppendChild(std::move(o));
    }
    LightSource_cls* AddLight(const wxString& name, double x, bool shadow) {
        LightSource_cls* l = Add(std::make_unique<RecordedLight>(&gSceneObjCtrl->mRoot, name), x);
        l->mCastShadow.SetValue(shadow ? "1" : "0");
        return l;
    }
    TestRec* AddRec(const wxString& name, double x) {
        return Add(std::make_unique<TestRec>(&gSceneObjCtrl->mRoot, name), x);
    }

    void Draw() {
        calls.clear();
        lightCounter = GL_LIGHT0;
        DrawPass pass;
        pass.lightCounter = &lightCounter;
        pass.gizmo = true;
        ViewState view; // the eye at the origin
        gSceneObjCtrl->GLDraw(pass, view, view, table);
    }
    wxString TableNames() const {
        wxString s;
        for (SceneObj_cls* o : table.pickedObjects)
            s << (s.empty() ? "" : ",") << o->GetName();
        return s;
    }
    wxString CallText() const {
        wxString s;
        for (const DrawCall& c : calls)
            s << (s.empty() ? "" : " ") << c.name << ":" << c.phase << "@" << c.glName;
        return s;
    }

    std::unique_ptr<testkinds::Scope> kinds;
    std::vector<DrawCall> calls;
    PickNameTable table;
    int lightCounter = GL_LIGHT0;
};

TEST_F(SceneDrawTest, PhasesNamesAndTableEntries) {
    AddLight("Shadow", 5, true);
    TestRec* rec = AddRec("Rec", 1);
    rec->AttachAttribute(std::make_unique<testkinds::TestCopies>("Copies", "Rec"));
    AddLight("Plain", 3, false);
    LightSource_cls* hiddenLight = AddLight("HiddenLight", 4, false);
    hiddenLight->mVisible.SetValue("0");
    auto* box = Add(std::make_unique<Primitive_cls>(&gSceneObjCtrl->mRoot, "Box", "HiddenBox"), 2);
    box->mVisible.SetValue("0");
    Add(std::make_unique<Camera_cls>(&gSceneObjCtrl->mRoot, "Cam"), 0)
        ->FindParamGroup("Position", "")
        ->SetInitialValues(-5, -5, 5, 0);
    gSceneObjCtrl->SelectObject("HiddenLight", false, false, false);
    gSceneObjCtrl->SelectObject("Rec", true, false, false);

    Draw();
    // Phase 1 the shadow light; phase 2 the other lights farther first, then
    // the other objects farther first (the copies at x 21 and 11, the camera
    // at distance² 75, the object itself); phase 3 every item once more.
    EXPECT_EQ(TableNames(), "Shadow,HiddenLight,Plain,Rec,Rec,Cam,Rec,"
                            "Shadow,HiddenLight,Plain,Rec,Rec,Cam,Rec");
    EXPECT_EQ(CallText(), "Shadow:draw@0 HiddenLight:draw@1 Plain:draw@2 Rec:draw@3 Rec:draw@4 Rec:draw@6 "
                          "Shadow:xray@7 HiddenLight:xray@8 Plain:xray@9");
    // Each copy is drawn at its own place; after the draw the object is itself again.
    std::vector<double> recX;
    for (const DrawCall& c : calls)
        if (c.name == "Rec") recX.push_back(c.x);
    EXPECT_EQ(recX, (std::vector<double>{21, 11, 1}));
    EXPECT_EQ(rec->mCopyIndex, 0);
    EXPECT_DOUBLE_EQ(rec->mCopyTransform.m[12], 0);

    // Every valid light took the next GL light, hidden or not; the objects
    // after them see the count of lights set up.
    EXPECT_EQ(lightCounter, GL_LIGHT0 + 3);
    for (const DrawCall& c : calls) {
        if (c.name == "Rec") {
            EXPECT_EQ(c.lightArg, 3);
            EXPECT_EQ(c.selection, 2);
        }
        if (c.name == "HiddenLight") {
            EXPECT_EQ(c.selection, 1);
        }
        if (c.name == "Plain") {
            EXPECT_EQ(c.selection, 0);
        }
    }
    EXPECT_EQ(calls[0].lightArg, 0); // the shadow light took GL_LIGHT0
    EXPECT_EQ(rec->mDrawn, 1);
    EXPECT_EQ(box->mDrawn, 0);
    for (int n = 0; n < table.Count(); ++n)
        EXPECT_EQ(table.ObjectAt(n), table.pickedObjects[static_cast<size_t>(n)]);
    EXPECT_EQ(table.ObjectAt(table.Count()), nullptr);
    EXPECT_EQ(table.ObjectAt(-1), nullptr);
}

TEST_F(SceneDrawTest, XRayObjectsAndLightsOfEachPhase) {
    TestRec* xray = AddRec("XRay", 1);
    xray->mXRay.SetValue("1");
    TestRec* plain = AddRec("Plain", 0.5);
    LightSource_cls* invalid = AddLight("Invalid", 2, true);
    invalid->mValid.SetValue("0");

    Draw();
    // An invalid light is no shadow light: it is drawn in the sorted phase.
    // The X-ray object keeps its name in phase 2 but is drawn by phase 3.
    EXPECT_EQ(TableNames(), "Invalid,XRay,Plain,Invalid,XRay,Plain");
    EXPECT_EQ(CallText(), "Invalid:draw@0 Plain:draw@2 Invalid:xray@3 XRay:xray@4");
    // No light was set up: the first object drawn after the lights keeps
    // GL_LIGHT0 for the default light and raises the counter to the next name.
    EXPECT_EQ(lightCounter, GL_LIGHT0 + 1);
    EXPECT_EQ(calls[1].lightArg, 1);
    EXPECT_EQ(calls[3].lightArg, 1);
    EXPECT_EQ(xray->mDrawn, 1);
    EXPECT_EQ(plain->mDrawn, 1);
}

TEST_F(SceneDrawTest, EmptySceneResetsTheTable) {
    table.Append(nullptr);
    table.selectBuffer[3] = 7;
    Draw();
    EXPECT_EQ(table.Count(), 0);
    for (uint32_t v : table.selectBuffer)
        EXPECT_EQ(v, 0xFFFFFFFFu);
    EXPECT_TRUE(calls.empty());
    EXPECT_EQ(lightCounter, GL_LIGHT0);
}

// ---------------------------------------------------------------- classes

TEST_F(SceneDrawTest, ClassesAndTheirSettings) {
    struct Case {
        const char* cls;
        const char* type;
        const char* typeValue;
    };
    const Case cases[] = {{"Primitive_cls", "Cone", "4"},         {"Primitive_cls", "cone", "-1"},
                          {"Primitive_cls", "ANY", "-1"},         {"LightSource_cls", "SpotLight", "2"},
                          {"LightSource_cls", "Spotlight", "-1"}, {"Camera_cls", "", "0"}};
    for (const Case& c : cases) {
        std::unique_ptr<SceneObj_cls> o(
            SceneObjFactory::Create(c.cls, &gSceneObjCtrl->mRoot, c.type, wxString("O_") + c.type));
        ASSERT_TRUE(o) << c.cls;
        EXPECT_TRUE(o->IsClass(c.cls));
        EXPECT_EQ(o->mParent, &gSceneObjCtrl->mRoot);
        EXPECT_EQ(gSceneObjCtrl->mRoot.IndexOfChild(o.get()), -1); // the caller places it
        EXPECT_EQ(o->FindItem("Type=")->GetValue(), c.typeValue) << c.cls << " " << c.type;
        EXPECT_EQ(o->GetListName(), wxString("SceneObj::O_") + c.type);
    }
    Primitive_cls prim(&gSceneObjCtrl->mRoot, "Box", "P");
    EXPECT_EQ(prim.FindItem("XRay=")->GetValue(), "0");
    EXPECT_EQ(prim.mDrawPriority, 2);
    LightSource_cls light(&gSceneObjCtrl->mRoot, "PointLight", "L");
    for (const char* key : {"Valid=", "XRay=", "CastShadow="})
        EXPECT_EQ(light.FindItem(key)->GetValue(), "1") << key;
    EXPECT_EQ(light.mDrawPriority, 4);
    World_cls world(&gSceneObjCtrl->mRoot, "W");
    EXPECT_EQ(world.mDrawPriority, 3);
    EXPECT_EQ(world.FindItem("XRay="), nullptr);
    // A new camera looks at the origin from (-5, -5, 5).
    Camera_cls cam(&gSceneObjCtrl->mRoot, "C");
    EXPECT_EQ(cam.FindParamGroup("Position", "")->Evaluate(0, false), (std::vector<double>{-5, -5, 5}));
    EXPECT_EQ(cam.FindParamGroup("RotationEuler", "")->Evaluate(0, false), (std::vector<double>{0, 35, 45}));
    // The list holds the class items first, then the common ones.
    EXPECT_EQ(wxJoin(light.GetKeys(), ','),
              "Type=,Valid=,XRay=,CastShadow=,FadeType=,CubicMap=,FadeDistance=,SpotAngle=,SpotExponent=,"
              "SoftSize=,Visible=,Shy=,UseImageInterp=,UseQuaternion=");
}

} // namespace

// The initial scene of a fresh program.
using InitialSceneTest = testutil::GlobalsFixture;
TEST_F(InitialSceneTest, WorldLightBoxCamera) {
    ParentObj_cls& root = gSceneObjCtrl->mRoot;
    ASSERT_EQ(root.GetChildCount(), 4);
    const char* names[] = {"World", "Initial Light", "Box", "Camera"};
    const char* classes[] = {"World_cls", "LightSource_cls", "Primitive_cls", "Camera_cls"};
    for (int i = 0; i < 4; ++i) {
        EXPECT_EQ(root.GetChild(i)->GetName(), names[i]);
        EXPECT_TRUE(root.GetChild(i)->IsClass(classes[i])) << i;
    }
    SceneObj_cls* light = root.GetChild(1);
    EXPECT_EQ(light->FindItem("Type=")->GetValue(), "1");
    EXPECT_EQ(light->FindParamGroup("Position", "")->Evaluate(0, false), (std::vector<double>{5, 5, 5}));
    EXPECT_EQ(light->FindParamGroup("RotationEuler", "")->Evaluate(0, false),
              (std::vector<double>{0, -45, 45}));
    EXPECT_EQ(root.GetChild(2)->FindItem("Type=")->GetValue(), "1");
}
