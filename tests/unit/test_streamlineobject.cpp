/*
 * Tests a streamline scene object by driving it as the application would: parameters are set as
 * text, commands are issued, and the resulting attribute list, project text, step records or
 * vertices are compared. Each test adds its object under the one global scene root, so objects
 * belong to that root and tests hold plain pointers to them. The undo history and the time
 * controller are shared globals too, which makes the order of calls matter. File-based tests write
 * small step files to a temporary directory and read them through the object's sequence or path.
 */
#include <gtest/gtest.h>

#include <memory>
#include <string>

#include "common/globalsfixture.h"
#include "common/logcapture.h"
#include "common/tempdir.h"
#include "core/clsundohistory.h"
#include "fileio/clsprojectreader.h"
#include "modifier/clsstreamfiltering.h"
#include "modifier/clsstreamsetalpha.h"
#include "modifier/clsstreamtransform.h"
#include "modifier/clstrimming.h"
#include "param/clsparamgroup.h"
#include "param/clstimectrl.h"
#include "sceneobj/clssceneobjctrl.h"
#include "sceneobj/clssceneobjfactory.h"
#include "sceneobj/dataviewer/clsstreamline.h"
#include "sceneobj/object/clsmaterialstreamline.h"
#include "simdata/clsstreamlineforrender.h"
#include "simdata/clsstreamlineformat.h"
#include "simdata/clsstreamlinesequence.h"
#include "simdata/clsstreamlinesnap.h"

namespace {

class StreamlineObjectTest : public testutil::GlobalsFixture {
protected:
    // The root takes ownership through the move, and the returned pointer is only borrowed. Null
    // comes back when the factory makes nothing; the cast itself checks no type.
    Streamline_cls* Add(const wxString& name) {
        ParentObj_cls* root = &gSceneObjCtrl->mRoot;
        auto made = SceneObjFactory::Create("Streamline_cls", root, "ANY", name);
        if (!made) return nullptr;
        return static_cast<Streamline_cls*>(root->AppendChild(std::move(made)));
    }
    // Joins the attribute names in list order, so a comparison against it checks position as well
    // as presence.
    static wxString Names(const SceneObj_cls& o) {
        wxString s;
        for (int i = 0; i < o.GetAttributeCount(); ++i)
            s << (i ? "," : "") << o.GetAttributeAt(i)->GetName();
        return s;
    }
    static wxString Props(SceneObj_cls& o) {
        wxString s;
        o.WriteProperties(s);
        return s;
    }
    // Empties the whole scene before parsing, so every pointer to an earlier object dangles
    // afterwards. Anything needed from the old object has to be copied out first. A name that is
    // not found gives null.
    static Streamline_cls* Reload(const wxString& text, const wxString& name) {
        gSceneObjCtrl->mRoot.DeleteChildren();
        ProjectReader_cls::ParseText(text);
        return static_cast<Streamline_cls*>(gSceneObjCtrl->mRoot.FindByName(name));
    }
};

} // namespace

TEST_F(StreamlineObjectTest, NewObjectHasItsMaterialCurveAndLineWidth) {
    Streamline_cls* s = Add("S");
    ASSERT_NE(s, nullptr);
    EXPECT_EQ(Names(*s), "Material.0,ColorCurve.0,StreamlineProp");
    EXPECT_EQ(s->GetFormat().GetListName(), "SceneObj::S::Format");
    MaterialStreamline_cls* m = s->GetStreamlineMaterial(0);
    ASSERT_NE(m, nullptr);
    m->UpdateParamTexts(0.0);
    EXPECT_EQ(m->mEmit.GetValue(), "1 1 1");
    EXPECT_EQ(m->mOwnBlendType.GetInt(), 0);
}

TEST_F(StreamlineObjectTest, EverythingRoundTripsThroughTheProjectAndFollowsARename) {
    Streamline_cls* s = Add("S");
    s->mPath.SetValue("/data/lines_0000.txt");
    s->mUseColorCurve.SetValue("1");
    s->mStreamlineShader.SetValue("1");
    s->GetFormat().mVersion.SetValue("1");
    s->GetStreamlineMaterial(0)->mMappingType.SetValue("1");
    s->GetStreamlineMaterial(0)->FindParamGroup("Emission")->SetInitialValues(0.25, 0.5, 0.75, 0);
    s->AddModifier("Trimming_cls", "Trimming");
    s->AddDataProc("StreamFiltering_cls", "StreamFiltering");
    s->AddDataProc("StreamSetAlpha_cls", "StreamSetAlpha");
    s->AddDataProc("StreamTransform_cls", "StreamTransform");
    auto* trim = static_cast<Trimming_cls*>(s->FindAttributeByName("Trimming", 0));
    ASSERT_NE(trim, nullptr);
    trim->mTrimType.SetValue("1");
    // The first two numbers are the lower and upper x limit, which is why GetRangeAt is expected
    // to give mn[0] = -2 after reloading.
    trim->FindParamGroup("X Min/Max")->SetInitialValues(-2, 3, 0, 0);
    ASSERT_EQ(s->GetDataProcCount(), 3);
    // The key passed to FindItem includes its trailing equals sign.
    s->GetDataProcAt(0)->FindItem("FilteringString=")->SetValue("1-3");
    s->GetDataProcAt(1)->FindItem("Crit=")->SetValue("0.5");
    s->GetDataProcAt(2)->FindParamGroup("Scale")->SetInitialValues(2, 2, 2, 0);

    // Renaming comes before writing, so the text carries the new name and Reload must look for
    // "Renamed". The format's list name contains the object name and has to follow.
    gSceneObjCtrl->RenameObject("S", "Renamed");
    ASSERT_EQ(s->GetName(), "Renamed");
    EXPECT_EQ(s->GetFormat().GetListName(), "SceneObj::Renamed::Format");
    wxString text;
    s->WriteProject(text);
    // Taken now because Reload deletes s; props is the only copy left to compare with.
    const wxString props = Props(*s);

    Streamline_cls* read = Reload(text, "Renamed");
    ASSERT_NE(read, nullptr);
    EXPECT_EQ(read->GetClassName(), "Streamline_cls");
    EXPECT_EQ(Props(*read).ToStdString(), props.ToStdString());
    EXPECT_EQ(read->GetFormat().mVersion.GetValue(), "1");
    EXPECT_EQ(read->mStreamlineShader.GetValue(), "1");
    EXPECT_EQ(read->GetStreamlineMaterial(0)->mMappingType.GetValue(), "1");
    ASSERT_EQ(read->GetDataProcCount(), 3);
    EXPECT_EQ(read->GetDataProcAt(0)->FindItem("FilteringString=")->GetValue(), "1-3");
    EXPECT_EQ(read->GetDataProcAt(2)->FindParamGroup("Scale")->Evaluate(0, true)[1], 2.0);
    auto* readTrim = static_cast<Trimming_cls*>(read->FindAttributeByName("Trimming", 0));
    ASSERT_NE(readTrim, nullptr);
    double mn[3] = {0, 0, 0}, mx[3] = {0, 0, 0};
    readTrim->GetRangeAt(0.0, mn, mx);
    EXPECT_EQ(mn[0], -2.0);
    EXPECT_EQ(readTrim->mTrimType.GetInt(), 1);
}

// Only the second of the two lines is changed to 1 while the first still says 0. Both members must
// then read 1, so the later line overrides what the earlier one set.
TEST_F(StreamlineObjectTest, TheSecondBlendTypeLineOfAMaterialDecidesBoth) {
    Streamline_cls* s = Add("S");
    wxString text;
    s->WriteProject(text);
    // The option part's line comes first, the material's own second.
    const int first = text.Find("BlendType=0");
    ASSERT_NE(first, wxNOT_FOUND);
    const int second = text.Mid(first + 1).Find("BlendType=0");
    ASSERT_NE(second, wxNOT_FOUND);
    // second counts from first + 1, so the match starts at first + 1 + second, and 11 is the
    // length of "BlendType=0". With first = 100 and second = 40 the match is at 141: Left keeps 0
    // to 140 and Mid resumes at 152.
    text = text.Left(first + 1 + second) + "BlendType=1" + text.Mid(first + 1 + second + 11);
    Streamline_cls* read = Reload(text, "S");
    ASSERT_NE(read, nullptr);
    EXPECT_EQ(read->GetStreamlineMaterial(0)->mOwnBlendType.GetInt(), 1);
    EXPECT_EQ(read->GetStreamlineMaterial(0)->mBlendType.GetInt(), 1);
}

TEST_F(StreamlineObjectTest, MaterialsAreCreatedAndDeletedWithUndoAndTheLastStays) {
    Streamline_cls* s = Add("S");
    s->CommandNewMaterial();
    EXPECT_EQ(Names(*s), "Material.0,Material.1,ColorCurve.0,StreamlineProp");
    // These values give the deleted material a state of its own, so undoing the deletion must
    // restore its contents and not merely add a fresh material.
    s->GetStreamlineMaterial(1)->mMappingType.SetValue("1");
    s->GetStreamlineMaterial(1)->FindParamGroup("AlphaFactor")->SetInitialValues(0.3, 0, 0, 0);
    const wxString before = Props(*s);
    s->CommandDeleteMaterial(1);
    EXPECT_EQ(Names(*s), "Material.0,ColorCurve.0,StreamlineProp");
    gUndoHistory->Undo();
    EXPECT_EQ(Props(*s), before);
    gUndoHistory->Redo();
    EXPECT_EQ(Names(*s), "Material.0,ColorCurve.0,StreamlineProp");
    // Takes back the repeated deletion; the next undo reaches the creation directly, so the direct
    // value changes above occupy no history step of their own.
    gUndoHistory->Undo();
    gUndoHistory->Undo(); // the new material
    EXPECT_EQ(Names(*s), "Material.0,ColorCurve.0,StreamlineProp");
    gUndoHistory->Redo();
    EXPECT_EQ(Names(*s), "Material.0,Material.1,ColorCurve.0,StreamlineProp");

    // The last one is kept, and nothing is recorded for it.
    s->CommandDeleteMaterial(1);
    // Capture starts after the permitted deletion, so the message checked below can only come from
    // the refused one.
    testutil::LogCapture log;
    const int cursor = gUndoHistory->GetCursor();
    s->CommandDeleteMaterial(0);
    EXPECT_EQ(s->CountMaterials(), 1);
    EXPECT_EQ(gUndoHistory->GetCursor(), cursor);
    EXPECT_TRUE(log.Contains("last streamline material"));
}

TEST_F(StreamlineObjectTest, PlayingForwardMakesTheRecordsOfTheNextSampleTime) {
    testutil::TempDir dir;
    for (int i = 0; i < 4; ++i)
        ASSERT_TRUE(testutil::WriteFile(dir.Path(wxString::Format("lines_%04d.txt", i).ToStdString()),
                                        "0 0 0 0 0\n1 0 0 0 0\n"));
    Streamline_cls* s = Add("S");
    StreamlineSequence_cls& seq = s->GetSequence();
    seq.FileSequence_cls::SetFileName(dir.Path("lines_0000.txt"), 0);
    seq.Rescan(true);
    seq.isSequence = true;
    ASSERT_EQ(seq.GetStepCount(), 4);
    gTimeCtrl->mFrameMax.SetValue("4");
    // Each row gives the clock state and the steps expected to have records. From frame 1, whole
    // frames lead to step 2. With two subframes the next sample lies halfway between 1 and 2 and
    // needs both, unless composite images are on, when step 1 is enough. At frame 3 there is no
    // step 4, so step 3 is held.
    const struct {
        const char* what;
        int direction, frame, subFrames;
        bool composite;
        const char* made; // steps whose records exist afterwards
    } cases[] = {
        {"stopped", 0, 1, 1, false, ""},
        {"backward", -1, 1, 1, false, ""},
        {"forward by whole frames", 1, 1, 1, false, "2"},
        {"forward between frames", 1, 1, 2, false, "1,2"},
        {"composite images never interpolate", 1, 1, 2, true, "1"},
        {"held at the last step", 1, 3, 1, false, "3"},
    };
    for (const auto& c : cases) {
        // Each row must start without records: the composite row expects only step 1 although the
        // row before it made 1 and 2.
        seq.Rescan(true);
        seq.isSequence = true;
        gTimeCtrl->mSubFrameMax.SetValue(wxString::Format("%d", c.subFrames));
        gTimeCtrl->mFrameCurrent.SetValue(wxString::Format("%d", c.frame));
        gTimeCtrl->mSubFrameCurrent.SetValue("0");
        gTimeCtrl->mInterpolateComposite.SetValue(c.composite ? "1" : "0");
        gTimeCtrl->mPlayDirection = c.direction;
        s->RequestNextSnapshots();
        gTimeCtrl->mPlayDirection = 0;
        wxString made;
        // The empty results expected for the first two rows depend on PeekStreamSnap giving null
        // for a step without a record.
        for (int i = 0; i < 4; ++i)
            if (seq.PeekStreamSnap(i)) made << (made.empty() ? "" : ",") << i;
        EXPECT_EQ(made, c.made) << c.what;
    }
    gTimeCtrl->mInterpolateComposite.SetValue("0");
}

// A keyed transform moves the lines by its value at the frame shown: the
// offset keyed from 0 at the start to 10 at the end of the scene moves a
// vertex by 10 t at time t, frame after frame of the same step, and not by
// its value at time 0.
TEST_F(StreamlineObjectTest, AKeyedTransformMovesTheLinesByItsValueAtTheFrameShown) {
    testutil::TempDir dir;
    const std::string file = dir.Path("lines.txt");
    ASSERT_TRUE(testutil::WriteFile(file, "0 0 0 0 0\n1 2 3 0 0\n"));
    Streamline_cls* s = Add("S");
    ASSERT_NE(s, nullptr);
    s->mPath.SetValue(file);
    s->AddDataProc("StreamTransform_cls", "StreamTransform");
    Attribute_cls* transform = s->FindDataProcByName("StreamTransform");
    ASSERT_NE(transform, nullptr);
    // Two rows of five numbers: a time followed by four values. Only the first value changes, so x
    // moves while y and z stay put.
    const double keys[10] = {0, 0, 0, 0, 0, 1, 10, 0, 0, 0};
    transform->FindParamGroup("Offset")->LoadKeyTable(2, keys);
    gTimeCtrl->mFrameMax.SetValue("10");
    // Both frames show the same single file, so an offset kept from frame 4 would fail at frame 8.
    for (const char* frame : {"4", "8"}) {
        SCOPED_TRACE(frame);
        gTimeCtrl->mFrameCurrent.SetValue(frame);
        const double t = gTimeCtrl->GetCurrentTime(false);
        // Ensures an offset of more than 0.5, far above the 1e-4 tolerance, so lines left unmoved
        // cannot pass.
        ASSERT_GT(t, 0.05);
        s->PrepareDraw(0, 0);
        const StreamlineForRender_cls& lines = s->GetRenderSet();
        // Two file lines give four vertices, packed as three floats each: xyz[3] is the x of
        // vertex 1, and xyz[6] to xyz[8] are vertex 2. At t = 0.4 their x values would be 4 and 5.
        ASSERT_EQ(lines.vertexCount, 4);
        // Vertex 0 repeats the first line's vertex; vertices 1 and 2 are the lines.
        EXPECT_NEAR(lines.xyz[3], 10.0 * t, 1e-4);
        EXPECT_NEAR(lines.xyz[6], 1.0 + 10.0 * t, 1e-4);
        EXPECT_FLOAT_EQ(lines.xyz[7], 2.0f);
        EXPECT_FLOAT_EQ(lines.xyz[8], 3.0f);
    }
    gTimeCtrl->mFrameCurrent.SetValue("0");
}

TEST_F(StreamlineObjectTest, TheLargestStepIsWhatTheMemoryLimitCountsPerStep) {
    testutil::TempDir dir;
    // 24 bytes a vertex, as the account charges them: 60,002 vertices take
    // 1.37 MiB, 120,002 take 2.75.
    const int lines[2] = {60000, 120000};
    for (int i = 0; i < 2; ++i) {
        std::string text;
        for (int k = 0; k < lines[i]; ++k)
            text += "0\n";
        ASSERT_TRUE(testutil::WriteFile(dir.Path(wxString::Format("big_%04d.txt", i).ToStdString()), text));
    }
    Streamline_cls* s = Add("S");
    EXPECT_EQ(s->DataStepBytes(), 0);
    StreamlineSequence_cls& seq = s->GetSequence();
    seq.FileSequence_cls::SetFileName(dir.Path("big_0000.txt"), 0);
    seq.Rescan(true);
    seq.isSequence = true;
    ASSERT_EQ(seq.GetStepCount(), 2);
    for (int i = 0; i < 2; ++i) {
        StreamlineSnap_cls* snap = seq.GetSnap(i);
        ASSERT_NE(snap, nullptr);
        // The path has to be set before Allocate, which needs the step's file to know how many
        // vertices to hold.
        snap->SetPath(seq.StepFileName(i));
        ASSERT_TRUE(snap->Allocate());
    }
    constexpr int64_t kVertex = StreamlineSnap_cls::kBytesPerVertex;
    // Each step holds two vertices more than its file has lines, hence 60002 and 120002.
    EXPECT_EQ(s->DataBytes(), (60002 + 120002) * kVertex);
    EXPECT_EQ(s->DataStepBytes(), 120002 * kVertex);
    EXPECT_EQ(gSceneObjCtrl->mRoot.MaxDataStepBytes(), 120002 * kVertex);
    // Together the steps take 4,320,096 bytes, about 4.12 MiB, reported as 4. The larger step's
    // 2.75 MiB is reported as 3; an average of the two, about 2.06, would not give that.
    EXPECT_EQ(seq.CalcMemoryMB(), 4);
    EXPECT_EQ(seq.stepMB, 3);
}
