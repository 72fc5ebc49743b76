/*
 * Checks how a step of streamlines is read from plain or gzip text and how a frame for drawing is
 * made from such steps. A step gets its path, counts vertices and makes its arrays in Allocate,
 * and is filled by ReadData, in that order; several tests change the file or the memory limit
 * between these calls. The arrays of a read step hold one ghost vertex before the file's first and
 * one after its last. Prepare then mixes two steps and applies filter and transparency entries,
 * handed over as snapshots, to the alpha of the vertices. The position transform is tested by
 * itself.
 */
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <cstring>
#include <memory>
#include <string>
#include <vector>

#include "app/clspreference.h"
#include "common/globalsfixture.h"
#include "common/logcapture.h"
#include "common/readfinished.h"
#include "common/tempdir.h"
#include "core/clsconflistcontainer.h"
#include "misc/clsprogramkinds.h"
#include "modifier/clsstreamfiltering.h"
#include "modifier/clsstreamfilteringexe.h"
#include "modifier/clsstreamsetalpha.h"
#include "modifier/clsstreamtransform.h"
#include "modifier/clsstreamtransformexe.h"
#include "param/clsattributesnapshot.h"
#include "param/clsparamgroup.h"
#include "simdata/clsobjectstatecopy.h"
#include "simdata/clsstreamlineforrender.h"
#include "simdata/clsstreamlineformat.h"
#include "simdata/clsstreamlinesnap.h"

namespace {

// The copy belongs to the caller. ReadData takes it by reference and consumes it when it starts a
// read, so the tests make a new copy for each read.
std::unique_ptr<ConfListContainer_cls> FormatCopy(int version) {
    StreamlineFormat_cls format(nullptr, "S");
    format.mVersion.SetValue(wxString::Format("%d", version));
    return format.MakeCopy();
}

// Reads a file into a fresh step on this thread.
std::unique_ptr<StreamlineSnap_cls> ReadStep(const std::string& path, int version) {
    // The order matters: Allocate counts the vertices of the file at the path and sizes the arrays
    // that ReadData fills. Both results are ignored here, so callers judge the outcome by the
    // step's fields.
    auto snap = std::make_unique<StreamlineSnap_cls>(nullptr, 0);
    snap->SetPath(path);
    snap->Allocate();
    auto format = FormatCopy(version);
    snap->ReadData(format, false);
    return snap;
}

// Includes the ghost at both ends, so a file of three vertices gives five numbers. A step that was
// refused for memory has no arrays and must not be passed in.
std::vector<int32_t> Indices(const StreamlineSnap_cls& s) {
    return std::vector<int32_t>(s.lineIndex.get(), s.lineIndex.get() + s.vertexCount);
}

// "x y z u [value] index" lines; vertex i at (i, 2i, 3i), u = i / 2, value = i / 4.
std::string Lines(const std::vector<int>& index, bool withValue) {
    std::string text;
    for (size_t i = 0; i < index.size(); ++i) {
        // Counting from 1 makes k the vertex's position in the arrays, because position 0 is the
        // ghost. The second line is therefore "2 4 6", u 1 and value 0.5, and is found again at
        // xyz[6], u[2] and value[2].
        const int k = static_cast<int>(i) + 1;
        text += std::to_string(k) + " " + std::to_string(2 * k) + " " + std::to_string(3 * k) + " " +
                std::to_string(k / 2.0) + " ";
        if (withValue) text += std::to_string(k / 4.0) + " ";
        text += std::to_string(index[i]) + "\n";
    }
    return text;
}

} // namespace

TEST(StreamlineRead, FileCases) {
    struct Case {
        const char* name;
        std::string text;
        int version;
        bool gzip;
        int32_t vertices;
        std::vector<int32_t> indices; // empty: not checked
        float value2;                 // value of vertex 2
    };
    // The last column steers a running line number: 0 keeps it, -1 marks a break and raises it by
    // one, any other number sets it. The column 0 0 -1 0 0 5 0 thus gives 0 0 -1 1 1 5 5, with -1
    // for the ghost at either end. Version 0 has no value column, so its values are 0 even when a
    // sixth column is there.
    const Case cases[] = {
        {"three lines, version 0", Lines({0, 0, 0}, false), 0, false, 5, {-1, 0, 0, 0, -1}, 0.0f},
        {"running line number",
         Lines({0, 0, -1, 0, 0, 5, 0}, false),
         0,
         false,
         9,
         {-1, 0, 0, -1, 1, 1, 5, 5, -1},
         0.0f},
        {"version 1 keeps its values", Lines({0, 0, 1}, true), 1, false, 5, {-1, 0, 0, 1, -1}, 0.5f},
        {"gzip file", Lines({0, 0, 1}, true), 1, true, 5, {-1, 0, 0, 1, -1}, 0.5f},
        {"version 0 with a sixth column leaves value 0", Lines({0, 0, 0}, true), 0, false, 5, {}, 0.0f},
    };
    testutil::TempDir dir;
    int k = 0;
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        const std::string path = dir.Path("s" + std::to_string(k++) + (c.gzip ? ".txt.gz" : ".txt"));
        ASSERT_TRUE(c.gzip ? testutil::WriteGzip(path, c.text) : testutil::WriteFile(path, c.text));
        auto s = ReadStep(path, c.version);
        ASSERT_EQ(s->vertexCount, c.vertices);
        EXPECT_EQ(s->fileValid, 1);
        EXPECT_TRUE(s->IsLoaded());
        if (!c.indices.empty()) {
            EXPECT_EQ(Indices(*s), c.indices);
        }
        // Position 2 is the second line of the file, whose value is 2 / 4 = 0.5 where the version
        // has values.
        EXPECT_FLOAT_EQ(s->value[2], c.value2);
        const int32_t n = s->vertexCount;
        // The ghosts continue the line straight on: the first is twice its neighbour minus the one
        // after, so x = 1 and 2 give 0, and at the other end x = 2 and 3 give 4. u is not
        // continued but copied from the neighbour, as checked below.
        for (int a = 0; a < 3; ++a) {
            EXPECT_FLOAT_EQ(s->xyz[a], 2 * s->xyz[3 + a] - s->xyz[6 + a]);
            EXPECT_FLOAT_EQ(s->xyz[3 * (n - 1) + a], 2 * s->xyz[3 * (n - 2) + a] - s->xyz[3 * (n - 3) + a]);
        }
        EXPECT_FLOAT_EQ(s->xyz[3], 1.0f);
        EXPECT_FLOAT_EQ(s->xyz[5], 3.0f);
        EXPECT_FLOAT_EQ(s->u[0], s->u[1]);
        EXPECT_FLOAT_EQ(s->u[n - 1], s->u[n - 2]);
        EXPECT_EQ(s->maxIndex, *std::max_element(s->lineIndex.get(), s->lineIndex.get() + n));
    }
}

// A gzip file is inflated whole and parsed in parts at once, each part from
// the vertex that the filled lines before it give. Blank lines, CR LF line
// ends, values that are no numbers, breaks and set indices, parts that start
// inside long lines, a last line without a line feed and a file that grew
// after it was counted: the step holds what the same file read plain, line
// after line, gives, and what the format's rules give.
TEST(StreamlineRead, GzipReadInPartsEqualsThePlainRead) {
    constexpr int kVertices = 600000;
    // The break wins where both rules apply, as at v = 0. Otherwise a multiple of 997 sets a
    // number: v = 1994 gives 1994 / 997 + 5 = 7.
    auto indexOf = [](int v) { return v % 50 == 0 ? -1 : (v % 997 == 0 ? v / 997 + 5 : 0); };
    std::string text;
    for (int v = 0; v < kVertices; ++v) {
        // The fractions .5, .25 and .75 are exact in binary and the numbers small enough for a
        // float, so the values can be compared with == below. For v = 78 the columns are 78.5, 78,
        // -1.25, 0 and 1.75.
        const std::string values = std::to_string(v) + ".5 " + std::to_string(v % 1000) + " -" +
                                   std::to_string(v % 77) + ".25 " + std::to_string(v % 13) + " " +
                                   std::to_string(v % 7) + ".75 ";
        switch (v % 10) {
        case 5:
            text += "  \r\n"; // a blank line before the vertex
            text += values + std::to_string(indexOf(v)) + "\n";
            break;
        case 6:
            text += values + std::to_string(indexOf(v)) + "\r\n";
            break;
        case 7:
            text += values + "q\n"; // no number: index 0
            break;
        case 8:
            text += "\n" + values + std::to_string(indexOf(v)) + "\n";
            break;
        default:
            // The long run of letters comes after the last column, so it must not change the
            // vertex: the check below expects the usual index for these two lines as well.
            text += values + std::to_string(indexOf(v));
            // Three megabytes after two of the lines: a part may start there.
            if (v == 150001 || v == 450001) text += " " + std::string(3u << 20, 'y');
            text += "\n";
        }
    }
    struct Case {
        const char* what;
        bool lastLineFeed;
        int counted; // vertices in the file when it is counted; 0: as read
    };
    const Case cases[] = {
        {"every line", true, 0},
        {"last line without line feed", false, 0},
        {"grown after counting", true, kVertices / 2 + 7},
    };
    testutil::TempDir dir;
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        // Dropping the last character takes away the final line feed, and the last vertex must
        // still be read.
        const std::string read = c.lastLineFeed ? text : text.substr(0, text.size() - 1);
        std::string counted = read;
        // Here a file of 300,007 short lines is counted and then replaced by the full one after
        // Allocate. The arrays are sized for the short file, so the read must stop after that many
        // vertices.
        if (c.counted) {
            counted.clear();
            for (int v = 0; v < c.counted; ++v)
                counted += "0 0 0 0 0 0\n";
        }
        std::unique_ptr<StreamlineSnap_cls> steps[2];
        std::string records[2];
        // The same text is read once plain and once through gzip. Both steps are kept beyond the
        // loop so that their arrays can be compared.
        for (int gz = 0; gz < 2; ++gz) {
            const std::string path = dir.Path(gz ? "s.txt.gz" : "s.txt");
            ASSERT_TRUE(gz ? testutil::WriteGzip(path, counted) : testutil::WriteFile(path, counted));
            auto s = std::make_unique<StreamlineSnap_cls>(nullptr, 0);
            s->SetPath(path);
            s->Allocate();
            if (c.counted) {
                ASSERT_TRUE(gz ? testutil::WriteGzip(path, read) : testutil::WriteFile(path, read));
            }
            testutil::LogCapture log;
            auto format = FormatCopy(1);
            s->ReadData(format, false);
            // One record for the whole read, however many lines have a value that is no number.
            ASSERT_EQ(log.messages.size(), 1u);
            // The record names the file; the rest must be the same.
            records[gz] = log.messages[0].substr(log.messages[0].find(path) + path.size());
            steps[gz] = std::move(s);
        }
        const StreamlineSnap_cls& plain = *steps[0];
        const StreamlineSnap_cls& gzip = *steps[1];
        const int n = c.counted ? c.counted : kVertices;
        ASSERT_EQ(plain.vertexCount, n + 2);
        ASSERT_EQ(gzip.vertexCount, n + 2);
        EXPECT_EQ(records[0], records[1]);
        EXPECT_NE(records[1].find("not numbers (first: line 8)"), std::string::npos) << records[1];
        const size_t all = static_cast<size_t>(n) + 2;
        // Compared as bytes, 12 for the three floats of a position and 4 for the others, so even a
        // last-bit difference between the two ways of reading would fail.
        EXPECT_EQ(std::memcmp(plain.xyz.get(), gzip.xyz.get(), 12 * all), 0);
        EXPECT_EQ(std::memcmp(plain.u.get(), gzip.u.get(), 4 * all), 0);
        EXPECT_EQ(std::memcmp(plain.value.get(), gzip.value.get(), 4 * all), 0);
        EXPECT_EQ(Indices(plain), Indices(gzip));
        EXPECT_EQ(plain.maxIndex, gzip.maxIndex);
        // The values and line indices by the format's rules, vertex v at
        // position v + 1.
        int wrong = 0;
        // Follows the rule of the index column independently of the reader. Twenty breaks up to v
        // = 950 bring the number to 20 and forty up to v = 1950 to 40; v = 1994 then sets it to 7,
        // and the break at v = 2000 raises it to 8. A line ending in "q" counts as 0 and keeps the
        // number.
        int64_t running = 0, maxIndex = -1;
        for (int v = 0; v < n; ++v) {
            const int k = v % 10 == 7 ? 0 : indexOf(v);
            int32_t want = -1;
            if (k == -1) {
                ++running;
            } else {
                if (k != 0) running = k;
                want = static_cast<int32_t>(running);
            }
            maxIndex = std::max<int64_t>(maxIndex, want);
            const float* p = gzip.xyz.get() + 3 * (v + 1);
            // Mismatches are added up and checked once, so a broken read gives one failure and not
            // one per vertex.
            wrong += p[0] != static_cast<float>(v + 0.5) || p[1] != static_cast<float>(v % 1000) ||
                     p[2] != -(v % 77 + 0.25f) || gzip.u[v + 1] != static_cast<float>(v % 13) ||
                     gzip.value[v + 1] != v % 7 + 0.75f || gzip.lineIndex[v + 1] != want;
        }
        EXPECT_EQ(wrong, 0);
        EXPECT_EQ(gzip.maxIndex, maxIndex);
    }
}

TEST(StreamlineRead, AVersion0FileReadIntoKeptArraysHasValue0) {
    testutil::TempDir dir;
    const std::string v1 = dir.Path("v1.txt"), v0 = dir.Path("v0.txt");
    ASSERT_TRUE(testutil::WriteFile(v1, Lines({0, 0, 0}, true)));
    ASSERT_TRUE(testutil::WriteFile(v0, Lines({0, 0, 0}, false)));
    StreamlineSnap_cls s(nullptr, 0);
    // The same step reads both files. The first leaves the values 0.25, 0.5 and 0.75 in its
    // arrays, and the second has the same number of vertices but no values, so the read itself
    // must write the zeros.
    for (const auto& [path, version] : {std::pair<std::string, int>{v1, 1}, {v0, 0}}) {
        s.SetPath(path);
        s.Allocate();
        auto format = FormatCopy(version);
        ASSERT_TRUE(s.ReadData(format, false));
    }
    for (int32_t i = 0; i < s.vertexCount; ++i)
        EXPECT_EQ(s.value[i], 0.0f) << i;
}

TEST(StreamlineRead, UnusableFilesGiveTheDefaultSpiral) {
    testutil::TempDir dir;
    const std::string one = dir.Path("one.txt");
    // One single vertex makes no line, so this readable file is treated like an unusable one.
    ASSERT_TRUE(testutil::WriteFile(one, "1 2 3 4 0\n"));
    // A gzip file cut short after its header.
    const std::string whole = dir.Path("whole.txt.gz"), cut = dir.Path("cut.txt.gz");
    ASSERT_TRUE(testutil::WriteGzip(whole, "1 2 3 4 0\n5 6 7 8 0\n9 9 9 9 0\n"));
    ASSERT_TRUE(testutil::WriteFile(cut, testutil::ReadFile(whole).substr(0, 14)));
    for (const std::string& path : {one, dir.Path("missing.txt"), cut}) {
        SCOPED_TRACE(path);
        auto s = ReadStep(path, 0);
        EXPECT_EQ(s->fileValid, 0);
        // The default is 130 vertices in lines of ten: vertex 129 has index 129 / 10 = 12, vertex
        // 15 the value 1.5, and y at vertex 10 is cos(10 / 10). maxIndex stays -1 although indices
        // go up to 12, so it cannot be used as their range here.
        ASSERT_EQ(s->vertexCount, 130);
        EXPECT_EQ(s->maxIndex, -1);
        EXPECT_EQ(s->contentTag, "None");
        EXPECT_EQ(s->lineIndex[129], 12);
        EXPECT_FLOAT_EQ(s->xyz[3 * 10 + 1], static_cast<float>(std::cos(1.0)));
        EXPECT_FLOAT_EQ(s->value[15], 1.5f);
    }
}

// A file that is not there is told to the user once, by name, however often
// its step is read.
TEST(StreamlineRead, AMissingFileIsToldOnceByName) {
    testutil::TempDir dir;
    const std::string missing = dir.Path("lines_0007.txt");
    testutil::LogCapture log;
    // ReadStep already allocates and reads once, and the two calls below try the missing file
    // again. The record must still appear a single time.
    auto s = ReadStep(missing, 0);
    auto format = FormatCopy(0);
    s->ReadData(format, false);
    s->Allocate();
    EXPECT_EQ(s->fileValid, 0);
    EXPECT_EQ(log.Count("Streamline file not found: " + missing), 1);
}

TEST(StreamlineRead, FilesThatChangedOrHoldNoNumbersReadCleanly) {
    testutil::TempDir dir;
    const std::string path = dir.Path("c.txt");
    struct Case {
        const char* name;
        std::string counted; // the file when its lines are counted
        std::string read;    // the file when it is read
        const char* logged;
        std::vector<int32_t> indices;
        float lastX; // x of the last vertex before the ghost
    };
    // Missing vertices repeat the last one read: with 2 of 5 lines left, x stays 2 and the index 0
    // up to the ghost. With nothing read there is no vertex to repeat, so x is 0 and the indices
    // are -1. Lines beyond the counted ones are ignored without a record. A column that is no
    // number reads as 0, and so does 99999999999, which does not fit into 32 bits.
    const Case cases[] = {
        {"shrunk after counting",
         Lines({0, 0, 0, 0, 0}, false),
         Lines({0, 0}, false),
         "ends after 2 of 5",
         {-1, 0, 0, 0, 0, 0, -1},
         2.0f},
        {"emptied after counting",
         Lines({0, 0, 0}, false),
         "",
         "ends after 0 of 3",
         {-1, -1, -1, -1, -1},
         0.0f},
        {"grown after counting",
         Lines({0, 0}, false),
         Lines({0, 0, 7, 7}, false),
         nullptr,
         {-1, 0, 0, -1},
         2.0f},
        {"values that are not numbers",
         "a b c d e\n1 2 3 4 x\n",
         "a b c d e\n1 2 3 4 x\n",
         "are not numbers",
         {-1, 0, 0, -1},
         1.0f},
        {"index beyond 32 bits",
         "0 0 0 0 0\n1 0 0 0 99999999999\n",
         "0 0 0 0 0\n1 0 0 0 99999999999\n",
         "are not numbers",
         {-1, 0, 0, -1},
         1.0f},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        ASSERT_TRUE(testutil::WriteFile(path, c.counted));
        StreamlineSnap_cls s(nullptr, 0);
        s.SetPath(path);
        s.Allocate();
        // Replacing the file between Allocate and ReadData is what makes the counted size and the
        // content disagree.
        ASSERT_TRUE(testutil::WriteFile(path, c.read));
        testutil::LogCapture log;
        auto format = FormatCopy(0);
        s.ReadData(format, false);
        if (c.logged) {
            EXPECT_TRUE(log.Contains(c.logged)) << (log.messages.empty() ? "" : log.messages[0]);
        } else {
            EXPECT_TRUE(log.messages.empty());
        }
        EXPECT_EQ(Indices(s), c.indices);
        // The last position is the ghost, so the last vertex of the file is at vertexCount - 2.
        EXPECT_FLOAT_EQ(s.xyz[3 * (s.vertexCount - 2)], c.lastX);
    }
}

TEST(StreamlineRead, LineCountsBeyondTheVertexLimitAreRefused) {
    // Two ghosts are added to the line count, so kMaxVertices - 2 lines still fit and one more is
    // refused with -1. The last two rows need 64-bit arithmetic: cut to 32 bits, 2^32 + 2 would
    // become 2 and 2^32 - 2 + 2 would become 0, and both would look small enough.
    const struct {
        int64_t lines;
        int64_t vertices;
    } cases[] = {
        {2, 4},
        {int64_t(StreamlineSnap_cls::kMaxVertices) - 2, StreamlineSnap_cls::kMaxVertices},
        {int64_t(StreamlineSnap_cls::kMaxVertices) - 1, -1},
        {int64_t(1) << 32, -1},
        {(int64_t(1) << 32) - 2, -1},
    };
    for (const auto& c : cases)
        EXPECT_EQ(StreamlineSnap_cls::VerticesForLines(c.lines), c.vertices) << c.lines;
}

// The memory limit is read from the program-wide preferences, so these tests need the globals.
class StreamlineLimit : public testutil::GlobalsFixture {};

// Arrays are made for the vertices a file holds, not for its line ends, and
// a step beyond the memory limit is refused before anything is allocated: it
// holds no vertex, not even default lines, until the limit holds it.
TEST_F(StreamlineLimit, BlankLinesHoldNoVertexAndAStepOverTheLimitIsRefused) {
    std::string spaced = Lines({0, 0, 0}, false);
    spaced.insert(0, "\n \t\r\n");
    spaced.insert(spaced.find('\n') + 1, "\n\n");
    // A vertex takes 24 bytes: 12 for its position and 4 each for u, value and line index. The
    // 100,002 vertices of the larger file, ghosts included, need 2,400,048 bytes or about 2.3 MB,
    // which is over the limit of 1 and under that of 8. A file of nothing but line ends has no
    // vertex and gets the default lines.
    const struct {
        const char* name;
        std::string text;
        bool gzip;
        const char* limitMB;
        int32_t vertices;
        std::vector<int32_t> indices; // empty: not checked
        const char* logged;           // nullptr: no memory record
    } cases[] = {
        {"five million line ends",
         std::string(5000000, '\n'),
         true,
         "1024",
         StreamlineSnap_cls::kDefaultVertices,
         {},
         nullptr},
        {"blank lines between vertices", spaced, false, "1024", 5, {-1, 0, 0, 0, -1}, nullptr},
        {"100,000 vertices (2.3 MB) under 1 MB",
         Lines(std::vector<int>(100000, 0), false),
         false,
         "1",
         0,
         {},
         "memory limit of 1 MB"},
        {"100,000 vertices (2.3 MB) under 8 MB",
         Lines(std::vector<int>(100000, 0), false),
         false,
         "8",
         100002,
         {},
         nullptr},
    };
    testutil::TempDir dir;
    int k = 0;
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        // Set before ReadStep, because Allocate checks the limit.
        gPreference->mMemoryLimitMB.SetValue(c.limitMB);
        const std::string path = dir.Path("b" + std::to_string(k++) + (c.gzip ? ".txt.gz" : ".txt"));
        ASSERT_TRUE(c.gzip ? testutil::WriteGzip(path, c.text) : testutil::WriteFile(path, c.text));
        testutil::LogCapture log;
        auto s = ReadStep(path, 0);
        EXPECT_EQ(s->vertexCount, c.vertices);
        EXPECT_EQ(s->allocatedCount, c.vertices);
        if (!c.indices.empty()) {
            EXPECT_EQ(Indices(*s), c.indices);
            for (int v = 1; v <= 3; ++v)
                EXPECT_FLOAT_EQ(s->xyz[3 * v], static_cast<float>(v));
        }
        // A refused step must give one record in all, which names the limit, the setting to raise
        // and that the step is not shown. It must not also speak of default data, since none is
        // put in its place.
        EXPECT_EQ(log.Count("memory limit"), c.logged ? 1 : 0);
        if (c.logged) {
            EXPECT_EQ(log.Count(c.logged), 1);
            EXPECT_EQ(log.Count("MemoryLimitMB="), 1);
            EXPECT_EQ(log.Count("; it is not shown: raise \"Memory Limit(MB)\""), 1);
            EXPECT_EQ(log.Count("default data"), 0);
            EXPECT_EQ(s->xyz, nullptr);
            EXPECT_EQ(s->ChargedBytes(), 0);
            // Under a limit that holds it the same step is counted and read.
            gPreference->mMemoryLimitMB.SetValue("8");
            // The refusal must not stick to the step: with the path unchanged, Allocate has to try
            // again once the limit has been raised.
            EXPECT_TRUE(s->Allocate());
            EXPECT_EQ(s->vertexCount, 100002);
            auto format = FormatCopy(0);
            EXPECT_TRUE(s->ReadData(format, false));
        }
    }
    // The preference outlives this test, so the limit is put back.
    gPreference->mMemoryLimitMB.SetValue("1024");
}

TEST(StreamlineRead, AReadOfAStepInFlightIsWaitedForAndNotRepeated) {
    testutil::TempDir dir;
    testutil::ReadFinishedReceiver receiver;
    std::vector<int> index(50000, 0);
    const std::string path = dir.Path("big.txt");
    ASSERT_TRUE(testutil::WriteFile(path, Lines(index, true)));
    // Declared after the directory and the receiver, so it is destroyed before both of them.
    StreamlineSnap_cls s(nullptr, 0);
    s.SetPath(path);
    ASSERT_TRUE(s.Allocate());
    auto prefetch = FormatCopy(1);
    // With true the read runs beside this thread and may still be going on when the next lines ask
    // for the same step.
    ASSERT_TRUE(s.ReadData(prefetch, true));
    // The draw's read of the same step right after.
    EXPECT_FALSE(s.Allocate());
    auto draw = FormatCopy(1);
    // Returns false because the step's data is already on its way, and comes back after that read
    // has ended. This is why the step can be checked right below without any further waiting.
    EXPECT_FALSE(s.ReadData(draw, false));
    EXPECT_TRUE(draw); // not consumed: no second read
    ASSERT_TRUE(s.IsLoaded());
    // Position 50000 holds the last line of the file, with x = 50000 and value 50000 / 4 = 12500.
    EXPECT_FLOAT_EQ(s.xyz[3 * 50000], 50000.0f);
    EXPECT_FLOAT_EQ(s.value[50000], 12500.0f);
}

namespace {

// A step of n vertices in one line per ten, made in memory.
std::unique_ptr<StreamlineSnap_cls> MakeStep(int32_t n, float offset, const std::vector<float>& values = {}) {
    // Fills the fields directly, with no file and no ghost vertices: vertexCount is exactly n. Two
    // steps that differ in offset alone are apart by that offset in every coordinate, which makes
    // midpoints easy to tell. Vertices beyond the given values get offset as their value.
    auto s = std::make_unique<StreamlineSnap_cls>(nullptr, 0);
    s->vertexCount = s->allocatedCount = n;
    s->xyz.reset(new float[3 * n]);
    s->u.reset(new float[n]);
    s->value.reset(new float[n]);
    s->lineIndex.reset(new int32_t[n]);
    for (int32_t i = 0; i < n; ++i) {
        for (int a = 0; a < 3; ++a)
            s->xyz[3 * i + a] = offset + i + 0.25f * a;
        s->u[i] = offset + 0.5f * i;
        s->value[i] = i < static_cast<int32_t>(values.size()) ? values[i] : offset;
        s->lineIndex[i] = i / 10;
    }
    s->preparedPath = "mem";
    return s;
}

template <class T> std::unique_ptr<ObjectStateCopy_cls> StateOf(std::vector<std::unique_ptr<T>>& entries) {
    // The preparation finds each entry's role through the program's kind
    // rows, as the running program does; a test run alone registers them.
    static const bool kindsRegistered = (RegisterProgramKinds(), true);
    (void)kindsRegistered;
    auto state = std::make_unique<ObjectStateCopy_cls>();
    // The order of the entries is kept, and it matters: a later entry can show again what an
    // earlier one hid. The entries themselves stay with the caller.
    for (auto& e : entries) {
        auto snap = std::make_unique<AttributeSnapshot>();
        e->MakeSnapshot(*snap);
        state->attributes.push_back(std::move(snap));
    }
    return state;
}

std::vector<float> Alpha(const StreamlineForRender_cls& r) {
    return std::vector<float>(r.alpha.get(), r.alpha.get() + r.vertexCount);
}

} // namespace

TEST(StreamlineFrame, InterpolationAndRebuilds) {
    auto a = MakeStep(30, 0.0f);
    auto b = MakeStep(30, 1.0f);
    auto shorter = MakeStep(20, 5.0f);
    StreamlineForRender_cls r;
    // version rises by one with each rebuild, so it tells whether Prepare did any work. The
    // offsets 0 and 1 at fraction 0.5 put each coordinate 0.5 above that of a.
    r.Prepare(a.get(), b.get(), 3, 0.5, nullptr, 0.0);
    ASSERT_EQ(r.vertexCount, 30);
    EXPECT_EQ(r.version, 1);
    for (int32_t i = 0; i < 90; ++i)
        EXPECT_EQ(r.xyz[i], (a->xyz[i] + b->xyz[i]) / 2) << i;
    EXPECT_EQ(r.u[7], (a->u[7] + b->u[7]) / 2);
    EXPECT_EQ(r.lineIndex[25], 2);
    EXPECT_EQ(Alpha(r), std::vector<float>(30, 1.0f));

    // Unchanged step, fraction and processors: nothing is rebuilt.
    r.xyz[0] = -7.0f;
    r.Prepare(a.get(), b.get(), 3, 0.5, std::make_unique<ObjectStateCopy_cls>(), 0.0);
    EXPECT_EQ(r.version, 1);
    EXPECT_EQ(r.xyz[0], -7.0f);

    // A next step of another vertex count: the current step as it is.
    r.Prepare(a.get(), shorter.get(), 3, 0.25, nullptr, 0.0);
    EXPECT_EQ(r.version, 2);
    for (int32_t i = 0; i < 90; ++i)
        EXPECT_EQ(r.xyz[i], a->xyz[i]);

    // Many vertices over several workers give the same midpoints.
    auto bigA = MakeStep(250000, 0.0f);
    auto bigB = MakeStep(250000, 2.0f);
    StreamlineForRender_cls big;
    // With offsets 0 and 2 the midpoint is a plus 1, which floats of this size hold exactly, so ==
    // is right. A gap or overlap between the ranges of the workers would show as a wrong
    // coordinate.
    big.Prepare(bigA.get(), bigB.get(), 0, 0.5, nullptr, 0.0);
    ASSERT_EQ(big.vertexCount, 250000);
    bool allMid = true;
    for (int64_t i = 0; i < 3 * 250000; ++i)
        allMid = allMid && big.xyz[i] == bigA->xyz[i] + 1.0f;
    EXPECT_TRUE(allMid);
}

TEST(StreamlineFrame, FilteringByLineIndex) {
    // Lines 0 ... 4 of ten vertices each; the result per line.
    struct Entry {
        int type;
        const char* list;
        bool on;
    };
    struct Case {
        const char* name;
        std::vector<Entry> entries;
        std::vector<float> perLine;
    };
    // The cases show the types at work: 0 shows the listed lines and hides the rest, 1 hides the
    // listed ones, 2 makes them visible again. "0-2-4" is start, step and end, so it lists 0, 2
    // and 4, while "3-100000" runs in steps of one and may go past the last line. An empty list
    // lists nothing, so type 0 hides all and type 1 none.
    const Case cases[] = {
        {"default list shows line 0 only", {{0, "0", true}}, {1, 0, 0, 0, 0}},
        {"stepped range", {{0, "0-2-4", true}}, {1, 0, 1, 0, 1}},
        {"hide", {{1, "1,3", true}}, {1, 0, 1, 0, 1}},
        {"hide then force", {{1, "3", true}, {2, "3", true}}, {1, 1, 1, 1, 1}},
        {"show then force", {{0, "1", true}, {2, "4", true}}, {0, 1, 0, 0, 1}},
        {"empty list shows nothing", {{0, "", true}}, {0, 0, 0, 0, 0}},
        {"empty list hides nothing", {{1, "", true}}, {1, 1, 1, 1, 1}},
        {"off", {{0, "0", false}}, {1, 1, 1, 1, 1}},
        {"range past the lines", {{1, "3-100000", true}}, {1, 1, 1, 0, 0}},
    };
    auto a = MakeStep(50, 0.0f);
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        std::vector<std::unique_ptr<StreamFiltering_cls>> entries;
        for (const Entry& e : c.entries) {
            entries.push_back(std::make_unique<StreamFiltering_cls>("StreamFiltering", "S"));
            entries.back()->mFilteringType.SetValue(wxString::Format("%d", e.type));
            entries.back()->mFilteringString.SetValue(e.list);
            entries.back()->mValidity.SetValue(e.on ? "1" : "0");
        }
        StreamlineForRender_cls r;
        r.Prepare(a.get(), nullptr, 0, 0.0, StateOf(entries), 0.0);
        std::vector<float> want;
        // Ten vertices share a line, so each expected number is repeated ten times to make up the
        // 50 alphas.
        for (float v : c.perLine)
            want.insert(want.end(), 10, v);
        EXPECT_EQ(Alpha(r), want);
    }
}

TEST(StreamlineFrame, AHugeListedIndexIsRefusedWithOneLogRecord) {
    auto a = MakeStep(20, 0.0f);
    std::vector<std::unique_ptr<StreamFiltering_cls>> entries;
    entries.push_back(std::make_unique<StreamFiltering_cls>("StreamFiltering", "S"));
    entries[0]->mFilteringType.SetValue("1");
    entries[0]->mFilteringString.SetValue("1,2000000000");
    testutil::LogCapture log;
    StreamlineForRender_cls r;
    r.Prepare(a.get(), nullptr, 0, 0.0, StateOf(entries), 0.0);
    // Another step number forces a second rebuild, so the filter is met twice while the record
    // must appear once.
    r.Prepare(a.get(), nullptr, 1, 0.0, StateOf(entries), 0.0);
    EXPECT_EQ(r.version, 2);
    EXPECT_EQ(log.Count("reaches index"), 1);
    // The refused filter changes nothing.
    EXPECT_EQ(Alpha(r), std::vector<float>(20, 1.0f));

    // Ranges whose step or end would wrap 64 bits select what they say.
    StreamFiltering_cls wide("StreamFiltering", "S");
    // Start 5 with the largest 64-bit number as step and end: adding the step to the start would
    // overflow, so the range must be worked out without that sum.
    wide.mFilteringString.SetValue("5-9223372036854775807-9223372036854775807,2-1-3");
    AttributeSnapshot snap;
    wide.MakeSnapshot(snap);
    StreamFilteringExe_cls exe(snap);
    // A refused list gives no flags at all, so users of BuildFlags have to expect a null pointer.
    // WasRefused is asked after the call, which is what finds the refusal.
    const std::unique_ptr<uint8_t[]> flags = exe.BuildFlags();
    EXPECT_TRUE(exe.WasRefused());
    EXPECT_EQ(flags, nullptr);
}

TEST(StreamlineFrame, TransparencyByValue) {
    const std::vector<float> values = {0.4f, 0.5f, 0.6f};
    struct Case {
        const char* type;
        const char* crit;
        bool on;
        std::vector<float> alpha;
    };
    // Type 0 hides values above the limit and type 1 those below it. The value 0.5 equals the
    // limit and stays visible in both. An unknown type changes nothing.
    const Case cases[] = {
        {"0", "0.5", true, {1, 1, 0}},
        {"1", "0.5", true, {0, 1, 1}},
        {"0", "0.5", false, {1, 1, 1}},
        {"2", "0.5", true, {1, 1, 1}},
    };
    auto a = MakeStep(3, 0.0f, values);
    for (const Case& c : cases) {
        SCOPED_TRACE(std::string(c.type) + " " + c.crit);
        std::vector<std::unique_ptr<StreamSetAlpha_cls>> entries;
        entries.push_back(std::make_unique<StreamSetAlpha_cls>("StreamSetAlpha", "S"));
        entries[0]->mSetAlphaType.SetValue(c.type);
        entries[0]->mCrit.SetValue(c.crit);
        entries[0]->mValidity.SetValue(c.on ? "1" : "0");
        StreamlineForRender_cls r;
        r.Prepare(a.get(), nullptr, 0, 0.0, StateOf(entries), 0.0);
        EXPECT_EQ(Alpha(r), c.alpha);
    }
}

TEST(StreamlineFrame, ProcessorsCoverEveryVertexOfAFrameSplitOverWorkers) {
    // Enough vertices for several workers and many handed-out ranges.
    const int32_t n = 250000;
    std::vector<float> values(static_cast<size_t>(n));
    for (int32_t i = 0; i < n; ++i)
        values[static_cast<size_t>(i)] = static_cast<float>(i % 7) / 7.0f;
    auto a = MakeStep(n, 0.0f, values);
    auto b = MakeStep(n, 2.0f, values);
    // Holds the common base so that two kinds of entry can go into one state.
    std::vector<std::unique_ptr<Attribute_cls>> entries;
    auto filter = std::make_unique<StreamFiltering_cls>("StreamFiltering", "S");
    filter->mFilteringType.SetValue("1");
    filter->mFilteringString.SetValue("0-2-30000");
    filter->mValidity.SetValue("1");
    entries.push_back(std::move(filter));
    auto alpha = std::make_unique<StreamSetAlpha_cls>("StreamSetAlpha", "S");
    alpha->mCrit.SetValue("0.5");
    alpha->mSetAlphaType.SetValue("0");
    alpha->mValidity.SetValue("1");
    entries.push_back(std::move(alpha));
    StreamlineForRender_cls r;
    r.Prepare(a.get(), b.get(), 0, 0.5, StateOf(entries), 0.0);
    ASSERT_EQ(r.vertexCount, n);
    int32_t wrong = 0, firstWrong = -1;
    for (int32_t i = 0; i < n; ++i) {
        // Even lines are hidden, and values above 0.5.
        const float want = ((i / 10) % 2 == 1 && values[static_cast<size_t>(i)] <= 0.5f) ? 1.0f : 0.0f;
        const bool ok = r.alpha[i] == want && r.xyz[3 * i] == a->xyz[3 * i] + 1.0f;
        if (!ok && wrong++ == 0) firstWrong = i;
    }
    EXPECT_EQ(wrong, 0) << "first at vertex " << firstWrong;
}

class StreamlineTransform : public testutil::GlobalsFixture {};

TEST_F(StreamlineTransform, OffsetScaleAndRotationInOrder) {
    struct Case {
        const char* name;
        std::vector<double> offset, rotate, scale;
        int order;
        std::vector<float> from, to;
    };
    // Each result tells two orders apart. Offset before scale gives (0 + 1) * 2 = 2, the other way
    // round 1. With 90 degrees about x and z, turning about z first takes (1, 0, 0) to y and then
    // x takes it on to z; turning about x first leaves it alone and z takes it to y.
    const Case cases[] = {
        {"offset then scale", {1, 0, 0}, {0, 0, 0}, {2, 2, 2}, 0, {0, 0, 0}, {2, 0, 0}},
        {"x-y-z, 90 about x", {0, 0, 0}, {90, 0, 0}, {1, 1, 1}, 2, {0, 1, 0}, {0, 0, 1}},
        {"z-y-x: z first", {0, 0, 0}, {90, 0, 90}, {1, 1, 1}, 0, {1, 0, 0}, {0, 0, 1}},
        {"x-y-z: x first", {0, 0, 0}, {90, 0, 90}, {1, 1, 1}, 2, {1, 0, 0}, {0, 1, 0}},
        {"unknown order skips rotation", {0, 0, 0}, {90, 0, 0}, {1, 1, 1}, 9, {0, 1, 0}, {0, 1, 0}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        StreamTransform_cls entry("StreamTransform", "S");
        entry.mRotateOrder.SetValue(wxString::Format("%d", c.order));
        const std::pair<const char*, const std::vector<double>*> groups[3] = {
            {"Offset", &c.offset}, {"Rotate", &c.rotate}, {"Scale", &c.scale}};
        for (const auto& [name, v] : groups)
            entry.FindParamGroup(name)->SetInitialValues((*v)[0], (*v)[1], (*v)[2], 0.0);
        AttributeSnapshot snap;
        entry.MakeSnapshot(snap);
        std::vector<float> p = c.from;
        StreamTransformExe_cls(snap, 0.0).Execute(p.data(), 1);
        // The sine and cosine of 90 degrees are not exact in floating point, hence the tolerance.
        for (int a = 0; a < 3; ++a)
            EXPECT_NEAR(p[a], c.to[a], 1e-4) << a;
    }
    // The identity leaves positions bit for bit.
    StreamTransform_cls entry("StreamTransform", "S");
    AttributeSnapshot snap;
    entry.MakeSnapshot(snap);
    std::vector<float> p = {0.1f, -3.7f, 1e-30f};
    const std::vector<float> before = p;
    // The entry has its default offset, rotation and scale. The comparison is exact, so a default
    // transform must not even round the numbers.
    StreamTransformExe_cls(snap, 0.0).Execute(p.data(), 1);
    EXPECT_EQ(p, before);
}
