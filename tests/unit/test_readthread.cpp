// A read that fails half way (out of memory, a library's exception) still
// hands its record back: the next read of the step, a release or a rescan
// waits for the record, and would otherwise wait for ever.
#include <chrono>
#include <new>
#include <stdexcept>
#include <thread>

#include <gtest/gtest.h>

#include "common/logcapture.h"
#include "common/readfinished.h"
#include "simdata/clssnapheader.h"
#include "simdata/readthread/clsreadthreadbase.h"

namespace {

enum class Failure { None, OutOfMemory, LibraryError, Unknown };

class FailingRead : public ReadThreadBase_cls {
public:
    FailingRead(SnapHeader& record, Failure how)
        : ReadThreadBase_cls(&record.loaded, nullptr, "step.df3"), mHow(how) {}
    void ReadBody() override {
        switch (mHow) {
        case Failure::None:
            return;
        case Failure::OutOfMemory:
            throw std::bad_alloc();
        case Failure::LibraryError:
            throw std::runtime_error("damaged block");
        case Failure::Unknown:
            throw 7;
        }
    }

private:
    Failure mHow;
};

// Polls with a time-out, so that a record never handed back fails the test
// instead of hanging it.
bool HandedBack(const SnapHeader& record) {
    for (int i = 0; i < 2000; ++i) {
        if (record.IsLoaded()) return true;
        std::this_thread::sleep_for(std::chrono::milliseconds(2));
    }
    return false;
}

} // namespace

TEST(ReadThreadFailure, EveryFailedReadHandsItsRecordBackWithOneRecord) {
    const struct {
        const char* name;
        Failure how;
        bool threaded;
        const char* logged; // nullptr: no warning expected
    } cases[] = {
        {"clean read, here", Failure::None, false, nullptr},
        {"clean read, thread", Failure::None, true, nullptr},
        {"out of memory, here", Failure::OutOfMemory, false, "not enough memory"},
        {"out of memory, thread", Failure::OutOfMemory, true, "not enough memory"},
        {"library exception, here", Failure::LibraryError, false, "damaged block"},
        {"library exception, thread", Failure::LibraryError, true, "damaged block"},
        {"anything thrown, here", Failure::Unknown, false, "the read failed"},
        {"anything thrown, thread", Failure::Unknown, true, "the read failed"},
    };
    testutil::ReadFinishedReceiver receiver;
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        testutil::LogCapture log;
        SnapHeader record(nullptr, 0, 0);
        record.readRequested = 1;
        auto* reader = new FailingRead(record, c.how);
        if (c.threaded)
            reader->Start();
        else
            reader->RunHere();
        ASSERT_TRUE(HandedBack(record));
        // The wait every later read of the step starts with returns.
        record.WaitForRead();
        wxLog::FlushActive();
        EXPECT_EQ(log.Count("the step is left incomplete"), c.logged ? 1 : 0);
        if (c.logged) {
            EXPECT_EQ(log.Count(c.logged), 1);
        }
    }
}
