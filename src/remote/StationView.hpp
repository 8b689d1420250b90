#pragma once
// The station seen from elsewhere: the web view and the tracking feed, fed once
// per tracking pass. The pass fills a snapshot and hands over the display, which
// becomes a picture when the web view wants one; it never waits for a reader and
// allocates nothing.

#include <memory>
#include <optional>
#include <string>

#include "pc/DeviceNotices.hpp"
#include "pc/Display.hpp"
#include "remote/Picture.hpp"
#include "remote/Snapshot.hpp"
#include "remote/UpcomingPasses.hpp"

namespace remote {

class HttpView;
class Feed;

struct Endpoint {
    std::string host;
    int port = 0;
};

// "ADDR:PORT", "[V6]:PORT" or "PORT" (on 127.0.0.1); empty when malformed.
std::optional<Endpoint> parseHttpEndpoint(const std::string& text);
// "udp:HOST:PORT" or "udp:[V6]:PORT"; empty when malformed.
std::optional<Endpoint> parseFeedEndpoint(const std::string& text);

class StationView {
  public:
    StationView();
    ~StationView();
    StationView(const StationView&) = delete;
    StationView& operator=(const StationView&) = delete;

    // Starts what is given; a warning for a web view beyond loopback goes to
    // warning. False with the reason when a server or socket cannot start.
    bool startHttp(const Endpoint& where, std::string& error, std::string& warning);
    bool startFeed(const Endpoint& where, std::string& error);
    int httpPort() const;
    bool running() const { return http || feed; }

    // The tracking pass fills next() whole, then publishes it with the display.
    Snapshot& next() { return snapshots.back(); }
    void publish(const pc::Display& display);
    // At a satellite set-up: the web view's pass list wants the element sets.
    bool wantsSky() const { return http != nullptr; }
    void setSky(const datafiles::Station& station, std::vector<datafiles::ElementRecord> records) {
        passList.setSky(station, std::move(records));
    }

    // A feed error, for the tracking cycle to show once.
    pc::DeviceNotices notices;

    SnapshotBuffer snapshots;
    PictureExchange pictures;
    UpcomingPasses passList{snapshots};

  private:
    std::unique_ptr<HttpView> http;
    std::unique_ptr<Feed> feed;
    std::uint64_t passes = 0;
    Snapshot published;  // the last one published
};

}  // namespace remote
