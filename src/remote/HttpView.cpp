/*
 * Serves the station's page, picture and figures over HTTP, with handlers that only read from the
 * snapshot buffer and the picture cache. The constructor sets the limits and routes, start() binds
 * in the caller's thread and then listens on its own, and requests run on a pool of workers. An
 * event stream occupies its worker until the client leaves or the server stops, so the streams are
 * counted and capped below the size of the pool. stop() wakes the streams through the shared
 * stopping flag before it joins the listening thread.
 */
#include "remote/HttpView.hpp"

#include <arpa/inet.h>
#include <httplib.h>

#include "remote/Page.hpp"
#include "remote/StatusJson.hpp"

namespace remote {

namespace {

// Enough for a page, its picture and a few scripts; more wait their turn.
constexpr std::size_t workerThreads = 8;
// An idle connection is closed after this many seconds.
constexpr time_t idleSeconds = 5;

void noStore(httplib::Response& res) {
    res.set_header("Cache-Control", "no-store");
}

}  // namespace

bool isLoopback(const std::string& host) {
    if (host == "localhost") return true;
    in_addr v4{};
    if (inet_pton(AF_INET, host.c_str(), &v4) == 1) return (ntohl(v4.s_addr) >> 24) == 127;
    in6_addr v6{};
    if (inet_pton(AF_INET6, host.c_str(), &v6) == 1) return IN6_IS_ADDR_LOOPBACK(&v6);
    return false;
}

HttpView::HttpView(SnapshotBuffer& source, PictureExchange& pictures)
    : snapshots(source), png(pictures), server(std::make_unique<httplib::Server>()) {
    server->new_task_queue = [] { return new httplib::ThreadPool(workerThreads); };
    server->set_keep_alive_timeout(idleSeconds);
    server->set_read_timeout(idleSeconds, 0);
    server->set_write_timeout(idleSeconds, 0);
    server->set_payload_max_length(4096);
    // The library's default shares the port with any other server on it; a
    // second station on the same port must fail instead.
    server->set_socket_options([](socket_t sock) {
        // SO_REUSEADDR alone still lets a restarted station bind while old connections linger on
        // the port.
        const int yes = 1;
        setsockopt(sock, SOL_SOCKET, SO_REUSEADDR, &yes, sizeof yes);
    });
    addRoutes();
    refuseChanges();
}

HttpView::~HttpView() {
    stop();
}

void HttpView::addRoutes() {
    // The current figures are put into the page itself, so it shows values before its script
    // receives the first event.
    server->Get("/", [this](const httplib::Request&, httplib::Response& res) {
        noStore(res);
        res.set_content(pageHtml(figuresHtml(snapshots.read())), "text/html; charset=utf-8");
    });
    server->Get("/status.json", [this](const httplib::Request&, httplib::Response& res) {
        noStore(res);
        res.set_content(statusJson(snapshots.read()), "application/json");
    });
    server->Get("/screen.png", [this](const httplib::Request&, httplib::Response& res) {
        noStore(res);
        // May block this worker for a moment while the cache waits for a fresh picture.
        const std::string bytes = png.png();
        if (bytes.empty()) {
            res.status = 503;
            res.set_content("no picture yet\n", "text/plain");
            return;
        }
        res.set_content(bytes, "image/png");
    });
    server->Get("/events", [this](const httplib::Request&, httplib::Response& res) {
        // Adding before testing reserves the place in one atomic step. With four streams open the
        // fifth request reads 4, gives its place back and is refused.
        if (eventStreams.fetch_add(1) >= maxEventStreams) {
            eventStreams.fetch_sub(1);
            res.status = 503;
            res.set_content("too many event streams\n", "text/plain");
            return;
        }
        noStore(res);
        // The library calls the provider again and again until it returns false. The last callback
        // runs when the response is finished, however it ended, and frees the place taken above.
        res.set_chunked_content_provider(
            "text/event-stream",
            [this](std::size_t, httplib::DataSink& sink) {
                // The blank line ends the event, and the single "data: " prefix covers one line
                // only, so the JSON must contain no line break.
                const std::string event = "data: " + statusJson(snapshots.read()) + "\n\n";
                if (!sink.write(event.data(), event.size())) return false;
                return pause();
            },
            [this](bool) { eventStreams.fetch_sub(1); });
    });
}

void HttpView::refuseChanges() {
    // Nothing changes the station: every other method finds nothing here.
    const auto notFound = [](const httplib::Request&, httplib::Response& res) { res.status = 404; };
    server->Post(".*", notFound);
    server->Put(".*", notFound);
    server->Patch(".*", notFound);
    server->Delete(".*", notFound);
    server->Options(".*", notFound);
}

// wait_for returns the predicate's value, true once stopping is set, hence the negation. The
// predicate is tested before sleeping, so a stop that came earlier ends the stream at once.
bool HttpView::pause() {
    std::unique_lock lock(stopLock);
    return !stopSignal.wait_for(lock, std::chrono::seconds(1), [this] { return stopping; });
}

// Binding happens here rather than on the thread, so that a port in use is reported to the caller
// and no thread is left behind.
bool HttpView::start(const std::string& host, int port, std::string& error) {
    const int bound =
        port == 0 ? server->bind_to_any_port(host) : (server->bind_to_port(host, port) ? port : -1);
    if (bound <= 0) {
        error = "cannot serve the web view on " + host + ":" + std::to_string(port);
        return false;
    }
    boundPort = bound;
    // The wait below is bounded: 2000 steps of a millisecond, about two seconds.
    thread = std::thread([this] { server->listen_after_bind(); });
    // A stop before the server runs would not reach it.
    for (int i = 0; i < 2000 && !server->is_running(); ++i)
        std::this_thread::sleep_for(std::chrono::milliseconds(1));
    return true;
}

// The flag goes first because joining waits for the workers, and a stream asleep in pause() would
// otherwise hold one for the rest of its second. Without a running thread only the flag is set.
void HttpView::stop() {
    {
        std::lock_guard lock(stopLock);
        stopping = true;
    }
    stopSignal.notify_all();
    if (thread.joinable()) {
        server->stop();
        thread.join();
    }
}

}  // namespace remote
