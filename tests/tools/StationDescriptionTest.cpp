/*
 * Checks that a TOML station description becomes the tracker's binary files and comes back from
 * them unchanged. The round trips write the files into one directory, dump them as text, join the
 * dumps into a new description and write that into a second directory, where the bytes must agree;
 * this is done for the demo description and for random ones. Other tests call the reader directly,
 * for the values it gives and for the file and line its errors name. The rest run the commands for
 * file sizes and for failures, which must leave existing files alone. Each dump has to be taken
 * from out before the next run.
 */
#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <cstdio>
#include <random>

#include "StationDescription.hpp"
#include "ToolError.hpp"
#include "ToolTestSupport.hpp"
#include "base/Cp437.hpp"

namespace {

using namespace tooltest;
using ::testing::HasSubstr;

const std::string demoStation = sourcePath("demo/station.toml").string();

// A description command and the files it writes. The list must be complete, as only the files
// named here are dumped and compared.
struct FileCommand {
    const char* command;
    std::vector<const char*> files;
};

class DescriptionRoundTrip : public ScratchDir,
                             public ::testing::WithParamInterface<FileCommand> {};

// description -> binary -> dump -> description -> the same bytes.
TEST_P(DescriptionRoundTrip, DumpReadsBackIntoTheSameBytes) {
    const auto& p = GetParam();
    // Separate directories, so the second pass cannot be compared with files left by the first.
    fs::path first = dir / "first", second = dir / "second";
    fs::create_directories(first);
    fs::create_directories(second);
    ASSERT_EQ(run({p.command, "--dir", first.string(), demoStation}), 0) << err.str();
    // The dumps of all the command's files go into one description, because calibration needs its
    // azimuth and elevation tables together. The added newline keeps the tables apart.
    std::string dumped;
    for (const char* f : p.files) {
        ASSERT_EQ(run({"dump", (first / f).string()}), 0) << err.str();
        EXPECT_EQ(err.str(), "");
        dumped += out.str() + "\n";
    }
    writeText(dir / "dumped.toml", dumped);
    ASSERT_EQ(run({p.command, "--dir", second.string(), (dir / "dumped.toml").string()}), 0)
        << err.str() << dumped;
    for (const char* f : p.files) {
        std::string a = readText(first / f);
        // Two empty files would compare as equal, so emptiness is ruled out first.
        EXPECT_FALSE(a.empty());
        EXPECT_EQ(a, readText(second / f)) << f << "\n" << dumped;
    }
}

// The command itself names each case, which works as long as it consists of letters and appears
// once.
INSTANTIATE_TEST_SUITE_P(
    Files, DescriptionRoundTrip,
    ::testing::Values(FileCommand{"config", {"TRCFG.DTA"}}, FileCommand{"stations", {"ZOZ.DTA"}},
                      FileCommand{"pairs", {"SATSEL.DTA"}},
                      FileCommand{"frequencies", {"FREQSAT.DTA"}},
                      FileCommand{"modes", {"MODESAT.DTA"}},
                      FileCommand{"calibration", {"ANTACTRL.DTA", "ANTECTRL.DTA"}}),
    [](const ::testing::TestParamInfo<FileCommand>& i) { return std::string(i.param.command); });

TEST(StationDescription, DemoDescriptionGivesTheRecords) {
    auto d = tool::readStationDescription(readText(demoStation), "station.toml");
    ASSERT_TRUE(d.config);
    EXPECT_EQ(d.config->clockOffsetHours, 2);
    ASSERT_EQ(d.stations.size(), 2u);
    EXPECT_EQ(d.stations[0].name.view(), "Helsinki");
    EXPECT_NEAR(d.stations[0].latitude, 60.17, 1e-12);
    // Record n holds pair n; a pair without a number takes its place in the list.
    EXPECT_EQ(d.pairs[1].pairName1.view(), "ISS");
    EXPECT_EQ(d.pairs[2].pairName2.view(), "FO-29");
    // This pair gives its number, so it goes to record 5 and leaves the unused records before it
    // empty, as the check of record 3 shows.
    EXPECT_EQ(d.pairs[5].pairNo, 5);
    EXPECT_TRUE(d.pairs[3].pairName1.empty());
    ASSERT_EQ(d.modes.size(), 2u);
    EXPECT_EQ(d.modes[0].kind.view(), "time");
    EXPECT_EQ(d.modes[0].timeCount, 3);
    // Days are counted from 1 at the start of 1 January: 20 whole days have passed by 21 January,
    // and noon adds a half, so 1 + 20 + 0.5 = 21.5.
    EXPECT_DOUBLE_EQ(d.modes[0].timeStart[1], 21.5);  // 2018-01-21 12:00 UTC
    EXPECT_EQ(d.modes[1].phaseCount, 2);
    EXPECT_EQ(d.modes[1].phaseEnd[1], 40);
    // FO-29's transponder inverts: its record's first word says so.
    ASSERT_GE(d.frequencies.size(), 2u);
    EXPECT_EQ(d.frequencies[1].satName.view(), "FO-29");
    EXPECT_EQ(d.frequencies[1].spareWord, datafiles::FrequencyRecord::InvertingLinear);
}

// An empty [config] table is enough to create the config, with its defaults in place of the keys
// not given.
TEST(StationDescription, ClockOffsetDefaultsToUtc) {
    auto d = tool::readStationDescription("[config]\n", "s.toml");
    EXPECT_EQ(d.config->clockOffsetHours, 0);
    EXPECT_EQ(d.config->lptNumber, 1);
}

// The result is latitude, then longitude, of the centre of the square. KP20le: longitude 10 * 20 -
// 180 + 2 * 2 + 11 * 5/60 plus half of 5/60 gives 24.958333; latitude 15 * 10 - 90 + 0 + 4 *
// 2.5/60 plus half of 2.5/60 gives 60.1875.
TEST(StationDescription, MaidenheadLocators) {
    auto kp20 = tool::maidenheadToDegrees("KP20le");
    ASSERT_TRUE(kp20);
    EXPECT_NEAR(kp20->first, 60.1875, 1e-9);
    EXPECT_NEAR(kp20->second, 24.958333, 1e-6);
    // Four characters name a square of 2 by 1 degrees whose corner is at 0, 0, so its centre lies
    // at latitude 0.5 and longitude 1.
    auto jj00 = tool::maidenheadToDegrees("JJ00");
    ASSERT_TRUE(jj00);
    EXPECT_NEAR(jj00->first, 0.5, 1e-12);
    EXPECT_NEAR(jj00->second, 1.0, 1e-12);
    // Eight characters are accepted, and the case of the letters does not matter.
    EXPECT_TRUE(tool::maidenheadToDegrees("kp20LE44"));
    // In turn: empty, odd length, a field letter beyond R, subsquare letters beyond X, a letter in
    // place of a digit, and an odd length again.
    for (const char* bad : {"", "KP2", "SP20", "KP20zz", "KPx0", "KP20le4"})
        EXPECT_FALSE(tool::maidenheadToDegrees(bad)) << bad;
}

struct BadDescription {
    const char* what;
    const char* text;
    const char* where;
    // May be empty, which matches any text; the syntax case leaves the wording open and checks the
    // place only.
    const char* message;
};

class RefusedDescription : public ::testing::TestWithParam<BadDescription> {};

TEST_P(RefusedDescription, NamesFileAndLine) {
    const auto& b = GetParam();
    try {
        tool::readStationDescription(b.text, "s.toml");
        // Reached only if the reader accepted the text. An exception of another type is not caught
        // below and fails the test as well.
        FAIL() << "accepted: " << b.what;
    } catch (const tool::InputError& e) {
        EXPECT_THAT(e.what(), HasSubstr(b.where)) << b.what;
        EXPECT_THAT(e.what(), HasSubstr(b.message)) << b.what;
    }
}

// A fault is reported at the line of the value concerned. A missing key has no line, so its table
// header is named. For seven stations that is the seventh header: six stations of two lines each
// come before it, 6 * 2 + 1 = 13. For a pair given twice it is the second pairNo.
INSTANTIATE_TEST_SUITE_P(
    Cases, RefusedDescription,
    ::testing::Values(
        BadDescription{"syntax", "[config]\nmapColour = = 2\n", "s.toml:2:", ""},
        BadDescription{"misspelt key", "[config]\nmapColor = 2\n",
                       "s.toml:2:", "unknown key 'mapColor'"},
        BadDescription{"unknown table", "\n[stations]\nname = \"x\"\n",
                       "s.toml:2:", "unknown table"},
        BadDescription{"colour out of range", "[config]\n\nmapColour = 16\n",
                       "s.toml:3:", "outside 0..15"},
        BadDescription{"text for a number", "[config]\nantennaThreshold = \"3\"\n",
                       "s.toml:2:", "must be a number"},
        BadDescription{"latitude out of range",
                       "[[station]]\nname = \"North\"\nlatitude = 91\nlongitude = 0\n",
                       "s.toml:3:", "latitude"},
        BadDescription{"station without position", "[[station]]\nname = \"Nowhere\"\n",
                       "s.toml:1:", "'latitude' missing"},
        BadDescription{"bad locator", "[[station]]\nname = \"X1\"\nlocator = \"ZZ99\"\n",
                       "s.toml:3:", "Maidenhead"},
        BadDescription{"seven stations",
                       "[[station]]\nname=\"\"\n[[station]]\nname=\"\"\n[[station]]\nname=\"\"\n[["
                       "station]]\nname=\"\"\n"
                       "[[station]]\nname=\"\"\n[[station]]\nname=\"\"\n[[station]]\nname=\"\"\n",
                       "s.toml:13:", "more than 6"},
        BadDescription{
            "pair given twice",
            "[[pair]]\npairNo = 3\npairName1 = \"A1\"\n[[pair]]\npairNo = 3\npairName1 = \"B1\"\n",
            "s.toml:5:", "given twice"},
        BadDescription{"pair name too long", "[[pair]]\npairName1 = \"ABCDEFGHIJKLMN\"\n",
                       "s.toml:2:", "longer than 13"},
        BadDescription{"passband unknown",
                       "[[frequency]]\nsatName = \"AO-7\"\npassband = \"ssb\"\n",
                       "s.toml:3:", "'passband' must be"},
        BadDescription{"character outside CP437", "[[frequency]]\nsatName = \"AO-7 \u20ac\"\n",
                       "s.toml:2:", "character set"},
        BadDescription{"unknown mode kind",
                       "[modes]\n[[modes.schedule]]\nsatellite = \"AO-7\"\nkind = \"day\"\n",
                       "s.toml:4:", "\"phase\" or \"time\""},
        BadDescription{"phase out of range",
                       "[modes]\n[[modes.schedule]]\nsatellite = \"AO-7\"\nkind = \"phase\"\n"
                       "phases = [\n { mode = \"B\", start = 0, end = 256 },\n]\n",
                       "s.toml:6:", "outside 0..255"},
        BadDescription{"zero counts per degree",
                       "[azCalibration]\nazCountLow = 10\nazCountHigh = 250\nazCountsPerDeg = "
                       "0\nazRefDeg = 0\n",
                       "s.toml:4:", "must not be 0"},
        BadDescription{"elevation counts per degree zero",
                       "[elCalibration]\nelCountZero = 20\nelCountsPerDeg = 0.0\n",
                       "s.toml:3:", "must not be 0"}),
    [](const ::testing::TestParamInfo<BadDescription>& i) {
        // Test names may not contain spaces, so "misspelt key" becomes misspelt_key. The
        // descriptions must otherwise keep to letters and digits and differ from each other.
        std::string n = i.param.what;
        for (char& c : n)
            if (c == ' ') c = '_';
        return n;
    });

class DescriptionCommand : public ScratchDir {};

TEST_F(DescriptionCommand, FailureLeavesTheGoodFile) {
    ASSERT_EQ(run({"stations", "--dir", dir.string(), demoStation}), 0) << err.str();
    std::string good = readText(dir / "ZOZ.DTA");
    // The demo gives two stations, yet the file holds all six records: its size does not depend on
    // how many are used.
    EXPECT_EQ(good.size(), 6 * datafiles::StationRecord::size);
    writeText(dir / "bad.toml",
              "[[station]]\nname = \"Helsinki\"\nlatitude = 60.17\nlongitude = 240\n");
    EXPECT_EQ(run({"stations", "--dir", dir.string(), (dir / "bad.toml").string()}), 1);
    EXPECT_THAT(err.str(), HasSubstr("bad.toml:4:"));
    EXPECT_EQ(readText(dir / "ZOZ.DTA"), good);
    // A description without the command's table is refused too.
    writeText(dir / "empty.toml", "[config]\n");
    // The description is valid in itself; it is refused because it has nothing for this command,
    // and no file of empty pairs may appear.
    EXPECT_EQ(run({"pairs", "--dir", dir.string(), (dir / "empty.toml").string()}), 1);
    EXPECT_THAT(err.str(), HasSubstr("no [[pair]] table"));
    EXPECT_FALSE(fs::exists(dir / "SATSEL.DTA"));
}

TEST_F(DescriptionCommand, CalibrationChangesNeitherFileWhenOneCannotBeWritten) {
    writeText(dir / "ANTACTRL.DTA", "old azimuth");
    // A directory under the name of the second file makes that file impossible to write, whatever
    // the user's permissions. The azimuth file could be written and must still keep its old text.
    fs::create_directories(dir / "ANTECTRL.DTA");
    EXPECT_EQ(run({"calibration", "--dir", dir.string(), demoStation}), 1);
    EXPECT_THAT(err.str(), HasSubstr("ANTECTRL.DTA: cannot write"));
    EXPECT_EQ(readText(dir / "ANTACTRL.DTA"), "old azimuth");
    // The two entries are the old azimuth file and the directory made above.
    EXPECT_EQ(std::distance(fs::directory_iterator(dir), fs::directory_iterator()),
              2);  // no temporary left
}

TEST_F(DescriptionCommand, FileSizesTheTrackerReads) {
    // All five commands write into one directory, each taking its own tables from the same
    // description.
    for (const char* c : {"config", "pairs", "frequencies", "modes", "calibration"})
        ASSERT_EQ(run({c, "--dir", dir.string(), demoStation}), 0) << err.str();
    EXPECT_EQ(fs::file_size(dir / "TRCFG.DTA"), 39u);
    // Number of records times record size, whatever the number of pairs given: 26 * 30 = 780
    // bytes. The next two follow the same pattern.
    EXPECT_EQ(fs::file_size(dir / "SATSEL.DTA"), 26u * 30);
    EXPECT_EQ(fs::file_size(dir / "FREQSAT.DTA"), 21u * 41);
    EXPECT_EQ(fs::file_size(dir / "MODESAT.DTA"), 7u * 789);
    EXPECT_EQ(fs::file_size(dir / "ANTACTRL.DTA"), 38u);
    EXPECT_EQ(fs::file_size(dir / "ANTECTRL.DTA"), 26u);
}

}  // namespace

namespace {

using namespace tooltest;

// A random CP437 text of length 0..maxLength (at least minLength), every byte
// 1..255 possible, written as a TOML string: control bytes, quote and backslash
// as escapes of themselves, the rest as the character the byte shows.
class RandomDescription {
  public:
    // The seed fixes the engine's sequence, so the seed named in a failure message is what is
    // needed to run that case again.
    explicit RandomDescription(unsigned seed) : rng(seed) {}

    // maxLength must not be below minLength, or the unsigned difference wraps. text(2, 15) draws 2
    // + 0..13, thus 2 to 15 characters. The limits count CP437 bytes, not the longer UTF-8 text
    // that is returned.
    std::string text(std::size_t minLength, std::size_t maxLength) {
        std::size_t n = minLength + rng() % (maxLength - minLength + 1);
        std::string s = "\"";
        for (std::size_t i = 0; i < n; ++i) {
            auto b = static_cast<unsigned char>(1 + rng() % 255);
            if (b < 0x20 || b == 0x7F || b == '"' || b == '\\') {
                char buf[8];
                std::snprintf(buf, sizeof buf, "\\u%04X", b);
                s += buf;
            } else {
                // The remaining bytes are written as the characters they stand for, so reading
                // them back also tests the way from Unicode to CP437.
                base::appendUtf8(s, base::cp437ToUnicode[b]);
            }
        }
        return s + "\"";
    }
    // Thousandths within lo..hi.
    std::string real(double lo, double hi) {
        // Counted in whole thousandths so that both ends can be drawn: real(-3, -0.5) has 2500
        // steps, and the remainder by 2501 gives -3.000 to -0.500.
        long steps = static_cast<long>((hi - lo) * 1000);
        char buf[32];
        std::snprintf(
            buf, sizeof buf, "%.3f",
            lo + static_cast<double>(static_cast<long>(rng() % static_cast<unsigned>(steps + 1))) /
                     1000);
        return buf;
    }
    // Both ends are included: whole(-23, 23) chooses among 47 values. hi must not be below lo.
    long whole(long lo, long hi) {
        return lo + static_cast<long>(rng() % static_cast<unsigned>(hi - lo + 1));
    }
    bool coin() { return rng() % 2 == 0; }

    // The ranges stay within what the reader accepts, because the test demands that every
    // description is taken. A limit narrowed in the reader has to be narrowed here too.
    std::string description() {
        std::string d = "[config]\n";
        d += "mapColour = " + std::to_string(whole(0, 15)) +
             "\nlptNumber = " + std::to_string(whole(1, 2)) +
             "\npulseLengthMs = " + std::to_string(whole(0, 10000)) +
             "\npulsePauseMs = " + std::to_string(whole(0, 10000)) +
             "\nclockOffsetHours = " + std::to_string(whole(-23, 23)) +
             "\nantennaThreshold = " + real(0, 360) + "\ntuningStepKHz = " + real(0, 1000) +
             "\npulseBeep = " + (coin() ? "true" : "false") + "\nazTurnSeconds = " + real(0, 3600) +
             "\nelTurnSeconds = " + real(0, 3600) + "\nazLock = " + (coin() ? "true" : "false") +
             "\nelLock = " + (coin() ? "true" : "false") + "\n";
        // n is drawn once, when the loop starts, so its end stays fixed while the body draws
        // further numbers. Only the first station is sure of a name, of two characters or more;
        // the later names may be empty.
        for (long i = 0, n = whole(1, 6); i < n; ++i)
            d += "\n[[station]]\nname = " + text(i == 0 ? 2 : 0, 15) +
                 "\nlatitude = " + real(-90, 90) + "\nlongitude = " + real(-180, 180) +
                 "\nheight = " + real(-500, 9000) + "\n";
        // At most 25 pairs, none with a number, so they take their records in the order written.
        for (long i = 0, n = whole(1, 25); i < n; ++i)
            d += "\n[[pair]]\npairName1 = " + text(1, 13) + "\npairName2 = " + text(0, 13) + "\n";
        // Up to 21, which fills the frequency file completely. About half of them have no passband
        // line, and the rest divide evenly between the two kinds.
        for (long i = 0, n = whole(1, 21); i < n; ++i)
            d += "\n[[frequency]]\nsatName = " + text(0, 13) +
                 "\nfsk = " + (coin() ? "true" : "false") + "\nuplinkMHz = " + real(0, 3000) +
                 "\ndownlinkMHz = " + real(0, 3000) + "\nrxStartMHz = " + real(0, 3000) +
                 "\noffsetKHz = " + real(-1000, 1000) + "\n" +
                 (coin()   ? ""
                  : coin() ? "passband = \"linear\"\n"
                           : "passband = \"inverting\"\n");
        d += "\n[modes]\nautoStation = " + std::string(coin() ? "true" : "false") + "\n";
        for (long i = 0, n = whole(1, 7); i < n; ++i) {
            d += "\n[[modes.schedule]]\nsatellite = " + text(1, 13) + "\n";
            // Either kind may have no entries at all. Start and end are drawn independently, so a
            // start behind its end occurs and must survive the round trip too.
            if (coin()) {
                d += "kind = \"phase\"\nphases = [\n";
                for (long k = 0, m = whole(0, 6); k < m; ++k)
                    d += "  { mode = " + text(0, 2) + ", start = " + std::to_string(whole(0, 255)) +
                         ", end = " + std::to_string(whole(0, 255)) + " },\n";
            } else {
                d += "kind = \"time\"\nperiods = [\n";
                for (long k = 0, m = whole(0, 30); k < m; ++k)
                    d += "  { start = " + real(1, 367) + ", end = " + real(1, 367) +
                         ", mode = " + text(0, 1) + ", textA = " + text(0, 4) +
                         ", textB = " + text(0, 4) + " },\n";
            }
            // Closes the list opened by either branch.
            d += "]\n";
        }
        // The high count is at least 100 above the low one and at most 100 + 100 + 55 = 255, the
        // largest value of a byte.
        const long low = whole(0, 100);
        d += "\n[azCalibration]\nazCountLow = " + std::to_string(low) +
             "\nazCountHigh = " + std::to_string(low + 100 + whole(0, 55)) +
             "\nazCountsPerDeg = " + real(0.5, 2) + "\nazRefDeg = " + real(-360, 360) +
             "\nazEndMargin = " + real(0, 24) + "\n";
        // The counts per degree run from -3 to -0.5: negative slopes are covered, and the
        // forbidden 0 cannot be drawn.
        d += "\n[elCalibration]\nelControlMinDeg = " + real(-10, 90) +
             "\nelMaxDeg = " + real(0, 180) + "\nelCountZero = " + real(0, 255) +
             "\nelCountsPerDeg = " + real(-3, -0.5) + "\n";
        return d;
    }

  private:
    // One engine for all helpers. Each call advances it, so adding a draw changes every value
    // drawn after it.
    std::mt19937 rng;
};

class DumpProperty : public ScratchDir {};

// Every file the description commands write, with names of any bytes: its dump
// reads back into the same bytes.
TEST_F(DumpProperty, RandomRecordsReadBackIntoTheSameBytes) {
    const std::vector<std::pair<const char*, std::vector<const char*>>> commands = {
        {"config", {"TRCFG.DTA"}},  {"stations", {"ZOZ.DTA"}},
        {"pairs", {"SATSEL.DTA"}},  {"frequencies", {"FREQSAT.DTA"}},
        {"modes", {"MODESAT.DTA"}}, {"calibration", {"ANTACTRL.DTA", "ANTECTRL.DTA"}}};
    for (unsigned seed = 1; seed <= 40; ++seed) {
        RandomDescription random(seed);
        // Directories of its own for each seed, so no file of an earlier seed can stand in for one
        // that was not written.
        fs::path first = dir / ("first" + std::to_string(seed)),
                 second = dir / ("second" + std::to_string(seed));
        fs::create_directories(first);
        fs::create_directories(second);
        writeText(dir / "random.toml", random.description());
        // Collects the dumps of all six commands, unlike the round trip above, which takes one
        // command at a time. Each command must find its own tables among the others.
        std::string dumped;
        for (const auto& [command, files] : commands) {
            ASSERT_EQ(run({command, "--dir", first.string(), (dir / "random.toml").string()}), 0)
                << seed << " " << err.str();
            for (const char* f : files) {
                ASSERT_EQ(run({"dump", (first / f).string()}), 0) << err.str();
                dumped += out.str() + "\n";
            }
        }
        writeText(dir / "dumped.toml", dumped);
        // A second loop, because dumped.toml is complete only after the first has dumped every
        // file.
        for (const auto& [command, files] : commands) {
            ASSERT_EQ(run({command, "--dir", second.string(), (dir / "dumped.toml").string()}), 0)
                << "seed " << seed << ": " << err.str();
            // ASSERT stops at the first file that differs, leaving the directories of that seed as
            // the last ones written.
            for (const char* f : files)
                ASSERT_EQ(readText(first / f), readText(second / f)) << "seed " << seed << " " << f;
        }
    }
}

}  // namespace
