#pragma once
// The station seen from elsewhere: the web view and the tracking feed, fed by one
// call per tracking pass. The pass fills a snapshot and, when the web view wants
// one, a picture; it never waits for a reader and allocates nothing.

#include <memory>
#include <optional>
#include <string>

#include "pc/DeviceNotices.hpp"
#include "remote/Picture.hpp"
#include "remote/Snapshot.hpp"
#include "remote/UpcomingPasses.hpp"

namespace shell {
class Tracker;
}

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

// Fills s from the tracker after a tracking pass. rangeRate keeps the last range
// and time the range rate was taken from.
struct RangeRate {
    SatelliteName satellite;  // a new one starts afresh
    double range = 0;
    double time = 0;  // days
    double kmPerS = 0;
};
void takeSnapshot(const shell::Tracker& t, RangeRate& rate, Snapshot& s);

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

    // The tracking pass's one call.
    void publish(const shell::Tracker& tracker);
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
    RangeRate rate;
    std::uint64_t passes = 0;
    Snapshot published;  // the last one published
};

}  // namespace remote
