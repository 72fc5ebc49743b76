// The undoable edits of a particle file description's field lists: each
// change is one undo step that undo and redo replay exactly; an edit that
// changes nothing records nothing.
#include <gtest/gtest.h>

#include <functional>
#include <memory>

#include "common/globalsfixture.h"
#include "core/clsundohistory.h"
#include "sceneobj/clssceneobjctrl.h"
#include "sceneobj/dataviewer/clsparticle.h"
#include "simdata/clsparticleformat.h"

namespace {

wxArrayString List(std::initializer_list<const char*> names) {
    wxArrayString out;
    for (const char* n : names)
        out.Add(n);
    return out;
}

// Works on the format of a real particle object in the scene, because the edits take the object's
// name ("Dots") and record into the global history.
class ParticleFormatEditTest : public testutil::GlobalsFixture {
protected:
    void SetUp() override {
        GlobalsFixture::SetUp();
        ParentObj_cls* root = &gSceneObjCtrl->mRoot;
        dots = static_cast<Particle_cls*>(root->AppendChild(std::make_unique<Particle_cls>(root, "Dots")));
    }
    void TearDown() override {
        // The objects go first, while gSceneObjCtrl is still there to reach them; the base class
        // teardown comes after.
        gSceneObjCtrl->mRoot.DeleteChildren();
        GlobalsFixture::TearDown();
    }
    // Not owned: the root holds the object, so the pointer is valid from SetUp until
    // DeleteChildren.
    Particle_cls* dots = nullptr;
};

TEST_F(ParticleFormatEditTest, EachEditIsOneUndoStepAndNoChangeRecordsNothing) {
    using Edit = std::function<bool(ParticleFormat_cls&)>;
    struct Case {
        const char* name;
        int dataType;
        bool body;
        wxArrayString before;
        Edit edit;
        wxArrayString after; // equal to before: nothing recorded
    };
    // Inserting into an empty list uses a default name, which for a body depends on the data type:
    // "XYZ" for text, "XYZ(float)" for binary. Inserting at a filled row repeats that row's name.
    const Case cases[] = {
        {"insert into an empty header", 1, false, List({}),
         [](ParticleFormat_cls& f) { return f.InsertHeaderField(0, "Dots"); }, List({"Time"})},
        {"insert copies the row's field", 1, false, List({"ParticleNumber", "Time"}),
         [](ParticleFormat_cls& f) { return f.InsertHeaderField(1, "Dots"); },
         List({"ParticleNumber", "Time", "Time"})},
        {"delete beyond the list", 1, false, List({"ParticleNumber"}),
         [](ParticleFormat_cls& f) { return f.DeleteHeaderField(1, "Dots"); }, List({"ParticleNumber"})},
        {"the same header again", 1, false, List({"Time"}),
         [](ParticleFormat_cls& f) { return f.SetHeaderFields(List({"Time"}), "Dots"); }, List({"Time"})},
        {"insert into an empty text body", 0, true, List({}),
         [](ParticleFormat_cls& f) { return f.InsertBodyField(0, "Dots"); }, List({"XYZ"})},
        {"insert into an empty binary body", 1, true, List({}),
         [](ParticleFormat_cls& f) { return f.InsertBodyField(0, "Dots"); }, List({"XYZ(float)"})},
        {"delete a binary body field", 1, true, List({"XYZ(float)", "Type(int)"}),
         [](ParticleFormat_cls& f) { return f.DeleteBodyField(0, "Dots"); }, List({"Type(int)"})},
        {"text body from rows", 0, true, List({"XYZ", "Type"}),
         [](ParticleFormat_cls& f) {
             return f.SetBodyFields(List({"XYZ", "ID"}), "Dots");
         },
         List({"XYZ", "ID"})},
    };
    ParticleFormat_cls& f = dots->GetFormat();
    UndoHistory_cls& history = *gUndoHistory;
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // The data type must be set before the edit, since the body edits pick the text or binary
        // list by it; the reference below picks the same one.
        f.mDataType.SetInt(c.dataType);
        wxArrayString& list =
            c.body ? (c.dataType == 1 ? f.mBodyBinaryList : f.mBodyAsciiList) : f.mHeaderList;
        list = c.before;
        const bool changes = c.after != c.before;
        // Read after the list has been prepared, so that the difference counts the edit alone. The
        // history is shared by all cases, hence a relative check.
        const int before = history.GetCursor();
        EXPECT_EQ(c.edit(f), changes);
        EXPECT_EQ(list, c.after);
        EXPECT_EQ(history.GetCursor(), before + (changes ? 1 : 0));
        // With nothing recorded, an Undo here would take back the step of an earlier case.
        if (!changes) continue;
        history.Undo();
        EXPECT_EQ(list, c.before);
        // Besides checking the replay, this puts the cursor back to where the edit left it before
        // the next case starts.
        history.Redo();
        EXPECT_EQ(list, c.after);
    }
}

} // namespace
