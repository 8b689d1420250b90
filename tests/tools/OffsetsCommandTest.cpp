// orbikon-data offsets: the dial offsets the CAT tuning keeps per satellite,
// listed, set from the satellite's FREQSAT.DTA down-link or a given one, and
// cleared; a file or an input that does not do changes nothing.

#include <gtest/gtest.h>

#include "ToolTestSupport.hpp"
#include "datafiles/DialOffsets.hpp"

namespace {

namespace fs = std::filesystem;
using tooltest::readText;
using tooltest::writeText;

class OffsetsCommand : public tooltest::ScratchDir {
  protected:
    void SetUp() override {
        ASSERT_EQ(run({"frequencies", "--dir", dir.string(),
                       tooltest::sourcePath("demo/station.toml").string()}),
                  0)
            << err.str();
    }
    std::string d() const { return dir.string(); }
    fs::path file() const { return dir / datafiles::DialOffsets::fileName; }
};

TEST_F(OffsetsCommand, SetListAndClearKeepTheTrackersFile) {
    EXPECT_EQ(run({"offsets", "--dir", d(), "list"}), 0);
    EXPECT_EQ(out.str(), "no offsets\n");
    EXPECT_EQ(run({"offsets", "--dir", d(), "set", "FO-29", "-1200"}), 0) << err.str();
    EXPECT_EQ(run({"offsets", "--dir", d(), "set", "AO-7", "300", "--downlink", "29.5"}), 0);
    EXPECT_EQ(run({"offsets", "--dir", d(), "list"}), 0);
    EXPECT_EQ(out.str(),
              "FO-29  435.850000 MHz  -1200 Hz\n"
              "AO-7  29.500000 MHz  +300 Hz\n");
    // What the tracker reads: the FREQSAT.DTA entry's down-link is the key.
    std::string error;
    const auto offsets = datafiles::readDialOffsets(dir, error);
    ASSERT_TRUE(offsets) << error;
    ASSERT_TRUE(offsets->find("FO-29", 435850000));
    EXPECT_EQ(offsets->find("FO-29", 435850000)->offsetHz, -1200);
    EXPECT_EQ(run({"offsets", "--dir", d(), "clear", "FO-29"}), 0);
    EXPECT_EQ(run({"offsets", "--dir", d(), "clear", "AO-7"}), 0);
    EXPECT_FALSE(fs::exists(file()));  // nothing kept, no file
}

struct Refusal {
    const char* name;
    std::vector<std::string> words;
    int code;
    const char* says;
};

class OffsetsRefused : public OffsetsCommand, public ::testing::WithParamInterface<Refusal> {};

TEST_P(OffsetsRefused, WithOneLineAndTheFileAsItWas) {
    const std::string before = "# kept\nFO-29\t435850000\t-1200\n";
    writeText(file(), before);
    std::vector<std::string> words = {"offsets", "--dir", d()};
    words.insert(words.end(), GetParam().words.begin(), GetParam().words.end());
    EXPECT_EQ(run(words), GetParam().code);
    EXPECT_NE(err.str().find(GetParam().says), std::string::npos) << err.str();
    EXPECT_EQ(readText(file()), before);
}

INSTANTIATE_TEST_SUITE_P(
    Cases, OffsetsRefused,
    ::testing::Values(
        Refusal{"NoEntry", {"set", "XX-1", "100"}, 1, "no down-link in FREQSAT.DTA"},
        Refusal{"ClearNothing", {"clear", "AO-7"}, 1, "AO-7 has no offset"},
        Refusal{"NameTooLong", {"set", "A-NAME-OF-MANY-LETTERS", "1"}, 1, "no satellite name"},
        Refusal{"FarTooMuch", {"set", "FO-29", "2000000"}, 2, "not in range"},
        Refusal{"NoNumber", {"set", "FO-29", "12k"}, 2, "HZ"}),
    [](const auto& p) { return std::string(p.param.name); });

TEST_F(OffsetsCommand, AFileThatIsNoOffsetsIsToldAndLeftAlone) {
    const std::string bad = "FO-29\t435850000\n";
    writeText(file(), bad);
    for (const auto& action : std::vector<std::vector<std::string>>{
             {"list"}, {"set", "FO-29", "5"}, {"clear", "FO-29"}}) {
        std::vector<std::string> words = {"offsets", "--dir", d()};
        words.insert(words.end(), action.begin(), action.end());
        EXPECT_EQ(run(words), 1) << action[0];
        EXPECT_NE(err.str().find("line 1: not NAME<tab>DOWNLINK_HZ<tab>OFFSET_HZ"),
                  std::string::npos)
            << err.str();
        EXPECT_EQ(readText(file()), bad);
    }
}

}  // namespace
