/*
 * Fetches the station's status, picture, page and event stream over real HTTP while a tracking
 * cycle runs, and holds them against the tracker's own fields and the text on its panel. Most
 * tests give a check to atPass, which runs it as a front-end step: the cycle waits for the check,
 * so an answer and the snapshot it came from can be compared without a race. The load test queues
 * its own steps instead, because there the passes must go on while clients read. Threads started
 * by a test share its local atomics by reference, so they are joined before the test returns.
 */
#include <gtest/gtest.h>

#include <atomic>
#include <nlohmann/json.hpp>
#include <thread>
#include <vector>

#include "RemoteViewFixture.hpp"
#include "remote/HttpView.hpp"

namespace {

using testing_remote::RemoteViewTest;

// Leading blanks are skipped, so a right-aligned field such as " 45" reads as 45. A field without
// digits throws and fails the test.
long panelNumber(const std::string& text) {
    return std::stol(text);
}

TEST_F(RemoteViewTest, StatusJsonHoldsThePanelsValues) {
    atPass(5, [&](shell::Tracker& t) {
        auto res = client().Get("/status.json");
        ASSERT_TRUE(res);
        ASSERT_EQ(res->status, 200);
        EXPECT_EQ(res->get_header_value("Content-Type"), "application/json");
        const auto j = nlohmann::json::parse(res->body);
        EXPECT_EQ(j["satellite"], "ISS");
        // The panel puts the list number before the name; the JSON holds the bare name.
        EXPECT_EQ(text(5, 23, 8), " 1. ISS ");
        EXPECT_EQ(shown(j["azimuth"].get<double>()), panelNumber(text(13, 3, 3)));
        EXPECT_EQ(shown(j["elevation"].get<double>()), panelNumber(text(6, 3, 3)));
        // The distance line: "... km, asemasta NNNNN km" with half a kilometre added.
        const auto range = j["rangeKm"].get<double>();
        // With the half added before rounding, 1000.2 becomes 1000.7 and then 1001, and 1000.6
        // becomes 1001.1 and also 1001: the figure is the next whole kilometre, not the nearest.
        EXPECT_EQ(static_cast<long>(std::round(range + 0.5)), panelNumber(text(41, 2, 5)));
        // The clock started at 12:00 of the station's zone, UTC+2, seconds ago.
        EXPECT_EQ(j["time"].get<std::string>().substr(0, 17), "2018-01-21T10:00:");
        // Compared exactly, so the JSON text must carry enough digits to give the same double
        // back.
        EXPECT_EQ(j["tunedMHz"].get<double>(), t.tuning.rxTunedFrequency);
        EXPECT_EQ(j["testMode"], false);
        ASSERT_EQ(j["screen"].size(), 25u);
        // row() counts from 1 and the JSON array from 0, so index 22 is row 23. The expected text
        // is padded to 80 columns, as the JSON keeps the trailing blanks.
        EXPECT_EQ(j["screen"][22].get<std::string>(),
                  row(23) + std::string(80 - row(23).size(), ' '));
        ASSERT_GE(j["nextPasses"].size(), 1u);
        EXPECT_EQ(j["nextPasses"][0]["satellite"], "ISS");
        EXPECT_EQ(j["pass"].get<std::uint64_t>(), view.snapshots.read().pass);
    });
}

// With a CAT rig the receiver is on the Doppler line's frequency, not on the
// pulse receiver's dial.
TEST_F(RemoteViewTest, TunedFrequencyIsTheCatRigsWhenOneTunes) {
    // A rig that does nothing: the snapshot's choice depends on the pointer to it being set, not
    // on what it answers.
    struct Rig : devices::CatRig {
        void tune(const devices::CatTarget&) override {}
        std::int64_t dialOffsetHz(std::uint32_t) const override { return 0; }
    } rig;
    atPass(2, [&](shell::Tracker& t) {
        // The target is set before both snapshots, so the rig pointer is the one thing that
        // differs between them: without it the dial's frequency is taken, with it 145.8021.
        t.doppler.rxTargetFrequency = 145.8021;
        remote::Snapshot s;
        shell::takeSnapshot(t, s);
        EXPECT_EQ(s.tunedMHz, t.tuning.rxTunedFrequency);
        t.tuning.cat.rig = &rig;
        shell::takeSnapshot(t, s);
        EXPECT_EQ(s.tunedMHz, 145.8021);
        // The run goes on after the check until F10 ends it, and must not be left with a pointer
        // to this test's local rig.
        t.tuning.cat.rig = nullptr;
    });
}

// A pass that sees what the one before saw publishes nothing new, so readers
// make their texts once per change; a changed figure is published at once.
TEST_F(RemoteViewTest, OnlyAChangedSnapshotIsPublished) {
    atPass(2, [&](shell::Tracker& t) {
        // The count tells how often something was published, the pass number which pass the
        // readers now see. Both must stand still over the two calls below.
        const auto before = view.snapshots.publishedCount();
        const auto pass = view.snapshots.read().pass;
        shell::publishToView(t, view);
        shell::publishToView(t, view);
        EXPECT_EQ(view.snapshots.publishedCount(), before);
        EXPECT_EQ(view.snapshots.read().pass, pass);
        t.tuning.rxTunedFrequency += 0.001;
        shell::publishToView(t, view);
        EXPECT_EQ(view.snapshots.publishedCount(), before + 1);
        EXPECT_GT(view.snapshots.read().pass, pass);
        // The change must also reach a web client, not just the buffer.
        const auto status = nlohmann::json::parse(client().Get("/status.json")->body);
        EXPECT_EQ(status["tunedMHz"].get<double>(), t.tuning.rxTunedFrequency);
        t.tuning.rxTunedFrequency -= 0.001;
    });
}

TEST_F(RemoteViewTest, ScreenPngIsTheVgaPicture) {
    atPass(3, [&](shell::Tracker&) {
        auto res = client().Get("/screen.png");
        ASSERT_TRUE(res);
        ASSERT_EQ(res->status, 200);
        EXPECT_EQ(res->get_header_value("Content-Type"), "image/png");
        const std::string& b = res->body;
        // A PNG opens with an 8-byte signature, then the length and type of its first chunk, then
        // the width at byte 16 and the height at byte 20. The height ends at byte 23, so the reads
        // below need at least 24 bytes.
        ASSERT_GT(b.size(), 24u);
        EXPECT_EQ(b.substr(0, 8), "\x89PNG\r\n\x1a\n");
        // Each byte goes through unsigned char first, since a plain char may be signed. The width
        // 640 is stored as 00 00 02 80; a signed 0x80 would spread ones over the upper bits,
        // instead of giving 512 + 128.
        auto be32 = [&](std::size_t at) {
            return (static_cast<unsigned>(static_cast<unsigned char>(b[at])) << 24) |
                   (static_cast<unsigned>(static_cast<unsigned char>(b[at + 1])) << 16) |
                   (static_cast<unsigned>(static_cast<unsigned char>(b[at + 2])) << 8) |
                   static_cast<unsigned>(static_cast<unsigned char>(b[at + 3]));
        };
        EXPECT_EQ(be32(16), 640u);
        EXPECT_EQ(be32(20), 480u);
        // A second client within the second gets the same picture, not a new one.
        auto again = client().Get("/screen.png");
        ASSERT_TRUE(again);
        EXPECT_EQ(again->body, b);
    });
}

TEST_F(RemoteViewTest, AnythingElseIsNotFound) {
    atPass(2, [&](shell::Tracker& t) {
        const double before = t.rotator.azimuth.correction;
        auto c = client();
        // Paths must match exactly: a known path cut short or continued is refused, and so is one
        // that climbs out to a station file.
        for (const char* path : {"/status", "/screen.png/x", "/../RADAT.SAT", "/index.html"}) {
            auto res = c.Get(path);
            ASSERT_TRUE(res) << path;
            EXPECT_EQ(res->status, 404) << path;
        }
        // Known paths are refused too when the method would write, and the rotator's correction
        // compared below shows that nothing was changed.
        auto post = c.Post("/status.json", "{\"azimuth\":0}", "application/json");
        ASSERT_TRUE(post);
        EXPECT_EQ(post->status, 404);
        auto put = c.Put("/", "x", "text/plain");
        ASSERT_TRUE(put);
        EXPECT_EQ(put->status, 404);
        EXPECT_EQ(t.rotator.azimuth.correction, before);
    });
}

TEST_F(RemoteViewTest, PageShowsTheFiguresInEnglish) {
    atPass(3, [&](shell::Tracker& t) {
        auto res = client().Get("/");
        ASSERT_TRUE(res);
        ASSERT_EQ(res->status, 200);
        const std::string& html = res->body;
        EXPECT_NE(html.find("Satellite ISS"), std::string::npos);
        // The expected figure comes from the tracker's own angle, turned from radians to degrees
        // and rounded as the panel does it, so 186.4 is looked for as 186.
        EXPECT_NE(
            html.find("Azimuth " + std::to_string(shown(t.satellite.look.azimuthRad * 57.295779)) +
                      "\u00b0"),
            std::string::npos);
        EXPECT_NE(html.find("src=\"/screen.png\""), std::string::npos);
        EXPECT_NE(html.find("EventSource(\"/events\")"), std::string::npos);
    });
}

TEST_F(RemoteViewTest, EventsStreamTheSnapshot) {
    atPass(3, [&](shell::Tracker&) {
        std::string stream;
        auto c = client();
        // The stream has no end of its own, so the receiver returns false at the first blank line,
        // which ends an event, and that breaks off the request. An event may arrive in pieces,
        // hence the search over everything received so far.
        c.Get("/events", [&](const char* data, std::size_t length) {
            stream.append(data, length);
            return stream.find("\n\n") == std::string::npos;
        });
        ASSERT_EQ(stream.rfind("data: ", 0), 0u);
        // Skips the 6 characters of "data: " and stops before the blank line.
        const auto j = nlohmann::json::parse(stream.substr(6, stream.find("\n\n") - 6));
        EXPECT_EQ(j["satellite"], "ISS");
        EXPECT_EQ(j["pass"].get<std::uint64_t>(), view.snapshots.read().pass);
    });
}

TEST_F(RemoteViewTest, EventStreamsBeyondTheLimitAreRefused) {
    atPass(2, [&](shell::Tracker&) {
        std::atomic<bool> stop{false};
        std::atomic<int> streaming{0};
        std::vector<std::thread> streams;
        for (int i = 0; i < remote::HttpView::maxEventStreams; ++i)
            streams.emplace_back([&] {
                // The receiver is called again for later data, so each stream counts itself only
                // the first time.
                bool counted = false;
                client().Get("/events", [&](const char*, std::size_t) {
                    if (!counted) ++streaming;
                    counted = true;
                    return !stop.load();
                });
            });
        // Every stream must have received something before the extra request goes out, or that
        // request could take a place still free.
        while (streaming < remote::HttpView::maxEventStreams)
            std::this_thread::sleep_for(std::chrono::milliseconds(5));
        auto refused = client().Get("/events");
        ASSERT_TRUE(refused);
        EXPECT_EQ(refused->status, 503);
        // The figures are still served beside the streams.
        auto status = client().Get("/status.json");
        ASSERT_TRUE(status);
        EXPECT_EQ(status->status, 200);
        // Set before joining, as a stream ends only when its receiver next runs and sees the flag.
        stop = true;
        for (auto& t : streams) t.join();
    });
}

TEST_F(RemoteViewTest, TwentyClientsAtOnceAreServedWhileThePassesGoOn) {
    std::atomic<bool> stop{false};
    std::atomic<int> served{0};
    std::atomic<int> failed{0};
    std::vector<std::thread> clients;
    std::uint64_t firstPass = 0;
    std::uint64_t lastPass = 0;
    writeStation({orbit_test::referenceRecord("ISS"), orbit_test::referenceRecord("AO-91")});
    keys("e1\r");
    tracker().remoteView = &view;
    // The first step starts the clients and returns at once, so the cycle continues under their
    // load.
    frontEnd.steps.push_back(
        {[this](shell::Tracker& t) { return tracking(t) && view.snapshots.read().pass >= 2; },
         [&](pc::Machine&) {
             firstPass = view.snapshots.read().pass;
             for (int i = 0; i < 20; ++i)
                 clients.emplace_back([&, i] {
                     // Each thread has its own client and its own copy of i, which the loop goes
                     // on changing. Clients 0, 4, 8, 12 and 16 fetch the picture, the other
                     // fifteen the status.
                     auto c = client();
                     const char* path = i % 4 == 0 ? "/screen.png" : "/status.json";
                     while (!stop) {
                         auto res = c.Get(path);
                         if (res && res->status == 200)
                             ++served;
                         else
                             ++failed;
                     }
                 });
         }});
    // The cycle runs on meanwhile, publishing every pass that shows something new.
    frontEnd.steps.push_back({[&](shell::Tracker& t) {
                                  // Both are needed: enough answers served, and a pass published
                                  // since the clients started, which shows that they did not hold
                                  // up the tracker.
                                  return tracking(t) && served >= 200 &&
                                         view.snapshots.read().pass > firstPass;
                              },
                              [&](pc::Machine& m) {
                                  lastPass = view.snapshots.read().pass;
                                  // The clients are stopped and joined before F10 ends the
                                  // program, so none of them asks a view whose tracker has gone.
                                  stop = true;
                                  for (auto& c : clients) c.join();
                                  m.keyboard.pushExtended(pc::scan::F10);
                              }});
    EXPECT_EQ(run(), 0);
    EXPECT_EQ(failed.load(), 0);
    EXPECT_GT(lastPass, firstPass);
}

}  // namespace
