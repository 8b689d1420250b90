// orbikon-data passes: options, errors and the table forms.

#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <algorithm>
#include <array>
#include <chrono>
#include <cmath>
#include <map>
#include <regex>
#include <sstream>
#include <string>
#include <vector>

#include "PassesCommand.hpp"
#include "ToolTestSupport.hpp"
#include "datafiles/ElementRecord.hpp"
#include "datafiles/FullElementFile.hpp"
#include "datafiles/StationRecord.hpp"
#include "orbit/reference/ReferenceElements.hpp"
#include "pc/Clock.hpp"

namespace {

using ::testing::HasSubstr;

// Each test starts from its own RADAT.SAT in the scratch directory. The helpers run the command on
// that file and leave its output in the inherited out and err, so a test reads those streams
// before its next run.
class PassesCommandTest : public tooltest::ScratchDir {
  protected:
    // The base SetUp has to run first, because the file is written into the dir it prepares.
    void SetUp() override {
        ScratchDir::SetUp();
        const datafiles::ElementRecord iss = orbit_test::referenceRecord("ISS");
        std::string bytes;
        // 49 records with ISS at index 3, the others default-built. PassesNoOrbit finds the ISS
        // record by that index, so the two must change together.
        for (int n = 0; n < 49; ++n) {
            auto b = (n == 3 ? iss : datafiles::ElementRecord{}).encode();
            bytes.append(b.begin(), b.end());
        }
        tooltest::writeText(dir / "RADAT.SAT", bytes);
    }
    // Returns the command's exit status. The extra options go behind the defaults, and a later
    // option replaces an earlier one: passes({"--days", "-1"}) is judged by the -1, not by the 1
    // already in the list. With withStart false no start is given at all.
    int passes(std::vector<std::string> extra, bool withStart = true) {
        std::vector<std::string> args = {
            "--elements", (dir / "RADAT.SAT").string(), "--satellite", "ISS", "--days", "1"};
        if (withStart) args.insert(args.end(), {"--start", "2018-01-21 00:00:00"});
        args.insert(args.end(), extra.begin(), extra.end());
        // Both streams are emptied so that a check sees this run only. Tests that call
        // runPassesCommand directly append to what is already there unless they clear the streams
        // themselves.
        out.str("");
        err.str("");
        return tool::runPassesCommand(args, out, err);
    }
    // Splits the last output at its newlines. The newline that ends the last line adds no empty
    // element, so v.size() is the number of printed lines.
    std::vector<std::string> lines() {
        std::vector<std::string> v;
        std::istringstream in(out.str());
        for (std::string l; std::getline(in, l);) v.push_back(l);
        return v;
    }
};

TEST_F(PassesCommandTest, CsvWithNegativeStationValues) {
    // The station value begins with a minus sign, like an option, and must still be taken as the
    // value of --station.
    ASSERT_EQ(passes({"--station", "-40,-175,0", "--csv"}), 0) << err.str();
    auto v = lines();
    ASSERT_GT(v.size(), 4u);
    EXPECT_EQ(v[0], "aos_utc,max_utc,max_el,los_utc,minutes,aos_az,los_az");
    // Both dates are allowed, as a pass found in the one-day search may end or even begin on the
    // 22nd. Only the maximum elevation carries a decimal; minutes and azimuths are whole and
    // unsigned.
    const std::regex row(R"(2018-01-2[12]T\d\d:\d\d:\d\dZ,2018-01-2[12]T\d\d:\d\d:\d\dZ,\d+\.\d,)"
                         R"(2018-01-2[12]T\d\d:\d\d:\d\dZ,\d+,\d+,\d+)");
    for (std::size_t k = 1; k < v.size(); ++k) EXPECT_TRUE(std::regex_match(v[k], row)) << v[k];
    // The ISS is over the station at the start: the first pass starts then.
    EXPECT_THAT(v[1], ::testing::StartsWith("2018-01-21T00:00:00Z,"));
}

TEST_F(PassesCommandTest, TextTableAndEqualsForm) {
    // The value is joined to its option by an equals sign here, where the other tests mostly pass
    // two arguments.
    ASSERT_EQ(passes({"--station=60.17,24.94,0"}), 0) << err.str();
    auto v = lines();
    ASSERT_GT(v.size(), 2u);
    EXPECT_THAT(v[0], HasSubstr("AOS (UTC)"));
    // The text table separates date and time by a space and has no Z, unlike the CSV rows.
    EXPECT_TRUE(std::regex_match(v[1], std::regex(R"(2018-01-21 \d\d:\d\d:\d\d  .*)"))) << v[1];
}

TEST_F(PassesCommandTest, StationOfZozStandsInForTheNumbers) {
    // Six slots, of which the first two are filled. The others keep their default empty names,
    // which the check of station 3 below relies on.
    std::vector<datafiles::StationRecord> stations(6);
    stations[0].name.assign("Sydney");
    stations[0].latitude = -33.87;
    stations[0].longitude = 151.21;
    stations[0].height = 40;
    stations[1].name.assign("Helsinki");
    stations[1].latitude = 60.17;
    stations[1].longitude = 24.94;
    std::string bytes;
    for (const auto& s : stations) {
        auto b = s.encode();
        bytes.append(b.begin(), b.end());
    }
    tooltest::writeText(dir / "zoz.dta", bytes);  // found case-blind, as the tracker does

    ASSERT_EQ(passes({"--station", "60.17,24.94,0"}), 0) << err.str();
    // A copy, because the next passes() call empties out. The runs by station number must print
    // exactly what the same coordinates print when typed.
    const std::string byNumbers = out.str();
    ASSERT_EQ(passes({"--zoz", "2"}), 0) << err.str();
    EXPECT_EQ(out.str(), byNumbers);
    ASSERT_EQ(passes({"--station=-33.87,151.21,40", "--csv"}), 0) << err.str();
    const std::string sydney = out.str();
    // The number after --zoz is optional: --csv following it is read as an option of its own and
    // the station falls back to the first.
    ASSERT_EQ(passes({"--zoz", "--csv"}), 0) << err.str();  // station 1
    EXPECT_EQ(out.str(), sydney);

    // A number outside the slots is a usage error, status 2. Number 3 is a valid slot with nothing
    // in it, so the fault lies in the data and the status is 1.
    EXPECT_EQ(passes({"--zoz", "7"}), 2);
    EXPECT_THAT(err.str(), HasSubstr("1..6"));
    EXPECT_EQ(passes({"--zoz", "3"}), 1);  // an empty slot
    EXPECT_THAT(err.str(), HasSubstr("no station 3"));
    // The two ways of giving a station exclude each other, even though station 2 exists.
    EXPECT_EQ(passes({"--zoz", "2", "--station", "60,25,0"}), 2);
    EXPECT_THAT(err.str(), HasSubstr("--zoz"));
}

TEST_F(PassesCommandTest, SatelliteInAnyLetterCase) {
    ASSERT_EQ(passes({"--station", "60.17,24.94,0"}), 0) << err.str();
    const std::string upper = out.str();
    std::vector<std::string> args = {"--elements",  (dir / "RADAT.SAT").string(),
                                     "--satellite", "iss",
                                     "--start",     "2018-01-21 00:00:00",
                                     "--days",      "1",
                                     "--station",   "60.17,24.94,0"};
    ASSERT_EQ(tool::runPassesCommand(args, out, err), 0) << err.str();
    // The direct call did not clear out, so it holds the first table followed by the second.
    // Equality with the text doubled shows that both spellings print the same, heading included.
    EXPECT_EQ(out.str(), upper + upper);
}

// Element sets more than two weeks from the start are used with a warning.
TEST_F(PassesCommandTest, StaleElementsAreNamedWithTheirAge) {
    // This start lies close enough to the epoch of the set, so nothing may be printed to err.
    ASSERT_EQ(passes({"--station", "60.17,24.94,0"}), 0) << err.str();
    EXPECT_EQ(err.str(), "");
    std::vector<std::string> args = {"--elements",  (dir / "RADAT.SAT").string(),
                                     "--satellite", "ISS",
                                     "--start",     "2018-03-01 00:00:00",
                                     "--days",      "1",
                                     "--station",   "60.17,24.94,0"};
    err.str("");
    ASSERT_EQ(tool::runPassesCommand(args, out, err), 0) << err.str();
    // MatchesRegex must match the whole text, so nothing may precede the warning. From 21 January
    // to 1 March 2018 are 39 days; the pattern takes 30 to 49, which leaves the exact epoch and
    // the rounding of the age open.
    EXPECT_THAT(err.str(), ::testing::MatchesRegex("orbikon-data passes: warning: the element set "
                                                   "of ISS is [34][0-9] days from the start.*\n"));
}

TEST_F(PassesCommandTest, StartDefaultsToNow) {
    // Taken before the run, so the command's own reading of the clock can only be the same or
    // later.
    const auto now = pc::fromEpochMs(pc::utcEpochMs(std::chrono::system_clock::now()));
    ASSERT_EQ(passes({"--station", "60.17,24.94,0", "--csv"}, false), 0) << err.str();
    auto v = lines();
    ASSERT_GT(v.size(), 1u);
    // The first pass starts within the day from now (or is under way now).
    const auto aos = pc::parseDateTime(v[1].substr(0, 10) + " " + v[1].substr(11, 8));
    // The CSV time was cut into date (10 characters) and time (8 characters, after the T) to give
    // the form parseDateTime takes.
    ASSERT_TRUE(aos) << v[1];
    const auto seconds = (pc::toEpochMs(*aos) - pc::toEpochMs(now)) / 1000;
    // The table holds whole seconds, so a pass under way may seem to begin slightly before now;
    // two seconds allow for that. The upper bound is the one day searched.
    EXPECT_GE(seconds, -2);
    EXPECT_LE(seconds, 86400);
}

// Status 2 stands for arguments that are wrong in themselves, status 1 for sound arguments that
// the files cannot satisfy: an unknown satellite, no station file, a start before the element set.
TEST_F(PassesCommandTest, ClearErrors) {
    EXPECT_EQ(passes({"--station", "95,0,0"}), 2);
    EXPECT_THAT(err.str(), HasSubstr("--station"));
    EXPECT_EQ(passes({"--station", "60,25"}), 2);
    EXPECT_EQ(passes({"--station", "60,25,0", "--bogus"}), 2);
    EXPECT_THAT(err.str(), HasSubstr("--bogus"));
    EXPECT_EQ(passes({"--station", "60,25,0", "--days", "-1"}), 2);
    EXPECT_THAT(err.str(), HasSubstr("--days"));
    EXPECT_EQ(passes({"--station", "60,25,0", "--satellite", "AO-7"}), 1);
    EXPECT_THAT(err.str(), HasSubstr("no satellite AO-7"));
    EXPECT_EQ(passes({}), 2);
    EXPECT_THAT(err.str(), HasSubstr("--station LAT,LON,HEIGHT_M or --zoz"));
    EXPECT_EQ(passes({"--zoz"}), 1);
    EXPECT_THAT(err.str(), HasSubstr("ZOZ.DTA"));
    EXPECT_EQ(passes({"--station", "60,25,0", "--start", "2018-01-19 00:00:00"}), 1);
    EXPECT_THAT(err.str(), HasSubstr("before the epoch"));
    // Covers the last run only, since passes() empties out each time.
    EXPECT_EQ(out.str(), "");
}

// Element sets without an orbit, among them those whose search steps would fall
// below the resolution of the time: refused at once instead of searching for ever.
struct NoOrbitCase {
    const char* name;
    std::array<std::uint8_t, 6> bytes;  // Real48 at the given record offset
    // Counted from the beginning of one element record, not of the file.
    std::size_t offset;
};

// SetUp has already written a good RADAT.SAT when the test body runs; the body then spoils one
// field of it.
class PassesNoOrbit : public PassesCommandTest,
                      public ::testing::WithParamInterface<NoOrbitCase> {};

TEST_P(PassesNoOrbit, IsRefusedAtOnce) {
    const NoOrbitCase& c = GetParam();
    std::string bytes = tooltest::readText(dir / "RADAT.SAT");
    const std::size_t at = 3 * datafiles::ElementRecord::size + c.offset;
    // Overwrites six bytes in place. The file keeps its length and the rest of the record stays
    // valid, so the refusal can only come from this field.
    for (std::size_t k = 0; k < c.bytes.size(); ++k) bytes[at + k] = static_cast<char>(c.bytes[k]);
    tooltest::writeText(dir / "RADAT.SAT", bytes);
    // Replaces the default of one day by 0.01, about 14 minutes. Even so short a span must be
    // refused before any table heading is printed.
    EXPECT_EQ(passes({"--station", "60.17,24.94,0", "--days", "0.01"}), 1);
    EXPECT_THAT(err.str(), HasSubstr("describes no orbit"));
    EXPECT_EQ(out.str(), "");
}

// The name of each case becomes part of the test's name, so it must be unique and hold letters,
// digits or underscores only.
INSTANTIATE_TEST_SUITE_P(
    Reproducers, PassesNoOrbit,
    ::testing::Values(
        // A mean motion of about 1e13 revolutions a day.
        NoOrbitCase{"MeanMotionTenToTheThirteen", {0xac, 0x00, 0x2a, 0xe7, 0x84, 0x11}, 54},
        // 18 revolutions a day: the perigee lies below the surface.
        NoOrbitCase{"MeanMotionEighteen", {0x85, 0, 0, 0, 0, 0x10}, 54},
        // An eccentricity of -0.5.
        NoOrbitCase{"NegativeEccentricity", {0x80, 0, 0, 0, 0, 0x80}, 36}),
    [](const ::testing::TestParamInfo<NoOrbitCase>& p) { return std::string(p.param.name); });

TEST_F(PassesCommandTest, ReadsOnlyTheRecordsTheTrackerReads) {
    // A satellite after record 48 is not in the tracker's file.
    std::string bytes(49 * datafiles::ElementRecord::size, '\0');
    // ISS follows 49 zeroed records and so has index 49, one beyond the last record read.
    auto iss = orbit_test::referenceRecord("ISS").encode();
    bytes.append(iss.begin(), iss.end());
    tooltest::writeText(dir / "RADAT.SAT", bytes);
    EXPECT_EQ(passes({"--station", "60.17,24.94,0"}), 1);
    EXPECT_THAT(err.str(), HasSubstr("no satellite ISS"));
    // An endless file is read no further than those records.
    std::vector<std::string> args = {
        "--elements",    "/dev/zero", "--satellite",         "ISS",    "--station",
        "60.17,24.94,0", "--start",   "2018-01-21 00:00:00", "--days", "1"};
    EXPECT_EQ(tool::runPassesCommand(args, out, err), 1);
    EXPECT_THAT(err.str(), HasSubstr("no satellite ISS"));
}

}  // namespace

namespace {

// Skyfield's rises through -0.3 degrees and sets through -0.1 degrees (the pass
// search's thresholds) of the same sets, in seconds from 2018-01-21 0 h UTC.
struct PassEvents {
    const char* name;
    std::vector<double> rises;
    std::vector<double> sets;
};
// Each name in the included data serves both as the --satellite value and as a key of meanMotion
// below, where at() throws for a name it lacks.
const PassEvents skyfieldEvents[] = {
#include "orbit/reference/Sgp4PassEvents.inc"
};

// Takes a CSV time by value, since it edits it. "2018-01-21T00:01:30Z" becomes "2018-01-21
// 00:01:30" and gives 90. The text must be a valid time, as the parse result is used unchecked.
double secondsFromStart(std::string iso) {
    iso[10] = ' ';
    iso.pop_back();  // the Z
    return static_cast<double>(pc::toEpochMs(*pc::parseDateTime(iso)) -
                               pc::toEpochMs(*pc::parseDateTime("2018-01-21 00:00:00"))) /
           1000;
}

// Distance from t to the closest event: 390 among {100, 400} gives 10. An empty list gives 1e30,
// which fails the comparison with the step.
double nearest(const std::vector<double>& events, double t) {
    double best = 1e30;
    for (double e : events) best = std::min(best, std::fabs(e - t));
    return best;
}

// As a new user has them: the elements command writes RADAT.SAT and RADAT.OMM, and
// passes --orbit sgp4 predicts from them. Each AOS and LOS lies within the search's
// fine step (and the second the table rounds to) of skyfield's event, and no pass
// is missed or made up; a pass in view at the start begins there.
TEST_F(PassesCommandTest, Sgp4PassesWithinAStepOfSkyfieldsEvents) {
    ASSERT_EQ(run({"elements", "--dir", dir.string(), "--select", "ISS", "--select", "AO-91",
                   "--select", "MOLNIYA 1-53",
                   tooltest::sourcePath("tests/tools/data/amateur-2018-01.tle").string()}),
              0)
        << err.str();
    // Revolutions a day, needed to turn the search's step from a part of a revolution into
    // seconds.
    const std::map<std::string, double> meanMotion = {
        {"ISS", 15.5419008}, {"AO-91", 14.77849542}, {"MOLNIYA 1-53", 2.00563378}};
    for (const PassEvents& events : skyfieldEvents) {
        SCOPED_TRACE(events.name);
        out.str("");
        err.str("");
        ASSERT_EQ(
            tool::runPassesCommand({"--elements", (dir / "RADAT.SAT").string(), "--satellite",
                                    events.name, "--days", "2", "--start", "2018-01-21 00:00:00",
                                    "--csv", "--orbit", "sgp4", "--station", "60.17,24.94,0"},
                                   out, err),
            0)
            << err.str();
        // 0.002 of a revolution in seconds, plus the second of rounding. ISS: 0.002 / 15.5419 *
        // 86400 is about 11.1, so 12.1 s are allowed; for the slow MOLNIYA 1-53 it is about 87 s.
        const double step = 0.002 / meanMotion.at(events.name) * 86400 + 1;
        std::size_t passes = 0;
        bool inViewAtStart = false;
        for (const std::string& line : lines()) {
            // Passes over the heading and whatever else is not a row, so that only passes are
            // counted.
            if (line.rfind("2018", 0) != 0) continue;
            ++passes;
            std::vector<std::string> fields;
            std::istringstream cells(line);
            for (std::string f; std::getline(cells, f, ',');) fields.push_back(f);
            ASSERT_GE(fields.size(), 4u) << line;
            const double aos = secondsFromStart(fields[0]);
            const double los = secondsFromStart(fields[3]);
            // A pass already in view has the start as its AOS, which is no rise and has no
            // counterpart in the reference. The comparison is exact because whole seconds become
            // whole doubles.
            if (aos == 0)
                inViewAtStart = true;
            else
                EXPECT_LE(nearest(events.rises, aos), step) << line;
            EXPECT_LE(nearest(events.sets, los), step) << line;
        }
        // The count catches missed and invented passes, which the distances alone would not show.
        EXPECT_EQ(passes, events.rises.size() + (inViewAtStart ? 1 : 0));
    }
}

TEST_F(PassesCommandTest, Sgp4RefusesASatelliteWithoutItsWholeSetNamingTheCommand) {
    // RADAT.SAT written by hand: no RADAT.OMM beside it.
    EXPECT_EQ(passes({"--station", "60.17,24.94,0", "--orbit", "sgp4"}), 1);
    EXPECT_THAT(err.str(), HasSubstr("RADAT.OMM: cannot be read, so it has no set of ISS"));
    EXPECT_THAT(err.str(), HasSubstr("orbikon-data fetch (or elements) writes"));
    EXPECT_EQ(out.str(), "");
    // One without the satellite's line.
    tooltest::writeText(dir / "RADAT.OMM", datafiles::encodeFullElementFile({}));
    EXPECT_EQ(passes({"--station", "60.17,24.94,0", "--orbit", "sgp4"}), 1);
    EXPECT_THAT(err.str(), HasSubstr("RADAT.OMM: has no set of ISS"));
    // One left behind by a RADAT.SAT written anew: another epoch.
    datafiles::FullElementSlots slots;
    // The same index as the ISS record in the fixture's RADAT.SAT.
    slots[3] = orbit_test::referenceFullSet("ISS");
    // One day off is the only difference from the set accepted at the end.
    slots[3]->epochDay += 1;
    tooltest::writeText(dir / "RADAT.OMM", datafiles::encodeFullElementFile(slots));
    EXPECT_EQ(passes({"--station", "60.17,24.94,0", "--orbit", "sgp4"}), 1);
    EXPECT_THAT(err.str(), HasSubstr("the set of ISS has another epoch than in"));
    // A fresh copy undoes the shifted epoch. Success now shows that the epoch alone caused the
    // refusal before.
    slots[3] = orbit_test::referenceFullSet("ISS");
    tooltest::writeText(dir / "RADAT.OMM", datafiles::encodeFullElementFile(slots));
    EXPECT_EQ(passes({"--station", "60.17,24.94,0", "--orbit", "sgp4"}), 0) << err.str();
    // An unknown orbit model is a usage error, status 2, although the files are now in order.
    EXPECT_EQ(passes({"--station", "60.17,24.94,0", "--orbit", "kepler"}), 2);
}

}  // namespace
