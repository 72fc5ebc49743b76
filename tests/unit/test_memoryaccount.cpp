// The program's one memory account: the limit a project may set is bounded by
// the machine, which is the process's own limit where a control group sets a
// smaller one, a limit of 0 still refuses, charges from many threads never
// pass the limit together, a charge gives back what it took, every keeper of
// reusable memory is asked before a charge is refused, and freed memory goes
// back to the system near the limit only as seldom as the idle check says.
#include <gtest/gtest.h>

#include <algorithm>
#include <atomic>
#include <memory>
#include <string>
#include <thread>
#include <utility>
#include <vector>

#include <wx/filename.h>

#include "core/clsapphooks.h"
#include "core/clsconfitem.h"
#include "core/clsconflistcontainer.h"
#include "common/handbacks.h"
#include "common/logcapture.h"
#include "common/tempdir.h"
#include "core/clsfileloader.h"
#include "core/clsmemoryaccount.h"
#include "platform/clsplatform.h"
#include "platform/clsprocessmemory.h"

namespace {

constexpr int64_t kAccountMB = 1048576;

// A preference list holding only "MemoryLimitMB=", installed for one test.
struct LimitPreference {
    ConfListContainer_cls list;
    ConfItem item{ConfItemKind_Int};
    const ConfListContainer_cls* saved;
    explicit LimitPreference(const char* mb) {
        list.AddItem(&item, "MemoryLimitMB=", mb, "PREFERENCE_PERFORMANCE");
        saved = AppHooks::SetPreferences(&list);
    }
    ~LimitPreference() { AppHooks::SetPreferences(saved); }
};

TEST(MemoryAccount, LimitFollowsThePreferenceWithinTheMachine) {
    const int64_t machine = Platform::UsableMemoryBytes();
    ASSERT_GT(machine, 0);
    const struct {
        const char* mb;
        int64_t bytes;
    } rows[] = {
        {"1024", 1024 * kAccountMB},
        {"1", kAccountMB},
        {"0", machine},        // release at once, but refusals stay on
        {"-5", machine},       // nonsense from a project text
        {"16777216", machine}, // 16 TB from a project: what the machine has
    };
    for (const auto& r : rows) {
        SCOPED_TRACE(r.mb);
        LimitPreference pref(r.mb);
        EXPECT_EQ(MemoryAccount::LimitBytes(), r.bytes);
    }
}

TEST(MemoryAccount, ChargesAreRefusedPastTheLimitAndGivenBack) {
    LimitPreference pref("8");
    const int64_t before = MemoryAccount::HeldBytes();
    {
        MemoryAccount::Charge a;
        ASSERT_TRUE(a.Add(5 * kAccountMB));
        MemoryAccount::Charge b;
        EXPECT_FALSE(b.Add(4 * kAccountMB)); // 9 MB would pass 8
        EXPECT_EQ(b.Bytes(), 0);
        EXPECT_TRUE(b.Add(3 * kAccountMB));
        EXPECT_FALSE(MemoryAccount::Fits(1));
        EXPECT_NE(MemoryAccount::RefusalText("A step", 3 * kAccountMB).Find("memory limit of 8 MB"),
                  wxNOT_FOUND);
        a.ShrinkTo(kAccountMB);
        EXPECT_TRUE(MemoryAccount::Fits(4 * kAccountMB));
        MemoryAccount::Charge moved(std::move(a));
        EXPECT_EQ(a.Bytes(), 0);
        EXPECT_EQ(MemoryAccount::HeldBytes() - before, 4 * kAccountMB);
    }
    EXPECT_EQ(MemoryAccount::HeldBytes(), before);
}

// Every figure of memory is in MB of 1,048,576 bytes: what is held cut to
// whole MB, as the status bar shows it, what is needed rounded up.
TEST(MemoryAccount, FiguresOfMemoryAreInOneUnit) {
    const struct {
        const char* what;
        int64_t bytes, held, needed;
    } cases[] = {
        {"nothing", 0, 0, 0},
        {"one byte", 1, 0, 1},
        {"one MB", kAccountMB, 1, 1},
        {"a byte more", kAccountMB + 1, 1, 2},
        {"a 301 x 370 x 316 step and its header", 35192926, 33, 34},
        {"less than nothing", -5, 0, 0},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        EXPECT_EQ(MemoryAccount::HeldMB(c.bytes), c.held);
        EXPECT_EQ(MemoryAccount::NeededMB(c.bytes), c.needed);
    }
}

// A refusal tells what was asked for against the room that was left (the
// room when it was refused, or now), never a size that reads as if it fitted;
// a request past the whole limit says that instead. The held figure is cut to
// whole MB as the status bar's is, and says what it counts: with the loaded
// data's figure, how much of it the status bar shows.
TEST(MemoryAccount, ARefusalTellsWhatItNeedsAgainstTheRoomLeft) {
    struct LimitScope {
        explicit LimitScope(int64_t bytes) { MemoryAccount::SetLimitForTesting(bytes); }
        ~LimitScope() { MemoryAccount::SetLimitForTesting(-1); }
    };
    {
        LimitScope limit(1024 * kAccountMB);
        const struct {
            const char* what;
            int64_t bytes, room, loaded;
            const char* says;
        } cases[] = {
            {"the room when it was refused", 19 * kAccountMB, 12 * kAccountMB + 5, -1,
             "X needs 19 MB, more than the 12 MB left of the memory limit of 1024 MB "
             "(preference \"MemoryLimitMB=\"; 1011 MB held by data and the frames, textures and buffers "
             "made from them)"},
            {"half a MB, nothing left", kAccountMB / 2, 0, -1,
             "X needs 1 MB, more than the 0 MB left of the memory limit of 1024 MB "
             "(preference \"MemoryLimitMB=\"; 1024 MB held by data and the frames, textures and buffers "
             "made from them)"},
            {"a room given larger than the need is told below it", 19 * kAccountMB, 326 * kAccountMB, -1,
             "X needs 19 MB, more than the 18 MB left of the memory limit of 1024 MB "
             "(preference \"MemoryLimitMB=\"; 1005 MB held by data and the frames, textures and buffers "
             "made from them)"},
            {"with the loaded data's figure", 19 * kAccountMB, 12 * kAccountMB + 5, 700 * kAccountMB + 5,
             "X needs 19 MB, more than the 12 MB left of the memory limit of 1024 MB "
             "(preference \"MemoryLimitMB=\"; 1011 MB held: 700 MB of data, as the status bar shows, and "
             "311 MB of frames, textures and buffers made from them)"},
            {"loaded data told as no more than is held", kAccountMB / 2, 0, 2000 * kAccountMB,
             "X needs 1 MB, more than the 0 MB left of the memory limit of 1024 MB "
             "(preference \"MemoryLimitMB=\"; 1024 MB held: 1024 MB of data, as the status bar shows, and "
             "0 MB of frames, textures and buffers made from them)"},
            {"more than the whole limit", 2000 * kAccountMB, 5 * kAccountMB, 300 * kAccountMB,
             "X needs 2000 MB, more than the memory limit of 1024 MB (preference \"MemoryLimitMB=\")"},
        };
        for (const auto& c : cases) {
            SCOPED_TRACE(c.what);
            EXPECT_EQ(MemoryAccount::RefusalText("X", c.bytes, c.room, c.loaded), c.says);
        }
    }
    // Without a room given, what is left now.
    LimitScope limit(MemoryAccount::HeldBytes() + 8 * kAccountMB);
    MemoryAccount::Charge held;
    ASSERT_TRUE(held.Add(5 * kAccountMB));
    const wxString text = MemoryAccount::RefusalText("A step", 4 * kAccountMB);
    EXPECT_TRUE(text.StartsWith("A step needs 4 MB, more than the 3 MB left of the memory limit of "))
        << text;
}

TEST(MemoryAccount, ManyThreadsTogetherNeverPassTheLimit) {
    const int64_t before = MemoryAccount::HeldBytes();
    MemoryAccount::SetLimitForTesting(before + 64 * kAccountMB);
    std::atomic<int64_t> peak{0};
    std::vector<std::thread> threads;
    for (int t = 0; t < 8; ++t)
        threads.emplace_back([&] {
            for (int i = 0; i < 2000; ++i) {
                MemoryAccount::Charge c;
                if (!c.Add(3 * kAccountMB)) continue;
                int64_t held = MemoryAccount::HeldBytes();
                int64_t p = peak.load();
                while (held > p && !peak.compare_exchange_weak(p, held)) {
                }
            }
        });
    for (auto& t : threads)
        t.join();
    MemoryAccount::SetLimitForTesting(-1);
    EXPECT_LE(peak.load(), before + 64 * kAccountMB);
    EXPECT_EQ(MemoryAccount::HeldBytes(), before);
}

// Keepers of memory kept for reuse, for one test: each holds what it keeps
// as a charge and gives back what it is asked for, as far as it has it.
struct Keeper {
    MemoryAccount::Charge kept;
    int asked = 0;
};
Keeper gKeepers[2];
template <int k> int64_t GiveBackFromKeeper(int64_t bytes) {
    Keeper& keeper = gKeepers[k];
    ++keeper.asked;
    const int64_t freed = std::min(bytes, keeper.kept.Bytes());
    keeper.kept.ShrinkTo(keeper.kept.Bytes() - freed);
    return freed;
}

// With the account full of what two keepers keep, a charge gets its room
// from them: the round goes on past a keeper that has nothing or too little
// until what is missing is free, and a charge that more than they keep could
// not make fit is refused, with what they gave back given back.
TEST(MemoryAccount, EveryKeeperIsAskedBeforeAChargeIsRefused) {
    struct Scope {
        Scope() {
            MemoryAccount::AddReclaimer(&GiveBackFromKeeper<0>);
            MemoryAccount::AddReclaimer(&GiveBackFromKeeper<1>);
        }
        ~Scope() {
            MemoryAccount::RemoveReclaimer(&GiveBackFromKeeper<0>);
            MemoryAccount::RemoveReclaimer(&GiveBackFromKeeper<1>);
            MemoryAccount::SetLimitForTesting(-1);
            for (Keeper& k : gKeepers)
                k = Keeper();
        }
    } scope;
    const struct {
        const char* what;
        int64_t firstMB, secondMB, dataMB, askMB; // of a room of 8 MB
        bool fits;
        int secondAsked;
    } rows[] = {
        {"the second keeper holds all the room", 0, 8, 0, 6, true, 1},
        {"the first holds part, the second the rest", 3, 5, 0, 6, true, 1},
        {"the first holds enough: the second keeps its own", 8, 0, 0, 6, true, 0},
        {"both together hold too little beside the data", 2, 2, 4, 6, false, 1},
    };
    for (const auto& r : rows) {
        SCOPED_TRACE(r.what);
        const int64_t before = MemoryAccount::HeldBytes();
        // Eight MB of room, taken up by what the keepers keep and by data.
        MemoryAccount::SetLimitForTesting(before + 8 * kAccountMB);
        MemoryAccount::Charge data;
        ASSERT_TRUE(data.Add(r.dataMB * kAccountMB));
        ASSERT_TRUE(gKeepers[0].kept.Add(r.firstMB * kAccountMB));
        ASSERT_TRUE(gKeepers[1].kept.Add(r.secondMB * kAccountMB));
        gKeepers[0].asked = gKeepers[1].asked = 0;
        {
            MemoryAccount::Charge step;
            EXPECT_EQ(step.Add(r.askMB * kAccountMB), r.fits);
            EXPECT_EQ(step.Bytes(), r.fits ? r.askMB * kAccountMB : 0);
            EXPECT_EQ(gKeepers[0].asked, 1);
            EXPECT_EQ(gKeepers[1].asked, r.secondAsked);
            const int64_t kept = gKeepers[0].kept.Bytes() + gKeepers[1].kept.Bytes();
            EXPECT_EQ(MemoryAccount::HeldBytes() - before, data.Bytes() + kept + step.Bytes());
            EXPECT_LE(MemoryAccount::HeldBytes() - before, 8 * kAccountMB);
        }
        data.Reset();
        for (Keeper& k : gKeepers)
            k.kept.Reset();
        EXPECT_EQ(MemoryAccount::HeldBytes(), before);
    }
}

// Near its limit the account hands freed memory back to the system only
// after a whole limit passed through it since the last hand-back, and never
// while a run streams (its end hands back); a lowered limit that leaves
// memory freed above it hands back at once, also while a run streams. Away
// from the limit, however much passes through, it never does.
TEST(MemoryAccount, FreedMemoryGoesBackNearTheLimitOncePerPassThroughIt) {
    struct Scope {
        ~Scope() { MemoryAccount::SetLimitForTesting(-1); }
    } scope;
    testutil::HandBacks handBacks;
    const int64_t before = MemoryAccount::HeldBytes();
    auto limit = [before](int64_t mb) { MemoryAccount::SetLimitForTesting(before + mb * kAccountMB); };
    // Steps of 8 MB streaming through: read, then released for the next,
    // with the idle check after each.
    auto stream = [](int steps, bool run) {
        int handedBack = 0;
        for (int i = 0; i < steps; ++i) {
            MemoryAccount::Charge step;
            EXPECT_TRUE(step.Add(8 * kAccountMB));
            step.Reset();
            if (MemoryAccount::HandBackNearLimit(run)) ++handedBack;
        }
        return handedBack;
    };
    MemoryAccount::Charge data;
    const struct {
        const char* what;
        int64_t heldMB; // besides the streaming step, under a limit of 1032 MB
        int steps;
        bool run; // the steps stream in a run (playback, an output run)
        int handBacks;
    } rows[] = {
        {"far from the limit", 100, 400, false, 0},
        {"near it, less than the limit passing", 1010, 128, false, 0},
        {"near it, the limit passing", 1010, 129, false, 1},
        {"near it, twice the limit passing", 1010, 258, false, 2},
        {"near it, twice the limit passing in a run", 1010, 258, true, 0},
    };
    for (const auto& r : rows) {
        SCOPED_TRACE(r.what);
        data.Reset();
        limit(1032);
        ASSERT_TRUE(data.Add(r.heldMB * kAccountMB));
        MemoryAccount::HandBack(); // a clean start
        const int count = handBacks.Count();
        EXPECT_EQ(stream(r.steps, r.run), r.handBacks);
        EXPECT_EQ(handBacks.Count(), count + r.handBacks);
    }
    // A limit lowered below what was held: what was freed above it goes at
    // the next check, and only then.
    data.Reset();
    limit(1024);
    MemoryAccount::HandBack();
    ASSERT_TRUE(data.Add(900 * kAccountMB));
    limit(512);
    EXPECT_FALSE(MemoryAccount::HandBackNearLimit(true)) << "nothing freed yet";
    data.ShrinkTo(500 * kAccountMB);
    const int count = handBacks.Count();
    EXPECT_TRUE(MemoryAccount::HandBackNearLimit(true));
    EXPECT_FALSE(MemoryAccount::HandBackNearLimit(false));
    EXPECT_EQ(handBacks.Count(), count + 1);
    EXPECT_EQ(handBacks.HeldAt().back() - before, 500 * kAccountMB);
    data.Reset();
    EXPECT_EQ(MemoryAccount::HeldBytes(), before);
}

// The system's files as a process in a control group sees them, written
// under a folder of the test's: "/proc/self/cgroup", "/proc/self/mountinfo"
// and the groups' limit files.
struct SystemFiles {
    testutil::TempDir root;
    void Write(const std::string& path, const std::string& text) const {
        const wxFileName name(root.Path(path));
        ASSERT_TRUE(wxFileName::Mkdir(name.GetPath(), wxS_DIR_DEFAULT, wxPATH_MKDIR_FULL));
        ASSERT_TRUE(testutil::WriteFile(name.GetFullPath().utf8_string(), text));
    }
};

constexpr const char* kUnifiedMount = "30 23 0:26 / /sys/fs/cgroup rw,nosuid - cgroup2 cgroup2 rw\n";
constexpr const char* kHybridMounts =
    "32 23 0:29 / /sys/fs/cgroup rw,relatime - tmpfs tmpfs rw,mode=755\n"
    "33 32 0:30 / /sys/fs/cgroup/cpu rw,relatime - cgroup cgroup rw,cpu\n"
    "36 32 0:33 / /sys/fs/cgroup/memory rw,relatime - cgroup cgroup rw,memory\n"
    "42 32 0:39 / /sys/fs/cgroup/unified rw,relatime - cgroup2 cgroup2 rw\n";
constexpr const char* kV1NoLimit = "9223372036854771712\n";

TEST(ProcessMemory, TheSmallestLimitOfTheProcesssGroupAndTheGroupsAboveItIsTaken) {
    using Files = std::vector<std::pair<std::string, std::string>>;
    const int64_t GiB = int64_t(1) << 30;
    const struct {
        const char* what;
        const char* cgroup;    // null: no such file
        const char* mountinfo; // null: no such file
        Files files;
        int64_t limit;
    } cases[] = {
        {"v2: the process's own group",
         "0::/user.slice/run.scope\n",
         kUnifiedMount,
         {{"sys/fs/cgroup/user.slice/run.scope/memory.max", "4294967296\n"},
          {"sys/fs/cgroup/user.slice/memory.max", "max\n"}},
         4 * GiB},
        {"v2: a smaller limit on a group above",
         "0::/user.slice/run.scope\n",
         kUnifiedMount,
         {{"sys/fs/cgroup/user.slice/run.scope/memory.max", "max\n"},
          {"sys/fs/cgroup/user.slice/memory.max", "2147483648\n"}},
         2 * GiB},
        {"v2: \"max\" everywhere",
         "0::/user.slice/run.scope\n",
         kUnifiedMount,
         {{"sys/fs/cgroup/user.slice/run.scope/memory.max", "max\n"},
          {"sys/fs/cgroup/user.slice/memory.max", "max\n"}},
         -1},
        {"v2 in a container: its group is the root it sees",
         "0::/\n",
         kUnifiedMount,
         {{"sys/fs/cgroup/memory.max", "536870912\n"}},
         GiB / 2},
        {"v2: the mount shows only the process's group",
         "0::/docker/abc\n",
         "30 23 0:26 /docker/abc /sys/fs/cgroup rw - cgroup2 cgroup2 rw\n",
         {{"sys/fs/cgroup/memory.max", "1073741824\n"}},
         GiB},
        {"v1 beside v2 without its memory controller",
         "4:memory:/process_api/x\n1:cpu:/\n0::/\n",
         kHybridMounts,
         {{"sys/fs/cgroup/memory/process_api/x/memory.limit_in_bytes", "3221225472\n"},
          {"sys/fs/cgroup/memory/process_api/memory.limit_in_bytes", kV1NoLimit},
          {"sys/fs/cgroup/memory/memory.limit_in_bytes", kV1NoLimit}},
         3 * GiB},
        {"v1: the number it writes for no limit",
         "4:memory:/process_api/x\n0::/\n",
         kHybridMounts,
         {{"sys/fs/cgroup/memory/process_api/x/memory.limit_in_bytes", kV1NoLimit},
          {"sys/fs/cgroup/memory/memory.limit_in_bytes", kV1NoLimit}},
         -1},
        {"v1: controllers sharing one hierarchy",
         "3:cpu,memory:/g\n",
         "40 32 0:35 / /sys/fs/cgroup/cpu,memory rw - cgroup cgroup rw,cpu,memory\n",
         {{"sys/fs/cgroup/cpu,memory/g/memory.limit_in_bytes", "1073741824\n"}},
         GiB},
        {"v1 and v2 both limiting: the smaller",
         "4:memory:/a\n0::/a\n",
         kHybridMounts,
         {{"sys/fs/cgroup/memory/a/memory.limit_in_bytes", "1073741824\n"},
          {"sys/fs/cgroup/unified/a/memory.max", "2147483648\n"}},
         GiB},
        {"a mount point with a blank in it",
         "0::/a\n",
         "30 23 0:26 / /sys/fs/my\\040groups rw - cgroup2 cgroup2 rw\n",
         {{"sys/fs/my groups/a/memory.max", "268435456\n"}},
         GiB / 4},
        {"no mount table: the usual place",
         "0::/a\n",
         nullptr,
         {{"sys/fs/cgroup/a/memory.max", "268435456\n"}},
         GiB / 4},
        {"values that are no size",
         "0::/a/b/c\n",
         kUnifiedMount,
         {{"sys/fs/cgroup/a/b/c/memory.max", "lots\n"},
          {"sys/fs/cgroup/a/b/memory.max", "-5\n"},
          {"sys/fs/cgroup/a/memory.max", "0\n"},
          {"sys/fs/cgroup/memory.max", "99999999999999999999999\n"}},
         -1},
        {"a process outside its namespace's root: no limit of its group can be read",
         "0::/../../etc\n",
         kUnifiedMount,
         {{"sys/fs/cgroup/memory.max", "268435456\n"},
          {"sys/fs/cgroup/etc/memory.max", "1048576\n"},
          {"etc/memory.max", "1024\n"}},
         -1},
        {"a \"..\" step inside the group path",
         "0::/a/../etc\n",
         kUnifiedMount,
         {{"sys/fs/cgroup/a/memory.max", "2097152\n"},
          {"sys/fs/cgroup/etc/memory.max", "1048576\n"},
          {"sys/fs/cgroup/memory.max", "268435456\n"}},
         -1},
        {"\"..\" in v1's group leaves v2's limit",
         "4:memory:/../x\n0::/a\n",
         kHybridMounts,
         {{"sys/fs/cgroup/memory/x/memory.limit_in_bytes", "1048576\n"},
          {"sys/fs/cgroup/memory/memory.limit_in_bytes", "1048576\n"},
          {"sys/fs/cgroup/unified/a/memory.max", "2147483648\n"}},
         2 * GiB},
        {"a group outside the part of the hierarchy mounted",
         "0::/docker/other\n",
         "30 23 0:26 /docker/abc /sys/fs/cgroup rw - cgroup2 cgroup2 rw\n",
         {{"sys/fs/cgroup/memory.max", "1073741824\n"}, {"sys/fs/cgroup/other/memory.max", "1048576\n"}},
         -1},
        {"a group that only begins like the part mounted",
         "0::/docker/abcd\n",
         "30 23 0:26 /docker/abc /sys/fs/cgroup rw - cgroup2 cgroup2 rw\n",
         {{"sys/fs/cgroup/memory.max", "1073741824\n"}, {"sys/fs/cgroup/d/memory.max", "1048576\n"}},
         -1},
        {"a mount from above the namespace's root holds the group named from there",
         "0::/../g\n",
         "30 23 0:26 /.. /sys/fs/cgroup rw - cgroup2 cgroup2 rw\n",
         {{"sys/fs/cgroup/g/memory.max", "1073741824\n"}, {"sys/fs/cgroup/memory.max", "max\n"}},
         GiB},
        {"no files at all", nullptr, nullptr, {}, -1},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        SystemFiles system;
        if (c.cgroup) system.Write("proc/self/cgroup", c.cgroup);
        if (c.mountinfo) system.Write("proc/self/mountinfo", c.mountinfo);
        for (const auto& f : c.files)
            system.Write(f.first, f.second);
        EXPECT_EQ(Platform::ControlGroupMemoryLimitBytes(system.root.Root()), c.limit);
    }
}

// A group 40,000 levels deep is walked up to the mount point; levels whose
// path is longer than the system opens are passed over. A ".." step at its
// end leaves no limit to read.
TEST(ProcessMemory, AVeryDeepGroupIsWalkedUpToTheMountPoint) {
    const int64_t MiB = int64_t(1) << 20;
    std::string deep;
    for (int i = 0; i < 40000; ++i)
        deep += "/g";
    const struct {
        const char* what;
        std::string group;
        int64_t limit;
    } cases[] = {
        {"40,000 levels", deep, 256 * MiB},
        {"40,000 levels and \"..\"", deep + "/..", -1},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        SystemFiles system;
        system.Write("proc/self/cgroup", "0::" + c.group + "\n");
        system.Write("proc/self/mountinfo", kUnifiedMount);
        system.Write("sys/fs/cgroup/memory.max", "536870912\n");
        system.Write("sys/fs/cgroup/g/memory.max", "268435456\n");
        system.Write("sys/fs/cgroup/g/g/memory.max", "max\n");
        EXPECT_EQ(Platform::ControlGroupMemoryLimitBytes(system.root.Root()), c.limit);
    }
}

// Under a control group that allows 64 MiB the account holds to 64 MiB
// whatever the project's preference says beyond it, 0 included, and a
// compressed file that unfolds beyond it is refused with a record naming
// that limit, taking no memory on the way. Afterwards the account reads the
// system's own files again.
TEST(MemoryAccount, TheMachinesMemoryIsTheProcesssOwnLimitWhereThatIsSmaller) {
    const int64_t physical = Platform::PhysicalMemoryBytes();
    ASSERT_GT(physical, 256 * kAccountMB);
    const int64_t before = Platform::UsableMemoryBytes();
    SystemFiles system;
    system.Write("proc/self/cgroup", "0::/app\n");
    system.Write("proc/self/mountinfo", kUnifiedMount);
    system.Write("sys/fs/cgroup/app/memory.max", "67108864\n");
    testutil::TempDir dir;
    ASSERT_TRUE(testutil::WriteGzip(dir.Path("big.gz"), std::string(80 * kAccountMB, 'v')));
    struct RootScope {
        explicit RootScope(const std::string& root) { Platform::SetSystemFilesRootForTesting(root); }
        ~RootScope() { Platform::SetSystemFilesRootForTesting(""); }
    };
    {
        RootScope scope(system.root.Root());
        EXPECT_EQ(Platform::UsableMemoryBytes(), 64 * kAccountMB);
        const struct {
            const char* mb;
            int64_t bytes;
        } rows[] = {
            {"0", 64 * kAccountMB},        // release at once: refusals at the group's limit
            {"16777216", 64 * kAccountMB}, // beyond the machine
            {"1024", 64 * kAccountMB},     // the default, beyond what the group allows
            {"32", 32 * kAccountMB},       // within it: the preference
        };
        for (const auto& r : rows) {
            SCOPED_TRACE(r.mb);
            LimitPreference pref(r.mb);
            EXPECT_EQ(MemoryAccount::LimitBytes(), r.bytes);
            const int64_t held = MemoryAccount::HeldBytes();
            MemoryAccount::ResetPeak();
            testutil::LogCapture log;
            std::unique_ptr<char[]> buf;
            uint64_t length = 0;
            EXPECT_FALSE(LoadFileBuffer(buf, dir.Path("big.gz"), length));
            EXPECT_EQ(log.Count("memory limit of " + std::to_string(r.bytes / kAccountMB) + " MB"), 1);
            EXPECT_LE(MemoryAccount::PeakBytes() - held, kAccountMB) << "measured, not read";
        }
    }
    EXPECT_EQ(Platform::UsableMemoryBytes(), before);
}

} // namespace
