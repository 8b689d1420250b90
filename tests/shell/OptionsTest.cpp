// The command line of orbikon: options in both forms, the parameters P1-P3 and
// the refusals.

#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "base/Cp437.hpp"
#include "shell/Options.hpp"
#include "shell/Program.hpp"

namespace {

using namespace base::literals;
using ::testing::HasSubstr;

// One accepted command line and what it must leave in the options. dir has a default, so rows that
// do not give --dir also check that the station directory stays the current one.
struct Accepted {
    const char* name;
    std::vector<std::string> args;
    std::vector<std::string> parameters;  // CP437
    std::string dir = ".";
};

class AcceptedCommandLine : public ::testing::TestWithParam<Accepted> {};

TEST_P(AcceptedCommandLine, GivesOptionsAndParameters) {
    const Accepted& c = GetParam();
    shell::Options o;
    std::string error;
    ASSERT_TRUE(shell::parseOptions(c.args, o, error)) << error;
    EXPECT_EQ(o.parameters, c.parameters);
    EXPECT_EQ(o.dir, c.dir);
}

// After a bare -- the words are parameters even if they look like options, so --dir there wants no
// value. Parameters may stand before and after an option and keep their order. The ä goes in as
// UTF-8, two bytes, and must come out as the one byte of CP437.
INSTANTIATE_TEST_SUITE_P(
    Forms, AcceptedCommandLine,
    ::testing::Values(Accepted{"Nothing", {}, {}},
                      Accepted{"ThreeParameters", {"s", "x", "3"}, {"s", "x", "3"}},
                      Accepted{"HelpScreens", {"?"}, {"?"}},
                      Accepted{"DirSpaced", {"--dir", "st", "k"}, {"k"}, "st"},
                      Accepted{"DirEquals", {"--dir=st"}, {}, "st"},
                      Accepted{
                          "OptionsAfterParameters", {"s", "--dir", "st", "r"}, {"s", "r"}, "st"},
                      Accepted{"DashesEndTheOptions", {"--", "-V", "--dir"}, {"-V", "--dir"}},
                      Accepted{"FinnishLetterAsCp437", {"ä"}, {std::string("ä"_cp)}}),
    [](const auto& c) { return std::string(c.param.name); });

TEST(CommandLine, ClockAdapterAndHeadless) {
    shell::Options o;
    std::string error;
    // --headless and --script go together, as each is refused without the other. The script is
    // given with an equals sign and the clock as a separate word, so both forms are met in one
    // line.
    ASSERT_TRUE(shell::parseOptions(
        {"--headless", "--script=run.script", "--clock", "2025-03-30 02:30:00", "--adapter", "cga"},
        o, error))
        << error;
    EXPECT_TRUE(o.headless);
    EXPECT_EQ(o.script, "run.script");
    // The clock is optional, so the test stops here if it is unset instead of reading an empty
    // value below.
    ASSERT_TRUE(o.clock);
    EXPECT_EQ(o.clock->day, 30);
    EXPECT_EQ(o.clock->hour, 2);
    EXPECT_EQ(o.adapter, pc::Adapter::Cga);
}

TEST(CommandLine, CatDopplerEventsAndTheClockByUtc) {
    shell::Options o;
    std::string error;
    // --rigctld-tx depends on --rig-doppler, and that on --rigctld, so all three must be present
    // for the line to pass. The command for --on-aos contains a space and must be kept as one
    // string, argument included.
    ASSERT_TRUE(shell::parseOptions({"--rigctld",
                                     "127.0.0.1:4532",
                                     "--rig-doppler",
                                     "--rig-step",
                                     "25",
                                     "--rig-interval",
                                     "250",
                                     "--rig-lead",
                                     "150",
                                     "--rigctld-tx",
                                     "127.0.0.1:4533",
                                     "--on-aos",
                                     "/usr/local/bin/aos start",
                                     "--on-los",
                                     "los",
                                     "--on-satellite",
                                     "sat",
                                     "--clock-utc",
                                     "2018-01-21 12:00:00",
                                     "s"},
                                    o, error))
        << error;
    EXPECT_TRUE(o.rigDoppler);
    EXPECT_EQ(o.rigStepHz, 25);
    EXPECT_EQ(o.rigIntervalMs, 250);
    EXPECT_EQ(o.rigLeadMs, 150);
    ASSERT_TRUE(o.rigctldTx);
    EXPECT_EQ(o.rigctldTx->address.text(), "127.0.0.1:4533");
    ASSERT_TRUE(o.rigctldTx);
    EXPECT_EQ(o.rigctldTx->address.text(), "127.0.0.1:4533");
    EXPECT_EQ(o.onAos, "/usr/local/bin/aos start");
    EXPECT_EQ(o.onLos, "los");
    EXPECT_EQ(o.onSatellite, "sat");
    ASSERT_TRUE(o.clockUtc);
    EXPECT_EQ(o.clockUtc->hour, 12);
    // The UTC time is kept in its own field and leaves the local one unset; giving both on one
    // line is refused.
    EXPECT_FALSE(o.clock);
    // A fresh object parsed from an empty line shows the defaults: a step of 10 Hz, an interval of
    // 100 ms and no lead. The values given above differ from these, so an option that was ignored
    // would be noticed.
    shell::Options plain;
    ASSERT_TRUE(shell::parseOptions({}, plain, error));
    EXPECT_FALSE(plain.rigDoppler);
    EXPECT_EQ(plain.rigStepHz, 10);
    EXPECT_EQ(plain.rigIntervalMs, 100);
    EXPECT_EQ(plain.rigLeadMs, 0);
}

TEST(CommandLine, HelpAndVersionAreAsked) {
    for (const char* word : {"-h", "--help"}) {
        // Each spelling gets its own object; with a shared one the flag set by -h would also pass
        // the check for --help.
        shell::Options o;
        std::string error;
        ASSERT_TRUE(shell::parseOptions({word}, o, error)) << word;
        EXPECT_TRUE(o.help) << word;
    }
    shell::Options o;
    std::string error;
    ASSERT_TRUE(shell::parseOptions({"--version"}, o, error));
    EXPECT_TRUE(o.version);
    EXPECT_THAT(shell::usageText(), HasSubstr("orbikon '?'"));
    EXPECT_THAT(shell::usageText(), HasSubstr("--adapter"));
}

// One refused command line. message is a part of the error text, mostly the option at fault or the
// one that is lacking, so the rest of the wording may change without breaking the row.
struct Refused {
    const char* name;
    std::vector<std::string> args;
    const char* message;
};

class RefusedCommandLine : public ::testing::TestWithParam<Refused> {};

TEST_P(RefusedCommandLine, NamesTheFault) {
    shell::Options o;
    std::string error;
    EXPECT_FALSE(shell::parseOptions(GetParam().args, o, error));
    EXPECT_THAT(error, HasSubstr(GetParam().message));
}

// Two kinds of fault are covered: words that are wrong in themselves, and options that lack or
// exclude a partner. The clock rows are well formed but name no real moment: 2019 was not a leap
// year, so it had no 29 February, and there is no month 13. The blank command for --on-aos is one
// space, which counts as no command.
INSTANTIATE_TEST_SUITE_P(
    Faults, RefusedCommandLine,
    ::testing::Values(
        Refused{"WordAfterP3", {"s", "x", "3", "extra"}, "extra"},
        Refused{"UnknownShortOption", {"-V"}, "-V"},
        Refused{"UnknownLongOption", {"--bogus", "k"}, "--bogus"},
        Refused{"AdapterUnknown", {"--adapter=mda"}, "not \"mda\""},
        Refused{"ClockImpossible", {"--clock", "2019-02-29 00:00:00"}, "--clock"},
        Refused{"DirWithoutValue", {"--dir"}, "--dir"},
        Refused{"HeadlessWithoutScript", {"--headless"}, "--script"},
        Refused{"ScriptWithoutHeadless", {"--script", "x"}, "--headless"},
        Refused{"RigDopplerWithoutRigctld", {"--rig-doppler"}, "--rigctld"},
        Refused{"RigctldTxWithoutRigDoppler",
                {"--rigctld", "127.0.0.1", "--rigctld-tx", "127.0.0.1:4533"},
                "--rigctld-tx is the transmit rig of --rig-doppler"},
        Refused{"RigStepNegative", {"--rig-step", "-5"}, "--rig-step"},
        Refused{"EventWithoutCommand", {"--on-aos", " "}, "wants a command"},
        Refused{"BothClocks",
                {"--clock", "2018-01-21 12:00:00", "--clock-utc", "2018-01-21 10:00:00"},
                "exclude each other"},
        Refused{"ClockUtcImpossible", {"--clock-utc", "2018-13-01 00:00:00"}, "--clock-utc"}),
    [](const auto& c) { return std::string(c.param.name); });

// The process: a refused command line is reported on stderr with exit code 2,
// before any window opens.
TEST(Program, RefusedCommandLineExitsWithTwo) {
    // Set by the opener below, which would be called if the program got past its command line; it
    // has to be false still at the end.
    bool opened = false;
    shell::WindowOpener window = [&opened](std::string&) -> std::unique_ptr<pc::FrontEnd> {
        opened = true;
        return nullptr;
    };
    std::vector<std::string> words = {"orbikon", "-V"};
    std::vector<char*> argv;
    // runProgram takes argv as main does, so the pointers lead into words, which must neither
    // change nor go away before the call returns.
    for (auto& w : words) argv.push_back(w.data());
    ::testing::internal::CaptureStderr();
    const int code = shell::runProgram(static_cast<int>(argv.size()), argv.data(), window);
    const std::string err = ::testing::internal::GetCapturedStderr();
    EXPECT_EQ(code, 2);
    EXPECT_THAT(err, HasSubstr("-V"));
    EXPECT_FALSE(opened);
}

}  // namespace
