// fetch satnogs-transmitters and station --transmitters against the tests' own
// HTTPS server: the transmitter each satellite takes, the entries kept, and every
// bad list leaving FREQSAT.DTA as it was.

#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include "HttpsServer.hpp"
#include "ToolTestSupport.hpp"
#include "datafiles/FrequencyRecord.hpp"
#include "datafiles/FullElementFile.hpp"

namespace {

using namespace tooltest;
using datafiles::FrequencyRecord;
using ::testing::HasSubstr;

// Several transmitters for a satellite, dead and inactive ones listed first, one
// of a satellite the station lacks, and one of no catalogued satellite.
constexpr const char* transmitters = R"([
 {"uuid": "fo29-dead", "norad_cat_id": 24278, "mode": "SSB", "alive": false, "status": "active",
  "invert": true, "uplink_low": 145900000, "uplink_high": 146000000,
  "downlink_low": 435800000, "downlink_high": 435900000},
 {"uuid": "fo29-beacon", "norad_cat_id": 24278, "mode": "CW", "alive": true, "status": "active",
  "invert": false, "uplink_low": null, "uplink_high": null,
  "downlink_low": 435795000, "downlink_high": null},
 {"uuid": "fo29-linear", "norad_cat_id": 24278, "mode": "SSB", "alive": true, "status": "active",
  "invert": true, "uplink_low": 145900000, "uplink_high": 146000000,
  "downlink_low": 435800000, "downlink_high": 435900000},
 {"uuid": "iss-old", "norad_cat_id": 25544, "mode": "FM", "alive": true, "status": "inactive",
  "invert": false, "uplink_low": 144490000, "downlink_low": 145800000},
 {"uuid": "iss-fm", "norad_cat_id": 25544, "mode": "FM", "alive": true, "status": "active",
  "invert": false, "uplink_low": 145990000, "uplink_high": null, "downlink_low": 437800000},
 {"uuid": "iss-aprs", "norad_cat_id": 25544, "mode": "AFSK", "alive": true, "status": "active",
  "invert": false, "uplink_low": 145825000, "downlink_low": 145825000},
 {"uuid": "ao7-a", "norad_cat_id": 7530, "mode": "SSB", "alive": true, "status": "active",
  "invert": false, "uplink_low": 145850000, "uplink_high": 145950000,
  "downlink_low": 29400000, "downlink_high": 29500000},
 {"uuid": "so50-fm", "norad_cat_id": 27607, "mode": "FM", "alive": true, "status": "active",
  "invert": false, "uplink_low": 145850000, "downlink_low": 436795000},
 {"uuid": "stranger", "norad_cat_id": 43017, "mode": "FM", "alive": true, "status": "active",
  "invert": false, "uplink_low": 145880000, "downlink_low": 435350000},
 {"uuid": "unknown", "norad_cat_id": null, "mode": "GMSK", "alive": true, "status": "active",
  "downlink_low": 437500000}
])";

// Only the name, catalogue number and mean motion are filled in; every other element keeps its
// default. The catalogue number is what ties a slot to norad_cat_id in the served list, so the two
// must agree for a satellite to find a transmitter.
datafiles::FullElementSet set(const std::string& name, long number) {
    datafiles::FullElementSet s;
    s.name = name;
    s.catalogueNumber = number;
    s.meanMotion = 14;
    return s;
}

// Frequencies are in MHz, while the served list gives Hz. An uplink of 0 means that there is none,
// and spareWord, fsk and offsetKHz stay at their defaults unless the caller sets them.
FrequencyRecord entry(const std::string& name, double up, double down) {
    FrequencyRecord r;
    r.satName.assign(name);
    r.uplinkMHz = up;
    r.downlinkMHz = down;
    return r;
}

// The tests run the real command against a scratch directory and judge it by its exit code, its
// two output streams and the bytes of FREQSAT.DTA. GoogleTest builds a new fixture for each test,
// so no data file, cache or server carries over.
class TransmittersCommand : public ScratchDir {
  protected:
    void SetUp() override {
        // A fatal failure here ends SetUp and keeps the test body from running, so a server that
        // did not start is not mistaken for a failing command.
        ASSERT_TRUE(server.running());
        writeText(server.files() / "transmitters.json", transmitters);
        datafiles::FullElementSlots slots;
        slots[0] = set("FO-29", 24278);
        slots[1] = set("ISS", 25544);
        slots[2] = set("AO-7", 7530);
        slots[3] = set("SO-50", 27607);
        // Slot 4 stays empty, so the command has to get past a gap to reach this satellite. Its
        // number is in no served entry, which makes it the case without a transmitter.
        slots[5] = set("HOMEMADE-1", 99999);
        writeText(dir / "RADAT.OMM", datafiles::encodeFullElementFile(slots));
        // The station's own entry for SO-50, which stays as it is.
        std::vector<FrequencyRecord> own(FrequencyRecord::fileRecords);
        // The downlink differs on purpose from the served 436.795 MHz, and the offset has no
        // counterpart in the list, so overwriting this entry would show.
        own[0] = entry("SO-50", 145.85, 436.8);
        own[0].offsetKHz = 1.5;
        scratch.writeRecords("FREQSAT.DTA", own);
        // Read back from the disk after the write, so that the failure tests compare the file byte
        // for byte.
        before = readText(dir / "FREQSAT.DTA");
    }
    // Returns the tool's exit code; whatever is in more follows the fixed arguments, such as
    // further --select pairs.
    int fetch(const std::string& path, std::vector<std::string> more = {}) {
        std::vector<std::string> args{
            "fetch", "satnogs-transmitters", "--url", server.url(path), "--dir", dir.string()};
        args.insert(args.end(), more.begin(), more.end());
        return run(args);
    }
    // Reads the file anew at each call, so a test sees what the latest command wrote.
    std::vector<FrequencyRecord> list() const {
        return recordsOf<FrequencyRecord>(readText(dir / "FREQSAT.DTA"));
    }
    // The tolerance of 1e-9 MHz is a thousandth of a hertz: it absorbs the rounding of Hz to MHz
    // but no real difference. The satellite's name goes with each failure, since one test checks
    // several entries.
    static void expectEntry(const FrequencyRecord& r, const FrequencyRecord& want) {
        EXPECT_EQ(r.satName.view(), want.satName.view());
        EXPECT_NEAR(r.uplinkMHz, want.uplinkMHz, 1e-9) << want.satName.view();
        EXPECT_NEAR(r.downlinkMHz, want.downlinkMHz, 1e-9) << want.satName.view();
        EXPECT_EQ(r.spareWord, want.spareWord) << want.satName.view();
        EXPECT_EQ(r.fsk, want.fsk) << want.satName.view();
        EXPECT_NEAR(r.offsetKHz, want.offsetKHz, 1e-9) << want.satName.view();
    }

    HttpsServer server;
    std::string before;
};

TEST_F(TransmittersCommand, FillsTheSatellitesWithoutAnEntryByTheRule) {
    ASSERT_EQ(fetch("transmitters.json"), 0) << err.str();
    const auto got = list();
    ASSERT_EQ(got.size(), FrequencyRecord::fileRecords);
    FrequencyRecord so50 = entry("SO-50", 145.85, 436.8);
    so50.offsetKHz = 1.5;
    // The alive inverting transponder before the beacon and the dead one, at the
    // passbands' middles; a single FM pair; a linear passband that does not invert.
    FrequencyRecord fo29 = entry("FO-29", 145.95, 435.85);
    // The middles come from the band edges: (145.9 + 146.0) / 2 = 145.95 MHz up and (435.8 +
    // 435.9) / 2 = 435.85 MHz down.
    fo29.spareWord = FrequencyRecord::InvertingLinear;
    FrequencyRecord ao7 = entry("AO-7", 145.9, 29.45);
    ao7.spareWord = FrequencyRecord::Linear;
    expectEntry(got[0], so50);
    // New entries go after the existing one in the slot order of RADAT.OMM: FO-29, ISS, AO-7.
    expectEntry(got[1], fo29);
    // The inactive iss-old is passed over although it is listed first. With uplink_high null, the
    // low edge is the frequency itself.
    expectEntry(got[2], entry("ISS", 145.99, 437.8));
    expectEntry(got[3], ao7);
    // Empty names from here on show that neither the satellite missing from RADAT.OMM nor the
    // entry with a null number got a record.
    for (std::size_t k = 4; k < got.size(); ++k) EXPECT_EQ(got[k].satName.size(), 0u) << k;
    // A satellite without a transmitter is reported on the error stream, yet the command still
    // returns 0.
    EXPECT_THAT(err.str(), HasSubstr("'HOMEMADE-1' (99999) has no alive, active transmitter"));
    // Counts the entries added; SO-50, already there, is not among them.
    EXPECT_THAT(out.str(), HasSubstr("3 entries"));
    EXPECT_TRUE(fs::exists(dir / "FREQSAT.DTA.cache"));

    // Again: every satellite with a transmitter has its entry, and a selection
    // (a mode or a transmitter's uuid) changes none of them.
    ASSERT_EQ(fetch("transmitters.json", {"--select", "AFSK"}), 0) << err.str();
    // run empties both streams first, so this text can only come from the second fetch.
    EXPECT_THAT(out.str(), HasSubstr("not modified since the last download"));
    EXPECT_THAT(out.str(), HasSubstr("unchanged"));
    // AFSK would pick iss-aprs at 145.825 MHz for a satellite without an entry; ISS has one by now
    // and keeps 145.99.
    expectEntry(list()[2], entry("ISS", 145.99, 437.8));
}

// One selection matches a mode whatever its case, the other a uuid, and each acts on the satellite
// it fits. Naming the beacon overrides the default preference for the transponder.
TEST_F(TransmittersCommand, SelectionTakesTheNamedTransmitter) {
    ASSERT_EQ(fetch("transmitters.json", {"--select", "afsk", "--select", "fo29-beacon"}), 0)
        << err.str();
    const auto got = list();
    // The beacon's null uplink becomes 0, and its null downlink_high leaves 435.795 MHz as it
    // stands, with no middle to take.
    expectEntry(got[1], entry("FO-29", 0, 435.795));
    FrequencyRecord aprs = entry("ISS", 145.825, 145.825);
    // The AFSK mode is what sets this flag; the FM entry of the same satellite leaves it off.
    aprs.fsk = true;
    expectEntry(got[2], aprs);
}

TEST_F(TransmittersCommand, StationFillsWhatItsDescriptionLeavesInOneTransaction) {
    // Gives ISS a downlink only, unlike any served ISS entry, so it is plain which source won.
    writeText(dir / "st.toml", "[[frequency]]\nsatName = \"ISS\"\ndownlinkMHz = 145.8\n");
    ASSERT_EQ(run({"station", (dir / "st.toml").string(), "--dir", dir.string(),
                   "--transmitters-url", server.url("transmitters.json")}),
              0)
        << err.str();
    const auto got = list();
    // The description's entry comes first and is not completed from the list: the uplink stays 0.
    // SO-50 has lost its earlier first place and follows in slot order, so the old file's list is
    // not carried over.
    expectEntry(got[0], entry("ISS", 0, 145.8));
    EXPECT_EQ(got[1].satName.view(), "FO-29");
    EXPECT_EQ(got[2].satName.view(), "AO-7");
    EXPECT_EQ(got[3].satName.view(), "SO-50");
}

TEST_F(TransmittersCommand, WithoutRadatOmmSaysWhichCommandWritesItAndChangesNothing) {
    // The served list is still a good one, so the missing elements are the only reason to fail.
    fs::remove(dir / "RADAT.OMM");
    EXPECT_EQ(fetch("transmitters.json"), 1);
    const std::string said = err.str();
    EXPECT_EQ(std::count(said.begin(), said.end(), '\n'), 1) << said;
    EXPECT_THAT(said, HasSubstr("RADAT.OMM"));
    EXPECT_THAT(said, HasSubstr("orbikon-data fetch"));
    EXPECT_EQ(readText(dir / "FREQSAT.DTA"), before);
}

// name becomes part of the test's name, so it must be unique and hold only letters and digits.
// body is served as it is, and says is a fragment the error line must contain.
struct BadList {
    const char* name;
    const char* body;
    const char* says;
};

// The parameter interface is added to the ordinary fixture, so every bad list meets the same
// RADAT.OMM and the same SO-50 entry to preserve.
class BadTransmitters : public TransmittersCommand,
                        public ::testing::WithParamInterface<BadList> {};

TEST_P(BadTransmitters, LeaveTheFileAsItWasAndSayWhyInOneLine) {
    writeText(server.files() / "bad.json", GetParam().body);
    EXPECT_EQ(fetch("bad.json"), 1);
    const std::string said = err.str();
    EXPECT_EQ(std::count(said.begin(), said.end(), '\n'), 1) << said;
    // The one error line must name the address as well as the reason.
    EXPECT_THAT(said, HasSubstr(server.url("bad.json")));
    EXPECT_THAT(said, HasSubstr(GetParam().says));
    EXPECT_EQ(readText(dir / "FREQSAT.DTA"), before);
    // A good fetch leaves this file behind; a refused list must not.
    EXPECT_FALSE(fs::exists(dir / "FREQSAT.DTA.cache"));
}

// The cases go from the whole document to single values: unreadable text, wrong outer shapes,
// wrong field types, then impossible frequencies. Transmitters are numbered from 1 in the
// messages, so the sole element of [24278] is transmitter 1. A number in quotes is refused, not
// converted. 1e300 is valid JSON but no usable frequency, and only the field's name is checked
// there. In the last case the upper edge, 435800000 Hz, lies below the lower, 435900000 Hz.
INSTANTIATE_TEST_SUITE_P(
    Lists, BadTransmitters,
    ::testing::Values(
        BadList{"Garbage", "<html>Service unavailable</html>", "not readable JSON"},
        BadList{"NotAList", R"({"detail": "Throttled"})", "without a list of transmitters"},
        BadList{"NotAnObject", R"([24278])", "transmitter 1: not an object"},
        BadList{"NumberAsText", R"([{"norad_cat_id": "24278", "downlink_low": 435800000}])",
                "norad_cat_id is not a catalogue number"},
        BadList{"FlagAsText",
                R"([{"norad_cat_id": 24278, "alive": "yes", "downlink_low": 435800000}])",
                "alive is not true or false"},
        BadList{"NegativeFrequency", R"([{"norad_cat_id": 24278, "downlink_low": -435800000}])",
                "downlink_low -435800000 Hz is not a frequency"},
        BadList{"AbsurdFrequency", R"([{"norad_cat_id": 24278, "uplink_low": 1e300}])",
                "uplink_low"},
        BadList{"PassbandUpsideDown",
                R"([{"norad_cat_id": 24278, "downlink_low": 435900000,
                     "downlink_high": 435800000}])",
                "downlink_high below downlink_low"}),
    [](const auto& c) { return std::string(c.param.name); });

}  // namespace
