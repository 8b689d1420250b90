// fetch against the tests' own HTTPS server through the real libcurl: renewing
// the satellites a station already has, conditional downloads, --max-age, and
// every failure leaving RADAT.SAT as it was.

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
using datafiles::ElementRecord;
using ::testing::HasSubstr;

// The published names of some demo satellites, as a catalogue writes them.
std::string published() {
    std::string tle = readText(sourcePath("tests/tools/data/amateur-2018-01.tle"));
    // The two names are changed to longer published forms, so that renewal has to match the stored
    // ISS and SO-50 to them and not merely compare equal names. Each pattern includes the newlines
    // on both sides, so it replaces a whole name line, with any blanks after the name.
    tle = std::regex_replace(tle, std::regex("\nISS *\n"), "\nISS (ZARYA)\n");
    return std::regex_replace(tle, std::regex("\nSO-50 *\n"), "\nSAUDISAT 1C (SO-50)\n");
}

ElementRecord namedOnly(const std::string& name) {
    // Everything but the name keeps its default value, which makes it plain later whether a record
    // was renewed.
    ElementRecord r;
    r.name.assign(name);
    return r;
}

std::vector<ElementRecord> records(const std::string& bytes) {
    return recordsOf<ElementRecord>(bytes);
}

// Gives each test its own server and a station directory with an old RADAT.SAT. Tests call fetch,
// then compare the file with renewed() after success or with before after a failure.
class FetchCommand : public ScratchDir {
  protected:
    void SetUp() override {
        // A fatal failure in SetUp keeps the test body from running, so no test goes on without
        // its server.
        ASSERT_TRUE(server.running());
        writeText(server.files() / "sets.tle", published());
        // A station's own element file: its names, old (here empty) sets, a gap,
        // and a satellite the source does not publish.
        std::vector<ElementRecord> old(ElementRecord::fileRecords);
        // Records 1 and 4 stay empty, so a renewal that closed the gaps or reordered the
        // satellites would show.
        old[0] = namedOnly("AO-7");
        old[2] = namedOnly("ISS");
        old[3] = namedOnly("SO-50");
        old[5] = namedOnly("HOMEMADE-1");
        scratch.writeRecords("RADAT.SAT", old);
        before = readText(dir / "RADAT.SAT");
    }
    int fetch(const std::string& path, std::vector<std::string> more = {}) {
        std::vector<std::string> args{"fetch", "--url", server.url(path), "--dir", dir.string()};
        args.insert(args.end(), more.begin(), more.end());
        return run(args);
    }
    // The published set of that name, stored under the station's own name.
    ElementRecord renewed(const std::string& publishedName, const std::string& stored) {
        // Builds the expected record from the same text the server publishes, then puts the stored
        // name in place of the published one.
        for (const auto& s : tool::parseTle(published(), "sets.tle"))
            if (s.name == publishedName) {
                auto r = tool::toElementRecord(s);
                r.name.assign(stored);
                return r;
            }
        // ADD_FAILURE lets the function go on to return a value; FAIL can be used only where the
        // function returns void.
        ADD_FAILURE() << publishedName;
        return {};
    }

    HttpsServer server;
    std::string before;
};

TEST_F(FetchCommand, RenewsEachStoredSatelliteInItsOwnRecord) {
    ASSERT_EQ(fetch("sets.tle"), 0) << err.str();
    // Three of the four stored names are published. HOMEMADE-1 is not: it brings a warning, keeps
    // its record byte for byte, and does not make the command fail.
    EXPECT_THAT(out.str(), HasSubstr("3 element sets renewed"));
    EXPECT_THAT(err.str(), HasSubstr("RADAT.SAT record 5: warning: 'HOMEMADE-1' is not in"));
    auto r = records(readText(dir / "RADAT.SAT"));
    ASSERT_EQ(r.size(), ElementRecord::fileRecords);
    EXPECT_EQ(r[0].encode(), renewed("AO-7", "AO-7").encode());
    EXPECT_TRUE(r[1].name.empty());
    EXPECT_EQ(r[2].encode(), renewed("ISS (ZARYA)", "ISS").encode());
    EXPECT_EQ(r[3].encode(), renewed("SAUDISAT 1C (SO-50)", "SO-50").encode());
    EXPECT_EQ(r[5].encode(), namedOnly("HOMEMADE-1").encode());
}

// RADAT.OMM renewed with RADAT.SAT: each renewed record's whole set under the
// station's name; a kept record keeps the line it had, and only under its name.
TEST_F(FetchCommand, RenewsTheWholeSetsBesideInTheSameRecords) {
    datafiles::FullElementSlots old;
    old[5] = datafiles::FullElementSet{};
    old[5]->name = "HOMEMADE-1";
    old[5]->catalogueNumber = 99999;
    old[2] = datafiles::FullElementSet{};
    old[2]->name = "ISS";  // to be renewed
    writeText(dir / "RADAT.OMM", datafiles::encodeFullElementFile(old));
    ASSERT_EQ(fetch("sets.tle"), 0) << err.str();
    const auto read = datafiles::decodeFullElementFile(readText(dir / "RADAT.OMM"));
    ASSERT_EQ(read.error, "");
    ASSERT_TRUE(read.slots[0] && read.slots[2] && read.slots[3] && read.slots[5]);
    EXPECT_EQ(read.slots[2]->name, "ISS");
    EXPECT_EQ(read.slots[2]->catalogueNumber, 25544);
    EXPECT_EQ(read.slots[2]->bstar, 0.38550e-4);
    EXPECT_EQ(read.slots[3]->name, "SO-50");
    EXPECT_EQ(read.slots[5]->catalogueNumber, 99999);
    EXPECT_FALSE(read.slots[1]);
}

TEST_F(FetchCommand, AsksAgainOnlyForAChangeAndHonoursMaxAge) {
    ASSERT_EQ(fetch("sets.tle"), 0) << err.str();
    const std::string first = readText(dir / "RADAT.SAT");
    ASSERT_EQ(fetch("sets.tle"), 0) << err.str();
    EXPECT_THAT(out.str(), HasSubstr("not modified since the last download"));
    EXPECT_THAT(out.str(), HasSubstr("unchanged"));
    EXPECT_EQ(readText(dir / "RADAT.SAT"), first);
    // The age limit is met by the download just made, so this run sends no request at all. That is
    // why three runs leave only two lines in the server's log.
    ASSERT_EQ(fetch("sets.tle", {"--max-age", "1"}), 0) << err.str();
    EXPECT_THAT(out.str(), HasSubstr("nothing downloaded"));
    std::istringstream log(server.requests());
    std::vector<std::string> lines;
    for (std::string l; std::getline(log, l);) lines.push_back(l);
    ASSERT_EQ(lines.size(), 2u) << server.requests();
    // The first request had no tag to send. The second sends back the one received with the first
    // answer, which lets the server reply that nothing has changed.
    EXPECT_EQ(lines[0], "/sets.tle -");
    EXPECT_THAT(lines[1], ::testing::MatchesRegex("/sets.tle \"[0-9a-f]+\""));
}

TEST_F(FetchCommand, FollowsARedirect) {
    ASSERT_EQ(fetch("redirect"), 0) << err.str();
    EXPECT_EQ(records(readText(dir / "RADAT.SAT"))[2].encode(),
              renewed("ISS (ZARYA)", "ISS").encode());
}

TEST_F(FetchCommand, SelectionWritesTheChosenSetsAsElementsDoes) {
    ASSERT_EQ(fetch("sets.tle", {"--select", "25544", "--select", "AO-7"}), 0) << err.str();
    auto r = records(readText(dir / "RADAT.SAT"));
    // With --select the stored records no longer decide: the chosen sets fill the file from record
    // 0 in the source's order, under their published names, and the old gaps and names play no
    // part.
    EXPECT_EQ(r[0].name.view(), "AO-7");
    EXPECT_EQ(r[1].name.view(), "ISS (ZARYA)");
    EXPECT_TRUE(r[2].name.empty());
}

TEST_F(FetchCommand, SelectionFindsASatelliteByItsDesignatorAndStoresThat) {
    ASSERT_EQ(fetch("sets.tle", {"--select", "SO-50"}), 0) << err.str();
    EXPECT_EQ(records(readText(dir / "RADAT.SAT"))[0].encode(),
              renewed("SAUDISAT 1C (SO-50)", "SO-50").encode());
    EXPECT_THAT(err.str(), HasSubstr("name 'SAUDISAT 1C (SO-50)' is longer than the 13 characters "
                                     "the tracker finds a satellite by; stored as 'SO-50'"));
}

struct FailedDownload {
    const char* name;
    const char* path;
    const char* says;
    const char* timeout = nullptr;  // --timeout, when given
};

class FailedFetch : public FetchCommand, public ::testing::WithParamInterface<FailedDownload> {};

TEST_P(FailedFetch, LeavesTheOldFileAndSaysWhyInOneLine) {
    writeText(server.files() / "garbage.txt", "<html><body>Service unavailable</body></html>\n");
    writeText(server.files() / "noise.tle", "Lorem ipsum\ndolor sit amet\n");
    writeText(server.files() / "nogp.txt", "No GP data found");
    std::istringstream sets(published());
    std::string name, line1, line2;
    std::getline(sets, name) && std::getline(sets, line1) && std::getline(sets, line2);
    writeText(server.files() / "strangers.tle", "NOBODY\n" + line1 + "\n" + line2 + "\n");
    std::vector<std::string> more;
    if (GetParam().timeout) more = {"--timeout", GetParam().timeout};
    EXPECT_EQ(fetch(GetParam().path, more), 1);
    const std::string said = err.str();
    EXPECT_EQ(std::count(said.begin(), said.end(), '\n'), 1) << said;
    EXPECT_THAT(err.str(), HasSubstr(server.url(GetParam().path)));
    EXPECT_THAT(err.str(), HasSubstr(GetParam().says));
    EXPECT_EQ(readText(dir / "RADAT.SAT"), before);
    EXPECT_FALSE(fs::exists(dir / "RADAT.SAT.cache"));
    EXPECT_EQ(std::distance(fs::directory_iterator(dir), fs::directory_iterator()), 1);
}

INSTANTIATE_TEST_SUITE_P(
    Downloads, FailedFetch,
    ::testing::Values(FailedDownload{"NotFound", "missing.tle", "HTTP status 404"},
                      FailedDownload{"ClosedMidBody", "cut", "cut short"},
                      FailedDownload{"HtmlPage", "garbage.txt", "no element sets found"},
                      FailedDownload{"Garbage", "noise.tle", "missing its line 1 or 2"},
                      FailedDownload{"NoSetsForTheGroup", "nogp.txt",
                                     "the source has no element sets for"},
                      FailedDownload{"NoneOfOurs", "strangers.tle", "none of the 4 satellites"},
                      FailedDownload{"RedirectToPlainHttp", "redirect-to-http", "http"},
                      // Bodies that never end: the time limit or the size cap ends them.
                      FailedDownload{"Dripping", "drip", "no whole answer within 1 s", "1"},
                      FailedDownload{"AnnouncedHuge", "huge", "larger than 16 MiB"},
                      FailedDownload{"Endless", "endless", "larger than 16 MiB"},
                      FailedDownload{"GzipBomb", "bomb", "larger than 16 MiB"}),
    [](const auto& c) { return std::string(c.param.name); });

// Without the variable the test server's certificate has no known issuer, so the download must
// fail and leave the file alone.
TEST_F(FetchCommand, TrustsOnlyTheCertificateItWasGiven) {
    ::unsetenv(tool::testCaVariable);
    EXPECT_EQ(fetch("sets.tle"), 1);
    EXPECT_THAT(err.str(), HasSubstr("certificate"));
    EXPECT_EQ(readText(dir / "RADAT.SAT"), before);
}

TEST_F(FetchCommand, SkipBadLeavesOutADamagedSetWithItsLine) {
    std::string text = published();
    // Finds the name first and then the next line that starts with "1 "; the added 1 steps over
    // the newline to the line's first character.
    const auto at = text.find("\n1 ", text.find("\nFO-29")) + 1;
    // The digit is exchanged for another digit, so the refusal is a checksum mismatch and not a
    // character that is no digit.
    text[at + 68] = text[at + 68] == '0' ? '1' : '0';  // FO-29's line 1 checksum
    writeText(server.files() / "damaged.tle", text);
    // FO-29 is not among the station's satellites, yet without --skip-bad its damage refuses the
    // whole download. With it, the three stored satellites that are published are still renewed.
    EXPECT_EQ(fetch("damaged.tle"), 1);
    EXPECT_THAT(err.str(), HasSubstr("checksum mismatch"));
    EXPECT_EQ(readText(dir / "RADAT.SAT"), before);
    ASSERT_EQ(fetch("damaged.tle", {"--skip-bad"}), 0) << err.str();
    // The line number is one more than the newlines before the damaged line.
    const long line = 1 + std::count(text.begin(), text.begin() + static_cast<long>(at), '\n');
    EXPECT_THAT(err.str(), HasSubstr(":" + std::to_string(line) + ": warning: checksum mismatch"));
    EXPECT_THAT(err.str(), HasSubstr("the set is left out"));
    EXPECT_THAT(out.str(), HasSubstr("3 element sets renewed"));
}

TEST(FetchSources, NamedSourcesAndRefusals) {
    std::ostringstream out, err;
    // Refused are a missing source, two sources at once, malformed or unknown names, a URL with a
    // blank and a negative age. All are faults of the command line, hence exit code 2 where a
    // failed download gives 1.
    for (const std::vector<std::string>& args :
         {std::vector<std::string>{"fetch"},
          {"fetch", "celestrak:amateur", "--url", "https://127.0.0.1:1/"},
          {"fetch", "celestrak:ama teur"},
          {"fetch", "celestrak:amateur&FORMAT=tle"},
          {"fetch", "celestrak-catnr:25544x"},
          {"fetch", "satnogs:all"},
          {"fetch", "nowhere"},
          {"fetch", "--url", "https://127.0.0.1:1/a b"},
          {"fetch", "--max-age", "-1", "satnogs"}}) {
        // Cleared for each case, so the hint to --help must come from that case. out is never
        // cleared, so the one check after the loop covers them all.
        err.str("");
        EXPECT_EQ(tool::runCommand(args, out, err), 2) << ::testing::PrintToString(args);
        EXPECT_THAT(err.str(), HasSubstr("--help")) << ::testing::PrintToString(args);
    }
    EXPECT_EQ(out.str(), "");
}

}  // namespace
