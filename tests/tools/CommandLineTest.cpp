// The command line of orbikon-data: help for the program and each subcommand,
// the version, and refusals with exit code 2.

#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include "ToolTestSupport.hpp"

namespace {

using ::testing::HasSubstr;

struct SubcommandHelp {
    const char* name;
    const char* option;  // one option its help lists
};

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
    EXPECT_EQ(run({"--version"}), 0);
    EXPECT_THAT(out.str(), ::testing::StartsWith("orbikon-data "));
}

TEST_F(ToolCommandLine, RefusalsGoToStderrWithTwo) {
    for (const std::vector<std::string>& args : {std::vector<std::string>{},
                                                 {"unknown"},
                                                 {"config"},
                                                 {"config", "a.toml", "b.toml"},
                                                 {"dump", "--dir", "x", "F"},
                                                 {"elements", "--select"}}) {
        EXPECT_EQ(run(args), 2) << ::testing::PrintToString(args);
        EXPECT_THAT(err.str(), HasSubstr("--help")) << ::testing::PrintToString(args);
        EXPECT_EQ(out.str(), "");
    }
}

TEST_F(ToolCommandLine, OptionsInBothFormsAndRepeatedSelections) {
    tooltest::writeText(dir / "sets.tle",
                        tooltest::readText(tooltest::sourcePath("demo/amateur.tle")));
    ASSERT_EQ(run({"elements", "--select", "ISS", "--select=AO-7", "--dir=" + dir.string(),
                   (dir / "sets.tle").string()}),
              0)
        << err.str();
    EXPECT_THAT(out.str(), HasSubstr("2 element sets"));
    ASSERT_EQ(run({"elements", "-o", (dir / "one.sat").string(), "--select", "ISS", "--",
                   (dir / "sets.tle").string()}),
              0)
        << err.str();
    EXPECT_TRUE(std::filesystem::exists(dir / "one.sat"));
}

}  // namespace
