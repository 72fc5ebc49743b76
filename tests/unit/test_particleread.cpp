/*
 * Checks how particle files become records in memory. A test sets up a format, has the helpers
 * write a file that follows it, and reads the file back through ParticleSnap_cls in a fixed order:
 * SetPath, then NeedsRead, which probes the file for its count, then ReadData, which fills the
 * arrays. Tests that need the file to change between probe and read make these calls themselves;
 * the others go through FormatUnderTest. The array pool, the memory account and the preferences
 * outlive a test, so tests that depend on them set them through PoolRoom or the ParticleLimit
 * fixture.
 */
#include <gtest/gtest.h>

#include <cerrno>
#include <charconv>
#include <cmath>
#include <cstring>
#include <memory>
#include <random>
#include <string>

#include <unistd.h>

#include <wx/log.h>

#include "app/clspreference.h"
#include "common/globalsfixture.h"
#include "common/logcapture.h"
#include "common/particlefiles.h"
#include "common/savefaults.h"
#include "common/tempdir.h"
#include "core/clsmemoryaccount.h"
#include "simdata/clsparticlearraypool.h"
#include "simdata/clsparticleformat.h"
#include "simdata/clsparticlesnap.h"
#include "simdata/readthread/clsparticlebinaryread.h"
#include "simdata/readthread/clstextnumber.h"

namespace {

using testutil::ParticleData;

// Clears the list first, so a case replaces the fields a new format starts with and does not add
// to them. An empty set of names therefore means no fields at all, as the tests without a header
// use it.
void SetList(wxArrayString& list, std::initializer_list<const char*> names) {
    list.clear();
    for (const char* n : names)
        list.Add(n);
}

// A format, its copies, and synchronous reads of single files into records.
struct FormatUnderTest {
    // Tests edit this directly. The methods below each take a new copy when called, so an edit
    // reaches later calls but not a copy already handed out. A test that leaves the type and
    // direction alone gets binary data, one record per particle.
    ParticleFormat_cls fmt{nullptr, "P"};

    std::unique_ptr<ParticleFormatDesc_cls> Copy() const {
        auto d = std::make_unique<ParticleFormatDesc_cls>();
        d->Assign(fmt, false);
        return d;
    }
    // The probe in NeedsRead has to come before ReadData, since it finds the count the arrays are
    // made for. ReadData takes the copy by reference and may keep it, which is why the copy is a
    // local that nobody uses afterwards. EXPECT is used here because the ASSERT macros only
    // compile in functions that return nothing.
    std::unique_ptr<ParticleSnap_cls> Read(const std::string& path, int32_t step = 0) const {
        auto snap = std::make_unique<ParticleSnap_cls>(nullptr, step);
        snap->SetPath(path);
        auto copy = Copy();
        EXPECT_TRUE(snap->NeedsRead(*copy));
        snap->ReadData(copy, false);
        return snap;
    }
    std::string Binary(const ParticleData& d) const { return testutil::BinaryParticleFile(*Copy(), d); }
    std::string Text(const ParticleData& d) const { return testutil::TextParticleFile(*Copy(), d); }
};

// The record holds every array its layout lists, and each equals the data,
// bit for bit.
void ExpectSameParticles(const ParticleSnap_cls& s, const ParticleData& d,
                         const ParticleFormatDesc_cls& layout, const std::string& what) {
    // A format carries a binary and a text field list at the same time, and only the one its data
    // type selects says which arrays must exist. Checking against the other list would demand
    // arrays the reader had no reason to make.
    const ParticleFieldFlags want = layout.GetDataType() == kParticleDataBinary ? layout.GetBinaryFieldFlags()
                                                                                : layout.GetTextFieldFlags();
    const size_t n = d.Count();
    ASSERT_EQ(s.count, static_cast<int32_t>(n)) << what;
    // An empty step need not have any arrays, so the checks stop before the pointers are looked
    // at. The time is not compared in that case either.
    if (n == 0) return;
    ASSERT_TRUE(s.xyz) << what;
    // Presence is compared in both directions: a listed field must have its array, and a field
    // that is not listed must have none. These are ASSERTs because the comparisons below would
    // otherwise read through a null pointer.
    ASSERT_EQ(s.velocity != nullptr, want.velocity) << what << ": velocities";
    ASSERT_EQ(s.size != nullptr, want.size) << what << ": sizes";
    ASSERT_EQ(s.id != nullptr, want.id) << what << ": IDs";
    ASSERT_EQ(s.id64 != nullptr, want.id64) << what << ": 64-bit IDs";
    ASSERT_EQ(s.type != nullptr, want.type) << what << ": types";
    for (int c = 0; c < 3; ++c)
        ASSERT_EQ(s.value[c] != nullptr, want.value[c]) << what << ": value " << c;
    // Three floats of 4 bytes make 12 bytes per particle. Comparing memory is stricter than
    // comparing floats: it tells -0 from 0, and it accepts a NaN that has the same bits.
    EXPECT_EQ(std::memcmp(s.xyz.get(), d.xyz.data(), 12 * n), 0) << what;
    if (want.velocity) {
        EXPECT_EQ(std::memcmp(s.velocity.get(), d.velocity.data(), 12 * n), 0) << what;
    }
    if (want.size) {
        EXPECT_EQ(std::memcmp(s.size.get(), d.size.data(), 4 * n), 0) << what;
    }
    if (want.id) {
        EXPECT_EQ(std::memcmp(s.id.get(), d.id.data(), 4 * n), 0) << what;
    }
    if (want.id64) {
        EXPECT_EQ(std::memcmp(s.id64.get(), d.id64.data(), 8 * n), 0) << what;
    }
    for (int c = 0; c < 3; ++c) {
        if (want.value[c]) {
            EXPECT_EQ(std::memcmp(s.value[c].get(), d.value[c].data(), 4 * n), 0) << what << c;
        }
    }
    if (want.type) {
        // The record keeps a type in one byte while the data holds a wider integer, so only the
        // low byte can survive: 257 is kept as 1 and -1 as 255. The differing widths also rule out
        // a plain memory comparison.
        for (size_t i = 0; i < n; ++i)
            ASSERT_EQ(s.type[i], static_cast<unsigned char>(d.type[i] & 0xFF)) << what;
    }
    EXPECT_EQ(s.time, static_cast<double>(d.time)) << what;
}

// One file layout for the tests that run a table of them. The two name lists only refer to arrays
// that live as long as the table they are written in, so loop over cases by reference and do not
// keep a copy of one beyond its table.
struct LayoutCase {
    const char* what;
    // 1 for binary, 0 for text; it also decides whether the body names go into the binary or the
    // text list, whose spellings differ, as in "XYZ(float)" and "XYZ".
    int dataType;
    // 0 for horizontal, where the values of one particle stand together, and 1 for vertical, where
    // each field is a block holding the values of all particles.
    int direction;
    std::initializer_list<const char*> header;
    std::initializer_list<const char*> body;
    bool gzip;
};

// Writes the same 257 particles in each layout and reads them back. The helpers that write the
// file and the reader under test both work from the same format, so a field that one of them
// places differently shows up as changed bits in that field or in the ones after it.
TEST(ParticleRead, EveryLayoutReadsTheDataBitForBit) {
    testutil::TempDir dir;
    const ParticleData d = testutil::RandomParticles(257, 3, 1.25f);
    const LayoutCase cases[] = {
        {"binary horizontal, all fields",
         1,
         0,
         {"ParticleNumber", "Dummyx3", "Time"},
         {"XYZ(float)", "VXVYVZ(float)", "Type(int)", "Size(float)", "Dummy(4byte)", "ID(int)",
          "ID(long long)", "Value0(float)", "Value1(float)", "Dummyx10(40byte)", "Value2(float)"},
         false},
        {"binary vertical, all fields",
         1,
         1,
         {"Time", "ParticleNumber"},
         {"XYZ(float)", "VXVYVZ(float)", "Type(int)", "Size(float)", "Dummyx3(12byte)", "ID(int)",
          "ID(long long)", "Value0(float)", "Value1(float)", "Value2(float)"},
         false},
        {"binary horizontal gzip",
         1,
         0,
         {"ParticleNumber", "Time"},
         {"XYZ(float)", "Type(int)", "Size(float)"},
         true},
        {"text horizontal, all fields",
         0,
         0,
         {"ParticleNumber", "Dummyx10", "Time"},
         {"XYZ", "VXVYVZ", "Type", "Dummyx3", "Size", "ID", "ID(long long)", "Value0", "Dummy", "Value1",
          "Value2"},
         false},
        {"text horizontal, single components",
         0,
         0,
         {"Time"},
         {"Z", "X", "VY", "Y", "VZ", "VX", "Size"},
         true},
        {"text vertical, all fields",
         0,
         1,
         {"Time", "ParticleNumber"},
         {"XYZ", "VXVYVZ", "Type", "Dummyx3", "Size", "ID", "ID(long long)", "Value0", "Value1", "Value2"},
         false},
        {"text vertical, single components, no count",
         0,
         1,
         {"Time"},
         {"X", "Y", "Z", "VX", "VY", "VZ", "Dummyx10", "ID"},
         true},
    };
    int k = 0;
    for (const LayoutCase& c : cases) {
        FormatUnderTest f;
        f.fmt.mDataType.SetValue(c.dataType ? "1" : "0");
        f.fmt.mArrayDirection.SetValue(c.direction ? "1" : "0");
        SetList(f.fmt.mHeaderList, c.header);
        // Only the list for this data type is replaced. The bytes are made after this line because
        // Binary and Text copy the format at the moment they are called.
        SetList(c.dataType ? f.fmt.mBodyBinaryList : f.fmt.mBodyAsciiList, c.body);
        const std::string bytes = c.dataType ? f.Binary(d) : f.Text(d);
        const std::string path = dir.Path("f" + std::to_string(k++) + (c.gzip ? ".dat.gz" : ".dat"));
        ASSERT_TRUE(c.gzip ? testutil::WriteGzip(path, bytes) : testutil::WriteFile(path, bytes));
        // Created before the read, so that the records of both the probe and the read are caught
        // for the check further down.
        testutil::LogCapture log;
        auto s = f.Read(path);
        EXPECT_TRUE(s->IsLoaded()) << c.what;
        EXPECT_EQ(s->contentTag, wxString(path)) << c.what;
        ExpectSameParticles(*s, d, *f.Copy(), c.what);
        EXPECT_FALSE(log.Contains("Warning")) << c.what;
        EXPECT_FALSE(s->notSortedById) << c.what;
    }
}

// Room for kept arrays for the length of a test; none kept before or after.
struct PoolRoom {
    // Going through 0 first gives back whatever earlier tests left in the pool. Setting only the
    // new limit would keep those arrays, and the reuse counts of the test would then depend on
    // which tests ran before it.
    explicit PoolRoom(int64_t bytes) {
        ParticleArrayPool::SetIdleLimit(0);
        ParticleArrayPool::SetIdleLimit(bytes);
    }
    // Leaves the limit at 0 rather than at the value found on entry, so no array is kept for the
    // tests that follow.
    ~PoolRoom() { ParticleArrayPool::SetIdleLimit(0); }
};

// Reads one step, releases it, and reads another of equal or smaller size. The second must take
// over the four arrays of the first and still show only its own values; a field the reader failed
// to write would show the data of the first step.
TEST(ParticleRead, AStepReadsIntoTheArraysAnEqualOrBiggerOneLeftAndHoldsItsOwnData) {
    PoolRoom room(int64_t(64) << 20);
    testutil::TempDir dir;
    struct Case {
        const char* what;
        int dataType;
        size_t first, second;
    };
    const Case cases[] = {
        {"binary, a smaller step after a bigger one", 1, 5000, 3000},
        {"binary, a step of the same size", 1, 4000, 4000},
        {"text, a smaller step after a bigger one", 0, 2000, 1500},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        FormatUnderTest f;
        f.fmt.mDataType.SetValue(c.dataType ? "1" : "0");
        if (c.dataType)
            SetList(f.fmt.mBodyBinaryList, {"XYZ(float)", "ID(int)", "Type(int)", "Size(float)"});
        else
            SetList(f.fmt.mBodyAsciiList, {"XYZ", "ID", "Type", "Size"});
        const ParticleData big = testutil::RandomParticles(c.first, 3);
        const ParticleData small = testutil::RandomParticles(c.second, 4, 2.5f);
        const std::string bigPath = dir.Path("big.dat"), smallPath = dir.Path("small.dat");
        ASSERT_TRUE(testutil::WriteFile(bigPath, c.dataType ? f.Binary(big) : f.Text(big)));
        ASSERT_TRUE(testutil::WriteFile(smallPath, c.dataType ? f.Binary(small) : f.Text(small)));
        // The bigger or equal step comes first, because a kept array can only serve a step that
        // needs no more room than it has: arrays for 5000 particles can hold 3000, but not the
        // other way round.
        auto first = f.Read(bigPath);
        ExpectSameParticles(*first, big, *f.Copy(), "first step");
        // Released, as the memory limit releases steps.
        first.reset();
        EXPECT_GT(ParticleArrayPool::IdleBytes(), 0);
        // The counter keeps running over the whole process, so only its growth is checked. It is
        // noted after the first read because that read may itself reuse arrays: from the second
        // case on, the pool still holds those of the case before.
        const int64_t reused = ParticleArrayPool::ReuseCount();
        auto second = f.Read(smallPath, 1);
        EXPECT_EQ(ParticleArrayPool::ReuseCount() - reused, 4) << "positions, IDs, types and sizes";
        ExpectSameParticles(*second, small, *f.Copy(), "second step");
    }
    // A limit that leaves no room gives every kept array back.
    ParticleArrayPool::SetIdleLimit(0);
    EXPECT_EQ(ParticleArrayPool::IdleBytes(), 0);
}

// One record is 12 bytes of position and 4 of ID, so 450,000 particles make 7.2 million bytes of
// records. A record lost or read twice where two chunks meet would shift the particles after it
// and fail the comparison.
TEST(ParticleRead, HorizontalBinaryReadsAcrossSeveralChunks) {
    testutil::TempDir dir;
    FormatUnderTest f;
    SetList(f.fmt.mBodyBinaryList, {"XYZ(float)", "ID(int)"});
    // Many chunks, the last one partly filled.
    ParticleData d = testutil::RandomParticles(450000, 11);
    ASSERT_TRUE(testutil::WriteFile(dir.Path("big.dat"), f.Binary(d)));
    auto s = f.Read(dir.Path("big.dat"));
    ExpectSameParticles(*s, d, *f.Copy(), "three chunks");
}

// A body large enough to be read by several threads at once: the whole file,
// and files cut short after the probe in the first, a middle and the last
// part, at or just after a chunk's end (also inside a record) keep exactly
// the particles before the cut.
TEST(ParticleRead, HorizontalBinaryReadInPartsKeepsWhatPrecedesTheCut) {
    testutil::TempDir dir;
    FormatUnderTest f;
    SetList(f.fmt.mBodyBinaryList, {"XYZ(float)", "Type(int)", "Size(float)"});
    const int32_t n = 1200000; // 24 MB of records: four parts
    // Ties the file size to the reader's own constants. If the number of parts or the smallest
    // part grew beyond 24,000,000 bytes in total, the read would use fewer parts and the cases
    // below would no longer cut where their names say; this stops the build instead.
    static_assert(int64_t(n) * 20 >=
                      ThreadParticleBinaryRead::kMaxReadParts * ThreadParticleBinaryRead::kMinPartBytes,
                  "the file must be read in every part");
    const ParticleData d = testutil::RandomParticles(n, 21);
    const std::string bytes = f.Binary(d);
    struct Case {
        const char* what;
        int32_t keptRecords;
        // Has to stay below the record size of 20, or the cut would leave one more whole record
        // than keptRecords says.
        int extraBytes; // of the next record
    };
    const Case cases[] = {
        {"whole file", n, 0},
        {"cut in the first part", 1000, 7},
        {"cut at a part's end", n / 4, 0},
        {"cut at a chunk's end", 3 * int32_t(ThreadParticleBinaryRead::kChunkBytes / 20), 0},
        {"cut one record into a chunk", 5 * int32_t(ThreadParticleBinaryRead::kChunkBytes / 20) + 1, 11},
        {"cut in a middle part", n / 2 + 12345, 3},
        {"cut in the last part, inside a record", n - 10, 19},
    };
    const std::string path = dir.Path("parts.dat");
    for (const Case& c : cases) {
        // Written anew for each case, because the case before may have left the file cut short and
        // the probe must see all the particles.
        ASSERT_TRUE(testutil::WriteFile(path, bytes));
        // The calls are made one by one instead of through Read, since the file has to shrink
        // after the probe has counted n particles and before the data is read.
        auto snap = std::make_unique<ParticleSnap_cls>(nullptr, 0);
        snap->SetPath(path);
        auto copy = f.Copy();
        ASSERT_TRUE(snap->NeedsRead(*copy));
        ASSERT_EQ(snap->count, n);
        if (c.keptRecords < n) {
            // The kept length is the 8-byte header, the whole records and part of the next one.
            // For 1000 records and 7 bytes that is 8 + 20000 + 7 = 20015 bytes, of which the last
            // 7 must not become a particle.
            ASSERT_TRUE(
                testutil::WriteFile(path, bytes.substr(0, 8 + 20 * size_t(c.keptRecords) + c.extraBytes)));
        }
        testutil::LogCapture log;
        snap->ReadData(copy, false);
        ASSERT_EQ(snap->count, c.keptRecords) << c.what;
        // The warning has to appear for every shortened file and must stay away for the whole one,
        // so the check compares two truth values.
        EXPECT_EQ(log.Contains("ended early"), c.keptRecords < n) << c.what;
        const size_t k = static_cast<size_t>(c.keptRecords);
        EXPECT_EQ(std::memcmp(snap->xyz.get(), d.xyz.data(), 12 * k), 0) << c.what;
        EXPECT_EQ(std::memcmp(snap->size.get(), d.size.data(), 4 * k), 0) << c.what;
        for (size_t i = 0; i < k; ++i)
            ASSERT_EQ(snap->type[i], static_cast<unsigned char>(d.type[i] & 0xFF)) << c.what << " " << i;
    }
}

// The readers' own scan of plain decimals gives the very value and end that
// std::from_chars gives, or leaves the text to it: checked on named edge
// cases and on many generated numbers of every length, with the digits and
// the point anywhere and what may follow a number.
TEST(ParticleRead, PlainNumbersReadExactlyAsTheGeneralParserReadsThem) {
    struct Case {
        const char* text;
        bool plain; // the scan takes it itself
    };
    // The limit between plain and refused lies at 15 digits, with leading zeros counted:
    // 0.00000000000001 has 15 and is taken, one more zero makes 16 and is refused. Any whole
    // number of 15 digits is below 2^53 and so exact in a double, while 9007199254740993 is 2^53 +
    // 1 and has no double of its own.
    const Case cases[] = {
        {"0", true},
        {"-0", true},
        {"0.", true},
        {".5", true},
        {"-.5", true},
        {"1.5x", true},
        {"0.1", true},
        {"8.5 3", true},
        {"-57.1234512\n", true},
        {"123456789012345", true},   // 15 digits
        {"1234567890.12345", true},  // 15 digits around the point
        {"0.00000000000001", true},  // 15 digits with the leading zero
        {"1234567890123456", false}, // 16 digits
        {"0.000000000000001", false},
        {"9007199254740993", false},
        {"1.5e3", false},
        {"2E-7", false},
        {"1.e5", false},
        {"-", false},
        {".", false},
        {"-.", false},
        {"", false},
        {"x", false},
        {"+1", false},
        {"inf", false},
        {"1..5", true}, // the number ends at the second point
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.text);
        const char* b = c.text;
        const char* e = b + std::strlen(b);
        double got = -1.0;
        const char* stop = TextNumber::ScanPlainReal(b, e, got);
        ASSERT_EQ(stop != nullptr, c.plain);
        // A null result means that the scan leaves the text to the general parser. That is a
        // correct outcome here, and there is no value to compare.
        if (!stop) continue;
        double want = 0.0;
        const std::from_chars_result r = std::from_chars(b, e, want, std::chars_format::general);
        ASSERT_EQ(r.ec, std::errc());
        EXPECT_EQ(stop, r.ptr);
        // Compared as bits because "-0" has to give negative zero, which == would not tell from 0.
        EXPECT_EQ(std::memcmp(&got, &want, sizeof got), 0) << got << " " << want;
    }

    // The seed is fixed and the standard defines the sequence of this generator, so every run
    // tests the same texts. The minimum counts at the end can therefore not fail by chance.
    std::mt19937_64 rng(12345);
    // What stands right behind the number. "e" alone ends the number before it, while "E5" makes
    // an exponent that belongs to it; "." may be a second point or the only one, and must be
    // treated as the general parser treats it.
    const char* after[] = {"", " ", "\n", "\r\n", "x", "e", "E5", ".", "-"};
    int plain = 0, checkedInts = 0;
    for (int k = 0; k < 400000; ++k) {
        std::string t;
        if (rng() % 2) t += '-';
        // Gives 1 to 18 digits, so both sides of the 15-digit limit are covered. Eighteen digits
        // always fit in an int64_t, so the integer comparison further down cannot meet an
        // overflow.
        const int digits = 1 + static_cast<int>(rng() % 18);
        // The remainder runs from 0 to digits + 1, so the place runs from -1 to digits. With 3
        // digits: -1 gives "123", 0 gives ".123", 1 gives "1.23" and 3 gives "123.".
        const int point = static_cast<int>(rng() % (digits + 2)) - 1; // -1: none
        for (int d = 0; d < digits; ++d) {
            if (d == point) t += '.';
            // Mostly any digit, sometimes runs of nines and zeros near the
            // rounding edges.
            const uint64_t r = rng() % 10;
            // In 8 of 10 draws the digit is any of the ten, in one it is 9 and in one it is 0.
            // Nines and zeros thus come up 18 times in 100 each and the other digits 8 times.
            t += static_cast<char>('0' + (r < 8 ? rng() % 10 : (r == 8 ? 9 : 0)));
        }
        // A point behind the last digit has to be added here, because the loop above only sets one
        // in front of a digit.
        if (point == digits) t += '.';
        t += after[rng() % (sizeof after / sizeof after[0])];
        const char* b = t.data();
        const char* e = b + t.size();
        double got = 0.0;
        // A refusal is not checked for each text, as the scan may always leave one to the general
        // parser. The count of accepted texts after the loop makes sure that it does not refuse
        // too many.
        if (const char* stop = TextNumber::ScanPlainReal(b, e, got)) {
            ++plain;
            double want = 0.0;
            const std::from_chars_result r = std::from_chars(b, e, want, std::chars_format::general);
            ASSERT_EQ(r.ec, std::errc()) << t;
            ASSERT_EQ(stop, r.ptr) << t;
            ASSERT_EQ(std::memcmp(&got, &want, sizeof got), 0) << t << ": " << got << " " << want;
            // What the reader stores: the float of that double.
            ASSERT_EQ(static_cast<float>(got), static_cast<float>(want)) << t;
        }
        int64_t gotInt = 0;
        // Run on the same texts, points included. An integer ends at the point, so "12.5" must
        // stop behind 12 if the scan takes it at all, and for ".5", where std::from_chars finds no
        // integer, the scan must refuse.
        if (const char* stop = TextNumber::ScanPlainInt(b, e, gotInt)) {
            ++checkedInts;
            int64_t want = 0;
            const std::from_chars_result r = std::from_chars(b, e, want, 10);
            ASSERT_EQ(r.ec, std::errc()) << t;
            ASSERT_EQ(stop, r.ptr) << t;
            ASSERT_EQ(gotInt, want) << t;
        }
    }
    // Most generated numbers are of the plain kind, so the comparison covers
    // the scan itself, not only its refusals.
    EXPECT_GT(plain, 200000);
    EXPECT_GT(checkedInts, 200000);
}

// Pins down how one line of text becomes values. A value the line does not reach reads as 0, for
// sizes too, unlike a particle whose whole line is missing, which keeps the initial size of 1. A
// token counts up to where its number ends, so "2e1x" is 20, and a token without a number is 0.
TEST(ParticleRead, TextLineRules) {
    testutil::TempDir dir;
    struct Case {
        const char* what;
        std::initializer_list<const char*> body;
        const char* line;
        float x, y, z, size;
        // Only a line that ends before its last field counts as short. A token that holds no
        // number still fills its field with 0 and does not bring up the warning.
        bool shortLine;
    };
    const Case cases[] = {
        {"ten dummy tokens", {"XYZ", "Dummyx10", "Size"}, "1 2 3 a b c d e f g h i j 7", 1, 2, 3, 7, false},
        {"single components", {"X", "Y", "Z", "Size"}, "4 5 6 2", 4, 5, 6, 2, false},
        // Two spaces: the value after them counts twice and the rest moves on.
        {"two spaces", {"X", "Y", "Z", "Size"}, "1  2 3", 1, 2, 2, 3, false},
        {"short line stops at its end", {"XYZ", "Size"}, "1.5 2.5", 1.5f, 2.5f, 0, 0, true},
        {"empty line", {"XYZ", "Size"}, "", 0, 0, 0, 0, true},
        {"leading digits only", {"XYZ", "Size"}, "1.5abc 2e1x +3 -0.5q", 1.5f, 20, 3, -0.5f, false},
        {"carriage return", {"XYZ", "Size"}, "1 2 3 4\r", 1, 2, 3, 4, false},
        {"no number reads 0", {"XYZ", "Size"}, "x y 3 z", 0, 0, 3, 0, false},
    };
    for (const Case& c : cases) {
        FormatUnderTest f;
        f.fmt.mDataType.SetValue("0");
        SetList(f.fmt.mHeaderList, {"Time"});
        SetList(f.fmt.mBodyAsciiList, c.body);
        const std::string path = dir.Path("line.txt");
        // The first line is the time and the header lists no count, so the particle count can only
        // come from the one line left over. An empty line counts as a particle as well.
        ASSERT_TRUE(testutil::WriteFile(path, std::string("0.5\n") + c.line + "\n"));
        testutil::LogCapture log;
        auto s = f.Read(path);
        ASSERT_EQ(s->count, 1) << c.what;
        EXPECT_FLOAT_EQ(s->xyz[0], c.x) << c.what;
        EXPECT_FLOAT_EQ(s->xyz[1], c.y) << c.what;
        EXPECT_FLOAT_EQ(s->xyz[2], c.z) << c.what;
        EXPECT_FLOAT_EQ(s->size[0], c.size) << c.what;
        EXPECT_EQ(s->time, 0.5) << c.what;
        EXPECT_EQ(log.Contains("fewer values than the format lists"), c.shortLine) << c.what;
    }
}

// A text file of the default layout that spans many windows of the reader,
// with lines far longer than its look-ahead spread over it, read plain and
// gzip-compressed, with and without a line feed after its last line: every
// particle holds the values of its own line.
TEST(ParticleRead, TextLinesAcrossWindowsAndLongLines) {
    testutil::TempDir dir;
    constexpr int kLines = 200000;
    std::string text = std::to_string(kLines) + "\n2.5\n";
    for (int i = 0; i < kLines; ++i) {
        text += std::to_string(i) + ".25 " + std::to_string(i % 1000) + ".5 -" + std::to_string(i % 77) +
                " " + std::to_string(i % 7) + " " + std::to_string(i % 13) + ".75";
        // Every 9973rd line carries 100,000 more characters after its values.
        if (i % 9973 == 5) text += " " + std::string(100000, 'x');
        text += "\n";
    }
    for (const bool lastLineFeed : {true, false})
        for (const bool gzip : {false, true}) {
            SCOPED_TRACE(testing::Message() << "line feed " << lastLineFeed << ", gzip " << gzip);
            const std::string path = dir.Path(gzip ? "long.txt.gz" : "long.txt");
            // Dropping one character removes the last line feed, and the last line must still
            // count as a particle with all its values.
            const std::string bytes = lastLineFeed ? text : text.substr(0, text.size() - 1);
            ASSERT_TRUE(gzip ? testutil::WriteGzip(path, bytes) : testutil::WriteFile(path, bytes));
            FormatUnderTest f;
            f.fmt.mDataType.SetValue("0");
            testutil::LogCapture log;
            auto s = f.Read(path);
            ASSERT_EQ(s->count, kLines);
            // Mismatches are counted and reported once, since a shift by one line would otherwise
            // fail 200,000 checks. Each expected value fits a float exactly, so != is enough, and
            // the "-0" on lines divisible by 77 counts as equal to 0.
            int wrong = 0;
            for (int i = 0; i < kLines; ++i)
                wrong += s->xyz[3 * i] != i + 0.25f || s->xyz[3 * i + 1] != i % 1000 + 0.5f ||
                         s->xyz[3 * i + 2] != -(i % 77) || s->type[i] != i % 7 ||
                         s->size[i] != i % 13 + 0.75f;
            EXPECT_EQ(wrong, 0);
            EXPECT_FALSE(log.Contains("fewer"));
            std::remove(path.c_str());
        }
}

// A gzip text is inflated whole and parsed in parts at once, each part from
// the first particle its place in the file gives. Every kind of line, parts
// that start inside long lines, a last line without a line feed and a header
// count that stops the read part-way: each particle holds the values of its
// own line, exactly as the same file read plain, line after line, gives them.
TEST(ParticleRead, GzipTextReadInPartsEqualsThePlainRead) {
    testutil::TempDir dir;
    constexpr int kLines = 400000;
    // The last name is not a kind of line but their number, 7, which kindOf divides by. A new kind
    // has to go before it, and needs its case where the text is written and, if it reads
    // differently, where the values are checked.
    enum Kind { Plain, CrLf, Empty, Trailing, TwoSpaces, Short, General, Kinds };
    auto kindOf = [](int i) { return i == 100000 || i == 300001 ? Trailing : static_cast<Kind>(i % Kinds); };
    std::string body;
    for (int i = 0; i < kLines; ++i) {
        const std::string values = std::to_string(i) + ".25 -" + std::to_string(i % 1000) + ".5 " +
                                   std::to_string(i % 77) + " " + std::to_string(i % 7) + " " +
                                   std::to_string(i % 13) + ".75";
        switch (kindOf(i)) {
        case CrLf:
            body += values + "\r\n";
            break;
        case Empty:
            body += "\n";
            break;
        case Trailing:
            // Five megabytes after the values: a part may start in there, and
            // the line is longer than a plain read's window.
            body += values + " " + std::string(i == 100000 || i == 300001 ? 5u << 20 : 300u, 'y') + "\n";
            break;
        case TwoSpaces:
            // The empty token between the two spaces takes the value after it without using it up.
            // X is followed by Y = 1, Z = 1, type 2 and size 3, and the 4 is left over.
            body += std::to_string(i) + ".25  1 2 3 4\n";
            break;
        case Short:
            body += std::to_string(i) + ".25 7\n";
            break;
        case General:
            // Values the plain scan leaves to the general parser: exponents, a plus sign and 16
            // digits. This makes both ways of reading a number occur in every part of the file.
            body += "1e-3 2.5E2 +3 5 1234567890123456\n";
            break;
        default:
            body += values + "\n";
        }
    }
    struct Case {
        const char* what;
        int64_t headerCount;
        bool lastLineFeed;
        int32_t count; // particles read
    };
    const Case cases[] = {
        {"every line", kLines, true, kLines},
        {"last line without line feed", kLines, false, kLines},
        {"header count stops the read part-way", kLines / 2 + 3, true, kLines / 2 + 3},
        {"header promises more than there is", kLines + 100, true, kLines},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        // The header is put in front for each case and the body stays the same. Without its line
        // feed, the last line, number 399999, is of the Short kind, so the text ends in the middle
        // of a particle's values.
        const std::string text = std::to_string(c.headerCount) + "\n2.5\n" +
                                 (c.lastLineFeed ? body : body.substr(0, body.size() - 1));
        FormatUnderTest f;
        f.fmt.mDataType.SetValue("0");
        SetList(f.fmt.mHeaderList, {"ParticleNumber", "Time"});
        SetList(f.fmt.mBodyAsciiList, {"XYZ", "Type", "Size"});
        ASSERT_TRUE(testutil::WriteFile(dir.Path("t.txt"), text));
        ASSERT_TRUE(testutil::WriteGzip(dir.Path("t.txt.gz"), text));
        // Both records outlive the loop that reads them, because the plain read is the reference
        // the gzip read is compared with.
        std::unique_ptr<ParticleSnap_cls> read[2];
        int shortLines = 0;
        // Empty and Short lines are the two kinds that lack values. Over all 400,000 lines that
        // gives 57,143 of each, less the two lines forced to be Trailing: 114,284.
        for (int i = 0; i < c.count; ++i)
            shortLines += kindOf(i) == Empty || kindOf(i) == Short;
        for (int gz = 0; gz < 2; ++gz) {
            testutil::LogCapture log;
            read[gz] = f.Read(dir.Path(gz ? "t.txt.gz" : "t.txt"));
            ASSERT_EQ(read[gz]->count, c.count) << gz;
            // The record must state the full number exactly once. This would fail if the parts
            // each wrote their own warning, if one part's lines were left out of the sum, or if
            // lines beyond the header's count were included.
            EXPECT_EQ(log.Count(std::to_string(shortLines) + " lines hold fewer values"), 1) << gz;
        }
        const ParticleSnap_cls& plain = *read[0];
        const ParticleSnap_cls& gzip = *read[1];
        const size_t n = static_cast<size_t>(c.count);
        EXPECT_EQ(std::memcmp(plain.xyz.get(), gzip.xyz.get(), 12 * n), 0);
        EXPECT_EQ(std::memcmp(plain.size.get(), gzip.size.get(), 4 * n), 0);
        EXPECT_EQ(std::memcmp(plain.type.get(), gzip.type.get(), n), 0);
        // And the values themselves, from the text's own rules.
        int wrong = 0;
        for (int i = 0; i < c.count; ++i) {
            // Starts from the values of an ordinary line; the switch then changes what the line's
            // kind makes different. Plain, CrLf and Trailing change nothing, since neither the
            // carriage return nor the text behind the values may have an effect.
            float x = static_cast<float>(i + 0.25), y = -(i % 1000 + 0.5f), z = static_cast<float>(i % 77);
            float size = i % 13 + 0.75f;
            int type = i % 7;
            switch (kindOf(i)) {
            case Empty:
                x = y = z = size = 0.0f;
                type = 0;
                break;
            case TwoSpaces:
                y = z = 1.0f;
                type = 2;
                size = 3.0f;
                break;
            case Short:
                y = 7.0f;
                z = size = 0.0f;
                type = 0;
                break;
            case General:
                x = 0.001f;
                y = 250.0f;
                z = 3.0f;
                type = 5;
                size = static_cast<float>(1234567890123456.0);
                break;
            default:
                break;
            }
            // Both records are checked although they were already found equal, because two readers
            // that share a mistake would still agree with each other.
            for (const ParticleSnap_cls* s : {&plain, &gzip})
                wrong += s->xyz[3 * i] != x || s->xyz[3 * i + 1] != y || s->xyz[3 * i + 2] != z ||
                         s->type[i] != type || s->size[i] != size;
        }
        EXPECT_EQ(wrong, 0);
    }
}

// A file's bytes and what probing them must report. A count of -1 means that no particles could be
// found, and the refused count that a gzip file was damaged; the two are kept apart because only
// the first leads to default data.
struct ProbeCase {
    const char* what;
    std::string bytes;
    const char* name;
    int direction;
    int32_t count;
    const char* log; // expected part of a record, or null for none
};

TEST(ParticleRead, BinaryProbeCountsWhatTheFileHolds) {
    testutil::TempDir dir;
    FormatUnderTest f;
    SetList(f.fmt.mBodyBinaryList, {"XYZ(float)", "Size(float)"}); // 16-byte records, 8-byte header
    // Builds a file of 8 + 16 * records + stray bytes. With 10 records and 5 stray bytes that is
    // 173, and (173 - 8) / 16 gives 10 with 5 left over, so the stray bytes must not change the
    // count.
    auto file = [&](int32_t headerCount, size_t records, size_t stray) {
        ParticleData d = testutil::RandomParticles(records, 5);
        d.headerCount = headerCount;
        return f.Binary(d) + std::string(stray, 'x');
    };
    const ProbeCase cases[] = {
        {"size decides", file(-1, 10, 5), "a.dat", 0, 10, nullptr},
        {"smaller header count wins", file(7, 10, 5), "b.dat", 0, 7, nullptr},
        {"larger header count: truncated", file(20, 10, 5), "c.dat", 0, 10, "truncated"},
        {"larger header count in field blocks", file(20, 10, 0), "c2.dat", 1, 10, "the count its size gives"},
        {"negative header count", file(-7, 10, 0), "d.dat", 0, 10, "negative"},
        {"huge header count", file(2147483647, 3, 0), "e.dat", 0, 3, "truncated"},
        {"empty", "", "f.dat", 0, -1, "shorter than its header"},
        {"shorter than the header", "abc", "g.dat", 0, -1, "shorter than its header"},
        {"header only", file(0, 0, 0), "h.dat", 0, 0, nullptr},
        {"missing", "", "missing.dat", 0, -1, "not found"},
        {"corrupt gzip: refused, not defaulted", "\x1f\x8b\x08\x00garbage-garbage-garbage", "i.dat.gz", 0,
         ParticleSnap_cls::kRefusedCount, "gzip stream"},
    };
    for (const ProbeCase& c : cases) {
        const std::string path = dir.Path(c.name);
        // This one name is left unwritten, so that the probe meets a file that does not exist.
        if (std::string(c.name) != "missing.dat") {
            ASSERT_TRUE(testutil::WriteFile(path, c.bytes));
        }
        f.fmt.mArrayDirection.SetValue(c.direction ? "1" : "0");
        testutil::LogCapture log;
        // Values that no case expects, so a probe that returned without setting the count would be
        // noticed.
        int32_t count = 99;
        double time = 42.0;
        ParticleSnap_cls::ProbeBinary(path, *f.Copy(), count, time);
        EXPECT_EQ(count, c.count) << c.what;
        if (c.log) {
            EXPECT_TRUE(log.Contains(c.log)) << c.what;
        } else {
            // An ordinary file must leave no record at all, not merely none of the expected ones.
            // A header count smaller than what the file holds is ordinary in this sense.
            EXPECT_TRUE(log.messages.empty()) << c.what;
        }
    }

    // A format without a known body field gives no particles, and no division by zero.
    SetList(f.fmt.mBodyBinaryList, {"XYZ"});
    int32_t count = 0;
    double time = 0;
    testutil::LogCapture log;
    // Uses the file the first case left in the directory. "XYZ" is the spelling of the text list
    // and unknown among the binary fields, so the record size comes to 0 although the file has
    // data.
    ParticleSnap_cls::ProbeBinary(dir.Path("a.dat"), *f.Copy(), count, time);
    EXPECT_EQ(count, -1);
    EXPECT_TRUE(log.Contains("no known binary field"));
}

// Field arrays written for the particles the file holds, under a header that
// promises more: the count the size gives is read, with a warning.
TEST(ParticleRead, VerticalBinaryWithLargerHeaderCountReadsWhatIsThere) {
    testutil::TempDir dir;
    FormatUnderTest f;
    f.fmt.mArrayDirection.SetValue("1");
    SetList(f.fmt.mHeaderList, {"ParticleNumber", "Time"});
    SetList(f.fmt.mBodyBinaryList, {"XYZ(float)", "Type(int)", "Size(float)"});
    ParticleData d = testutil::RandomParticles(10, 8, 2.5f);
    // In field blocks the count also decides where each block starts. The file has 8 + 10 * 20 =
    // 208 bytes, with the types at 8 + 10 * 12 = 128; going by the header's 25 they would be
    // looked for at 308, behind the end of the file.
    d.headerCount = 25;
    ASSERT_TRUE(testutil::WriteFile(dir.Path("v.dat"), f.Binary(d)));
    testutil::LogCapture log;
    auto s = f.Read(dir.Path("v.dat"));
    EXPECT_TRUE(s->fileValid);
    EXPECT_NE(s->contentTag, wxString(ParticleSnap_cls::kDefaultTag));
    ExpectSameParticles(*s, d, *f.Copy(), "vertical, header count 25 for 10");
    EXPECT_TRUE(log.Contains("the count its size gives is used")) << "warning";
}

// Arrays, or components, that the file does not fill hold their initial
// values (0, sizes 1), also now that fresh arrays are left unwritten until the
// read; so do the particles a file lost between probe and read.
TEST(ParticleRead, WhatTheFileDoesNotFillHoldsInitialValues) {
    testutil::TempDir dir;
    struct Case {
        const char* what;
        int dataType, direction;
        std::initializer_list<const char*> body;
        bool read[3]; // which position components the file holds
    };
    const Case cases[] = {
        {"binary horizontal, sizes only", 1, 0, {"Size(float)"}, {false, false, false}},
        {"text horizontal, X and sizes", 0, 0, {"X", "Size"}, {true, false, false}},
        {"text vertical, Z block and sizes", 0, 1, {"Z", "Size"}, {false, false, true}},
    };
    for (const Case& c : cases) {
        FormatUnderTest f;
        f.fmt.mDataType.SetValue(c.dataType ? "1" : "0");
        f.fmt.mArrayDirection.SetValue(c.direction ? "1" : "0");
        // No count in the header, so it has to come from the size of the file. For the vertical
        // text that is 25 lines: one for the time and 2 for each of the 12 particles.
        SetList(f.fmt.mHeaderList, {"Time"});
        SetList(c.dataType ? f.fmt.mBodyBinaryList : f.fmt.mBodyAsciiList, c.body);
        const ParticleData d = testutil::RandomParticles(12, 21);
        const std::string path = dir.Path(std::string("init") + (c.dataType ? ".dat" : ".txt"));
        ASSERT_TRUE(testutil::WriteFile(path, c.dataType ? f.Binary(d) : f.Text(d)));
        auto s = f.Read(path);
        ASSERT_EQ(s->count, 12) << c.what;
        ASSERT_TRUE(s->size) << c.what;
        for (size_t i = 0; i < 12; ++i) {
            EXPECT_EQ(s->size[i], d.size[i]) << c.what << " " << i;
            for (size_t k = 0; k < 3; ++k)
                EXPECT_EQ(s->xyz[3 * i + k], c.read[k] ? d.xyz[3 * i + k] : 0.0f) << c.what << " " << i << k;
        }
    }

    // Probed with 12 lines, read with 7: the 5 particles beyond get initial values.
    FormatUnderTest f;
    f.fmt.mDataType.SetValue("0");
    SetList(f.fmt.mHeaderList, {"Time"});
    SetList(f.fmt.mBodyAsciiList, {"XYZ", "Size", "ID"});
    const ParticleData d = testutil::RandomParticles(12, 22);
    const std::string path = dir.Path("shrinks.txt");
    ASSERT_TRUE(testutil::WriteFile(path, f.Text(d)));
    ParticleSnap_cls snap(nullptr, 0);
    snap.SetPath(path);
    auto copy = f.Copy();
    ASSERT_TRUE(snap.NeedsRead(*copy));
    ASSERT_EQ(snap.count, 12);
    std::string shorter = f.Text(d);
    // Moves just behind one line feed on each turn, so after eight turns it is the length of the
    // time line and seven whole particle lines. Cutting there leaves no partly filled line.
    size_t cut = 0;
    for (int line = 0; line < 8; ++line) // the time line and 7 particles
        cut = shorter.find('\n', cut) + 1;
    shorter.resize(cut);
    ASSERT_TRUE(testutil::WriteFile(path, shorter));
    testutil::LogCapture log;
    snap.ReadData(copy, false);
    ASSERT_EQ(snap.count, 7);
    EXPECT_TRUE(log.Contains("fewer lines than particles"));
    // Goes on beyond the new count of 7 on purpose: the arrays were made for the 12 particles of
    // the probe and keep that length. The five behind the count have to hold size 1, their own
    // index as ID and position 0.
    for (size_t i = 0; i < 12; ++i) {
        EXPECT_EQ(snap.size[i], i < 7 ? d.size[i] : 1.0f) << i;
        EXPECT_EQ(snap.id[i], i < 7 ? d.id[i] : static_cast<int32_t>(i)) << i;
        EXPECT_EQ(snap.xyz[3 * i + 2], i < 7 ? d.xyz[3 * i + 2] : 0.0f) << i;
    }
}

// Returns n equal lines, each with its line feed, and an empty string for 0. The default text has
// five values, enough for the body lists that are used with it.
std::string Lines(int n, const char* text = "1 2 3 4 5") {
    std::string s;
    for (int i = 0; i < n; ++i)
        s += std::string(text) + "\n";
    return s;
}

// The count is the smaller of what the header says and what the lines allow; a negative header
// count is set aside. In vertical text a particle takes one line per field and Dummyx3 takes
// three, so XYZ, Dummyx3 and Size need five and 50 lines hold 10 particles.
TEST(ParticleRead, TextProbeCountsLinesThatAreThere) {
    testutil::TempDir dir;
    struct Case {
        const char* what;
        std::initializer_list<const char*> header;
        std::initializer_list<const char*> body;
        int direction;
        std::string bytes;
        int32_t count;
        double time;
        const char* log;
    };
    const Case cases[] = {
        {"header count wins",
         {"ParticleNumber", "Time"},
         {"XYZ", "Size"},
         0,
         "1000\n2.5\n" + Lines(2000),
         1000,
         2.5,
         nullptr},
        {"lines without a count", {"Time"}, {"XYZ", "Size"}, 0, "3\n" + Lines(1000), 1000, 3, nullptr},
        {"vertical lines", {"Time"}, {"XYZ", "Size"}, 1, "3\n" + Lines(1000), 500, 3, nullptr},
        {"vertical with dummies", {"Time"}, {"XYZ", "Dummyx3", "Size"}, 1, "3\n" + Lines(50), 10, 3, nullptr},
        {"ten header lines",
         {"Dummyx10", "ParticleNumber"},
         {"XYZ"},
         0,
         Lines(10) + "4\n" + Lines(9),
         4,
         0,
         nullptr},
        {"last line without line end", {"Time"}, {"XYZ"}, 0, "1\n1 2 3\n4 5 6", 2, 1, nullptr},
        {"count larger than the lines",
         {"ParticleNumber"},
         {"XYZ"},
         0,
         "1000000000000\n" + Lines(5),
         5,
         0,
         "promises"},
        {"negative count", {"ParticleNumber"}, {"XYZ"}, 0, "-40\n" + Lines(5), 5, 0, "negative"},
        {"empty file", {"ParticleNumber", "Time"}, {"XYZ"}, 0, "", -1, 0, "no particle data"},
        {"no known field, vertical", {"Time"}, {"xyz"}, 1, "1\n" + Lines(5), -1, 1, "no particle data"},
    };
    int k = 0;
    for (const Case& c : cases) {
        FormatUnderTest f;
        f.fmt.mDataType.SetValue("0");
        f.fmt.mArrayDirection.SetValue(c.direction ? "1" : "0");
        SetList(f.fmt.mHeaderList, c.header);
        SetList(f.fmt.mBodyAsciiList, c.body);
        const std::string path = dir.Path("t" + std::to_string(k++) + ".txt");
        ASSERT_TRUE(testutil::WriteFile(path, c.bytes));
        testutil::LogCapture log;
        int32_t count = 99;
        double time = 0;
        ParticleSnap_cls::ProbeText(path, *f.Copy(), count, time);
        EXPECT_EQ(count, c.count) << c.what;
        EXPECT_EQ(time, c.time) << c.what;
        if (c.log) {
            EXPECT_TRUE(log.Contains(c.log)) << c.what;
        } else {
            EXPECT_TRUE(log.messages.empty()) << c.what;
        }
    }
}

// IDs as the file holds them and what must be left of them after the read. The two flags in the
// middle switch on sorting and the removal of duplicates, and they work independently of each
// other.
struct IdCase {
    const char* what;
    std::vector<int64_t> ids;
    bool wide; // 64-bit IDs
    bool sort, remove;
    std::vector<int64_t> expected;
    bool duplicates, notSorted;
    const char* log;
};

// Removal drops every particle whose ID occurs more than once, not just the extra ones: 5, 3, 5, 1
// sorts to 1, 3, 5, 5 and leaves 1, 3, with 2 counted as duplicates. With removal off, equal
// neighbours are not reported as duplicates but do count as not sorted.
TEST(ParticleRead, IdPassSortsAndRemovesDuplicates) {
    testutil::TempDir dir;
    // 2^33 sets no bit in the lower 32, so big + 5 and 5 look the same once cut to 32 bits. The
    // last case holds just these two, and a comparison of the short values would wrongly drop
    // both.
    const int64_t big = int64_t(1) << 33;
    const IdCase cases[] = {
        {"sort and remove",
         {5, 3, 5, 1},
         false,
         true,
         true,
         {1, 3},
         true,
         false,
         "Detect duplicated ID: num= 2"},
        {"remove neighbours only",
         {2, 2, 3},
         false,
         false,
         true,
         {3},
         true,
         false,
         "Detect duplicated ID: num= 2"},
        {"equal neighbours are not sorted", {1, 2, 2}, false, false, false, {1, 2, 2}, false, true, nullptr},
        {"sort only", {9, -4, 7}, false, true, false, {-4, 7, 9}, false, false, nullptr},
        {"sorted input", {1, 2, 3}, false, false, false, {1, 2, 3}, false, false, nullptr},
        {"wide equal IDs", {big + 5, 1, big + 5}, true, true, true, {1}, true, false, "num= 2"},
        {"wide IDs differing above 32 bits",
         {big + 5, 5},
         true,
         false,
         true,
         {big + 5, 5},
         false,
         true,
         nullptr},
    };
    for (const IdCase& c : cases) {
        FormatUnderTest f;
        SetList(f.fmt.mBodyBinaryList, {"XYZ(float)", c.wide ? "ID(long long)" : "ID(int)", "Value0(float)"});
        f.fmt.mPreSortByID.SetValue(c.sort ? "1" : "0");
        f.fmt.mRemoveDupli.SetValue(c.remove ? "1" : "0");
        ParticleData d = testutil::RandomParticles(c.ids.size(), 9);
        for (size_t i = 0; i < c.ids.size(); ++i) {
            d.id[i] = static_cast<int32_t>(c.ids[i]);
            d.id64[i] = c.ids[i];
            // Marks each particle by its own ID, so the check after the read shows whether the
            // other arrays were moved along with the IDs. For big + 5 the mark is 597, for -4 it
            // is -4.
            d.value[0][i] = static_cast<float>(c.ids[i] % 1000); // travels with its particle
        }
        ASSERT_TRUE(testutil::WriteFile(dir.Path("ids.dat"), f.Binary(d)));
        testutil::LogCapture log;
        auto s = f.Read(dir.Path("ids.dat"));
        // Has the active log target hand over what it may still be holding, so that the checks on
        // the log see every record of the read.
        wxLog::FlushActive();
        ASSERT_EQ(s->count, static_cast<int32_t>(c.expected.size())) << c.what;
        // The number of particles in the file stays known after removal, when count has already
        // become smaller.
        EXPECT_EQ(s->trueCount, static_cast<int32_t>(c.ids.size())) << c.what;
        for (size_t i = 0; i < c.expected.size(); ++i) {
            const int64_t got = c.wide ? s->id64[i] : s->id[i];
            EXPECT_EQ(got, c.expected[i]) << c.what;
            EXPECT_EQ(s->value[0][i], static_cast<float>(c.expected[i] % 1000)) << c.what;
        }
        EXPECT_EQ(s->duplicateIds != 0, c.duplicates) << c.what;
        EXPECT_EQ(s->notSortedById != 0, c.notSorted) << c.what;
        if (c.log) {
            EXPECT_TRUE(log.Contains(c.log)) << c.what;
        } else {
            EXPECT_FALSE(log.Contains("duplicated")) << c.what;
        }
    }
}

// The last particle is checked because an error in the record size adds up on the way to it. A
// record has 12 + 12 + 4 = 28 bytes, so particle 2 has its last velocity component at byte 8 + 56
// + 20 = 84 and its size right behind, at 88.
TEST(ParticleRead, VelocityBeforeSizeInBinaryRecords) {
    testutil::TempDir dir;
    FormatUnderTest f;
    SetList(f.fmt.mBodyBinaryList, {"XYZ(float)", "VXVYVZ(float)", "Size(float)"});
    ParticleData d = testutil::RandomParticles(3, 2);
    ASSERT_TRUE(testutil::WriteFile(dir.Path("v.dat"), f.Binary(d)));
    auto s = f.Read(dir.Path("v.dat"));
    ASSERT_EQ(s->count, 3);
    EXPECT_EQ(s->size[2], d.size[2]);
    EXPECT_EQ(s->velocity[8], d.velocity[8]);
}

// Arrays a step gives back may be kept idle, charged, within the room an
// earlier scene's memory check left: these tests count what the account holds,
// so none is kept while they run.
class ParticleLimit : public testutil::GlobalsFixture {
protected:
    // Setting the limit to 0 also gives back what is already in the pool, so HeldBytes starts
    // without idle arrays. The old limit has to be read first, as it is gone after that.
    void SetUp() override {
        GlobalsFixture::SetUp();
        idleLimit = ParticleArrayPool::IdleLimit();
        ParticleArrayPool::SetIdleLimit(0);
    }
    // Undoes SetUp in reverse order: the pool gets its earlier limit back before the base fixture
    // takes its own things down.
    void TearDown() override {
        ParticleArrayPool::SetIdleLimit(idleLimit);
        GlobalsFixture::TearDown();
    }
    int64_t idleLimit = 0;
};

// With a limit of 1000, only the first 1000 of 1500 particles may be read. In field blocks the
// reader then has to jump over the rest of each block: of 18,000 bytes of positions it reads
// 12,000 and skips 6,000, or the types would be filled with positions.
TEST_F(ParticleLimit, TrimmedFilesSkipTheRestOfEachBlock) {
    testutil::TempDir dir;
    gPreference->mParticleMax.SetValue("1"); // 1,000 particles
    const ParticleData d = testutil::RandomParticles(1500, 4, 2.0f);
    // What the trimmed record has to hold: the same data cut to its first 1000 particles. All
    // arrays are cut, also those a layout does not list, so that one copy serves every case.
    ParticleData head = d;
    for (auto* v : {&head.xyz, &head.velocity})
        v->resize(3000);
    for (auto* v : {&head.size, &head.value[0], &head.value[1], &head.value[2]})
        v->resize(1000);
    head.type.resize(1000);
    head.id.resize(1000);
    head.id64.resize(1000);
    const LayoutCase cases[] = {
        {"binary vertical",
         1,
         1,
         {"ParticleNumber", "Time"},
         {"XYZ(float)", "Type(int)", "ID(long long)", "Size(float)"},
         false},
        {"binary horizontal", 1, 0, {"Time"}, {"XYZ(float)", "Size(float)"}, false},
        {"text vertical", 0, 1, {"Time"}, {"XYZ", "Dummyx3", "VXVYVZ", "Size"}, false},
        {"text horizontal", 0, 0, {"Time", "ParticleNumber"}, {"XYZ", "Size"}, true},
    };
    for (const LayoutCase& c : cases) {
        FormatUnderTest f;
        f.fmt.mDataType.SetValue(c.dataType ? "1" : "0");
        f.fmt.mArrayDirection.SetValue(c.direction ? "1" : "0");
        SetList(f.fmt.mHeaderList, c.header);
        SetList(c.dataType ? f.fmt.mBodyBinaryList : f.fmt.mBodyAsciiList, c.body);
        const std::string path = dir.Path(c.gzip ? "trim.dat.gz" : "trim.dat");
        const std::string bytes = c.dataType ? f.Binary(d) : f.Text(d);
        ASSERT_TRUE(c.gzip ? testutil::WriteGzip(path, bytes) : testutil::WriteFile(path, bytes));
        auto s = f.Read(path);
        EXPECT_TRUE(s->trimmed) << c.what;
        // The record remembers the number of particles in the file, which lets its information
        // text say that some were left out.
        EXPECT_EQ(s->trueCount, 1500) << c.what;
        ExpectSameParticles(*s, head, *f.Copy(), c.what);
        EXPECT_NE(s->GetInfoText(0).Find("Particle number is trimmed by limitter. Check Preference."),
                  wxNOT_FOUND);
    }
}

// A raised particle limit lets one step exceed the memory limit: such a step
// is refused before anything is allocated, with one record naming the limit
// and its setting. Sparse files state the sizes; nothing is written to disk.
TEST_F(ParticleLimit, AStepLargerThanTheMemoryLimitIsRefused) {
    testutil::TempDir dir;
    // Lifts the particle limit far above the 40 million of the largest case. Nothing is trimmed,
    // and the memory limit alone decides.
    gPreference->mParticleMax.SetValue("715827");
    const struct {
        const char* what;
        std::initializer_list<const char*> body;
        // Has to equal the size of the fields in body, because the file is made as recordBytes *
        // particles long and the probe divides that length by the record size. Two million
        // positions need 24,000,000 bytes: more than 16 MB (16,777,216) and less than 32 MB
        // (33,554,432).
        int64_t recordBytes;
        int64_t particles;
        const char* limitMB;
        bool refused;
    } cases[] = {
        {"positions of 2M particles (23 MB) under 16 MB", {"XYZ(float)"}, 12, 2000000, "16", true},
        {"positions of 2M particles (23 MB) under 32 MB", {"XYZ(float)"}, 12, 2000000, "32", false},
        {"positions and velocities of 1M particles (23 MB) under 16 MB",
         {"XYZ(float)", "VXVYVZ(float)"},
         24,
         1000000,
         "16",
         true},
        {"positions of 40M particles (458 MB) under 64 MB", {"XYZ(float)"}, 12, 40000000, "64", true},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        gPreference->mMemoryLimitMB.SetValue(c.limitMB);
        FormatUnderTest f;
        f.fmt.mDataType.SetValue("1");
        // Without a header the file consists of nothing but records, and the count follows from
        // its size alone.
        SetList(f.fmt.mHeaderList, {});
        SetList(f.fmt.mBodyBinaryList, c.body);
        const std::string path = dir.Path("big.dat");
        std::FILE* out = std::fopen(path.c_str(), "wb");
        ASSERT_NE(out, nullptr);
        // Sets the length without writing data; the content reads as zeros. Opening with "wb" has
        // emptied the file of the case before, so no old bytes remain in it.
        ASSERT_EQ(ftruncate(fileno(out), static_cast<off_t>(c.recordBytes * c.particles)), 0);
        std::fclose(out);
        testutil::LogCapture log;
        auto s = f.Read(path);
        wxLog::FlushActive();
        if (c.refused) {
            EXPECT_EQ(s->count, 0);
            EXPECT_EQ(s->xyz, nullptr);
            const std::string named = std::string("memory limit of ") + c.limitMB + " MB";
            // Exactly one record, as both the probe and the read could notice the limit and the
            // user should be told once.
            EXPECT_EQ(log.Count(named), 1);
            EXPECT_EQ(log.Count("MemoryLimitMB="), 1);
        } else {
            EXPECT_EQ(s->count, c.particles);
            EXPECT_EQ(log.Count("memory limit"), 0);
        }
    }
    gPreference->mMemoryLimitMB.SetValue("1024");
}

// A gzip step whose data the loaders refuse for their size holds no particle:
// refused when it is probed, it gets no arrays; refused when it is read (the
// probe had room, the read has none beside the step's arrays), its arrays go
// back. Either way one record names the limit, no default data passes for the
// file's, the account holds what it held before, and asking again changes
// nothing.
TEST_F(ParticleLimit, AGzipStepRefusedForItsSizeHoldsNothing) {
    testutil::TempDir dir;
    FormatUnderTest f;
    f.fmt.mDataType.SetValue("0");
    SetList(f.fmt.mHeaderList, {});
    SetList(f.fmt.mBodyAsciiList, {"XYZ"});
    constexpr int64_t kParticles = 40000;
    const std::string text = f.Text(testutil::RandomParticles(kParticles, 3));
    const std::string path = dir.Path("big.txt.gz");
    ASSERT_TRUE(testutil::WriteGzip(path, text));
    const int64_t data = static_cast<int64_t>(text.size()) + 1; // with the loader's final zero
    // Three floats per particle, 480,000 bytes for 40,000 particles. These have to be in the
    // account together with the inflated text while the file is being read, which the second case
    // makes impossible.
    const int64_t arrays = 12 * kParticles;
    const int64_t before = MemoryAccount::HeldBytes();
    // Half the text's size is too little for the probe, which needs all of it inflated. With room
    // for the text and half of the arrays, the probe succeeds and so do the arrays by themselves,
    // but the read asks for the text on top of 480,000 bytes when only 240,000 more than the text
    // would fit.
    const struct {
        const char* what;
        int64_t room;
    } cases[] = {
        {"refused when probed", data / 2},
        {"refused when read", data + arrays / 2},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        // The limit covers everything the account holds, so the room is added to what was held
        // before the test. Set as a bare number, it would depend on what else is in memory.
        MemoryAccount::SetLimitForTesting(before + c.room);
        testutil::LogCapture log;
        auto s = f.Read(path);
        wxLog::FlushActive();
        EXPECT_EQ(s->count, 0);
        EXPECT_EQ(s->allocated, 0);
        EXPECT_EQ(s->xyz, nullptr);
        EXPECT_NE(s->contentTag, ParticleSnap_cls::kDefaultTag);
        EXPECT_EQ(log.Count("memory limit of"), 1);
        EXPECT_EQ(log.Count("default data"), 0);
        EXPECT_EQ(MemoryAccount::HeldBytes(), before);
        auto copy = f.Copy();
        // A refusal settles the step: it no longer asks to be read, and a further read does
        // nothing. Otherwise a step on display would be tried, and logged, again and again.
        EXPECT_FALSE(s->NeedsRead(*copy));
        EXPECT_FALSE(s->ReadData(copy, false));
        EXPECT_EQ(s->count, 0);
        EXPECT_EQ(s->xyz, nullptr);
        s.reset();
        EXPECT_EQ(log.Count("memory limit of"), 1);
        MemoryAccount::SetLimitForTesting(-1);
    }
}

// A gzip step read and found damaged (cut short, bits flipped in its data, a
// checksum that does not match) holds nothing, as one refused for its size
// does: no arrays, 0 particles in its information, one record naming the file
// and what is wrong with it, and no default data that would pass for the
// file's. Found when probed, or only when read (the file was damaged after
// the probe), for text and binary layouts; asking again changes nothing.
TEST_F(ParticleLimit, AGzipStepFoundDamagedHoldsNothing) {
    testutil::TempDir dir;
    const struct {
        const char* what;
        // The damage done to a whole gzip file.
        std::string (*damage)(std::string);
        const char* why;
    } damages[] = {
        {"cut short", [](std::string z) { return z.substr(0, z.size() / 2); }, "truncated gzip stream"},
        {"bits flipped in its data",
         [](std::string z) {
             // Changes 16 bytes from a third of the way in, inside the compressed data. Where the
             // decoder notices depends on those bytes, and it may be as late as the checksum, so
             // only the general part of the message is expected.
             for (size_t i = z.size() / 3; i < z.size() / 3 + 16; ++i)
                 z[i] = static_cast<char>(z[i] ^ 0x5a);
             return z;
         },
         "gzip stream"},
        {"a checksum that does not match",
         [](std::string z) {
             // A gzip file ends with 8 bytes, the CRC-32 and then the length, so this is the first
             // byte of the checksum. The data in front is whole and inflates to the end; only the
             // final comparison can show the damage.
             z[z.size() - 8] = static_cast<char>(z[z.size() - 8] ^ 0xff); // the trailer's CRC-32
             return z;
         },
         "damaged gzip stream (incorrect data check)"},
    };
    const ParticleData d = testutil::RandomParticles(3000, 17);
    const int64_t before = MemoryAccount::HeldBytes();
    int k = 0;
    for (const char* dataType : {"0", "1"})
        for (const auto& damage : damages)
            for (const bool atRead : {false, true}) {
                SCOPED_TRACE(testing::Message() << "data type " << dataType << ", " << damage.what
                                                << (atRead ? ", found when read" : ", found when probed"));
                FormatUnderTest f;
                f.fmt.mDataType.SetValue(dataType);
                const std::string bytes = dataType[0] == '1' ? f.Binary(d) : f.Text(d);
                const std::string whole = dir.Path("whole.gz");
                ASSERT_TRUE(testutil::WriteGzip(whole, bytes));
                const std::string name = "step" + std::to_string(k++) + ".dat.gz";
                const std::string path = dir.Path(name);
                const std::string damaged = damage.damage(testutil::ReadFile(whole));
                // When the damage is to be found by the read, the whole file is written first and
                // the damaged one replaces it after the probe. Otherwise the probe already meets
                // the damaged file.
                ASSERT_TRUE(testutil::WriteFile(path, atRead ? testutil::ReadFile(whole) : damaged));

                testutil::LogCapture log;
                auto s = std::make_unique<ParticleSnap_cls>(nullptr, 0);
                s->SetPath(path);
                auto copy = f.Copy();
                // Holds in both variants: a probe that finds the damage still leaves the step to
                // be read, and it is the ReadData call below that settles it.
                ASSERT_TRUE(s->NeedsRead(*copy));
                if (atRead) {
                    ASSERT_EQ(s->count, 3000);
                    ASSERT_TRUE(testutil::WriteFile(path, damaged));
                }
                s->ReadData(copy, false);
                wxLog::FlushActive();
                EXPECT_EQ(s->count, 0);
                EXPECT_EQ(s->allocated, 0);
                EXPECT_EQ(s->xyz, nullptr);
                EXPECT_EQ(s->fileValid, 0);
                EXPECT_NE(s->contentTag, ParticleSnap_cls::kDefaultTag);
                // The information shown to the user has to give 0 particles as well, and not the
                // 3000 the probe may have counted before the damage.
                EXPECT_NE(s->GetInfoText(0).Find("PNum:0("), wxNOT_FOUND) << s->GetInfoText(0);
                EXPECT_EQ(log.Count("gzip stream"), 1);
                EXPECT_EQ(log.Count(damage.why), 1);
                EXPECT_TRUE(log.Contains("Cannot read") && log.Contains(name));
                EXPECT_EQ(log.Count("default data"), 0);
                EXPECT_EQ(MemoryAccount::HeldBytes(), before);
                // The read above may have taken the old copy, so a new one is made before the
                // pointer is used again.
                copy = f.Copy();
                EXPECT_FALSE(s->NeedsRead(*copy));
                EXPECT_FALSE(s->ReadData(copy, false));
                EXPECT_EQ(s->count, 0);
                EXPECT_EQ(s->xyz, nullptr);
                // Giving up the step must not log anything more, so the count of records is
                // checked once again after it.
                s.reset();
                wxLog::FlushActive();
                EXPECT_EQ(log.Count("gzip stream"), 1);
            }
}

TEST(ParticleRead, FileThatShrinksAfterTheProbeKeepsWhatWasRead) {
    testutil::TempDir dir;
    const ParticleData d = testutil::RandomParticles(300, 8);
    for (int direction = 0; direction < 2; ++direction) {
        FormatUnderTest f;
        f.fmt.mArrayDirection.SetValue(direction ? "1" : "0");
        SetList(f.fmt.mBodyBinaryList, {"XYZ(float)", "Size(float)"});
        const std::string path = dir.Path("shrink.dat");
        const std::string bytes = f.Binary(d);
        ASSERT_TRUE(testutil::WriteFile(path, bytes));
        auto snap = std::make_unique<ParticleSnap_cls>(nullptr, 0);
        snap->SetPath(path);
        auto copy = f.Copy();
        ASSERT_TRUE(snap->NeedsRead(*copy));
        ASSERT_EQ(snap->count, 300);
        // Cut inside particle 200's record (horizontal) or inside the size block (vertical).
        const size_t keep = direction ? 8 + 300 * 12 + 150 * 4 + 2 : 8 + 200 * 16 + 7;
        ASSERT_TRUE(testutil::WriteFile(path, bytes.substr(0, keep)));
        testutil::LogCapture log;
        snap->ReadData(copy, false);
        // In field blocks a particle counts only if all its fields are there. The 300 positions
        // were read in full, but just 150 particles also have a size.
        const int32_t expected = direction ? 150 : 200;
        EXPECT_EQ(snap->count, expected);
        EXPECT_TRUE(log.Contains("ended early")) << direction;
        EXPECT_EQ(std::memcmp(snap->xyz.get(), d.xyz.data(), 12 * static_cast<size_t>(expected)), 0);
        EXPECT_EQ(std::memcmp(snap->size.get(), d.size.data(), 4 * static_cast<size_t>(expected)), 0);
    }
}

// A file that does not exist is replaced by generated particles so that there is something to
// show. The record says so through its tag, fileValid 0 and a trueCount of -1, and it takes its
// time from the step number, here 7.
TEST(ParticleRead, MissingFileGivesStableDefaultData) {
    testutil::TempDir dir;
    FormatUnderTest f;
    SetList(f.fmt.mBodyBinaryList, {"XYZ(float)", "ID(int)", "Type(int)", "Size(float)", "Value1(float)"});
    testutil::LogCapture log;
    auto s = f.Read(dir.Path("nothing_0007.dat"), 7);
    EXPECT_TRUE(log.Contains("not found"));
    EXPECT_EQ(s->fileValid, 0);
    EXPECT_EQ(s->count, 32768);
    EXPECT_EQ(s->trueCount, -1);
    EXPECT_EQ(s->time, 7.0);
    EXPECT_EQ(s->contentTag, "#DefaultData");
    bool spread = false;
    for (int32_t i = 0; i < s->count; ++i) {
        for (int k = 0; k < 3; ++k)
            ASSERT_TRUE(s->xyz[3 * i + k] >= -1.0f && s->xyz[3 * i + k] <= 1.0f);
        ASSERT_TRUE(s->size[i] >= 1.0f && s->size[i] <= 4.0f);
        ASSERT_LE(s->type[i], 4);
        ASSERT_TRUE(s->value[1][i] >= 0.0f && s->value[1][i] <= 1.0f);
        ASSERT_EQ(s->id[i], i);
        // The ranges above would also hold if every particle had the same position; this asks for
        // at least one X that differs from the first.
        spread = spread || s->xyz[3 * i] != s->xyz[0];
    }
    EXPECT_TRUE(spread);
    // A second read draws nothing new.
    std::vector<float> before(s->xyz.get(), s->xyz.get() + 3 * 32768);
    // The generated data is random, so reading it again would make a still picture jump. The
    // second call must return false, leave the copy with the caller and keep the positions as they
    // are.
    auto copy = f.Copy();
    EXPECT_FALSE(s->ReadData(copy, false));
    EXPECT_NE(copy, nullptr); // not consumed
    EXPECT_EQ(std::memcmp(before.data(), s->xyz.get(), before.size() * 4), 0);
}

// The named file is taken if it exists; if not, the same name with .gz added or removed; if that
// is missing too, the name stays as given. Only existence matters here, which is why one letter
// will do as content, even for the gzip name.
TEST(ParticleRead, PathFallsBackToTheGzipTwin) {
    testutil::TempDir dir;
    ASSERT_TRUE(testutil::WriteFile(dir.Path("a.dat.gz"), "x"));
    ASSERT_TRUE(testutil::WriteFile(dir.Path("b.dat"), "x"));
    ParticleSnap_cls s(nullptr, 0);
    s.SetPath(dir.Path("a.dat"));
    EXPECT_EQ(s.path, dir.Path("a.dat.gz"));
    s.SetPath(dir.Path("b.dat.gz"));
    EXPECT_EQ(s.path, dir.Path("b.dat"));
    s.SetPath(dir.Path("c.dat"));
    EXPECT_EQ(s.path, dir.Path("c.dat"));
    s.SetPath(dir.Path("a.dat.gz"));
    EXPECT_EQ(s.path, dir.Path("a.dat.gz"));
}

TEST(ParticleRead, RawExportSizesAndLayoutText) {
    testutil::TempDir dir;
    FormatUnderTest f;
    f.fmt.mDataType.SetValue("0");
    SetList(f.fmt.mHeaderList, {});
    SetList(f.fmt.mBodyAsciiList, {"XYZ", "Value0"});
    ASSERT_TRUE(testutil::WriteFile(dir.Path("two.txt"), "1 2 3 10\n4 5 6 20\n"));
    auto s = f.Read(dir.Path("two.txt"));
    ASSERT_EQ(s->count, 2);

    // Mode 0 writes particle after particle, mode 1 array after array. The same eight floats, 32
    // bytes, come out in a different order, and any other mode is refused without creating a file.
    ASSERT_TRUE(s->ExportRaw(dir.Path("m0.raw"), 0));
    const float m0[8] = {1, 2, 3, 10, 4, 5, 6, 20};
    EXPECT_EQ(testutil::ReadFile(dir.Path("m0.raw")), std::string(reinterpret_cast<const char*>(m0), 32));
    ASSERT_TRUE(s->ExportRaw(dir.Path("m1.raw"), 1));
    const float m1[8] = {1, 2, 3, 4, 5, 6, 10, 20};
    EXPECT_EQ(testutil::ReadFile(dir.Path("m1.raw")), std::string(reinterpret_cast<const char*>(m1), 32));
    EXPECT_FALSE(s->ExportRaw(dir.Path("m2.raw"), 2));
    EXPECT_FALSE(wxFileExists(dir.Path("m2.raw")));
    {
        // A refused rename keeps the earlier export whole.
        testutil::LogCapture logs;
        // Makes the rename step of a save fail for as long as this block lasts. The exports
        // further down need it gone, so they have to stay outside the block.
        testutil::SaveFault fault(Platform::FileStep::Rename, EACCES);
        // Exports in the other order than the one m1.raw was written in. Had the failed save
        // touched the file, its bytes would differ from m1 in the check after the block.
        EXPECT_FALSE(s->ExportRaw(dir.Path("m1.raw"), 0));
        EXPECT_TRUE(logs.Contains("the previous file is unchanged"));
    }
    EXPECT_EQ(testutil::ReadFile(dir.Path("m1.raw")), std::string(reinterpret_cast<const char*>(m1), 32));

    // The description depends on the mode as the bytes do: mode 0 shows the columns of a particle
    // for the first two and then dots, mode 1 names each array with its dimensions.
    EXPECT_EQ(s->DescribeRawLayout(0), "x y z value0 \nx y z value0 \n...\n");
    EXPECT_EQ(s->DescribeRawLayout(1), "xyz : float[2][3]\nvalue0 : float[2]\n");

    // Every field widens as documented: type to 32 bits, 64-bit IDs as they are.
    SetList(f.fmt.mBodyAsciiList,
            {"XYZ", "VXVYVZ", "ID", "ID(long long)", "Type", "Size", "Value0", "Value1", "Value2"});
    ASSERT_TRUE(testutil::WriteFile(dir.Path("all.txt"), Lines(3, "1 2 3 4 5 6 7 8 9 10 11 12 13")));
    auto a = f.Read(dir.Path("all.txt"));
    ASSERT_TRUE(a->ExportRaw(dir.Path("all.raw"), 0));
    // One particle takes 56 bytes: positions and velocities 12 each, ID 4, 64-bit ID 8, type 4,
    // size 4 and the three values 12. Three particles make 168.
    EXPECT_EQ(testutil::ReadFile(dir.Path("all.raw")).size(), 3u * (12 + 12 + 4 + 8 + 4 + 4 + 12));
    EXPECT_EQ(a->DescribeRawLayout(1).Freq('\n'), 9u);
}

TEST(ParticleRead, InfoText) {
    testutil::TempDir dir;
    FormatUnderTest f;
    f.fmt.mDataType.SetValue("0");
    SetList(f.fmt.mBodyAsciiList, {"XYZ", "ID"});
    ASSERT_TRUE(testutil::WriteFile(dir.Path("info.txt"), "2\n0.25\n1 2 3 5\n4 5 6 5\n"));
    auto s = f.Read(dir.Path("info.txt"));
    // The text is compared as a whole, so a change to its wording or order has to be made here
    // too. Index 1 is the second particle, as indices start at 0. Both IDs are 5, and equal
    // neighbours are enough for the warning that the data is not sorted.
    EXPECT_EQ(s->GetInfoText(1), "info.txt\nPNum:2(TrueNum2)\nTime:0.25\nparticle:1\n"
                                 "XYZ:4.000000, 5.000000, 6.000000\nID:5\n"
                                 "---- Waring ----\nData is not sorted by ID.\n");
    EXPECT_NE(s->GetInfoText(-1).Find("particle:-1\nOut of range\n"), wxNOT_FOUND);
    // The first index behind the last particle. With 2 particles, 0 and 1 are valid, and an index
    // outside must give a message rather than a read beyond the arrays.
    EXPECT_NE(s->GetInfoText(2).Find("Out of range"), wxNOT_FOUND);
}

} // namespace

namespace {

TEST(ParticleRead, DamagedFilesGiveARecordAndNeverCrash) {
    testutil::TempDir dir;
    // A file that cannot be read shows default data; one read and found
    // damaged holds nothing.
    enum Outcome { Read, Default, Refused };
    struct Case {
        const char* what;
        int dataType;
        std::string bytes;
        bool gzip;
        bool write;
        const char* log;
        Outcome outcome;
        int32_t count; // when read
    };
    FormatUnderTest bin;
    FormatUnderTest txt;
    txt.fmt.mDataType.SetValue("0");
    ParticleData ten = testutil::RandomParticles(10, 1);
    ParticleData promises = ten;
    promises.headerCount = 1000000;
    ParticleData negative = ten;
    negative.headerCount = -12;
    const std::string binTen = bin.Binary(ten);
    const std::string gz = "\x1f\x8b\x08\x00\x00\x00\x00\x00\x00\x03" + std::string(40, 'Z');
    const Case cases[] = {
        {"binary cut inside a record", 1, binTen.substr(0, binTen.size() - 7), false, true, nullptr, Read, 9},
        {"binary header promises more", 1, bin.Binary(promises), false, true, "truncated", Read, 10},
        {"binary negative header count", 1, bin.Binary(negative), false, true, "negative", Read, 10},
        {"binary empty", 1, "", false, true, "shorter than its header", Default, 0},
        {"binary corrupt gzip", 1, gz, true, true, "gzip stream", Refused, 0},
        {"binary gzip cut short", 1, "", true, true, "truncated gzip stream", Refused, 0},
        {"binary missing", 1, "", false, false, "not found", Default, 0},
        {"text header promises more", 0, txt.Text(promises), false, true, "promises", Read, 10},
        {"text negative header count", 0, txt.Text(negative), false, true, "negative", Read, 10},
        {"text short lines", 0, "3\n0\n1 2 3 4 5\n1 2\n\n", false, true, "fewer values", Read, 3},
        {"text empty", 0, "", false, true, "no particle data", Default, 0},
        {"text corrupt gzip", 0, gz, true, true, "gzip stream", Refused, 0},
        {"text missing gzip name", 0, "", true, false, "not found", Default, 0},
    };
    int k = 0;
    for (const Case& c : cases) {
        const std::string path = dir.Path("bad" + std::to_string(k++) + (c.gzip ? ".dat.gz" : ".dat"));
        if (c.write) {
            // A gzip case without bytes stands for a stream that is cut short. It is made here
            // because it takes a real compressed file, half of which is then written under the
            // name of the case.
            if (c.gzip && c.bytes.empty()) {
                // A real gzip stream with its end cut off.
                const std::string tmp = dir.Path("whole.gz");
                ASSERT_TRUE(testutil::WriteGzip(tmp, bin.Binary(testutil::RandomParticles(5000, 2))));
                const std::string whole = testutil::ReadFile(tmp);
                ASSERT_TRUE(testutil::WriteFile(path, whole.substr(0, whole.size() / 2)));
            } else {
                ASSERT_TRUE(testutil::WriteFile(path, c.bytes));
            }
        }
        testutil::LogCapture log;
        auto s = (c.dataType ? bin : txt).Read(path, 3);
        // Also covers the case without an expected text, the cut binary file: any record will do
        // there, but a file with something wrong must not pass in silence.
        EXPECT_FALSE(log.messages.empty()) << c.what;
        if (c.log) {
            EXPECT_TRUE(log.Contains(c.log)) << c.what;
        }
        if (c.outcome == Default) {
            EXPECT_EQ(s->contentTag, "#DefaultData") << c.what;
            EXPECT_EQ(s->count, ParticleSnap_cls::kDefaultCount) << c.what;
            // The step was read as number 3, and generated data takes its time from the step
            // because no header could supply one.
            EXPECT_EQ(s->time, 3.0) << c.what;
        } else if (c.outcome == Refused) {
            EXPECT_EQ(s->count, 0) << c.what;
            EXPECT_EQ(s->xyz, nullptr) << c.what;
            EXPECT_NE(s->contentTag, "#DefaultData") << c.what;
        } else {
            EXPECT_EQ(s->count, c.count) << c.what;
            EXPECT_EQ(s->contentTag, wxString(path)) << c.what;
        }
    }
}

TEST(ParticleRead, FormatEditedAfterPreparationNeverWritesMissingArrays) {
    testutil::TempDir dir;
    FormatUnderTest f;
    SetList(f.fmt.mBodyBinaryList, {"XYZ(float)", "Size(float)"});
    const ParticleData d = testutil::RandomParticles(50, 6);
    auto snap = std::make_unique<ParticleSnap_cls>(nullptr, 0);
    snap->SetPath(dir.Path("e.dat"));
    ASSERT_TRUE(testutil::WriteFile(dir.Path("e.dat"), f.Binary(d)));
    // Makes the record ready for positions and sizes only. The format is changed after this, so
    // the reads below work with a longer field list than the arrays were made for.
    ASSERT_TRUE(snap->NeedsRead(*f.Copy()));
    // The user adds fields the prepared record has no arrays for.
    SetList(f.fmt.mBodyBinaryList, {"XYZ(float)", "Size(float)", "VXVYVZ(float)", "ID(int)"});
    for (int direction = 0; direction < 2; ++direction) {
        f.fmt.mArrayDirection.SetValue(direction ? "1" : "0");
        auto copy = f.Copy();
        // Marks the record as not loaded, so that ReadData runs again for each direction instead
        // of returning at once.
        snap->loaded.store(0);
        EXPECT_TRUE(snap->ReadData(copy, false));
        // The arrays must still be missing: the read may neither create them late nor write
        // through the null pointers. The positions and sizes are not compared, since the file
        // follows the earlier format with 16 bytes per particle while the changed one describes
        // 32.
        EXPECT_EQ(snap->velocity, nullptr);
        EXPECT_EQ(snap->id, nullptr);
    }
}

} // namespace
