/*
 * Checks the texts made for remote readers from snapshots filled by hand, with no tracker and no
 * socket. The JSON is parsed back and compared by field, while the HTML is searched for the
 * wording a reader would see. Times, notices and endpoints go through tables of input and expected
 * result, and a failing row is mostly named by the input printed with it.
 */
#include <gtest/gtest.h>

#include <nlohmann/json.hpp>
#include <string>
#include <vector>

#include "remote/HttpView.hpp"
#include "remote/StationView.hpp"
#include "remote/StatusJson.hpp"

namespace {

// Fractions are dropped, not rounded: 1516536005.9 is still second 05. The other rows cover the
// epoch, the leap day of 2000 and a time before 1970.
TEST(StatusJson, IsoTimeOfUnixSeconds) {
    const struct {
        double seconds;
        const char* iso;
    } cases[] = {
        {0, "1970-01-01T00:00:00Z"},
        {1516536005.9, "2018-01-21T12:00:05Z"},
        {951782400, "2000-02-29T00:00:00Z"},
        {-1, "1969-12-31T23:59:59Z"},
    };
    for (const auto& c : cases) EXPECT_EQ(remote::isoTime(c.seconds), c.iso) << c.seconds;
}

TEST(StatusJson, UnknownPassesAreNullAndTheScreenKeepsItsSymbols) {
    remote::Snapshot s;
    s.pass = 7;
    // A name is bytes with a length, not a terminated string.
    s.satellite.bytes[0] = 'I';
    s.satellite.length = 1;
    s.passes[0].satellite = s.satellite;
    s.passes[0].aosKnown = false;
    // Blanks everywhere else put the two symbols below at known columns.
    for (auto& row : s.screen) row.fill({' ', 7});
    // Screen cells hold codes of the PC character set: 24 is the up arrow, sent as U+2191, and
    // 0x84 is sent as U+00E4.
    s.screen[2][3].ch = 24;    // the trend arrow
    s.screen[0][0].ch = 0x84;  // ä
    const auto j = nlohmann::json::parse(remote::statusJson(s));
    EXPECT_EQ(j["satellite"], "I");
    EXPECT_TRUE(j["otherSatellite"].is_null());
    ASSERT_EQ(j["nextPasses"].size(), 1u);  // the empty second slot is left out
    // An unknown time is null rather than 0, which would read as the start of 1970.
    EXPECT_TRUE(j["nextPasses"][0]["aos"].is_null());
    EXPECT_TRUE(j["nextPasses"][0]["los"].is_null());
    ASSERT_EQ(j["screen"].size(), 25u);
    // substr counts bytes, not characters: three blanks and the arrow's three UTF-8 bytes make 6,
    // and the letter in the next check takes 2.
    EXPECT_EQ(j["screen"][2].get<std::string>().substr(0, 6), "   \u2191");
    EXPECT_EQ(j["screen"][0].get<std::string>().substr(0, 2), "\u00e4");
    EXPECT_FALSE(nlohmann::json::parse(remote::statusJson(s, false)).contains("screen"));
}

// Copies without a bounds check, so the text must fit the bytes array, and its size must fit the
// 8-bit length.
remote::SatelliteName named(const std::string& text) {
    remote::SatelliteName n;
    for (std::size_t i = 0; i < text.size(); ++i) n.bytes[i] = text[i];
    n.length = static_cast<std::uint8_t>(text.size());
    return n;
}

// The second satellite's rise may come first; one not found yet comes last.
TEST(StatusJson, NextPassesComeByAos) {
    const struct {
        bool firstKnown;
        double firstAos;
        bool secondKnown;
        double secondAos;
        std::vector<std::string> order;
    } cases[] = {
        {true, 2000, true, 1000, {"AO-91", "ISS"}},
        {true, 1000, true, 2000, {"ISS", "AO-91"}},
        {false, 0, true, 2000, {"AO-91", "ISS"}},
        {true, 3000, false, 0, {"ISS", "AO-91"}},
    };
    for (const auto& c : cases) {
        remote::Snapshot s;
        s.pass = 1;
        s.twoSatellites = true;
        // ISS is in the first slot in every case, so the order can come only from the times. With
        // 2000 and 1000 the second slot goes first; an unknown rise given as 0 still goes last,
        // though 0 is the smaller number.
        s.passes[0] = {named("ISS"), c.firstKnown, c.firstAos, false, 0, 10};
        s.passes[1] = {named("AO-91"), c.secondKnown, c.secondAos, false, 0, 20};
        const auto j = nlohmann::json::parse(remote::statusJson(s, false));
        std::vector<std::string> order;
        for (const auto& p : j["nextPasses"]) order.push_back(p["satellite"]);
        EXPECT_EQ(order, c.order) << c.firstAos << " " << c.secondAos;
        const auto html = remote::figuresHtml(s);
        // The page must list the passes in the same order as the JSON. The ": AOS" ties the search
        // to the pass lines.
        EXPECT_LT(html.find(c.order[0] + ": AOS"), html.find(c.order[1] + ": AOS"));
    }
}

// The same instant, 12:00:05 UTC, in four zones. A zone of 5.5 hours moves the clock to 17:30:05
// and is written +05:30; zone 0 is written +00:00, not Z.
TEST(StatusJson, LocalTimeCarriesTheZone) {
    EXPECT_EQ(remote::localTime(1516536005, 2), "2018-01-21T14:00:05+02:00");
    EXPECT_EQ(remote::localTime(1516536005, -5), "2018-01-21T07:00:05-05:00");
    EXPECT_EQ(remote::localTime(1516536005, 5.5), "2018-01-21T17:30:05+05:30");
    EXPECT_EQ(remote::localTime(1516536005, 0), "2018-01-21T12:00:05+00:00");
}

// The notices the screen shows in Finnish are told in English; the others as
// they are.
TEST(StatusJson, NoticesInEnglish) {
    const struct {
        const char* shown;
        const char* english;
    } cases[] = {
        {"rigctld 127.0.0.1:4532 ei vastaa", "rigctld 127.0.0.1:4532 does not answer"},
        {"rigctld 127.0.0.1:4532 ei salli split-tilaa: vain Rx-taajuus ohjataan",
         "rigctld 127.0.0.1:4532 refuses split: only the receive frequency is tuned"},
        {"rotctld: P 10 20 -> RPRT -1", "rotctld: P 10 20 -> RPRT -1"},
    };
    // Each notice is checked three ways: by the translation alone, in the JSON and on the page.
    for (const auto& c : cases) {
        EXPECT_EQ(remote::noticeInEnglish(c.shown), c.english);
        remote::Snapshot s;
        s.pass = 1;
        const std::string shown = c.shown;
        s.notice.length = static_cast<std::uint8_t>(shown.size());
        std::copy(shown.begin(), shown.end(), s.notice.bytes.begin());
        EXPECT_EQ(nlohmann::json::parse(remote::statusJson(s, false))["notice"], c.english);
        std::string html = std::string("Notice: ") + c.english;
        // The page escapes the ">" of "->", so the expected text must as well. Replacing the first
        // one is enough, as no notice here has two.
        if (const auto gt = html.find('>'); gt != std::string::npos) html.replace(gt, 1, "&gt;");
        EXPECT_NE(remote::figuresHtml(s).find(html), std::string::npos);
    }
}

// The name holds all three characters to escape. The "&" that an escape itself brings in must not
// be escaped again.
TEST(StatusJson, PageFiguresEscapeWhatTheyShow) {
    remote::Snapshot s;
    const std::string name = "<b>&";
    for (std::size_t i = 0; i < name.size(); ++i) s.satellite.bytes[i] = name[i];
    s.satellite.length = static_cast<std::uint8_t>(name.size());
    // While the pass number is 0 the page tells that it is waiting, so the pass is set before the
    // figures are looked for.
    EXPECT_NE(remote::figuresHtml(s).find("Waiting for the first tracking pass"),
              std::string::npos);
    s.pass = 1;
    // One angle rounds down and one up: 186.4 is shown as 186 and 20.6 as 21.
    s.azimuth = 186.4;
    s.elevation = 20.6;
    const auto html = remote::figuresHtml(s);
    EXPECT_NE(html.find("Satellite &lt;b&gt;&amp;"), std::string::npos);
    EXPECT_NE(html.find("Azimuth 186\u00b0, elevation 21\u00b0"), std::string::npos);
}

TEST(Endpoints, WebViewAndFeedAddresses) {
    const struct {
        const char* text;
        bool feed;
        const char* host;  // nullptr: refused
        int port;
    } cases[] = {
        {"127.0.0.1:8073", false, "127.0.0.1", 8073},
        {"8080", false, "127.0.0.1", 8080},
        {"0.0.0.0:80", false, "0.0.0.0", 80},
        {"[::1]:8073", false, "::1", 8073},
        {"127.0.0.1:0", false, nullptr, 0},
        {"127.0.0.1:65536", false, nullptr, 0},
        {":8073", false, nullptr, 0},
        {"host:", false, nullptr, 0},
        {"s", false, nullptr, 0},
        {"udp:127.0.0.1:4532", true, "127.0.0.1", 4532},
        {"udp:239.1.2.3:5000", true, "239.1.2.3", 5000},
        {"udp:[ff02::1]:5000", true, "ff02::1", 5000},
        {"tcp:127.0.0.1:4532", true, nullptr, 0},
        {"udp:127.0.0.1", true, nullptr, 0},
        {"127.0.0.1:4532", true, nullptr, 0},
    };
    for (const auto& c : cases) {
        const auto e =
            c.feed ? remote::parseFeedEndpoint(c.text) : remote::parseHttpEndpoint(c.text);
        // A refused text has no endpoint to read, so the row ends here.
        if (!c.host) {
            EXPECT_FALSE(e.has_value()) << c.text;
            continue;
        }
        ASSERT_TRUE(e.has_value()) << c.text;
        EXPECT_EQ(e->host, c.host) << c.text;
        EXPECT_EQ(e->port, c.port) << c.text;
    }
}

TEST(Endpoints, LoopbackAddresses) {
    for (const char* h : {"127.0.0.1", "127.1.2.3", "::1", "localhost"})
        EXPECT_TRUE(remote::isLoopback(h)) << h;
    for (const char* h : {"0.0.0.0", "192.168.1.2", "::", "128.0.0.1", "example.org"})
        EXPECT_FALSE(remote::isLoopback(h)) << h;
}

}  // namespace
