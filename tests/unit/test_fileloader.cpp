#include <gtest/gtest.h>

#include <algorithm>
#include <cerrno>
#include <filesystem>
#include <random>
#include <vector>

#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include "common/logcapture.h"
#include "common/savefaults.h"
#include "common/tempdir.h"
#include "core/clsfileloader.h"
#include "core/clsfsbase.h"
#include "platform/clsplatform.h"

namespace {

std::string RandomBytes(size_t n, unsigned seed) {
    std::mt19937 rng(seed);
    std::string s(n, '\0');
    for (auto& c : s)
        c = static_cast<char>(rng() & 0xFF);
    return s;
}

TEST(FileLoader, PlainAndGzipChosenByExactExtension) {
    testutil::TempDir dir;
    const std::string payload = "line one\nline two\n";
    ASSERT_TRUE(testutil::WriteGzip(dir.Path("scene.mvx.gz"), payload));
    ASSERT_TRUE(testutil::WriteGzip(dir.Path("scene.mvx.GZ"), payload));

    std::string out;
    ASSERT_TRUE(LoadTextFile(out, dir.Path("scene.mvx.gz")));
    EXPECT_EQ(out, payload + std::string(1, '\0'));

    // Upper-case extension is read as it is: the compressed bytes.
    ASSERT_TRUE(LoadTextFile(out, dir.Path("scene.mvx.GZ")));
    EXPECT_EQ(out.substr(0, 2), std::string("\x1f\x8b"));

    std::unique_ptr<char[]> buf;
    uint64_t len = 0;
    ASSERT_TRUE(LoadFileBuffer(buf, dir.Path("scene.mvx.gz"), len));
    EXPECT_EQ(len, payload.size() + 1);
    EXPECT_EQ(std::string(buf.get(), len - 1), payload);
    EXPECT_EQ(buf[len - 1], '\0');
}

TEST(FileLoader, EmptyAndMissingFiles) {
    testutil::TempDir dir;
    ASSERT_TRUE(testutil::WriteFile(dir.Path("empty"), ""));
    std::unique_ptr<char[]> buf;
    uint64_t len = 99;
    ASSERT_TRUE(LoadFileBuffer(buf, dir.Path("empty"), len));
    EXPECT_EQ(len, 1u);
    EXPECT_EQ(buf[0], '\0');

    std::string out = "untouched";
    EXPECT_FALSE(LoadTextFile(out, dir.Path("missing")));
    EXPECT_EQ(out, "untouched");
    int32_t blen = -5;
    EXPECT_EQ(ReadBinaryFile(dir.Path("missing"), blen), nullptr);
    EXPECT_EQ(blen, -5);
}

TEST(FileLoader, ChunkLimitReadsOnlyTheHead) {
    testutil::TempDir dir;
    const std::string data = RandomBytes(3u << 20, 7);
    ASSERT_TRUE(testutil::WriteGzip(dir.Path("big.gz"), data));
    std::string out;
    ASSERT_TRUE(LoadTextFile(out, dir.Path("big.gz"), 3));
    ASSERT_EQ(out.size(), (2u << 20) + 1);
    EXPECT_EQ(out.compare(0, 2u << 20, data, 0, 2u << 20), 0);
    ASSERT_TRUE(LoadTextFile(out, dir.Path("big.gz"), -1));
    EXPECT_EQ(out.size(), data.size() + 1);
}

TEST(FileLoader, DamagedGzipFailsWithALogRecord) {
    testutil::TempDir dir;
    const std::string data = RandomBytes(200000, 3);
    ASSERT_TRUE(testutil::WriteGzip(dir.Path("whole.gz"), data));
    std::string gz = testutil::ReadFile(dir.Path("whole.gz"));
    ASSERT_TRUE(testutil::WriteFile(dir.Path("cut.gz"), gz.substr(0, gz.size() / 2)));
    std::string corrupt = gz;
    for (size_t i = 100; i < 400; ++i)
        corrupt[i] = static_cast<char>(corrupt[i] ^ 0x5A);
    ASSERT_TRUE(testutil::WriteFile(dir.Path("corrupt.gz"), corrupt));

    for (const char* name : {"cut.gz", "corrupt.gz"}) {
        testutil::LogCapture log;
        std::string out = "untouched";
        EXPECT_FALSE(LoadTextFile(out, dir.Path(name))) << name;
        EXPECT_EQ(out, "untouched") << name;
        std::unique_ptr<char[]> buf;
        uint64_t len = 0;
        EXPECT_FALSE(LoadFileBuffer(buf, dir.Path(name), len)) << name;
        EXPECT_TRUE(log.Contains("gzip")) << name;
    }
}

// The size a gzip file states in its last four bytes, replaced.
std::string WithStatedSize(std::string gz, uint32_t stated) {
    for (int i = 0; i < 4; ++i)
        gz[gz.size() - 4 + i] = static_cast<char>((stated >> (8 * i)) & 0xFF);
    return gz;
}

// Every whole-file loader meets the gzip files a disk can hold: two members
// one after the other and bytes after the last member read as the streaming
// inflater always read them, and a stated size that is smaller or larger than
// the true one, or far beyond the limit, reads data whose checksum agrees;
// what was left out or misstated has one record for the file, told once
// whichever loader reads it. A cut or damaged file fails with its gzip record
// from each loader and nothing partial, and a stated size within the limit
// never lets more than the limit unfold.
TEST(FileLoader, GzipFilesOfEveryShapeReadOrFailCleanly) {
    testutil::TempDir dir;
    const std::string a = RandomBytes(150000, 11) + std::string(100000, 'a');
    const std::string b = "second member\n" + RandomBytes(70000, 12);
    ASSERT_TRUE(testutil::WriteGzip(dir.Path("a.gz"), a));
    ASSERT_TRUE(testutil::WriteGzip(dir.Path("b.gz"), b));
    const std::string gzA = testutil::ReadFile(dir.Path("a.gz"));
    const std::string gzB = testutil::ReadFile(dir.Path("b.gz"));
    const uint32_t trueSize = static_cast<uint32_t>(a.size());

    struct Case {
        const char* what;
        std::string bytes;
        bool reads;
        std::string expect; // the inflated bytes when it reads
        const char* log;    // a part of its record(s)
    };
    const char* misstated = "which agree with their checksum";
    const Case cases[] = {
        {"one member", gzA, true, a, nullptr},
        {"two members", gzA + gzB, true, a + b, nullptr},
        {"bytes after the member", gzA + std::string(40, 'x'), true, a, "40 bytes after its gzip data"},
        {"cut inside the data", gzA.substr(0, gzA.size() / 2), false, "", "gzip"},
        {"cut inside the trailer", gzA.substr(0, gzA.size() - 2), false, "", "gzip"},
        {"stated size too small", WithStatedSize(gzA, trueSize / 2), true, a, misstated},
        {"stated size too large", WithStatedSize(gzA, trueSize + 1000), true, a, misstated},
        {"stated size beyond the limit", WithStatedSize(gzA, 0xFFFFFFF0u), true, a, misstated},
    };
    int file = 0;
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        const std::string path = dir.Path("f" + std::to_string(file++) + ".gz");
        ASSERT_TRUE(testutil::WriteFile(path, c.bytes));
        testutil::LogCapture log;
        {
            std::string out = "untouched";
            EXPECT_EQ(LoadTextFile(out, path), c.reads);
            EXPECT_EQ(out, c.reads ? c.expect + std::string(1, '\0') : std::string("untouched"));
        }
        {
            std::unique_ptr<char[]> buf;
            uint64_t len = 0;
            const TextLoadLimits limits{64ULL << 20, 64ULL << 20};
            EXPECT_EQ(LoadTextBuffer(buf, path, len, limits), c.reads);
            if (c.reads) {
                ASSERT_EQ(len, c.expect.size() + 1);
                EXPECT_EQ(std::string(buf.get(), len - 1), c.expect);
            }
        }
        if (c.log) {
            EXPECT_EQ(log.Count(c.log), c.reads ? 1 : 2);
        } else {
            EXPECT_TRUE(log.messages.empty()) << log.messages[0];
        }
    }

    // A stated size within a small limit, the true size beyond it.
    ASSERT_TRUE(testutil::WriteFile(dir.Path("f.gz"), WithStatedSize(gzA, 1000)));
    testutil::LogCapture log;
    std::unique_ptr<char[]> buf;
    uint64_t len = 0;
    EXPECT_FALSE(LoadTextBuffer(buf, dir.Path("f.gz"), len, TextLoadLimits{100000, 100000}));
    EXPECT_EQ(log.Count("more than"), 1);
}

TEST(FileLoader, ReadTextFileAppendsLinesAndAFinalEmptyLine) {
    testutil::TempDir dir;
    ASSERT_TRUE(testutil::WriteFile(dir.Path("ab.txt"), "a\r\nb"));
    ASSERT_TRUE(testutil::WriteFile(dir.Path("empty.txt"), ""));
    wxString out = "x";
    ASSERT_TRUE(ReadTextFile(dir.Path("ab.txt"), out, false));
    EXPECT_EQ(out, "xa\nb\n\n");
    wxString e;
    ASSERT_TRUE(ReadTextFile(dir.Path("empty.txt"), e, false));
    EXPECT_EQ(e, "\n");
    EXPECT_FALSE(ReadTextFile(dir.Path("none.txt"), e, false));

    int32_t len = 0;
    auto bin = ReadBinaryFile(dir.Path("ab.txt"), len);
    ASSERT_NE(bin, nullptr);
    EXPECT_EQ(len, 4);
    EXPECT_EQ(std::string(bin.get(), 4), "a\r\nb");
}

// ---- Saving ----

std::vector<std::string> NamesIn(const std::string& folder) {
    std::vector<std::string> names;
    for (const auto& e : std::filesystem::directory_iterator(folder))
        names.push_back(e.path().filename().string());
    std::sort(names.begin(), names.end());
    return names;
}

unsigned ModeOf(const std::string& path) {
    struct stat st {};
    return stat(path.c_str(), &st) == 0 ? static_cast<unsigned>(st.st_mode & 07777) : 0u;
}

// Large enough to need several writes, so a disk that fills up midway is seen.
const std::string kOldBytes = "old project\n" + RandomBytes(100000, 11);
const std::string kNewBytes = "new project\n" + RandomBytes(300000, 12);

TEST(AtomicSave, WritesNewFilesAndReplacesOldOnes) {
    testutil::TempDir dir;
    const std::string path = dir.Path("scene.mvx");
    ASSERT_TRUE(WriteFileAtomically(path, kOldBytes));
    EXPECT_EQ(testutil::ReadFile(path), kOldBytes);
    ASSERT_TRUE(WriteFileAtomically(path, std::string()));
    EXPECT_EQ(testutil::ReadFile(path), "");
    ASSERT_TRUE(WriteFileAtomically(path, kNewBytes));
    EXPECT_EQ(testutil::ReadFile(path), kNewBytes);
    EXPECT_EQ(NamesIn(dir.Root()), std::vector<std::string>{"scene.mvx"});
}

// Rename failing, disk full at the first and at a later write, and a failed
// flush: the old file stays byte for byte, no temporary stays behind, and the
// message names the cause.
TEST(AtomicSave, FailureAtAnyStepKeepsTheOldFile) {
    struct Case {
        const char* what;
        Platform::FileStep step;
        int err;
        int nth;
        bool streamed; // small pieces, so the file is written in several blocks
    };
    const Case cases[] = {
        {"rename refused", Platform::FileStep::Rename, EACCES, 1, false},
        {"rename across devices", Platform::FileStep::Rename, EXDEV, 1, false},
        {"disk full at once", Platform::FileStep::Write, ENOSPC, 1, false},
        {"disk full midway", Platform::FileStep::Write, ENOSPC, 3, true},
        {"flush fails", Platform::FileStep::Sync, EIO, 1, true},
    };
    const auto save = [](const std::string& path, bool streamed) {
        if (!streamed) return WriteFileAtomically(path, kNewBytes);
        return WriteFileAtomically(path, [](const SaveSink& sink) {
            for (size_t at = 0; at < kNewBytes.size(); at += 10000)
                if (!sink(kNewBytes.data() + at, std::min<size_t>(10000, kNewBytes.size() - at)))
                    return false;
            return true;
        });
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        testutil::TempDir dir;
        const std::string path = dir.Path("scene.mvx");
        ASSERT_TRUE(testutil::WriteFile(path, kOldBytes));
        testutil::LogCapture logs;
        {
            testutil::SaveFault fault(c.step, c.err, c.nth);
            EXPECT_FALSE(save(path, c.streamed));
            EXPECT_GE(fault.Calls(), c.nth);
        }
        EXPECT_EQ(testutil::ReadFile(path), kOldBytes);
        EXPECT_EQ(NamesIn(dir.Root()), std::vector<std::string>{"scene.mvx"});
        EXPECT_TRUE(logs.Contains("Cannot save " + path));
        EXPECT_TRUE(logs.Contains(Platform::ErrorText(c.err)));
        EXPECT_TRUE(logs.Contains("the previous file is unchanged"));

        // Without an old file nothing is promised unchanged, and nothing is left.
        const std::string fresh = dir.Path("fresh.mvx");
        testutil::LogCapture freshLogs;
        {
            testutil::SaveFault fault(c.step, c.err, c.nth);
            EXPECT_FALSE(save(fresh, c.streamed));
        }
        EXPECT_EQ(NamesIn(dir.Root()), std::vector<std::string>{"scene.mvx"});
        EXPECT_TRUE(freshLogs.Contains("Cannot save " + fresh));
        EXPECT_FALSE(freshLogs.Contains("unchanged"));
    }
}

// A save killed just before its rename leaves the old file whole and a stray
// temporary beside it; the next save is not disturbed by that temporary.
TEST(AtomicSave, KilledAtTheRenameLeavesTheOldFile) {
    testutil::TempDir dir;
    const std::string path = dir.Path("scene.mvx");
    ASSERT_TRUE(testutil::WriteFile(path, kOldBytes));
    constexpr int kKilled = 42;
    const pid_t child = fork();
    if (child == 0) {
        Platform::SetFileFaultHook([](Platform::FileStep step) {
            if (step == Platform::FileStep::Rename) _exit(kKilled);
            return 0;
        });
        WriteFileAtomically(path, kNewBytes);
        _exit(1);
    }
    ASSERT_GT(child, 0);
    int status = 0;
    ASSERT_EQ(waitpid(child, &status, 0), child);
    ASSERT_TRUE(WIFEXITED(status));
    ASSERT_EQ(WEXITSTATUS(status), kKilled);

    EXPECT_EQ(testutil::ReadFile(path), kOldBytes);
    const std::vector<std::string> names = NamesIn(dir.Root());
    ASSERT_EQ(names.size(), 2u);
    const std::string stray = names[0] == "scene.mvx" ? names[1] : names[0];
    // Hidden, marked as temporary, and complete: only the rename was missing.
    EXPECT_EQ(stray.rfind(".scene.mvx.", 0), 0u) << stray;
    EXPECT_EQ(stray.substr(stray.size() - 4), ".tmp") << stray;
    EXPECT_EQ(testutil::ReadFile(dir.Path(stray)), kNewBytes);

    const std::string newer = "newer project\n";
    ASSERT_TRUE(WriteFileAtomically(path, newer));
    EXPECT_EQ(testutil::ReadFile(path), newer);
    EXPECT_EQ(NamesIn(dir.Root()).size(), 2u);
    std::string back;
    ASSERT_TRUE(LoadTextFile(back, path));
    EXPECT_EQ(back, newer + std::string(1, '\0'));
}

TEST(AtomicSave, SymbolicLinksAreSavedThroughToTheirFile) {
    struct Case {
        const char* what;
        std::vector<std::pair<std::string, std::string>> links; // name, what it points to
        std::string saveAs;
        std::string lands; // the file that receives the bytes
    };
    const Case cases[] = {
        {"absolute link", {{"a/link", "@/b/real"}}, "a/link", "b/real"},
        {"relative link to another folder", {{"a/link", "../b/real"}}, "a/link", "b/real"},
        {"chain of two links", {{"a/first", "second"}, {"a/second", "../b/real"}}, "a/first", "b/real"},
        {"link to a file not there yet", {{"a/link", "../b/new"}}, "a/link", "b/new"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        testutil::TempDir dir;
        ASSERT_EQ(mkdir(dir.Path("a").c_str(), 0755), 0);
        ASSERT_EQ(mkdir(dir.Path("b").c_str(), 0755), 0);
        ASSERT_TRUE(testutil::WriteFile(dir.Path("b/real"), kOldBytes));
        ASSERT_EQ(chmod(dir.Path("b/real").c_str(), 0640), 0);
        for (const auto& [name, to] : c.links) {
            const std::string target = to[0] == '@' ? dir.Root() + to.substr(1) : to;
            ASSERT_EQ(symlink(target.c_str(), dir.Path(name).c_str()), 0);
        }
        ASSERT_TRUE(WriteFileAtomically(dir.Path(c.saveAs), kNewBytes));
        EXPECT_EQ(testutil::ReadFile(dir.Path(c.lands)), kNewBytes);
        for (const auto& [name, to] : c.links) {
            struct stat st {};
            ASSERT_EQ(lstat(dir.Path(name).c_str(), &st), 0);
            EXPECT_TRUE(S_ISLNK(st.st_mode)) << name;
        }
        if (c.lands == "b/real") {
            EXPECT_EQ(ModeOf(dir.Path("b/real")), 0640u);
        }
        EXPECT_EQ(NamesIn(dir.Path("a")).size(), c.links.size());
        EXPECT_EQ(NamesIn(dir.Path("b")).size(), c.lands == "b/real" ? 1u : 2u);
    }

    // A loop of links is refused with a message; nothing is created.
    testutil::TempDir dir;
    ASSERT_EQ(symlink("two", dir.Path("one").c_str()), 0);
    ASSERT_EQ(symlink("one", dir.Path("two").c_str()), 0);
    testutil::LogCapture logs;
    EXPECT_FALSE(WriteFileAtomically(dir.Path("one"), kNewBytes));
    EXPECT_TRUE(logs.Contains("Cannot save"));
    EXPECT_EQ(NamesIn(dir.Root()).size(), 2u);
}

TEST(AtomicSave, ReplacedFilesKeepTheirPermissionsNewFilesGetTheUsualOnes) {
    testutil::TempDir dir;
    for (unsigned mode : {0600u, 0640u, 0755u}) {
        SCOPED_TRACE(mode);
        const std::string path = dir.Path("kept");
        ASSERT_TRUE(testutil::WriteFile(path, kOldBytes));
        ASSERT_EQ(chmod(path.c_str(), mode), 0);
        ASSERT_TRUE(WriteFileAtomically(path, kNewBytes));
        EXPECT_EQ(ModeOf(path), mode);
    }
    // A new file gets what any new file gets under the current umask.
    ASSERT_TRUE(testutil::WriteFile(dir.Path("plain"), ""));
    ASSERT_TRUE(WriteFileAtomically(dir.Path("saved"), kNewBytes));
    EXPECT_EQ(ModeOf(dir.Path("saved")), ModeOf(dir.Path("plain")));
}

TEST(AtomicSave, StreamedContentArrivesWholeOrNotAtAll) {
    testutil::TempDir dir;
    const std::string path = dir.Path("stream.raw");
    // Pieces below, at and above the block size, in an order that crosses block edges.
    const std::string all = RandomBytes(400000, 5);
    const size_t pieces[] = {1, 65535, 65536, 3, 200000, 7, 0, 65536};
    size_t total = 0;
    for (size_t n : pieces)
        total += n;
    ASSERT_LE(total, all.size());
    ASSERT_TRUE(WriteFileAtomically(path, [&](const SaveSink& sink) {
        size_t at = 0;
        for (size_t n : pieces) {
            if (!sink(all.data() + at, n)) return false;
            at += n;
        }
        return true;
    }));
    EXPECT_EQ(testutil::ReadFile(path), all.substr(0, total));

    // A writer that gives up after some bytes abandons the save.
    testutil::LogCapture logs;
    EXPECT_FALSE(WriteFileAtomically(path, [&](const SaveSink& sink) {
        sink(kNewBytes.data(), kNewBytes.size());
        return false;
    }));
    EXPECT_EQ(testutil::ReadFile(path), all.substr(0, total));
    EXPECT_EQ(NamesIn(dir.Root()), std::vector<std::string>{"stream.raw"});
    EXPECT_TRUE(logs.Contains("the previous file is unchanged"));
}

TEST(AtomicSave, TargetsThatAreNoRegularFileAreRefused) {
    testutil::TempDir dir;
    ASSERT_EQ(mkfifo(dir.Path("pipe").c_str(), 0644), 0);
    ASSERT_EQ(mkdir(dir.Path("folder").c_str(), 0755), 0);
    for (const char* name : {"pipe", "folder"}) {
        SCOPED_TRACE(name);
        testutil::LogCapture logs;
        EXPECT_FALSE(WriteFileAtomically(dir.Path(name), kNewBytes));
        EXPECT_TRUE(logs.Contains("not a regular file"));
    }
    EXPECT_EQ(NamesIn(dir.Root()), (std::vector<std::string>{"folder", "pipe"}));
    struct stat st {};
    ASSERT_EQ(lstat(dir.Path("pipe").c_str(), &st), 0);
    EXPECT_TRUE(S_ISFIFO(st.st_mode));
}

// A data-file query answers for regular files only, and never blocks on a FIFO
// that has no writer.
TEST(FileKind, OnlyRegularFilesCanBeOpenedForReading) {
    testutil::TempDir dir;
    ASSERT_TRUE(testutil::WriteFile(dir.Path("data.txt"), "1\n"));
    ASSERT_EQ(mkfifo(dir.Path("pipe").c_str(), 0644), 0);
    ASSERT_EQ(mkdir(dir.Path("folder").c_str(), 0755), 0);
    ASSERT_EQ(symlink(dir.Path("data.txt").c_str(), dir.Path("link").c_str()), 0);
    const struct {
        const char* name;
        bool readable;
    } cases[] = {
        {"data.txt", true}, // a regular file
        {"link", true},     // a link to one is followed
        {"pipe", false},    // a FIFO without writer: refused, not waited on
        {"folder", false},  // a folder opens on this platform but is no file
        {"missing", false}, // nothing there
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        EXPECT_EQ(FSBase_cls::CanOpenForReading(dir.Path(c.name)), c.readable);
    }
    EXPECT_FALSE(FSBase_cls::CanOpenForReading(""));
    EXPECT_TRUE(FSBase_cls::ExistsOrGzTwin(dir.Path("data.txt")));
    EXPECT_FALSE(FSBase_cls::ExistsOrGzTwin(dir.Path("pipe")));
}

} // namespace
