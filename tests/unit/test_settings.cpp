/*
 * Exercises settings items and the lists that hold them: reading one line, typed getters and
 * setters, writing a block and reading it back, copying a list and undoing edits. Block tests take
 * text from WriteBlock or a literal, and ReadBlockText hands it to a list after splitting off the
 * header line. The defaults set in SampleList's constructor show up in expected texts and undo
 * results, so a change there reaches several tests. The undo test also uses the global undo
 * history and an owner slot of the project reader, which it clears at its end.
 */
#include <gtest/gtest.h>

#include <wx/filefn.h>
#include <wx/filename.h>

#include "app/clspreference.h"
#include "common/globalsfixture.h"
#include "core/clsconflistcontainer.h"
#include "core/clslinesource.h"
#include "core/clsundohistory.h"
#include "fileio/clsprojectreader.h"

namespace {

// A small settings list with one item of every kind used in the tests.
class SampleList : public ConfListContainer_cls {
public:
    // Items are registered by address and in a fixed order, which is the order of the lines in a
    // written block and of the counters in the change stamp. mNames points at this object's own
    // mStrings, so a memberwise copy would still refer to the first object's strings.
    explicit SampleList(const wxString& name = "Sample") {
        SetListName(name);
        AddItem(&mType, "Type=", "2", "VIEW3D");
        AddItem(&mNote, "Note=", "hello", "PROPERTY_OBJECT");
        AddItem(&mReal, "Real=", "0.5", "VIEW3D");
        AddItem(&mVec, "Vec=", "1 2 3", "");
        AddItem(&mNames, "Names=", "", "");
        mNames.mStringList = &mStrings;
    }
    ConfItem mType{ConfItemKind_Int};
    ConfItem mNote{ConfItemKind_Text};
    ConfItem mReal{ConfItemKind_Real};
    ConfItem mVec{ConfItemKind_RealVector};
    ConfItem mNames{ConfItemKind_StringList};
    wxArrayString mStrings;
};

// Splits the header as a caller of ReadBlockLine must: "ConfItemList::Begin::Sample" gives owner
// "ConfItemList" and rest "Begin::Sample". The result tells whether the list claimed the block.
bool ReadBlockText(ConfListContainer_cls& list, const wxString& text) {
    LineSource src(text);
    wxString first;
    src.ReadLine(first);
    wxString owner = first.BeforeFirst(':');
    // Two cuts are needed because the separator is two colons; one cut would leave
    // ":Begin::Sample".
    wxString rest = first.AfterFirst(':').AfterFirst(':');
    return list.ReadBlockLine(src, owner, rest);
}

TEST(ConfItem, PlainLineReading) {
    ConfItem it(ConfItemKind_Int);
    it.SetKeyAndValue("Type=", "0");
    EXPECT_TRUE(it.ReadLine("  Type=2"));
    EXPECT_EQ(it.GetInt(), 2);
    // The key has to start the line once leading blanks are skipped; finding it further in is not
    // enough.
    EXPECT_FALSE(it.ReadLine("XType=2"));
    EXPECT_TRUE(it.ReadLine("Type= 2 "));
    EXPECT_EQ(it.mValue, " 2 ");
    // Only the two accepted lines count; setting key and value, and the refused line, leave the
    // counter alone.
    EXPECT_EQ(it.mChangeCounter, 2);
}

TEST(ConfItem, VectorAndColourGetters) {
    ConfItem it(ConfItemKind_RealVector);
    it.SetKeyAndValue("C=", "1  2");
    // Each single blank separates, so the doubled blank encloses an empty component that reads as
    // 0. The integer getter below takes the leading digits of "2x" and drops the rest.
    EXPECT_EQ(it.GetFloatVector(), (std::vector<float>{1.f, 0.f, 2.f}));
    it.SetValue("2x 7");
    EXPECT_EQ(it.GetIntVector(), (std::vector<int32_t>{2, 7}));
    it.SetValue("");
    EXPECT_TRUE(it.GetFloatVector().empty());

    struct ColourCase {
        const char* value;
        int r, g, b;
    };
    // Components are scaled by 255 and truncated, so 0.5 gives 127. Two components are too few and
    // give black. A value of 2 gives 510, which wraps in a byte to 510 - 256 = 254.
    const ColourCase cases[] = {{"1 0.5 0", 255, 127, 0}, {"1 1", 0, 0, 0}, {"2 0 0", 254, 0, 0}};
    for (const auto& c : cases) {
        it.SetValue(c.value);
        wxColour col = it.GetColour();
        EXPECT_EQ(col.Red(), c.r) << c.value;
        EXPECT_EQ(col.Green(), c.g) << c.value;
        EXPECT_EQ(col.Blue(), c.b) << c.value;
        EXPECT_EQ(col.Alpha(), 255) << c.value;
    }
}

TEST(ConfItem, SettersFormatInTheCLocale) {
    ConfItem it(ConfItemKind_Real);
    it.SetDouble(0.1234567);
    // A single real keeps six significant digits and may switch to an exponent, while the vector
    // setter below writes six decimals for each component.
    EXPECT_EQ(it.mValue, "0.123457");
    it.SetDouble(1234567);
    EXPECT_EQ(it.mValue, "1.23457e+06");
    it.SetFloatVector({0.5f, 1.f});
    EXPECT_EQ(it.mValue, "0.500000 1.000000");
    it.SetInt(-42);
    EXPECT_EQ(it.mValue, "-42");
    EXPECT_EQ(it.mChangeCounter, 4);
    ConfItem rv("V=", wxString("1 2 3"));
    EXPECT_EQ(rv.mComponentCount, 3);
    ConfItem b("B=", true);
    EXPECT_EQ(b.mValue, "1");
}

TEST(ConfItem, ValuesRoundTripByteForByte) {
    // Line feeds, carriage returns, backslashes (also before "n") and non-ASCII text.
    const char* values[] = {
        "two\nlines",
        "back\\slash",
        "literal \\n stays",
        "C:\\new\\dir",
        "\xc3\xa9t\xc3\xa9 \xe6\x97\xa5\xe6\x9c\xac",
        "cr\r\nlf",
        "ends with \\",
        "",
    };
    for (const char* raw : values) {
        wxString v = wxString::FromUTF8(raw);
        // The Plain case runs on mType, an Int item, to cover values that are not of the Text
        // kind. The empty value shows that an empty line replaces a default: mNote starts as
        // "hello" and must come back empty.
        for (ConfItemKind kind : {ConfItemKind_Text, ConfItemKind_Plain}) {
            SampleList a, b;
            ConfItem& item = kind == ConfItemKind_Text ? a.mNote : a.mType;
            ConfItem& back = kind == ConfItemKind_Text ? b.mNote : b.mType;
            item.SetValue(v);
            wxString text;
            a.WriteBlock(text);
            ASSERT_TRUE(ReadBlockText(b, text));
            EXPECT_EQ(back.mValue, v) << text;
        }
    }
}

TEST(ConfItem, SkipValueAndStringList) {
    SampleList a;
    // This value keeps the item out of the written block altogether. The second, empty string
    // leaves "a::##::" in the text, and reading drops that empty tail, so one string comes back.
    a.mNote.SetValue("!!SKIP!!");
    a.mStrings.Add("a");
    a.mStrings.Add("");
    wxString text;
    a.WriteBlock(text);
    EXPECT_EQ(text,
              "ConfItemList::Begin::Sample\nType=2\nReal=0.5\nVec=1 2 3\nNames=a::##::\nConfItemList::End\n");
    SampleList b;
    ASSERT_TRUE(ReadBlockText(b, text));
    ASSERT_EQ(b.mStrings.size(), 1u);
    EXPECT_EQ(b.mStrings[0], "a");
    EXPECT_EQ(b.mNote.mValue, "hello"); // left out of the block, keeps its value
}

TEST(ConfItem, FilePathsAreWrittenAbsoluteUnlessNone) {
    ConfItem path(ConfItemKind_Text);
    path.mFilePath = true;
    path.SetKeyAndValue("File=", "data/../snap.bin");
    wxString out;
    path.WriteTextLine(out);
    // The relative path is resolved against the working directory and normalised, so "data/.."
    // disappears. "None" is exempt and stays as it is.
    wxFileName expected(wxGetCwd(), "snap.bin");
    EXPECT_EQ(out, "File=" + expected.GetFullPath() + "\n");
    path.SetValue("None");
    out.clear();
    path.WriteTextLine(out);
    EXPECT_EQ(out, "File=None\n");
}

TEST(ConfList, BlockClaimingAndLineRules) {
    // Comment lines and unknown keys are passed over, and nothing after the end line is read, so
    // Type=9 has no effect. The name must match exactly: neither a longer list name nor a trailing
    // blank in the header is accepted.
    SampleList list("TimeCtrl");
    EXPECT_TRUE(ReadBlockText(list, "ConfItemList::Begin::TimeCtrl\nType=5\n-- note\nNoSuchKey=5\nReal=2\n"
                                    "ConfItemList::End\nType=9\n"));
    EXPECT_EQ(list.mType.mValue, "5");
    EXPECT_EQ(list.mReal.mValue, "2");
    SampleList other("TimeCtrl2");
    EXPECT_FALSE(ReadBlockText(other, "ConfItemList::Begin::TimeCtrl\nType=5\nConfItemList::End\n"));
    EXPECT_FALSE(ReadBlockText(list, "ConfItemList::Begin::TimeCtrl \nType=7\nConfItemList::End\n"));
    EXPECT_EQ(list.mType.mValue, "5");
    EXPECT_EQ(list.FindItem("Type"), &list.mType);
    EXPECT_EQ(list.FindItem("Type="), &list.mType);
    EXPECT_EQ(list.FindItem(""), nullptr);
}

TEST(ConfList, CopyFromOwnsItemsAndKeepsStamps) {
    SampleList a;
    a.mType.SetValue("3");
    a.mReal.SetValue("4");
    ConfListContainer_cls copy;
    copy.CopyFrom(a);
    EXPECT_EQ(copy.GetChangeStamp(), a.GetChangeStamp());
    // One counter per item in the order of registration: Type and Real were set once, Note, Vec
    // and Names not at all. Registering a default does not count.
    EXPECT_EQ(a.GetChangeStamp(), "::1::0::1::0::0");
    ASSERT_NE(copy.FindItem("Real"), nullptr);
    EXPECT_EQ(copy.FindItem("Real")->mValue, "4");
    EXPECT_EQ(copy.FindItem("Real")->mOwner, nullptr);
}

class ConfListUndo : public testutil::GlobalsFixture {};

TEST_F(ConfListUndo, ApplyChangesFromRecordsOneEntryPerChangedItem) {
    SampleList live;
    // The slot refers to a local list, so it has to be cleared before the test returns.
    ProjectReader_cls::SetOwnerList(ProjectOwner_ShadowVolumeCtrl, &live); // any free slot
    SampleList edited;
    edited.mType.SetValue("7");
    edited.mNote.SetValue("new\nnote");

    // A list with equal values must leave the history empty, or applying an unchanged dialog would
    // add undo steps.
    SampleList same;
    live.ApplyChangesFrom(same);
    EXPECT_EQ(gUndoHistory->GetCount(), 0);

    live.ApplyChangesFrom(edited);
    EXPECT_EQ(gUndoHistory->GetCount(), 2);
    EXPECT_EQ(live.mType.mValue, "7");
    EXPECT_EQ(live.mNote.mValue, "new\nnote");
    // Compared before the undo calls, so the queue shows what applying the edits asked for: the
    // refresh tags of Type and Note, with CONSOLE between them.
    EXPECT_EQ(controller->mRequestQueue, (std::vector<wxString>{"VIEW3D", "CONSOLE", "PROPERTY_OBJECT"}));
    gUndoHistory->Undo();
    gUndoHistory->Undo();
    EXPECT_EQ(live.mType.mValue, "2");
    EXPECT_EQ(live.mNote.mValue, "hello");
    ProjectReader_cls::ClearOwner(ProjectOwner_ShadowVolumeCtrl);
}

} // namespace
