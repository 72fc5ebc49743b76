// Kinds described by one registration row each: what other code asks of a
// scene object, its object page, a panel kind's texts and a filter's settings
// all come from the kind's own declaration, so a new kind joins with its row.
#include <functional>
#include <memory>
#include <set>
#include <typeinfo>

#include <gtest/gtest.h>

#include "common/globalsfixture.h"
#include "common/testkinds.h"
#include "core/clschoicevalues.h"
#include "filter/clsblur.h"
#include "filter/clsexposure.h"
#include "filter/clsfilterctrl.h"
#include "filter/clsfilterdepth.h"
#include "filter/clsfocalblur.h"
#include "filter/clsglare.h"
#include "filter/clslegend.h"
#include "filter/clsoverlay.h"
#include "filter/clsremovealpha.h"
#include "filter/clsssao.h"
#include "panel/clsblurbuffer.h"
#include "panel/clsexposurebuffer.h"
#include "panel/clsfilterdepthbuffer.h"
#include "panel/clsfocalblurbuffer.h"
#include "panel/clsglarebuffer.h"
#include "panel/clsssaobuffer.h"
#include "panel/clsobjectpage.h"
#include "panel/clspanelkind.h"
#include "panel/clslegendbuffer.h"
#include "panel/clsoverlaybuffer.h"
#include "panel/clsremovealphabuffer.h"
#include "sceneobj/clssceneobj.h"
#include "sceneobj/clssceneobjctrl.h"
#include "sceneobj/clssceneobjfactory.h"

namespace {

using testkinds::TestBox;

// A test kind: a box under another class name.
std::unique_ptr<SceneObj_cls> MakeBoxNamed(const char* className, ParentObj_cls* parent,
                                           const wxString& name) {
    auto box = std::make_unique<TestBox>(parent, name);
    // Only the class name differs; the C++ type stays TestBox. Where two such objects behave
    // differently, the cause is therefore the registered row and not a class of their own.
    box->SetClassName(className);
    return box;
}

// Serves as the typeWord of the TestLamp_cls row, which makes that kind one with types. Index 2,
// for example, gives Shape2.
wxString TestTypeWord(long index) {
    return wxString::Format("Shape%ld", index);
}

// Adds nothing to ObjectPage. It exists as a type of its own, so that a dynamic_cast can tell the
// registered page from the plain one.
class TestBoxPage : public ObjectPage {
public:
    explicit TestBoxPage(TestBox& box) : ObjectPage(box) {}
};

// Registers two kinds beside the plain box: TestSky_cls with the world role and a page of its own,
// and TestLamp_cls with the light role and a type word. The registries are global, so whatever
// SetUp adds, TearDown has to take out again.
class KindRowTest : public testutil::GlobalsFixture {
protected:
    void SetUp() override {
        GlobalsFixture::SetUp();
        // The tests count the root's children and ask for the active world, so they must start
        // without objects left by others.
        gSceneObjCtrl->mRoot.DeleteChildren();
        // The class name stands here twice, as the registry key and as the name that the maker
        // gives the object. The two must agree, because an object is matched to its row by its
        // class name.
        SceneObjFactory::Register(
            "TestSky_cls",
            [](ParentObj_cls* p, const wxString&, const wxString& n) {
                return MakeBoxNamed("TestSky_cls", p, n);
            },
            SceneObjKind{SceneObjRole_World, nullptr});
        SceneObjFactory::Register(
            "TestLamp_cls",
            [](ParentObj_cls* p, const wxString&, const wxString& n) {
                return MakeBoxNamed("TestLamp_cls", p, n);
            },
            SceneObjKind{SceneObjRole_Light, TestTypeWord});
        ObjectPageFactory::Register("TestSky_cls", &MakeObjectPage<TestBoxPage, TestBox>);
    }
    void TearDown() override {
        // The objects go first, while the rows of their kinds are still registered.
        gSceneObjCtrl->mRoot.DeleteChildren();
        for (const char* k : {"TestSky_cls", "TestLamp_cls"})
            SceneObjFactory::Unregister(k);
        ObjectPageFactory::Unregister("TestSky_cls");
        GlobalsFixture::TearDown();
    }
    SceneObj_cls* Find(const wxString& name) { return gSceneObjCtrl->mRoot.FindByName(name); }
    // As a plain member it is built before SetUp runs and destroyed after TearDown, so the box
    // kind is there for the whole test.
    testkinds::Scope kinds; // the plain TestBox_cls kind
};

// The roles of a kind follow from its row, whatever its class is called.
TEST_F(KindRowTest, ANewKindTakesItsRolesFromItsRowAlone) {
    // The kind is asked for without its _cls ending. The object is looked up afterwards by the
    // name that NewObject returns.
    const wxString skyName = gSceneObjCtrl->NewObject("TestSky", "");
    const wxString lampName = gSceneObjCtrl->NewObject("TestLamp", "");
    const wxString boxName = gSceneObjCtrl->NewObject("TestBox", "");
    SceneObj_cls* sky = Find(skyName);
    SceneObj_cls* lamp = Find(lampName);
    SceneObj_cls* box = Find(boxName);
    ASSERT_NE(sky, nullptr);
    ASSERT_NE(lamp, nullptr);
    ASSERT_NE(box, nullptr);

    // A visible world-role object is the world in effect; hidden, it is not.
    EXPECT_EQ(gSceneObjCtrl->mRoot.FindActiveWorld(), sky);
    sky->mVisible.SetValue("0");
    // There is no fallback: the lamp and the box are still visible here, but neither has the world
    // role.
    EXPECT_EQ(gSceneObjCtrl->mRoot.FindActiveWorld(), nullptr);

    // A hidden light-role object is still drawn; a hidden box is not.
    struct Case {
        const char* what;
        SceneObj_cls* object;
        bool drawnWhileHidden;
    } const cases[] = {
        {"light role", lamp, true},
        {"no role", box, false},
    };
    for (const Case& c : cases) {
        c.object->mVisible.SetValue("0");
        // Drawn means that BuildDrawItems returns at least one item. Both objects are a TestBox
        // underneath, so the different results come from the role alone.
        EXPECT_EQ(!c.object->BuildDrawItems().empty(), c.drawnWhileHidden) << c.what;
    }

    // An object of a class nobody registered answers no role.
    SceneObj_cls plain(nullptr);
    plain.SetClassName("Unknown_cls");
    for (SceneObjRole role :
         {SceneObjRole_Camera, SceneObjRole_Light, SceneObjRole_World, SceneObjRole_Particle})
        EXPECT_FALSE(plain.HasRole(role)) << role;
    // GetKind can be called for an unregistered class too; the kind it then returns has no type
    // word.
    EXPECT_EQ(plain.GetKind().typeWord, nullptr);
}

// A copy is made as its kind's first type and then takes the source's type.
TEST_F(KindRowTest, DuplicatesOfTypedKindsKeepTheirType) {
    struct Case {
        const char* what;
        // Makes the source object and returns its name. It runs inside the loop and not while the
        // table is built, so each source joins the scene just before it is copied.
        std::function<wxString()> make;
        const char* className;
    } const cases[] = {
        {"sphere", [] { return gSceneObjCtrl->NewPrimitive(PrimitiveType_Sphere, "Ball"); }, "Primitive_cls"},
        {"spot light", [] { return gSceneObjCtrl->NewLight(LightType_Spot, "Spot"); }, "LightSource_cls"},
        {"camera (no types)", [] { return gSceneObjCtrl->NewObject("Camera", "Cam"); }, "Camera_cls"},
        {"test kind with types", [] { return gSceneObjCtrl->NewObject("TestLamp", "Lamp"); }, "TestLamp_cls"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        const wxString name = c.make();
        SceneObj_cls* source = Find(name);
        ASSERT_NE(source, nullptr);
        // Taken after the source is made and before the copy. Objects of earlier cases stay in the
        // scene, so the copy is recognised as the one child that is not in this set, wherever it
        // is inserted.
        std::set<SceneObj_cls*> before;
        for (int i = 0; i < gSceneObjCtrl->mRoot.GetChildCount(); ++i)
            before.insert(gSceneObjCtrl->mRoot.GetChild(i));
        // DuplicateSelected works on the selection, so the source has to be selected first. A
        // second selected object would be copied too and break the count below.
        gSceneObjCtrl->SelectObject(name, false, false, false);
        gSceneObjCtrl->DuplicateSelected();
        ASSERT_EQ(gSceneObjCtrl->mRoot.GetChildCount(), static_cast<int>(before.size()) + 1);
        SceneObj_cls* copy = nullptr;
        for (int i = 0; i < gSceneObjCtrl->mRoot.GetChildCount(); ++i)
            if (!before.count(gSceneObjCtrl->mRoot.GetChild(i))) copy = gSceneObjCtrl->mRoot.GetChild(i);
        ASSERT_NE(copy, nullptr);
        EXPECT_EQ(copy->GetClassName(), c.className);
        const ConfItem* sourceType = source->FindItem("Type=");
        const ConfItem* copyType = copy->FindItem("Type=");
        // Either both objects have a Type= item or neither has. After this, testing sourceType
        // alone is enough before both pointers are used.
        ASSERT_EQ(sourceType == nullptr, copyType == nullptr);
        if (sourceType) {
            EXPECT_EQ(copyType->GetValue(), sourceType->GetValue());
        }
    }
}

// The page of an object comes from its kind's row; an object whose class name
// claims the kind but whose type is another gets the plain page.
TEST_F(KindRowTest, APageComesFromItsKindsRow) {
    SceneObj_cls* sky = Find(gSceneObjCtrl->NewObject("TestSky", ""));
    ASSERT_NE(sky, nullptr);
    std::unique_ptr<ObjectPage> page = ObjectPage::Create(*sky);
    EXPECT_NE(dynamic_cast<TestBoxPage*>(page.get()), nullptr);
    EXPECT_EQ(page->GetObject(), sky);

    SceneObj_cls impostor(nullptr);
    // This is a bare SceneObj_cls and not a TestBox. Only its name claims the kind, so handing it
    // to TestBoxPage, which takes a TestBox, would be wrong.
    impostor.SetClassName("TestSky_cls");
    std::unique_ptr<ObjectPage> plain = ObjectPage::Create(impostor);
    ASSERT_NE(plain, nullptr);
    const ObjectPage& made = *plain;
    // typeid compares the exact run-time type. A dynamic_cast to ObjectPage would not do, because
    // it succeeds for a derived page as well.
    EXPECT_TRUE(typeid(made) == typeid(ObjectPage));
}

// ---------------------------------------------------------------- panel kinds

TEST(PanelKindRows, EveryKindReadsItsRowAndInvalidKindsReadNothing) {
    std::set<wxString> keys;
    // The position of a row is the kind's number, so every lookup below must lead back to k.
    for (int k = 0; k < PanelKindCount; ++k) {
        SCOPED_TRACE(PanelKindRows[k].key);
        // This also catches a key used by two rows, since the search can return only one number
        // for it.
        EXPECT_EQ(FindPanelKind(PanelKindRows[k].key), k);
        EXPECT_EQ(PanelKindKey(k), PanelKindRows[k].key);
        EXPECT_EQ(PanelKindArtIds[k], PanelKindRows[k].artId);
        EXPECT_FALSE(PanelKindNames[k].empty());
        EXPECT_TRUE(keys.insert(PanelKindKeys[k]).second) << "keys are unique";
    }
    // Tries one below the first kind, one past the last and one further out. FindPanelKind returns
    // -1 when it finds nothing, so its result may be used as an index here without a check.
    for (int invalid : {-1, PanelKindCount, PanelKindCount + 5}) {
        SCOPED_TRACE(invalid);
        EXPECT_EQ(PanelKindKeys[invalid], "");
        EXPECT_EQ(PanelKindNames[invalid], "");
        EXPECT_EQ(PanelKindArtIds[invalid], "");
    }
    EXPECT_EQ(FindPanelKind(""), -1);
}

// ---------------------------------------------------------------- filters

class FilterCopyTest : public testutil::GlobalsFixture {
protected:
    void TearDown() override {
        // Filters made by a test are removed while the globals of the base fixture still exist.
        gFilterCtrl->Clear();
        GlobalsFixture::TearDown();
    }
};

// A page copy holds exactly the settings its filter declares, in the same
// order and with the filter's values; its extra plain values are not settings.
TEST_F(FilterCopyTest, PageCopiesHoldTheSettingsTheirFilterDeclares) {
    using Copy = std::unique_ptr<FilterBase_cls> (*)(FilterBase_cls&);
    struct Case {
        const char* className;
        const char* changedKey; // a setting changed before the copy is made ("" for none)
        const char* changedValue;
        // A plain function pointer, so the lambdas in the table cannot capture anything. Each one
        // casts to its own filter class with static_cast, which is not checked at run time:
        // className and the cast must name the same class.
        Copy copy;
        const char* extraKey; // a key of the copy alone ("" for none)
    } const cases[] = {
        {"Blur_cls", "Kernel=", "0",
         [](FilterBase_cls& f) -> std::unique_ptr<FilterBase_cls> {
             return std::make_unique<BlurBuffer_cls>(static_cast<Blur_cls&>(f));
         },
         ""},
        {"FocalBlur_cls", "Type=", "0",
         [](FilterBase_cls& f) -> std::unique_ptr<FilterBase_cls> {
             return std::make_unique<FocalBlurBuffer_cls>(static_cast<FocalBlur_cls&>(f));
         },
         ""},
        {"RemoveAlpha_cls", "BackgroundTile=", "1",
         [](FilterBase_cls& f) -> std::unique_ptr<FilterBase_cls> {
             return std::make_unique<RemoveAlphaBuffer_cls>(static_cast<RemoveAlpha_cls&>(f));
         },
         ""},
        {"Exposure_cls", "Validity=", "0",
         [](FilterBase_cls& f) -> std::unique_ptr<FilterBase_cls> {
             return std::make_unique<ExposureBuffer_cls>(static_cast<Exposure_cls&>(f));
         },
         ""},
        {"Legend_cls", "FormatTime=", "t=%.3f",
         [](FilterBase_cls& f) -> std::unique_ptr<FilterBase_cls> {
             return std::make_unique<LegendBuffer_cls>(static_cast<Legend_cls&>(f));
         },
         ""},
        {"Overlay_cls", "Fit=", "1",
         [](FilterBase_cls& f) -> std::unique_ptr<FilterBase_cls> {
             return std::make_unique<OverlayBuffer_cls>(static_cast<Overlay_cls&>(f));
         },
         ""},
        {"FilterDepth_cls", "Validity=", "0",
         [](FilterBase_cls& f) -> std::unique_ptr<FilterBase_cls> {
             return std::make_unique<FilterDepthBuffer_cls>(static_cast<FilterDepth_cls&>(f));
         },
         "DepthMax="},
        {"Glare_cls", "Number=", "7",
         [](FilterBase_cls& f) -> std::unique_ptr<FilterBase_cls> {
             return std::make_unique<GlareBuffer_cls>(static_cast<Glare_cls&>(f));
         },
         ""},
        {"SSAO_cls", "Radius=", "4",
         [](FilterBase_cls& f) -> std::unique_ptr<FilterBase_cls> {
             return std::make_unique<SSAOBuffer_cls>(static_cast<SSAO_cls&>(f));
         },
         ""},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.className);
        // Cuts the ending from the class name to get the filter's name: FilterDepth_cls gives
        // FilterDepth.
        const wxString name = wxString(c.className).BeforeLast('_');
        ASSERT_TRUE(gFilterCtrl->NewFilter(c.className, name));
        auto* filter = static_cast<FilterBase_cls*>(gFilterCtrl->FindByName(name));
        ASSERT_NE(filter, nullptr);
        ConfItem* changed = filter->FindItem(c.changedKey);
        ASSERT_NE(changed, nullptr);
        // Set before the copy is made. A copy that kept its own defaults could otherwise pass
        // unnoticed; for Glare_cls it must show 7 for Number=.
        changed->SetValue(c.changedValue);

        std::unique_ptr<FilterBase_cls> copy = c.copy(*filter);
        wxArrayString copyKeys = copy->GetKeys();
        // Tests the first character, so a row without an extra key skips this. FilterDepth_cls is
        // the row that has one: DepthMax= must be present in the copy and is then taken out,
        // because the comparison below allows no additional key.
        if (*c.extraKey) {
            ASSERT_NE(copyKeys.Index(c.extraKey), wxNOT_FOUND);
            copyKeys.Remove(c.extraKey);
        }
        // Comparing the arrays checks the number of keys and their order as well as the names.
        EXPECT_EQ(copyKeys, filter->GetKeys());
        for (const wxString& key : filter->GetKeys())
            EXPECT_EQ(copy->FindItem(key)->GetValue(), filter->FindItem(key)->GetValue()) << key;
        // Compares with the table's own text. The loop above only shows that filter and copy
        // agree, which would also hold if both had lost the change.
        EXPECT_EQ(copy->FindItem(c.changedKey)->GetValue(), c.changedValue);
    }
}

} // namespace
