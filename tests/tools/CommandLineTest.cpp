// The command line of orbikon-data: help for the program and each subcommand,
// the version, and refusals with exit code 2.

#include <gmock/gmock.h>
#include <gtest/gtest.h>
#include <sys/stat.h>

#include <filesystem>

#include "Commands.hpp"
#include "ToolTestSupport.hpp"

namespace {

using ::testing::HasSubstr;

struct SubcommandHelp {
    const char* name;
    const char* option;  // one option its help lists
};

// ScratchDir already brings the Google Test base class, so WithParamInterface is mixed in alone:
// TestWithParam would add a second copy of that base and make the fixture ambiguous.
class SubcommandHelpTest : public tooltest::ScratchDir,
                           public ::testing::WithParamInterface<SubcommandHelp> {};

TEST_P(SubcommandHelpTest, ListsItsOwnOptions) {
    for (const char* word : {"-h", "--help"}) {
        EXPECT_EQ(run({GetParam().name, word}), 0) << err.str();
        EXPECT_THAT(out.str(), HasSubstr(std::string("orbikon-data ") + GetParam().name));
        EXPECT_THAT(out.str(), HasSubstr(GetParam().option));
        EXPECT_EQ(err.str(), "");
    }
}

// The last argument makes the subcommand the test's name, so it must be unique here and hold
// nothing but letters, digits and underscores.
INSTANTIATE_TEST_SUITE_P(
    Commands, SubcommandHelpTest,
    ::testing::Values(SubcommandHelp{"elements", "--select"}, SubcommandHelp{"config", "--dir"},
                      SubcommandHelp{"stations", "-o,--output"}, SubcommandHelp{"pairs", "--dir"},
                      SubcommandHelp{"frequencies", "--dir"}, SubcommandHelp{"modes", "--dir"},
                      SubcommandHelp{"calibration", "--dir"}, SubcommandHelp{"map", "--png"},
                      SubcommandHelp{"dump", "FILE"}, SubcommandHelp{"passes", "--zoz"},
                      SubcommandHelp{"fetch", "--max-age"}, SubcommandHelp{"station", "--fetch"}),
    [](const auto& c) { return std::string(c.param.name); });

class ToolCommandLine : public tooltest::ScratchDir {};

TEST_F(ToolCommandLine, ProgramHelpAndVersion) {
    EXPECT_EQ(run({"--help"}), 0);
    EXPECT_THAT(out.str(), HasSubstr("passes"));
    EXPECT_THAT(out.str(), HasSubstr("calibration"));
    // The lone help is written without the parser: it must be the parser's own.
    for (const char* word : {"--help", "-h"}) {
        // Compared whole, not by substring, so a changed option in the parser shows up here until
        // the separately written text follows.
        EXPECT_EQ(run({word}), 0);
        EXPECT_EQ(out.str(), tool::parserHelp()) << word;
    }
    EXPECT_EQ(run({"--version"}), 0);
    EXPECT_THAT(out.str(), ::testing::StartsWith("orbikon-data "));
}

TEST_F(ToolCommandLine, RefusalsGoToStderrWithTwo) {
    // In turn: no arguments, an unknown subcommand, config with no file and with two, an option
    // dump does not take, an option without its value. The first element spells out its type
    // because the list's element type is deduced from it; nested braces give none.
    for (const std::vector<std::string>& args : {std::vector<std::string>{},
                                                 {"unknown"},
                                                 {"config"},
                                                 {"config", "a.toml", "b.toml"},
                                                 {"dump", "--dir", "x", "F"},
                                                 {"elements", "--select"}}) {
        // 2 marks a wrong command line; a file that cannot be used gives 1, as in the dump test
        // below.
        EXPECT_EQ(run(args), 2) << ::testing::PrintToString(args);
        EXPECT_THAT(err.str(), HasSubstr("--help")) << ::testing::PrintToString(args);
        EXPECT_EQ(out.str(), "");
    }
}

// dump reads plain files only, and none larger than a data file can be; each
// refusal comes at once, with the file named.
TEST_F(ToolCommandLine, DumpRefusesWhatIsNoDataFile) {
    // Nothing writes to this pipe, so a plain blocking open for reading would hang the test.
    ASSERT_EQ(::mkfifo((dir / "FIFO.DTA").c_str(), 0600), 0);
    // The link has a data file's name but an endless device behind it: judging the name or the
    // link itself is not enough.
    std::filesystem::create_symlink("/dev/zero", dir / "RADAT.SAT");
    // One byte over the limit: 32767 * 78 = 2555826, the figure the message below quotes.
    tooltest::writeText(dir / "KARPISTE.DTA", std::string(32767 * 78 + 1, '\0'));
    for (const std::string& file :
         {std::string("/dev/zero"), (dir / "FIFO.DTA").string(), (dir / "RADAT.SAT").string(),
          (dir / "KARPISTE.DTA").string()}) {
        EXPECT_EQ(run({"dump", file}), 1) << file;
        EXPECT_THAT(err.str(), HasSubstr(file)) << file;
        EXPECT_EQ(out.str(), "") << file;
    }
    // err still holds the loop's last run, the oversized file, so this check must come before the
    // next run.
    EXPECT_THAT(err.str(), HasSubstr("more than the 2555826"));
    EXPECT_EQ(run({"dump", (dir / "NO-SUCH.DTA").string()}), 1);
    EXPECT_THAT(err.str(), HasSubstr("NO-SUCH.DTA: does not exist"));
}

// An entry tuned by pulses from more than 1 MHz off the receiver's 435.150 MHz
// start is written with a warning of its catch-up; one with a rig script is not.
TEST_F(ToolCommandLine, FrequenciesWarnOfLongCatchUps) {
    tooltest::writeText(dir / "st.toml", R"([config]
pulseLengthMs = 20
pulsePauseMs = 30
tuningStepKHz = 0.5

[[frequency]]
satName = "FO-29"
downlinkMHz = 145.8
rxStartMHz = 145.8

[[frequency]]
satName = "AO-73"
downlinkMHz = 435.85
rxStartMHz = 435.85

[[frequency]]
satName = "SO-50"
downlinkMHz = 436.795
rxStartMHz = 436.795
)");
    // This file is the rig script that keeps SO-50 silent although it starts 1.645 MHz off; AO-73
    // is silent at 0.700 MHz off.
    tooltest::writeText(dir / "SO-50com.dta", "@436.795\n");
    ASSERT_EQ(run({"frequencies", "--dir", dir.string(), (dir / "st.toml").string()}), 0)
        << err.str();
    // The figures follow from the file above: 435.150 - 145.800 = 289.350 MHz, in 0.5 kHz steps
    // 578700 pulses, at 20 a burst 28935 bursts, times 5.4 s about 156249 s or 43 h 24 min.
    // Comparing all of err also proves the other two entries silent.
    EXPECT_EQ(err.str(), (dir / "st.toml").string() +
                             ": warning: 'FO-29' starts pulse tuning at 145.800 MHz, 289.350 MHz "
                             "from the receiver's 435.150 MHz: the first catch-up is 578700 "
                             "pulses, 28935 bursts of at most 20 pulses, one per 5.4 s tuning "
                             "step: about 43 h 24 min of tracking; tune the receiver to the start "
                             "frequency and start it there, or give the satellite a rig script\n");
}

TEST_F(ToolCommandLine, OptionsInBothFormsAndRepeatedSelections) {
    tooltest::writeText(dir / "sets.tle",
                        tooltest::readText(tooltest::sourcePath("demo/amateur.tle")));
    ASSERT_EQ(run({"elements", "--select", "ISS", "--select=AO-7", "--dir=" + dir.string(),
                   (dir / "sets.tle").string()}),
              0)
        << err.str();
    EXPECT_THAT(out.str(), HasSubstr("2 element sets"));
    // After -- the rest is taken as file names. -o names the output file itself, where --dir picks
    // the directory.
    ASSERT_EQ(run({"elements", "-o", (dir / "one.sat").string(), "--select", "ISS", "--",
                   (dir / "sets.tle").string()}),
              0)
        << err.str();
    EXPECT_TRUE(std::filesystem::exists(dir / "one.sat"));
}

}  // namespace
