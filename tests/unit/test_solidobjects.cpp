// Solid scene objects without GL: the primitive's inside test, material
// links, text label parsing, text files, and every setting and material of
// lights, primitives, texts and grids through a project write and read.
#include <fstream>
#include <memory>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "common/wxstringprint.h"
#include "common/globalsfixture.h"
#include "common/logcapture.h"
#include "common/tempdir.h"
#include "core/clsundohistory.h"
#include "fileio/clsprojectreader.h"
#include "fileio/clsprojectwriter.h"
#include "param/clsparam.h"
#include "param/clsparamgroup.h"
#include "sceneobj/clssceneobjctrl.h"
#include "sceneobj/clstextdatactrl.h"
#include "sceneobj/object/clscustomgrid.h"
#include "sceneobj/object/clslightsource.h"
#include "sceneobj/object/clsmaterial.h"
#include "sceneobj/object/clsmaterialcustomgrid.h"
#include "sceneobj/object/clsmateriallight.h"
#include "sceneobj/object/clsprimitive.h"
#include "sceneobj/object/clstextobj.h"
#include "sceneobj/object/clstextprop.h"

namespace {

// Starts each test from an empty scene. The scene objects, the text data and the undo history are
// program-wide, so what one test leaves in them would be met by the next. The base SetUp runs
// first, before the three pointers are used.
class SolidObjectsTest : public testutil::GlobalsFixture {
protected:
    void SetUp() override {
        GlobalsFixture::SetUp();
        gSceneObjCtrl->Clear();
        gTextDataCtrl->Clear();
        gUndoHistory->Clear();
    }
    // Hands the object over to the scene root and returns a plain pointer to it. The root owns it
    // from then on, so the pointer holds until the object is deleted or the scene is cleared.
    template <class T> T* Add(std::unique_ptr<T> object) {
        return gSceneObjCtrl->mRoot.AppendChild(std::move(object));
    }
    // The constructor gets the same root that Add appends the object to, so the parent the object
    // is told of and the one that holds it agree.
    Primitive_cls* AddPrimitive(const wxString& type, const wxString& name) {
        return Add(std::make_unique<Primitive_cls>(&gSceneObjCtrl->mRoot, type, name));
    }
    // The group's first key (the value at every time while it is the only key).
    static void Key(Attribute_cls& a, const wxString& group, int dim, double v) {
        // Changes one component and writes the others back as they were read, because
        // SetInitialValues takes all four at once. Evaluate may give fewer than four values, so
        // the rest is filled with 0 before dim indexes the vector. dim must be 0 to 3 and the
        // group must exist, since neither is checked here.
        ParamGroup* g = a.FindParamGroup(group);
        std::vector<double> values = g->Evaluate(0, false);
        values.resize(4, 0.0);
        values[static_cast<size_t>(dim)] = v;
        g->SetInitialValues(values[0], values[1], values[2], values[3]);
    }
};

TEST(PrimitiveShapeTest, ContainsAnswersEachTypeBoundsIncluded) {
    // Box, ball, cone and cylinder reach from -1 to 1. The cone's radius shrinks from 1 at z = -1
    // to 0 at z = 1, so at z = 0 it is 0.5 and its square 0.25: x = 0.5 gives 0.25 and is inside,
    // x = 0.6 gives 0.36 and is outside. For ball and cylinder the point 0.8, 0.8 gives 0.64 +
    // 0.64 = 1.28, which is above 1.
    struct Case {
        const char* type;
        float x, y, z;
        bool inside;
    } const cases[] = {
        {"Box", 1, 1, 1, true},             // corner
        {"Box", -1, 0, 0.5f, true},         // face
        {"Box", 1.0001f, 0, 0, false},      // just outside a face
        {"Sphere", 1, 0, 0, true},          // on the surface
        {"Sphere", 0.8f, 0.8f, 0, false},   // inside the box, outside the ball
        {"Plane", 5, -7, 0, true},          // on the plane, far off the quad
        {"Plane", 0, 0, 0.001f, false},     // just above
        {"Plane", 0, 0, -100, true},        // the whole half-space below
        {"Cone", 0.5f, 0, 0, true},         // radius limit 0.25 at z = 0
        {"Cone", 0, 0, 1, true},            // apex
        {"Cone", 0.6f, 0, 0, false},        // outside the slant
        {"Cone", 0, 0, -1.01f, false},      // below the base
        {"Cone", 1, 0, -1, true},           // rim of the base
        {"Cylinder", 1, 0, 1, true},        // rim of the top
        {"Cylinder", 0, 0, 1.01f, false},   // above the top
        {"Cylinder", 0.8f, 0.8f, 0, false}, // outside the mantle
        {"Empty", 100, -100, 100, true},    // everything
    };
    for (const Case& c : cases) {
        Primitive_cls p(nullptr, c.type, "P");
        EXPECT_EQ(p.Contains(c.x, c.y, c.z), c.inside) << c.type << " " << c.x << " " << c.y << " " << c.z;
    }
    // The point (50, 50, 50) lies outside the bounded shapes and above the plane, so a true answer
    // cannot come from the box this object was made as.
    Primitive_cls odd(nullptr, "Box", "Odd");
    odd.mType.SetValue("9"); // unknown types count as everywhere
    EXPECT_TRUE(odd.Contains(50, 50, 50));
}

// Colours are read at the scene's current time, so the program-wide objects exist.
class PrimitiveMaterialTest : public testutil::GlobalsFixture {};

TEST_F(PrimitiveMaterialTest, TypeNamesAndNewMaterialDefaults) {
    // Names are matched with their case, and an unknown name gives -1. The same index is what
    // mType holds as text, so "Sphere" is stored as "2".
    EXPECT_EQ(Primitive_cls::TypeIndexOf("Cone"), 4);
    EXPECT_EQ(Primitive_cls::TypeIndexOf("cone"), -1);
    Primitive_cls sphere(nullptr, "Sphere", "Ball");
    EXPECT_EQ(sphere.mType.mValue, "2");
    Material_cls& m = sphere.GetSurfaceMaterial();
    // The list name carries the object's name. Project files open a list by this name, so it has
    // to differ from object to object.
    EXPECT_EQ(m.GetListName(), "SceneObj::Ball::Material");
    EXPECT_FLOAT_EQ(m.GetColour("Ambient")[0], 0.2f);
    EXPECT_FLOAT_EQ(m.GetColour("Diffuse")[1], 0.8f);
    EXPECT_FLOAT_EQ(m.GetColour("Specular")[2], 0.2f);
    EXPECT_FLOAT_EQ(m.GetColour("Anything")[0], 0.2f); // any other name is the ambient colour
    EXPECT_FLOAT_EQ(m.GetShininess(), 32);
    EXPECT_FLOAT_EQ(m.GetAlpha(), 1);
    EXPECT_EQ(m.mShaderType.mValue, "2");
    EXPECT_EQ(m.mOption.mCullBack.mValue, "1");
    // Option keys, then texture keys, then the material's own, and the
    // option part's sixth item last.
    wxString block;
    // The qualified name calls the container's own WriteBlock without virtual dispatch, so the
    // order checked is that of the settings list itself.
    m.ConfListContainer_cls::WriteBlock(block);
    const char* order[] = {
        "Shy=",          "Additive=",        "CullBack=",      "DepthMask=",  "Wireframe=",
        "BlendType=",    "TexturePath=",     "TextureOffset=", "TextureUse=", "TextureSequence=",
        "Mapping=",      "TexFilter=",       "TexWrap=",       "Link=",       "LinkedVolume=",
        "ShaderType=",   "ShaderDissolve=",  "ShaderFlat=",    "VolumeTrim=", "ToonThreshold=",
        "ToonBoldness=", "IgnoreAlphaForCR="};
    size_t at = 0;
    for (const char* key : order) {
        // Each search starts behind the previous hit, so the keys must come in the order of the
        // table, though other lines may stand between them. The leading line break ties a key to
        // the start of its line. A missing key has to end the test, because npos + 1 wraps to 0
        // and the next search would start from the top again.
        const size_t found = block.find(wxString("\n") + key, at);
        ASSERT_NE(found, wxString::npos) << key;
        at = found + 1;
    }
}

TEST_F(SolidObjectsTest, LinkedMaterialFollowsChainsAndFallsBackToItself) {
    Primitive_cls* a = AddPrimitive("Box", "A");
    Primitive_cls* b = AddPrimitive("Box", "B");
    Primitive_cls* x = AddPrimitive("Box", "X");
    Primitive_cls* c = AddPrimitive("Box", "C");
    Add(std::make_unique<LightSource_cls>(&gSceneObjCtrl->mRoot, "PointLight", "Lamp"));
    // The classes whose material may be linked to, joined by "::". The lamp can be found by name,
    // but LightSource_cls is not in this list, so a link to it counts as no link.
    const wxString accepted = "Primitive_cls::MeshObj_cls::HeightField_cls::Isosurface_cls";
    Material_cls* ma = &a->GetSurfaceMaterial();
    Material_cls* mb = &b->GetSurfaceMaterial();
    Material_cls* mc = &c->GetSurfaceMaterial();
    struct Case {
        const char* what;
        Material_cls* material;
        const char* link;
        Material_cls* expected;
    } const cases[] = {
        {"default None", mc, "None", mc},
        {"no such object", mc, "Gone", mc},
        {"class not accepted", mc, "Lamp", mc},
        {"plain link", mc, "A", ma},
    };
    // The cases write to the same mLink one after another, and the last leaves C linked to A. The
    // query after the loop needs that: A is a Primitive_cls, which "VolumeBox_cls" does not
    // accept, so C falls back to itself.
    for (const Case& k : cases) {
        k.material->mLink.SetValue(k.link);
        EXPECT_EQ(k.material->GetLinkedMaterial(accepted), k.expected) << k.what;
    }
    EXPECT_EQ(mc->GetLinkedMaterial("VolumeBox_cls"), mc); // the caller's classes decide
    // A cycle: each of the two resolves to itself, a third follows into it.
    ma->mLink.SetValue("B");
    // Now A leads to B and B back to A, so a search that simply followed links would not end. X
    // asks for A and gets A's material, the same answer that A gives for itself.
    mb->mLink.SetValue("A");
    x->GetSurfaceMaterial().mLink.SetValue("A");
    EXPECT_EQ(ma->GetLinkedMaterial(accepted), ma);
    EXPECT_EQ(mb->GetLinkedMaterial(accepted), mb);
    EXPECT_EQ(x->GetSurfaceMaterial().GetLinkedMaterial(accepted), ma);
    // The linked object renamed: the link follows it.
    mc->mLink.SetValue("B");
    // A and B still link to each other, so by the cycle rule above B resolves to itself and a link
    // to B ends there.
    EXPECT_EQ(mc->GetLinkedMaterial(accepted), mb);
    gSceneObjCtrl->RenameObject("B", "B2");
    EXPECT_EQ(mc->mLink.GetValue(), "B2");
    EXPECT_EQ(mc->GetLinkedMaterial(accepted), mb);
    // The linked object deleted: the material's own settings hold.
    mc->mLink.SetValue("A");
    // DeleteSelected works on the selection, so A is selected by name first. What C's link setting
    // holds afterwards is not checked, just that the query gives C's own material. The pointers a
    // and ma are not used from here on.
    gSceneObjCtrl->SelectObject("A", false, true, false);
    gSceneObjCtrl->DeleteSelected();
    EXPECT_EQ(mc->GetLinkedMaterial(accepted), mc);
}

TEST(TextItemTest, ParseItemsKeepsLabelsDropsCommentsCutsAtBar) {
    struct Case {
        const char* text;
        std::vector<std::string> items;
    } const cases[] = {
        {"one\ntwo\n", {"one", "two"}},  // the final line break adds no item
        {"// note\nlabel\n", {"label"}}, // a comment-only line gives none
        {"text // note", {"text "}},     // the blank before a comment stays
        {"speed | 1 2 3", {"speed"}},    // the label before the bar, trimmed
        {"a\n\nb", {"a", "", "b"}},      // an empty line keeps the numbering
        {"", {}},
    };
    for (const Case& c : cases) {
        // A new object for each case keeps the parses apart, as ParseItems takes account of the
        // text it was given last. The count is asserted before the loop so that GetItem is not
        // asked for an item that does not exist.
        TextItemCtrl_cls items;
        items.ParseItems(wxString::FromUTF8(c.text));
        ASSERT_EQ(items.GetItemCount(), static_cast<int>(c.items.size())) << c.text;
        for (size_t i = 0; i < c.items.size(); ++i)
            EXPECT_EQ(items.GetItem(static_cast<int>(i)).text.utf8_string(), c.items[i]) << c.text;
    }
}

TEST(TextItemTest, ATextOfManyLinesKeepsTheFirstLabelsAndSaysSoOnce) {
    // Comment-only lines make no label and do not count.
    wxString text = "// heading\n";
    // Line i holds the number i, so an item's text tells which line it came from. With the heading
    // skipped, item 0 reads "0" and the last one kept, item 255, reads "255"; had the heading
    // counted, both would be off by one.
    for (int i = 0; i < 60000; ++i)
        text << i << "\n";
    // The capture lives to the end of the test, so its counts add up: 1 after the first parse,
    // still 1 after the same text, 2 after the changed text, and still 2 after a text of exactly
    // 256 lines.
    testutil::LogCapture log;
    TextItemCtrl_cls items;
    items.ParseItems(text);
    ASSERT_EQ(items.GetItemCount(), static_cast<int>(TextItemCtrl_cls::kMaxLines));
    EXPECT_EQ(items.GetItem(0).text, "0");
    EXPECT_EQ(items.GetItem(255).text, "255");
    EXPECT_EQ(log.Count("more than 256 lines: only the first 256 are shown"), 1);
    // The same text parsed again (a build tried again before GL is ready)
    // says nothing new; another text does.
    items.ParseItems(text);
    EXPECT_EQ(items.GetItemCount(), 256);
    EXPECT_EQ(log.Count("more than 256 lines"), 1);
    items.ParseItems(text + "x\n");
    EXPECT_EQ(log.Count("more than 256 lines"), 2);
    // Exactly the cap is no cut.
    wxString full;
    for (int i = 0; i < 256; ++i)
        full << "l\n";
    TextItemCtrl_cls exact;
    exact.ParseItems(full);
    EXPECT_EQ(exact.GetItemCount(), 256);
    EXPECT_EQ(log.Count("more than 256 lines"), 2);
}

TEST_F(SolidObjectsTest, TextFromFileIsJoinedCachedAndRefusedWhenNotText) {
    testutil::TempDir dir;
    TextObj_cls* text = Add(std::make_unique<TextObj_cls>(&gSceneObjCtrl->mRoot, "Label"));
    TextProp_cls& prop = text->GetTextProp();
    EXPECT_EQ(prop.GetListName(), "SceneObj::Label::TextProp");
    // The setting mScale and the parameter group "Scale" are two separate values with defaults of
    // their own, 0.2 and 0.1.
    EXPECT_EQ(prop.mScale.mValue, "0.2");
    EXPECT_DOUBLE_EQ(prop.FindParamGroup("Scale")->Evaluate(0, true)[0], 0.1);
    EXPECT_EQ(prop.mFontDesc.mValue, "Sans 24");
    // With mExternal on, ChooseText takes its text from the file at mPath instead of mText. The
    // end of the test switches it back.
    prop.mExternal.SetValue("1");

    const std::string crlf = dir.Path("time.txt");
    // Binary mode keeps the CR LF pairs as written, and the temporary stream closes the file at
    // the end of the statement, before anything reads it. Line breaks are dropped with nothing put
    // in their place, so "t = 1.5" and "step 30" join to "t = 1.5step 30".
    std::ofstream(crlf, std::ios::binary) << "t = 1.5\r\nstep 30\r\n";
    prop.mPath.SetValue(wxString::FromUTF8(crlf));
    wxString shown;
    ASSERT_TRUE(text->ChooseText(shown));
    EXPECT_EQ(shown, "t = 1.5step 30");
    // The same path keeps its text even after the file is gone.
    std::remove(crlf.c_str());
    ASSERT_TRUE(text->ChooseText(shown));
    EXPECT_EQ(shown, "t = 1.5step 30");
    // A new path that cannot be read shows nothing, silently retried.
    prop.mPath.SetValue(wxString::FromUTF8(dir.Path("missing.txt")));
    EXPECT_FALSE(text->ChooseText(shown));

    // The explicit length 8 keeps the zero bytes of the binary sample; without it the string would
    // end at the first of them. The large sample is a single byte over kMaxFileBytes.
    struct Case {
        const char* what;
        std::string bytes;
        const char* message;
    } const refused[] = {
        {"binary", std::string("PK\x03\x04\0\0\x14\0", 8), "not a text file"},
        {"too large", std::string(TextObj_cls::kMaxFileBytes + 1, 'a'), "too large"},
    };
    for (const Case& c : refused) {
        const std::string path = dir.Path(std::string(c.what) + ".txt");
        std::ofstream(path, std::ios::binary) << c.bytes;
        prop.mPath.SetValue(wxString::FromUTF8(path));
        // A capture per case starts its count at 0. ChooseText is asked twice for the same path,
        // as two draws would, and a single message shows that the refusal is remembered.
        testutil::LogCapture log;
        EXPECT_FALSE(text->ChooseText(shown)) << c.what;
        EXPECT_FALSE(text->ChooseText(shown)) << c.what;
        EXPECT_EQ(log.Count(c.message), 1) << c.what; // once, not at every draw
    }
    // The refused path is still set, but with mExternal off it plays no part and the default of
    // mText is shown.
    prop.mExternal.SetValue("0");
    ASSERT_TRUE(text->ChooseText(shown));
    EXPECT_EQ(shown, "Text");
}

// A scene with every solid kind, its settings and materials changed from
// their defaults.
class SolidProjectTest : public SolidObjectsTest {
protected:
    void BuildScene() {
        // The values differ from the defaults on purpose: a setting lost on its way through the
        // file would otherwise come back right by itself. The round-trip test looks for many of
        // these names and numbers again, so a change here needs the same change there.
        Primitive_cls* box = AddPrimitive("Box", "Crate");
        box->mSphereDepth.SetValue("3");
        box->mCastShadow.SetValue("0");
        Material_cls& m = box->GetSurfaceMaterial();
        m.mTexture.mTexturePath.SetValue("/data/wood_%04d.png");
        m.mTexture.mTexWrap.SetValue("2");
        m.mOption.mWireframe.SetValue("1");
        m.mShaderType.SetValue("0");
        m.mToonThreshold.SetValue("0.35");
        m.mOption.mIgnoreAlphaForCR.SetValue("1");
        Key(m, "Diffuse", 0, 0.75);
        Key(m, "Alpha", 0, 0.5);
        // The link is held as a name, so it must match the box added above. The project text then
        // contains it as "Link=Crate".
        AddPrimitive("Sphere", "Ball")->GetSurfaceMaterial().mLink.SetValue("Crate");

        auto* spot = Add(std::make_unique<LightSource_cls>(&gSceneObjCtrl->mRoot, "SpotLight", "Spot"));
        spot->mFadeType.SetValue("2");
        spot->mCubicMap.SetValue("0");
        spot->mFadeDistance.SetValue("4");
        spot->mSpotAngle.SetValue("20");
        spot->mSpotExponent.SetValue("8");
        spot->mSoftSize.SetValue("0.5");
        // SpotParam belongs to the light's material and is separate from the plain setting
        // mSpotAngle, although both get 20. The round-trip test finds one as the line
        // "SpotAngle=20" and the other by evaluating the group.
        Key(*spot->mMaterial, "SpotParam", 0, 20);
        Key(*spot->mMaterial, "Diffuse", 2, 0.5);

        auto* text = Add(std::make_unique<TextObj_cls>(&gSceneObjCtrl->mRoot, "Title"));
        text->GetTextProp().mText.SetValue("first line\nsecond line");
        text->GetTextProp().mTracking.SetValue("1");
        text->mDepthTest.SetValue("0");
        Key(text->GetTextProp(), "Scale", 0, 0.3);
        text->GetSurfaceMaterial().mOption.mAdditive.SetValue("1");

        // Two grids with different numbers, so that lists swapped or merged between them show up:
        // Floor gets type 6, 8 cells in mGridNum and a second Emission component of 0.25, Wall
        // gets 1, 4 and 0.75.
        for (const char* name : {"Floor", "Wall"}) {
            auto* grid = Add(std::make_unique<CustomGrid_cls>(&gSceneObjCtrl->mRoot, name));
            grid->mGridType.SetValue(name[0] == 'F' ? "6" : "1");
            grid->mGridNum.SetValue(name[0] == 'F' ? "8" : "4");
            grid->mGridAxis.SetValue("1");
            grid->mFontDesc.SetValue("Serif 12");
            Key(grid->GetGridMaterial(), "Emission", 1, name[0] == 'F' ? 0.25 : 0.75);
        }
    }
};

TEST_F(SolidProjectTest, EverySettingAndMaterialSurvivesWriteClearRead) {
    BuildScene();
    // This text is read into an emptied scene and written again. Equal texts show that reading
    // lost nothing that was written, but a setting missing from both would still pass, which is
    // why single lines are looked for as well.
    const wxString first = BuildProjectText();
    for (const char* line :
         {"FadeType=2\n", "CubicMap=0\n", "FadeDistance=4\n", "SpotAngle=20\n", "SpotExponent=8\n",
          "SoftSize=0.5\n", "ConfItemList::Begin::SceneObj::Floor::Material\n",
          "ConfItemList::Begin::SceneObj::Wall::Material\n",
          "ConfItemList::Begin::SceneObj::Spot::Property\n",
          "ConfItemList::Begin::SceneObj::Title::TextProp\n", "ReadMaterial::Begin\n", "Link=Crate\n",
          "TexWrap=2\n", "IgnoreAlphaForCR=1\n"})
        EXPECT_NE(first.Find(line), wxNOT_FOUND) << line;
    EXPECT_EQ(first.Find("SceneObj::NONE::"), wxNOT_FOUND);

    gSceneObjCtrl->Clear();
    // Objects left over from the first scene would be written again into the second text and could
    // hide a failed read.
    ASSERT_EQ(gSceneObjCtrl->mRoot.GetChildCount(), 0);
    ProjectReader_cls::ParseText(first);
    const wxString second = BuildProjectText();
    EXPECT_TRUE(second == first);

    // The objects are looked up anew, since pointers from before Clear no longer hold. static_cast
    // checks nothing, so these casts rest on the classes that BuildScene gave to the names.
    auto* spot = static_cast<LightSource_cls*>(gSceneObjCtrl->mRoot.FindByName("Spot"));
    ASSERT_NE(spot, nullptr);
    EXPECT_EQ(spot->mFadeType.mValue, "2");
    EXPECT_EQ(spot->mSoftSize.mValue, "0.5");
    EXPECT_DOUBLE_EQ(spot->mMaterial->FindParamGroup("SpotParam")->Evaluate(0, true)[0], 20);
    auto* crate = static_cast<Primitive_cls*>(gSceneObjCtrl->mRoot.FindByName("Crate"));
    ASSERT_NE(crate, nullptr);
    // Time 0.5 is not the time of the first key. With a single key the value holds at every time,
    // so the 0.75 written by Key must come back here too.
    EXPECT_DOUBLE_EQ(crate->GetSurfaceMaterial().FindParamGroup("Diffuse")->Evaluate(0.5, true)[0], 0.75);
    EXPECT_DOUBLE_EQ(crate->GetSurfaceMaterial().GetAlpha(), 0.5);
    auto* floor = static_cast<CustomGrid_cls*>(gSceneObjCtrl->mRoot.FindByName("Floor"));
    auto* wall = static_cast<CustomGrid_cls*>(gSceneObjCtrl->mRoot.FindByName("Wall"));
    ASSERT_TRUE(floor && wall);
    EXPECT_DOUBLE_EQ(floor->GetGridMaterial().FindParamGroup("Emission")->Evaluate(0, true)[1], 0.25);
    EXPECT_DOUBLE_EQ(wall->GetGridMaterial().FindParamGroup("Emission")->Evaluate(0, true)[1], 0.75);
}

TEST_F(SolidProjectTest, GridListsOfOlderFilesGoToTheGridThatReadsThem) {
    // Older files named every grid's material list after "NONE".
    wxString text;
    // Both lists carry the same name, so the name cannot tell the grids apart; the list must go to
    // the grid whose ReadProperties block is open. North gets DepthMask 0 and Additive 1, South
    // the reverse, so a list that reaches the wrong grid fails the checks.
    for (const char* grid : {"North", "South"}) {
        const bool north = grid[0] == 'N';
        text << "SceneObjCtrl::New::CustomGrid_cls::ANY::" << grid << "\n"
             << "SceneObjCtrl::ReadProperties::" << grid << "\n"
             << "ReadMaterial::Begin\n"
             << "ConfItemList::Begin::SceneObj::NONE::Material\n"
             << "DepthMask=" << (north ? "0" : "1") << "\n"
             << "Additive=" << (north ? "1" : "0") << "\n"
             << "ConfItemList::End\n"
             << "ReadMaterial::End\n"
             << "ReadProperties::End\n";
    }
    ProjectReader_cls::ParseText(text);
    auto* north = static_cast<CustomGrid_cls*>(gSceneObjCtrl->mRoot.FindByName("North"));
    auto* south = static_cast<CustomGrid_cls*>(gSceneObjCtrl->mRoot.FindByName("South"));
    ASSERT_TRUE(north && south);
    EXPECT_EQ(north->GetGridMaterial().mOption.mDepthMask.mValue, "0");
    EXPECT_EQ(north->GetGridMaterial().mOption.mAdditive.mValue, "1");
    EXPECT_EQ(south->GetGridMaterial().mOption.mDepthMask.mValue, "1");
    EXPECT_EQ(south->GetGridMaterial().mOption.mAdditive.mValue, "0");
    // Reading a list under the old name must leave the grid's own list name alone, as that is the
    // name the list is known by from now on.
    EXPECT_EQ(north->GetGridMaterial().GetListName(), "SceneObj::North::Material");
}

TEST_F(SolidProjectTest, MaterialSettingsReadAsBeforeAndTheirChangesUndo) {
    // A hand-written material block reads as it always did.
    const wxString text = "SceneObjCtrl::New::Primitive_cls::Box::Crate\n"
                          "SceneObjCtrl::New::Primitive_cls::Box::Barrel\n"
                          "SceneObjCtrl::ReadProperties::Crate\n"
                          "ReadMaterial::Begin\n"
                          "ConfItemList::Begin::SceneObj::Crate::Material\n"
                          "TexturePath=/data/wood.png\n"
                          "ShaderType=3\n"
                          "Link=Barrel\n"
                          "ConfItemList::End\n"
                          "ReadMaterial::End\n"
                          "ReadProperties::End\n";
    ProjectReader_cls::ParseText(text);
    auto* crate = static_cast<Primitive_cls*>(gSceneObjCtrl->mRoot.FindByName("Crate"));
    auto* barrel = static_cast<Primitive_cls*>(gSceneObjCtrl->mRoot.FindByName("Barrel"));
    ASSERT_TRUE(crate && barrel);
    Material_cls& m = crate->GetSurfaceMaterial();
    EXPECT_EQ(m.mTexture.mTexturePath.GetValue(), "/data/wood.png");
    EXPECT_EQ(m.mShaderType.GetInt(), 3);
    EXPECT_EQ(m.mLink.GetValue(), "Barrel");
    // Barrel was created without a property block, so nothing of Crate's block may have reached
    // it.
    EXPECT_EQ(barrel->GetSurfaceMaterial().mLink.GetValue(), "None");

    // A setting changed the way the material page changes it undoes and
    // redoes, and only on its own object.
    const struct {
        // Held through the common base, so one loop can edit texture, shader and link settings
        // alike.
        ConfItem* item;
        const char* value;
    } edits[] = {
        {&m.mTexture.mTexturePath, "None"},
        {&m.mShaderType, "6"},
        {&m.mLink, "None"},
        {&m.mLinkedVolume, "Smoke"},
    };
    for (const auto& e : edits) {
        SCOPED_TRACE(e.item->GetKey());
        const wxString before = e.item->GetValue();
        // Clearing first leaves this edit as the one step in the history, so Undo takes back
        // exactly this change and Redo brings it back.
        gUndoHistory->Clear();
        e.item->SetValueUndoable(e.value);
        EXPECT_EQ(e.item->GetValue(), e.value);
        gUndoHistory->Undo();
        EXPECT_EQ(e.item->GetValue(), before);
        gUndoHistory->Redo();
        EXPECT_EQ(e.item->GetValue(), e.value);
    }
    // The edits, undos and redos on Crate must leave Barrel at its defaults.
    EXPECT_EQ(barrel->GetSurfaceMaterial().mShaderType.GetInt(), 2);
    EXPECT_EQ(barrel->GetSurfaceMaterial().mLinkedVolume.GetValue(), "VolumeBox");
}

TEST(CustomGridTest, LabelTextsNameAxisEndsAndCorners) {
    CustomGrid_cls grid(nullptr, "G");
    grid.mGridMin.SetValue("-2");
    grid.mGridMax.SetValue("3");
    grid.mGridAxis.SetValue("1");
    grid.mGridCoord.SetValue("1");
    int start = -1;
    // The axis names come first, then the corners with x running fastest, and positive numbers
    // carry a plus sign. start receives the position of the first corner label: 4 behind the four
    // axis names, 0 once these are switched off.
    EXPECT_EQ(grid.MakeLabelText(&start),
              "-X\n+X\n-Y\n+Y\n(-2, -2, 0)\n(+3, -2, 0)\n(-2, +3, 0)\n(+3, +3, 0)\n");
    EXPECT_EQ(start, 4);
    grid.mGridAxis.SetValue("0");
    // Type 2 lays the grid in the plane of y and z, so x is 0 in the four corners and y runs
    // fastest.
    grid.mGridType.SetValue("2");
    EXPECT_EQ(grid.MakeLabelText(&start), "(0, -2, -2)\n(0, +3, -2)\n(0, -2, +3)\n(0, +3, +3)\n");
    EXPECT_EQ(start, 0);
    grid.mGridType.SetValue("6"); // cubic and circular grids have no labels
    EXPECT_EQ(grid.MakeLabelText(&start), "");
}

} // namespace
