/*
 * Checks how the field name lists that describe a particle file turn into project text, and into
 * the byte and line counts, codes and flags of a description. The first two tests write a
 * ParticleFormat_cls as a block and read one back. The later two fill its lists and pass it to
 * ParticleFormatDesc_cls::Assign, which has to run before the getters because they answer from
 * what it derived. Body fields come in two kinds, chosen by number: 0 for text and 1 for binary.
 */
#include <gtest/gtest.h>

#include "core/clslinesource.h"
#include "simdata/clsparticleformat.h"
#include "simdata/clsparticleformatdesc.h"

namespace {

// Replaces the whole list, so the default names of a new format do not mix with those of the test.
void SetList(wxArrayString& list, std::initializer_list<const char*> names) {
    list.clear();
    for (const char* n : names)
        list.Add(n);
}

TEST(ParticleFormat, NewFormatWritesItsBlockInOrder) {
    ParticleFormat_cls f(nullptr, "Particle");
    wxString out;
    f.WriteBlock(out);
    EXPECT_EQ(out, "ConfItemList::Begin::SceneObj::Particle::Format\n"
                   "DataType=1\n"
                   "ArrayDirection=0\n"
                   "PreSortByID=0\n"
                   "RemoveDupli=0\n"
                   "ParticleFormatHeader=ParticleNumber::##::Time\n"
                   "ParticleFormatBodyBinary=XYZ(float)::##::Type(int)::##::Size(float)\n"
                   "ParticleFormatBodyAscii=XYZ::##::Type::##::Size\n"
                   "ConfItemList::End\n");

    // A renamed object writes its block under the new name.
    f.SetOwnerName("Stars");
    out.clear();
    f.WriteBlock(out);
    EXPECT_TRUE(out.StartsWith("ConfItemList::Begin::SceneObj::Stars::Format\n"));
}

TEST(ParticleFormat, BlockRoundTripsThroughProjectText) {
    ParticleFormat_cls a(nullptr, "P1");
    a.mDataType.SetValue("0");
    a.mArrayDirection.SetValue("1");
    a.mRemoveDupli.SetValue("1");
    SetList(a.mHeaderList, {}); // an empty list is the key alone
    SetList(a.mBodyBinaryList, {"XYZ(float)", "ID(long long)", "Dummyx10(40byte)"});
    // The last name is unknown on purpose: the block keeps names as they are, so all five must
    // come back.
    SetList(a.mBodyAsciiList, {"X", "Y", "Z", "VX", "not a field"});
    wxString text;
    a.WriteBlock(text);
    EXPECT_NE(text.Find("\nParticleFormatHeader=\n"), wxNOT_FOUND);

    ParticleFormat_cls b(nullptr, "P1");
    LineSource src(text);
    wxString first;
    ASSERT_TRUE(src.ReadLine(first));
    // The caller has already read the first line and passes it split at the first "::";
    // ReadBlockLine takes the rest of the block from the source.
    ASSERT_TRUE(b.ReadBlockLine(src, "ConfItemList", first.Mid(wxString("ConfItemList::").length())));
    wxString again;
    b.WriteBlock(again);
    EXPECT_EQ(again, text);
    EXPECT_TRUE(b.mHeaderList.empty());
    EXPECT_EQ(b.mBodyAsciiList.size(), 5u);
    EXPECT_TRUE(b.BodyHasField("ID(long long)", 1));
    EXPECT_FALSE(b.BodyHasField("ID(long long)", 0));
    // The name is in the binary list, but 2 is no body kind, so the answer is false.
    EXPECT_FALSE(b.BodyHasField("XYZ(float)", 2));
}

struct SizeCase {
    const char* what;
    std::initializer_list<const char*> header;
    std::initializer_list<const char*> binary;
    std::initializer_list<const char*> text;
    int32_t headerBytes, recordBytes, headerLines, linesPerParticle;
};

TEST(ParticleFormatDesc, DerivedSizesFollowTheFieldTables) {
    // Sizes add up per listed name. In "wide record" the binary record is 12 + 8 + 40 = 60 bytes
    // and the text takes 1 + 3 + 1 = 5 lines. Names must match exactly: "Time " with a trailing
    // space counts as nothing.
    const SizeCase cases[] = {
        {"defaults",
         {"ParticleNumber", "Time"},
         {"XYZ(float)", "Type(int)", "Size(float)"},
         {"XYZ", "Type", "Size"},
         8,
         20,
         2,
         3},
        {"wide record",
         {"Dummyx10"},
         {"XYZ(float)", "ID(long long)", "Dummyx10(40byte)"},
         {"XYZ", "Dummyx3", "Size"},
         40,
         60,
         10,
         5},
        {"repeats count each time",
         {"Dummy", "Dummy", "Dummyx3"},
         {"Size(float)", "Size(float)"},
         {"X", "X"},
         20,
         8,
         5,
         2},
        {"unknown names add nothing",
         {"time", "Time "},
         {"xyz(float)", "XYZ"},
         {"xyz", "XYZ(float)"},
         0,
         0,
         0,
         0},
    };
    for (const SizeCase& c : cases) {
        ParticleFormat_cls f(nullptr, "P");
        SetList(f.mHeaderList, c.header);
        SetList(f.mBodyBinaryList, c.binary);
        SetList(f.mBodyAsciiList, c.text);
        ParticleFormatDesc_cls d;
        d.Assign(f, false);
        EXPECT_EQ(d.GetBinaryHeaderSize(), c.headerBytes) << c.what;
        EXPECT_EQ(d.GetBinaryRecordSize(), c.recordBytes) << c.what;
        EXPECT_EQ(d.GetTextHeaderLines(), c.headerLines) << c.what;
        EXPECT_EQ(d.GetTextLinesPerParticle(), c.linesPerParticle) << c.what;
    }
}

TEST(ParticleFormatDesc, CodesAndFlagsOfTheCopy) {
    ParticleFormat_cls f(nullptr, "P");
    SetList(f.mBodyAsciiList, {"X", "Y", "Z", "VX", "xyz", "Value2"});
    SetList(f.mBodyBinaryList, {"XYZ(float)", "ID(long long)", "Dummyx10(40byte)", "VX"});
    SetList(f.mHeaderList, {"Time", "Bogus", "Dummyx10"});
    f.mPreSortByID.SetValue("1");
    ParticleFormatDesc_cls d;
    d.Assign(f, true);
    // The copy is independent of later edits.
    f.mBodyAsciiList.clear();
    f.mPreSortByID.SetValue("0");

    // Codes follow the list order, and "xyz", which is no field name, leaves no gap.
    EXPECT_EQ(d.GetBodyCodes(0), (std::vector<int32_t>{12, 13, 14, 15, 8}));
    EXPECT_EQ(d.GetBodyCodes(1), (std::vector<int32_t>{0, 5, 11})); // "VX" is text only
    EXPECT_TRUE(d.GetBodyCodes(2).empty());
    EXPECT_EQ(d.GetHeaderCodes(), (std::vector<int32_t>{1, 4}));
    EXPECT_TRUE(d.GetPreSortByID());
    EXPECT_EQ(d.GetDataType(), 1);

    const ParticleFieldFlags t = d.GetTextFieldFlags();
    // VX alone is enough to set the velocity flag; the other two components need not be listed.
    EXPECT_TRUE(t.velocity);
    EXPECT_TRUE(t.value[2]);
    EXPECT_FALSE(t.type || t.size || t.id || t.id64 || t.value[0]);
    EXPECT_TRUE(t.byId);
    const ParticleFieldFlags b = d.GetBinaryFieldFlags();
    // The 64-bit ID sets its own flag and leaves the plain id flag off.
    EXPECT_TRUE(b.id64);
    EXPECT_FALSE(b.velocity || b.type || b.size || b.id || b.value[0] || b.value[1] || b.value[2]);

    EXPECT_EQ(BodyFieldName(5, 1), "ID(long long)");
    // Code 12 is the text field "X" and has no binary name. A code without a name in the given
    // kind, or a kind that does not exist, gives an empty string.
    EXPECT_EQ(BodyFieldName(12, 1), "");
    EXPECT_EQ(BodyFieldName(17, 0), "VZ");
    EXPECT_EQ(BodyFieldName(18, 0), "");
    EXPECT_EQ(BodyFieldName(0, 3), "");
}

} // namespace
