/*
 * Parses endpoint texts, starts and stops the web view and the feed, and hands them each tracking
 * pass. Both servers are built on the shared snapshots; the web view also takes the pictures and
 * the pass list's text. The caller fills next(), then publish() numbers the snapshot, passes it on
 * if it differs from the last one, offers the display and collects a feed error into notices.
 */
#include "remote/StationView.hpp"

#include "base/Numbers.hpp"
#include "remote/Feed.hpp"
#include "remote/HttpView.hpp"

namespace remote {

namespace {

std::optional<int> portOf(const std::string& text) {
    long port = 0;
    if (!base::parseInt(text, port) || port < 1 || port > 65535) return std::nullopt;
    return static_cast<int>(port);
}

std::optional<Endpoint> splitHostPort(const std::string& text) {
    // The last colon splits, so "[::1]:80" gives host "::1" and port 80 once the brackets are off.
    // ":80" has no host and is refused.
    const auto colon = text.rfind(':');
    if (colon == std::string::npos || colon == 0) return std::nullopt;
    std::string host = text.substr(0, colon);
    if (host.size() >= 2 && host.front() == '[' && host.back() == ']')
        host = host.substr(1, host.size() - 2);
    const auto port = portOf(text.substr(colon + 1));
    if (host.empty() || !port) return std::nullopt;
    return Endpoint{host, *port};
}

}  // namespace

std::optional<Endpoint> parseHttpEndpoint(const std::string& text) {
    if (text.find(':') != std::string::npos) return splitHostPort(text);
    const auto port = portOf(text);
    if (!port) return std::nullopt;
    return Endpoint{"127.0.0.1", *port};
}

std::optional<Endpoint> parseFeedEndpoint(const std::string& text) {
    if (text.rfind("udp:", 0) != 0) return std::nullopt;
    return splitHostPort(text.substr(4));
}

StationView::StationView() = default;

StationView::~StationView() {
    // The servers go before the buffers they read.
    http.reset();
    feed.reset();
    passList.stop();
}

bool StationView::startHttp(const Endpoint& where, std::string& error, std::string& warning) {
    http = std::make_unique<HttpView>(snapshots, pictures, &passList.json());
    if (!http->start(where.host, where.port, error)) {
        http.reset();
        return false;
    }
    // The list's thread starts only when the server is up, and must start only once per object:
    // assigning over a joinable std::thread ends the program.
    passList.start();
    if (!isLoopback(where.host))
        warning = "the web view on " + hostAndPort(where.host, http->port()) +
                  " has no access control: anyone who reaches this address sees the station";
    return true;
}

bool StationView::startFeed(const Endpoint& where, std::string& error) {
    feed = std::make_unique<Feed>(snapshots);
    if (!feed->start(where.host, where.port, error)) {
        feed.reset();
        return false;
    }
    return true;
}

int StationView::httpPort() const {
    return http ? http->port() : 0;
}

void StationView::publish(const pc::Display& display) {
    Snapshot& s = snapshots.back();
    ++passes;
    // The real clock gives whole seconds: most passes see what the one before
    // saw, and readers make their texts once per new snapshot, not per pass.
    s.pass = published.pass;
    // The number was just copied from published, so it cannot make the two differ. If passes 1 to
    // 3 see the same, the number stays 1; a change in pass 4 is published as 4.
    if (s.pass == 0 || !(s == published)) {
        s.pass = passes;
        published = s;
        snapshots.publish();
    }
    pictures.offer(display);
    if (feed) {
        if (const std::string e = feed->takeError(); !e.empty()) notices.raise("feed", e);
    }
}

}  // namespace remote
