// Object names in the scene: look-ups by name through every change of the
// tree, unique names for new objects, and a rename that carries the settings
// that name the object.
#include <memory>
#include <vector>

#include <gtest/gtest.h>

#include "common/globalsfixture.h"
#include "core/clsconfitem.h"
#include "core/clsundohistory.h"
#include "fileio/clsprojectreader.h"
#include "filter/clsfilterctrl.h"
#include "param/clsattribute.h"
#include "sceneobj/clssceneobj.h"
#include "sceneobj/clssceneobjctrl.h"

namespace {

class SceneNamesTest : public testutil::GlobalsFixture {
protected:
    void SetUp() override {
        GlobalsFixture::SetUp();
        gSceneObjCtrl->Clear();
        gFilterCtrl->Clear();
        gUndoHistory->Clear();
    }
    void TearDown() override {
        gSceneObjCtrl->Clear();
        gFilterCtrl->Clear();
        GlobalsFixture::TearDown();
    }
    static void Run(const wxString& text) { ProjectReader_cls::ParseText(text); }
    static SceneObj_cls* Find(const wxString& name) { return gSceneObjCtrl->mRoot.FindByName(name); }
    // The object of that name found by walking the whole tree, as the
    // look-up is defined: children before their parent, first match.
    static SceneObj_cls* Walk(const wxString& name) {
        std::vector<SceneObj_cls*> all;
        gSceneObjCtrl->mRoot.Flatten(all);
        for (SceneObj_cls* o : all)
            if (o->GetName() == name) return o;
        return nullptr;
    }
    static wxString Value(const wxString& object, const wxString& attribute, const char* key) {
        SceneObj_cls* o = Find(object);
        if (!o) return "<no object>";
        ConfItem* item = nullptr;
        if (attribute.empty()) {
            item = o->FindItem(key);
        } else {
            Attribute_cls* a = o->FindAttributeByName(attribute, 0);
            if (!a)
                for (int i = 0; i < o->GetDataProcCount() && !a; ++i)
                    if (o->GetDataProcAt(i)->GetName() == attribute) a = o->GetDataProcAt(i);
            item = a ? a->FindItem(key) : nullptr;
        }
        return item ? item->GetValue() : wxString("<no item>");
    }
};

// Every change of the tree and of names, each followed by the names that
// must (and must no longer) be found, compared with a walk of the tree.
TEST_F(SceneNamesTest, LookUpsFollowEveryChangeOfTheTree) {
    struct Step {
        const char* what;
        const char* text;
        std::vector<const char*> present;
        std::vector<const char*> absent;
    };
    const Step steps[] = {
        {"made",
         "SceneObjCtrl::New::Primitive_cls::Box::A\nSceneObjCtrl::New::Primitive_cls::Box::B\n"
         "SceneObjCtrl::New::Primitive_cls::Box::C",
         {"A", "B", "C"},
         {"D"}},
        {"a child", "SceneObjCtrl::SetToChild::C::To::B", {"A", "B", "C"}, {}},
        {"a grandchild", "SceneObjCtrl::SetToChild::B::To::A", {"A", "B", "C"}, {}},
        {"a child renamed", "SceneObjCtrl::Rename::C::To::D", {"A", "B", "D"}, {"C"}},
        {"a parent renamed", "SceneObjCtrl::Rename::A::To::E", {"E", "B", "D"}, {"A"}},
        {"moved out to the top", "SceneObjCtrl::Move::B::To::ROOT::0", {"E", "B", "D"}, {}},
        {"a parent deleted, its child stays", "SceneObjCtrl::Delete::B", {"E", "D"}, {"B"}},
        {"a name freed is taken again", "SceneObjCtrl::New::Primitive_cls::Box::B", {"E", "B", "D"}, {}},
        {"two of one name", "SceneObjCtrl::New::Primitive_cls::Box::B", {"E", "B", "D"}, {}},
        {"one of the two renamed", "SceneObjCtrl::Rename::B::To::F", {"E", "B", "D", "F"}, {}},
        {"the other deleted", "SceneObjCtrl::Delete::B", {"E", "D", "F"}, {"B"}},
        {"properties of a renamed object reach it",
         "SceneObjCtrl::ReadProperties::F\nConfItemList::Begin::SceneObj::F\nVisible=0\nConfItemList::End\n"
         "ReadProperties::End",
         {"E", "D", "F"},
         {}},
    };
    for (const Step& s : steps) {
        SCOPED_TRACE(s.what);
        Run(s.text);
        for (const char* name : s.present) {
            EXPECT_NE(Find(name), nullptr) << name;
            EXPECT_EQ(Find(name), Walk(name)) << name;
            EXPECT_TRUE(gSceneObjCtrl->mRoot.IsNameUsed(name, nullptr)) << name;
        }
        for (const char* name : s.absent) {
            EXPECT_EQ(Find(name), nullptr) << name;
            EXPECT_FALSE(gSceneObjCtrl->mRoot.IsNameUsed(name, nullptr)) << name;
        }
    }
    EXPECT_EQ(Value("F", "", "Visible="), "0");
    // Clearing the scene leaves no name behind.
    gSceneObjCtrl->Clear();
    for (const char* name : {"B", "D", "E", "F"})
        EXPECT_EQ(Find(name), nullptr) << name;
}

// New objects take the first free name of their numbered chain, also when
// names before the last one handed out were freed meanwhile.
TEST_F(SceneNamesTest, NewObjectsTakeTheFirstFreeName) {
    for (int i = 0; i < 4; ++i)
        gSceneObjCtrl->NewPrimitive(1, "");
    EXPECT_NE(Find("Box"), nullptr);
    EXPECT_NE(Find("Box.003"), nullptr);
    struct Case {
        const char* what;
        const char* text;
        const char* next;
    };
    const Case cases[] = {
        {"nothing freed", "", "Box.004"},
        {"one freed by a delete", "SceneObjCtrl::Delete::Box.001", "Box.001"},
        {"one freed by a rename", "SceneObjCtrl::Rename::Box.002::To::Crate", "Box.002"},
        {"the first freed", "SceneObjCtrl::Delete::Box", "Box"},
        {"nothing freed again", "", "Box.005"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        Run(c.text);
        EXPECT_EQ(gSceneObjCtrl->NewPrimitive(1, ""), c.next);
    }
    // An undo takes the last one away and frees its name.
    gUndoHistory->Undo();
    EXPECT_EQ(gSceneObjCtrl->NewPrimitive(1, ""), "Box.005");
}

// A rename carries every setting that names the object in the same undo
// step; undo puts back the name and the settings, redo renames them again.
TEST_F(SceneNamesTest, RenameCarriesTheSettingsThatNameTheObject) {
    Run("SceneObjCtrl::New::VolumeBox_cls::ANY::VolumeBox\n"
        "SceneObjCtrl::New::VolumeBox_cls::ANY::Outer\n"
        "SceneObjCtrl::New::Isosurface_cls::ANY::Iso\n"
        "SceneObjCtrl::New::Particle_cls::ANY::Stars\n"
        "SceneObjCtrl::New::Camera_cls::ANY::Cam\n"
        "SceneObjCtrl::Obj::Iso::ConfItemList::Begin::SceneObj::Iso\nVolumeLink=VolumeBox\nConfItemList::"
        "End\n"
        "SceneObjCtrl::Obj::Outer::New::Modifier::NestedVolume_cls::Nest\n"
        "SceneObjCtrl::Obj::Outer::ConfItemList::Begin::SceneObj::Outer::Nest\nTarget=VolumeBox\n"
        "ConfItemList::End\n"
        "SceneObjCtrl::Obj::Outer::New::DataProc::VolumeBoolean_cls::Cut\n"
        "SceneObjCtrl::Obj::Outer::ConfItemList::Begin::SceneObj::Outer::Cut\nBooleanObject=VolumeBox\n"
        "ConfItemList::End\n"
        "SceneObjCtrl::Obj::Stars::New::Modifier::Tracking_cls::Track\n"
        "SceneObjCtrl::Obj::Stars::ConfItemList::Begin::SceneObj::Stars::Track\nTarget=VolumeBox\n"
        "ConfItemList::End\n"
        "SceneObjCtrl::Obj::Stars::ConfItemList::Begin::SceneObj::Stars\nSortObject=VolumeBox\n"
        "ConfItemList::End\n");
    SceneObj_cls* cam = Find("Cam");
    ASSERT_NE(cam, nullptr);
    Attribute_cls* focal = nullptr;
    for (int i = 0; i < cam->GetAttributeCount() && !focal; ++i)
        if (cam->GetAttributeAt(i)->FindItem("BlurFocusObj=")) focal = cam->GetAttributeAt(i);
    ASSERT_NE(focal, nullptr);
    focal->FindItem("BlurFocusObj=")->SetValue("VolumeBox");
    ASSERT_TRUE(gFilterCtrl->NewFilter("Legend_cls", "Legend"));
    gFilterCtrl->FindByName("Legend")->FindItem("Target=")->SetValue("VolumeBox");
    // A name that merely begins like the renamed one is no link to it: a
    // second nested volume names an object called so.
    Run("SceneObjCtrl::New::VolumeBox_cls::ANY::VolumeBoxes\n"
        "SceneObjCtrl::Obj::Outer::New::Modifier::NestedVolume_cls::Other\n"
        "SceneObjCtrl::Obj::Outer::ConfItemList::Begin::SceneObj::Outer::Other\nTarget=VolumeBoxes\n"
        "ConfItemList::End");

    struct Link {
        const char* what;
        const char* object;
        const char* attribute;
        const char* key;
    };
    const Link links[] = {
        {"isosurface link", "Iso", "", "VolumeLink="},
        {"nested volume", "Outer", "Nest", "Target="},
        {"volume boolean", "Outer", "Cut", "BooleanObject="},
        {"tracking target", "Stars", "Track", "Target="},
        {"sort object", "Stars", "", "SortObject="},
    };
    auto expectAll = [&](const char* name) {
        for (const Link& l : links)
            EXPECT_EQ(Value(l.object, l.attribute, l.key), name) << l.what;
        EXPECT_EQ(focal->FindItem("BlurFocusObj=")->GetValue(), name) << "camera focus";
        EXPECT_EQ(gFilterCtrl->FindByName("Legend")->FindItem("Target=")->GetValue(), name) << "legend";
        EXPECT_EQ(Value("Outer", "Other", "Target="), "VolumeBoxes") << "link to a longer name";
    };
    for (const Link& l : links)
        ASSERT_EQ(Value(l.object, l.attribute, l.key), "VolumeBox") << l.what;
    ASSERT_EQ(Value("Outer", "Other", "Target="), "VolumeBoxes");

    gUndoHistory->Clear();
    gSceneObjCtrl->RenameObject("VolumeBox", "Density");
    ASSERT_NE(Find("Density"), nullptr);
    expectAll("Density");

    gUndoHistory->Undo();
    EXPECT_EQ(gUndoHistory->GetCursor(), 0) << "one undo step";
    ASSERT_NE(Find("VolumeBox"), nullptr);
    EXPECT_EQ(Find("Density"), nullptr);
    expectAll("VolumeBox");

    gUndoHistory->Redo();
    expectAll("Density");
}

// Settings that hold "None" mean no link, even when an object bears that name.
TEST_F(SceneNamesTest, RenamingAnObjectCalledNoneLeavesUnsetLinksUnset) {
    Run("SceneObjCtrl::New::VolumeBox_cls::ANY::None\nSceneObjCtrl::New::Isosurface_cls::ANY::Iso");
    ASSERT_EQ(Value("Iso", "", "VolumeLink="), "None");
    gSceneObjCtrl->RenameObject("None", "Density");
    EXPECT_EQ(Value("Iso", "", "VolumeLink="), "None");
}

} // namespace
