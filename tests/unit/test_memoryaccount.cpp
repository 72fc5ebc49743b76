// The program's one memory account: the limit a project may set is bounded by
// the machine, a limit of 0 still refuses, charges from many threads never
// pass the limit together, and a charge gives back what it took.
#include <gtest/gtest.h>

#include <atomic>
#include <thread>
#include <vector>

#include "core/clsapphooks.h"
#include "core/clsconfitem.h"
#include "core/clsconflistcontainer.h"
#include "core/clsmemoryaccount.h"
#include "platform/clsplatform.h"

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
    const int64_t machine = Platform::PhysicalMemoryBytes();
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

// A refusal tells what was asked for against the room that was left (the
// room when it was refused, or now), never a size that reads as if it fitted;
// a request past the whole limit says that instead.
TEST(MemoryAccount, ARefusalTellsWhatItNeedsAgainstTheRoomLeft) {
    struct LimitScope {
        explicit LimitScope(int64_t bytes) { MemoryAccount::SetLimitForTesting(bytes); }
        ~LimitScope() { MemoryAccount::SetLimitForTesting(-1); }
    };
    {
        LimitScope limit(1024 * kAccountMB);
        const struct {
            const char* what;
            int64_t bytes, room;
            const char* says;
        } cases[] = {
            {"the room when it was refused", 19 * kAccountMB, 12 * kAccountMB + 5,
             "X needs 19 MB, more than the 12 MB left of the memory limit of 1024 MB "
             "(preference \"MemoryLimitMB=\"; 1012 MB held)"},
            {"half a MB, nothing left", kAccountMB / 2, 0,
             "X needs 1 MB, more than the 0 MB left of the memory limit of 1024 MB "
             "(preference \"MemoryLimitMB=\"; 1024 MB held)"},
            {"a room given larger than the need is told below it", 19 * kAccountMB, 326 * kAccountMB,
             "X needs 19 MB, more than the 18 MB left of the memory limit of 1024 MB "
             "(preference \"MemoryLimitMB=\"; 1006 MB held)"},
            {"more than the whole limit", 2000 * kAccountMB, 5 * kAccountMB,
             "X needs 2000 MB, more than the memory limit of 1024 MB (preference \"MemoryLimitMB=\")"},
        };
        for (const auto& c : cases) {
            SCOPED_TRACE(c.what);
            EXPECT_EQ(MemoryAccount::RefusalText("X", c.bytes, c.room), c.says);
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

} // namespace
