// The start-up's I/O stops on a disk that fails part way through a file: the
// program ends at once with the I/O code, its reason naming the file, and no
// stop screen of its own.

#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

#include "datafiles/PairRecord.hpp"
#include "shell/Tracker.hpp"
#include "support/FailingFiles.hpp"
#include "support/StationTest.hpp"

namespace {

struct ReadFault {
    const char* name;
    const char* file;
    std::uint64_t offset;  // the first byte that cannot be read
    int code;
};

class StartupReadFault : public testsupport::StationTest,
                         public ::testing::WithParamInterface<ReadFault> {};

TEST_P(StartupReadFault, EndsWithTheCode) {
    const ReadFault& f = GetParam();
    datafiles::TrackerConfig config;
    config.lptNumber = 1;
    writeConfig(config);
    writeStationFiles();
    std::vector<datafiles::PairRecord> pairs(datafiles::PairRecord::fileRecords);
    writeRecords(std::string(datafiles::PairRecord::fileName), pairs);
    auto failing = std::make_shared<testsupport::FailingFiles>();
    failing->failReadsFrom(f.file, f.offset, f.code);
    disk = failing;

    shell::Tracker tracker(machine(), shell::takeParameters({"k", "", "2"}));
    try {
        tracker.runStartup();
        FAIL() << "the start-up returned";
    } catch (const pc::ProgramExit& e) {
        EXPECT_EQ(e.code, f.code);
        EXPECT_EQ(e.reason.rfind(std::string(f.file) + ": I/O error " + std::to_string(f.code), 0),
                  0u)
            << e.reason;
    }
    EXPECT_FALSE(machine().display.screenContains("puuttuu"));
}

INSTANTIATE_TEST_SUITE_P(Files, StartupReadFault,
                         ::testing::Values(ReadFault{"ConfigMidRecord", "TRCFG.DTA", 12, 100},
                                           ReadFault{"ElementsAtRecord20", "RADAT.SAT", 20 * 78 + 5,
                                                     5},
                                           ReadFault{"PairRecord2", "SATSEL.DTA", 2 * 30 + 4, 100},
                                           ReadFault{"AutoStationFlag", "MODESAT.DTA", 2, 100},
                                           ReadFault{"StationRecord", "ZOZ.DTA", 20, 100},
                                           ReadFault{"MapRun", "KARPISTE.DTA", 4, 100}),
                         [](const auto& c) { return std::string(c.param.name); });

}  // namespace
