// station: every file of a description in one transaction, the same bytes as the
// single commands write, and nothing at all when any part fails.

#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <regex>

#include "ElementSets.hpp"
#include "HttpsServer.hpp"
#include "ToolTestSupport.hpp"
#include "datafiles/ElementRecord.hpp"
#include "datafiles/FullElementFile.hpp"
#include "datafiles/RecordBytes.hpp"

namespace {

using namespace tooltest;
using ::testing::HasSubstr;

const std::string demoStation = sourcePath("demo/station.toml").string();
const std::string demoTle = sourcePath("demo/amateur.tle").string();
// Put in place of the description's own land path, because the edited copies are written to the
// scratch directory.
const std::string land = sourcePath("tools/data/land/land-110m.json").string();

// Maps each file name to its bytes. Comparing two such maps compares names, number and contents at
// once, and the order in which the directory lists its entries does not matter.
std::map<std::string, std::string> filesOf(const fs::path& dir) {
    std::map<std::string, std::string> files;
    for (const auto& e : fs::directory_iterator(dir))
        files[e.path().filename().string()] = readText(e.path());
    return files;
}

// Two directories keep input and result apart: dir takes the edited descriptions and the single
// commands' files, out2 is where the station command writes. Whatever appears in out2 therefore
// comes from that command or was put there by the test.
class StationCommand : public ScratchDir {
  protected:
    // The demo description with its map beside the sources, changed by edit.
    std::string description(const std::string& from = "", const std::string& to = "") {
        std::string text = readText(demoStation);
        // Done before the edit below, so that an edit can also reach the inserted path, as the
        // MissingLandFile case does.
        text = std::regex_replace(text, std::regex("land = \"[^\"]*\""), "land = \"" + land + "\"");
        // An empty from leaves the description unchanged. Otherwise the text must occur, or the
        // case would no longer test its fault; only the first occurrence is replaced. EXPECT is
        // used because ASSERT cannot stand in a function that returns a value.
        if (!from.empty()) {
            EXPECT_NE(text.find(from), std::string::npos) << from;
            text.replace(text.find(from), from.size(), to);
        }
        return text;
    }
    testsupport::StationDir out2{"station"};
};

TEST_F(StationCommand, WritesWhatTheNineCommandsWrite) {
    const std::string d = dir.string();
    // Nine commands give eleven files: elements writes RADAT.SAT and RADAT.OMM, calibration writes
    // two as well, and the other seven write one each.
    for (const std::vector<std::string>& args :
         {std::vector<std::string>{"elements", "--dir", d, demoTle},
          {"config", "--dir", d, demoStation},
          {"stations", "--dir", d, demoStation},
          {"pairs", "--dir", d, demoStation},
          {"frequencies", "--dir", d, demoStation},
          {"modes", "--dir", d, demoStation},
          {"calibration", "--dir", d, demoStation},
          {"map", "--dir", d, land},
          {"locsats", "--dir", d, demoStation}})
        ASSERT_EQ(run(args), 0) << err.str();
    ASSERT_EQ(run({"station", "--dir", out2.path().string(), "--tle", demoTle, demoStation}), 0)
        << err.str();
    const std::string report = out.str();
    EXPECT_EQ(std::count(report.begin(), report.end(), '\n'), 10) << report;
    EXPECT_THAT(out.str(), HasSubstr("KARPISTE.DTA"));
    const auto single = filesOf(dir);
    EXPECT_EQ(single.size(), 11u);  // RADAT.OMM beside RADAT.SAT
    // Compared inside EXPECT_TRUE, so a mismatch does not print the binary contents. The count
    // above keeps two equally incomplete directories from passing.
    EXPECT_TRUE(filesOf(out2.path()) == single);
}

TEST_F(StationCommand, WritesOnlyWhatTheDescriptionGives) {
    // A single [[station]] table and no --tle. The tables left out must not lead to empty or
    // default files.
    writeText(dir / "small.toml", "[[station]]\nname = \"Home\"\nlatitude = 1\nlongitude = 2\n");
    ASSERT_EQ(run({"station", "--dir", out2.path().string(), (dir / "small.toml").string()}), 0)
        << err.str();
    // rfind with position 0 looks at the beginning only, so 0 means that the report starts with
    // "wrote ".
    EXPECT_EQ(out.str().rfind("wrote ", 0), 0u);
    auto files = filesOf(out2.path());
    ASSERT_EQ(files.size(), 1u);
    EXPECT_EQ(files.begin()->first, "ZOZ.DTA");
}

TEST_F(StationCommand, LettersBeyondAsciiInStringsAndComments) {
    // Each line sets a trap for telling strings from comments: quotes within a comment, an escaped
    // quote and a # within a string, a lone quote in a comment, a triple-quoted string. Losing
    // track at one of them would put a later letter outside both, which is refused (see
    // LetterOutsideAString).
    writeText(dir / "small.toml",
              "# H\u00e4meenlinna, '\"\n"
              "[[station]] # \u00e4\n"
              "name = \"H\u00e4 \\\" #\u00e4\"\n"
              "latitude = 1\n"
              "longitude = 2 # \"\u00e4\n"
              "[[station]]\n"
              "name = '''H\u00e4'''\n"
              "latitude = 3\n"
              "longitude = 4\n");
    ASSERT_EQ(run({"station", "--dir", out2.path().string(), (dir / "small.toml").string()}), 0)
        << err.str();
}

TEST_F(StationCommand, WritesTheTrackersOwnChoicesBesideTheOldFiles) {
    // Both keys stand above the first table header, since in TOML a key after [[station]] would
    // belong to that station.
    writeText(dir / "small.toml",
              "language = \"en\"\norbit = \"sgp4\"\n[[station]]\nname = "
              "\"Home\"\nlatitude = 1\nlongitude = 2\n");
    ASSERT_EQ(run({"station", "--dir", out2.path().string(), (dir / "small.toml").string()}), 0)
        << err.str();
    EXPECT_THAT(out.str(), HasSubstr("LANGUAGE.TXT"));
    EXPECT_THAT(out.str(), HasSubstr("ORBIT.TXT"));
    auto files = filesOf(out2.path());
    // The two text files and ZOZ.DTA.
    EXPECT_EQ(files.size(), 3u);
    EXPECT_EQ(files["LANGUAGE.TXT"], "en\n");
    EXPECT_EQ(files["ORBIT.TXT"], "sgp4\n");
}

// One fault in an otherwise good description. An empty from means that the description stays as it
// is and the fault lies elsewhere.
struct BadPart {
    const char* name;
    const char* from;  // the demo description's text
    const char* to;    // changed into this
    const char* says;  // the file, line and what
    // Replaces the demo element file by a damaged one. It comes last with a default, so most cases
    // can leave it out.
    bool badTle = false;
};

class StationFailure : public StationCommand, public ::testing::WithParamInterface<BadPart> {};

TEST_P(StationFailure, WritesNothingAndNamesThePart) {
    // What a station directory already holds stays as it was.
    out2.write("ZOZ.DTA", std::string("old"));
    writeText(dir / "station.toml", description(GetParam().from, GetParam().to));
    writeText(dir / "bad.tle", "ISS\n1 25544U\n2 25544\n");
    const std::string tle = GetParam().badTle ? (dir / "bad.tle").string() : demoTle;
    EXPECT_EQ(run({"station", "--dir", out2.path().string(), "--tle", tle,
                   (dir / "station.toml").string()}),
              1);
    EXPECT_THAT(err.str(), HasSubstr(GetParam().says));
    EXPECT_EQ(out.str(), "");
    auto files = filesOf(out2.path());
    // Exactly one file also rules out temporaries left behind. The old ZOZ.DTA shows that an
    // existing file is not replaced either, although the station part of most cases is good.
    EXPECT_EQ(files.size(), 1u);
    EXPECT_EQ(files["ZOZ.DTA"], "old");
}

// The line numbers expected here are those of demo/station.toml, as these edits stay within their
// line: lines added to the demo above 25 or 52 shift them. The Language and Orbit keys go in front
// of [config] so that they remain top-level keys.
INSTANTIATE_TEST_SUITE_P(
    BadDescriptions, StationFailure,
    ::testing::Values(
        BadPart{"Language", "[config]", "language = \"sv\"\n[config]",
                "'language' must be \"fi\" or \"en\""},
        BadPart{"Orbit", "[config]", "orbit = \"kepler\"\n[config]",
                "'orbit' must be \"spec\" or \"sgp4\""},
        BadPart{"Station", "longitude = 24.94", "longitude = 240.0",
                "station.toml:25: station 1: 'longitude' = 240.0 outside"},
        BadPart{"Frequency", "uplinkMHz = 432.125", "uplinkMHz = \"high\"",
                "station.toml:52: frequency 1: 'uplinkMHz' must be a number"},
        // Beyond ASCII, a letter belongs in a string or a comment only.
        BadPart{"LetterOutsideAString", "longitude = 24.94", "longitude = 24.94 \u042A",
                "station.toml:25: '\u042A' outside a string or a comment"},
        BadPart{"UnknownKeyOfTheMap", "[map]\n", "[map]\nlands = 1\n",
                "[map]: unknown key 'lands'"},
        // Found only after the other files are written to their temporaries.
        BadPart{"MissingLandFile", "land-110m.json", "land-missing.json",
                "land-missing.json: cannot be read"},
        BadPart{"ElementFile", "", "", "bad.tle:2: line 1 of the element set is too short", true}),
    [](const auto& c) { return std::string(c.param.name); });

TEST_F(StationCommand, FetchesTheElementSetsToo) {
    HttpsServer server;
    ASSERT_TRUE(server.running());
    // The server hands out what lies in its files() directory, so the copy must be there before
    // the command fetches it.
    fs::copy_file(sourcePath("tests/tools/data/amateur-2018-01.tle"),
                  server.files() / "amateur.tle");
    writeText(dir / "station.toml", description());
    ASSERT_EQ(run({"station", "--dir", out2.path().string(), "--url", server.url("amateur.tle"),
                   "--select", "ISS", "--select", "AO-91", (dir / "station.toml").string()}),
              0)
        << err.str();
    EXPECT_THAT(out.str(), HasSubstr("RADAT.SAT: 49 records, 2 element sets from https://"));
    const auto files = filesOf(out2.path());
    EXPECT_EQ(files.size(), 12u);  // with the download's cache and RADAT.OMM
    // The whole sets of the two records, in the same records.
    const auto full = datafiles::decodeFullElementFile(files.at("RADAT.OMM"));
    ASSERT_EQ(full.error, "");
    // Both are asserted before the lines below dereference them. Slots 0 and 1 follow the order of
    // the --select options.
    ASSERT_TRUE(full.slots[0] && full.slots[1]);
    EXPECT_EQ(full.slots[0]->name, "ISS");
    EXPECT_EQ(full.slots[0]->catalogueNumber, 25544);
    EXPECT_NE(full.slots[0]->bstar, 0);
    EXPECT_EQ(full.slots[1]->name, "AO-91");
    // The source holds more satellites, but those not selected leave their slots empty.
    EXPECT_FALSE(full.slots[2]);
    // A later fetch renews those two.
    ASSERT_EQ(run({"fetch", "--dir", out2.path().string(), "--url", server.url("amateur.tle")}), 0)
        << err.str();
    // This fetch had no --select: the satellites to renew came from the RADAT.SAT already in the
    // directory.
    EXPECT_THAT(out.str(), HasSubstr("unchanged, 2 element sets renewed"));
}

TEST_F(StationCommand, AFirstFetchTakesTheSatellitesTheDescriptionNames) {
    HttpsServer server;
    ASSERT_TRUE(server.running());
    std::string tle = readText(sourcePath("tests/tools/data/amateur-2018-01.tle"));
    // The newlines on both sides confine the change to a line that holds the name alone, with
    // spaces allowed behind it. ISS stays recognisable within "ISS (ZARYA)", while FOX-1A shares
    // nothing with the description's AO-85, so that one must be reported as not found.
    tle = std::regex_replace(tle, std::regex("\nISS *\n"), "\nISS (ZARYA)\n");
    tle = std::regex_replace(tle, std::regex("\nAO-85 *\n"), "\nFOX-1A\n");
    writeText(server.files() / "amateur.tle", tle);
    writeText(dir / "station.toml", description());
    ASSERT_EQ(run({"station", "--dir", out2.path().string(), "--url", server.url("amateur.tle"),
                   (dir / "station.toml").string()}),
              0)
        << err.str();
    EXPECT_THAT(out.str(), HasSubstr("6 element sets of the satellites the description names"));
    EXPECT_THAT(err.str(),
                HasSubstr("'AO-85' is not in " + server.url("amateur.tle") + "; it is left out"));
    // In the order the pairs, frequencies and schedules name them, under those names.
    std::string bytes = out2.read("RADAT.SAT");
    std::vector<std::string> names;
    // A record begins with the length of the name, followed by its characters: 3, then "ISS". The
    // length goes through unsigned char, as a plain char could be negative and turn into a huge
    // count.
    for (std::size_t k = 0; k < 8; ++k)
        names.push_back(
            bytes.substr(k * datafiles::ElementRecord::size + 1,
                         static_cast<unsigned char>(bytes[k * datafiles::ElementRecord::size])));
    // The sixth record stays empty for AO-85 instead of being closed up, so six sets reach as far
    // as the seventh record. The source's "ISS (ZARYA)" is stored as the description's ISS.
    EXPECT_EQ(names, (std::vector<std::string>{"ISS", "AO-91", "AO-7", "FO-29", "SO-50", "",
                                               "MOLNIYA 1-53", ""}));
}

TEST_F(StationCommand, APairAddedLaterIsFetchedAndASatelliteNoSourceGivesIsNamed) {
    HttpsServer server;
    ASSERT_TRUE(server.running());
    std::string tle = readText(sourcePath("tests/tools/data/amateur-2018-01.tle"));
    // Only the form in parentheses is left for SO-50, and the first run must still find it.
    tle = std::regex_replace(tle, std::regex("\nSO-50 *\n"), "\nSAUDISAT 1C (SO-50)\n");
    writeText(server.files() / "amateur.tle", tle);
    writeText(dir / "station.toml", description());
    // Kept as a list because the same command runs twice; between the runs only station.toml
    // changes.
    const std::vector<std::string> station{"station",
                                           "--dir",
                                           out2.path().string(),
                                           "--url",
                                           server.url("amateur.tle"),
                                           (dir / "station.toml").string()};
    ASSERT_EQ(run(station), 0) << err.str();
    // Taken before the second run rewrites the file, to compare the stored records byte for byte.
    const std::string first = out2.read("RADAT.SAT");
    // The station gains a pair: one satellite the source gives, one it does not.
    writeText(dir / "station.toml",
              description("pairName2 = \"AO-85\"\n",
                          "pairName2 = \"AO-85\"\n\n[[pair]]\npairName1 = \"AO-92\"\n"
                          "pairName2 = \"NOSUCH-1\"\n"));
    // The unknown NOSUCH-1 gives a message on err but does not fail the run.
    ASSERT_EQ(run(station), 0) << err.str();
    EXPECT_THAT(out.str(), HasSubstr("7 element sets renewed, 1 added from the description"));
    EXPECT_THAT(err.str(), HasSubstr("'NOSUCH-1', named in the description, is not in it"));
    const std::string bytes = out2.read("RADAT.SAT");
    constexpr std::size_t size = datafiles::ElementRecord::size;
    // The stored seven as they were, AO-92 in the first free record under that name.
    EXPECT_EQ(bytes.substr(0, 7 * size), first.substr(0, 7 * size));
    // A view of bytes, not a copy, so bytes must stay alive and unchanged while b is used.
    std::span<const std::uint8_t> b(reinterpret_cast<const std::uint8_t*>(bytes.data()),
                                    bytes.size());
    const auto ao92 = datafiles::recordAt<datafiles::ElementRecord>(b, 7);
    ASSERT_TRUE(ao92);
    // The expected record is built from the same source text by the tool's own conversion. If no
    // set had that name, want would keep its default elements and the comparison would fail.
    datafiles::ElementRecord want;
    for (const auto& s : tool::parseTle(tle, "amateur.tle"))
        if (s.name == "FOX-1D (AO-92)") want = tool::toElementRecord(s);
    // The source calls it "FOX-1D (AO-92)", but the record carries the name the description uses,
    // so that the pair finds it.
    want.name.assign("AO-92");
    EXPECT_EQ(ao92->encode(), want.encode());
    // Its whole set beside it, under the same name.
    const auto full = datafiles::decodeFullElementFile(out2.read("RADAT.OMM"));
    ASSERT_TRUE(full.slots[7]) << full.error;
    EXPECT_EQ(full.slots[7]->name, "AO-92");
}

TEST_F(StationCommand, RefusesTwoElementSources) {
    // Refused as a usage error, status 2, unlike the status 1 for faults in the files.
    EXPECT_EQ(run({"station", "--tle", demoTle, "--fetch", "satnogs", demoStation}), 2);
    EXPECT_THAT(err.str(), HasSubstr("not both"));
    EXPECT_EQ(run({"station", "-o", "x", demoStation}), 2);
}

}  // namespace
