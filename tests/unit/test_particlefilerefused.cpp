// A particle file that cannot be opened: the reader prints its one line on
// standard output and the log names the file, whether the open fails when
// the step is probed or only when its body is read.
#include <gtest/gtest.h>

#include <cstdio>
#include <memory>
#include <string>

#include <sys/stat.h>
#include <unistd.h>

#include "common/globalsfixture.h"
#include "common/logcapture.h"
#include "common/particlefiles.h"
#include "common/tempdir.h"
#include "simdata/clsparticleformat.h"
#include "simdata/clsparticlesnap.h"

namespace {

class ParticleFileRefused : public testutil::GlobalsFixture {};

int Occurrences(const std::string& text, const std::string& part) {
    int n = 0;
    for (size_t at = text.find(part); at != std::string::npos; at = text.find(part, at + part.size()))
        ++n;
    return n;
}

TEST_F(ParticleFileRefused, TheLogNamesTheFileOnce) {
    for (const bool probeFails : {true, false}) {
        for (const char* dataType : {"0", "1"}) {
            SCOPED_TRACE(testing::Message() << (probeFails ? "probe" : "body") << ", data type " << dataType);
            testutil::TempDir dir;
            ParticleFormat_cls format(nullptr, "P");
            format.mDataType.SetValue(dataType);
            auto copy = std::make_unique<ParticleFormatDesc_cls>();
            copy->Assign(format, false);
            const std::string path = dir.Path("snap_0000.dat");
            // A folder where the file should be: it cannot be opened as a file,
            // whoever runs the test.
            if (probeFails) {
                ASSERT_EQ(::mkdir(path.c_str(), 0755), 0);
            } else {
                const testutil::ParticleData d = testutil::RandomParticles(4, 3);
                ASSERT_TRUE(testutil::WriteFile(path, dataType[0] == '1'
                                                          ? testutil::BinaryParticleFile(*copy, d)
                                                          : testutil::TextParticleFile(*copy, d)));
            }
            ParticleSnap_cls snap(nullptr, 0);
            snap.SetPath(path);
            testutil::LogCapture log;
            testing::internal::CaptureStdout();
            const bool needed = snap.NeedsRead(*copy);
            if (!probeFails) {
                // Taken away between the probe and the read.
                ASSERT_EQ(std::remove(path.c_str()), 0);
                ASSERT_EQ(::mkdir(path.c_str(), 0755), 0);
            }
            if (needed) snap.ReadData(copy, false);
            std::fflush(stdout);
            const std::string printed = testing::internal::GetCapturedStdout();
            ::rmdir(path.c_str());
            EXPECT_EQ(Occurrences(printed, "Read Header Fails!!\n"), 1) << printed;
            EXPECT_GE(log.Count("Particle file"), 1);
            EXPECT_GE(log.Count(path), 1) << "the log does not name the file";
            EXPECT_EQ(snap.fileValid, 0) << "default data is shown";
        }
    }
}

} // namespace
