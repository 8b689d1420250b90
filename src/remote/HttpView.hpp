#pragma once
// The read-only web view: a small HTTP server on threads of its own that serves
// the page, the screen picture, the snapshot as JSON and as Server-Sent Events.
// Nothing a client sends reaches the station.

#include <atomic>
#include <condition_variable>
#include <memory>
#include <mutex>
#include <string>
#include <thread>

#include "remote/Picture.hpp"
#include "remote/Snapshot.hpp"

namespace httplib {
class Server;
}

namespace remote {

class HttpView {
  public:
    HttpView(SnapshotBuffer& snapshots, PictureExchange& pictures);
    ~HttpView();
    HttpView(const HttpView&) = delete;
    HttpView& operator=(const HttpView&) = delete;

    // Binds host:port (port 0: a free one) and serves on its own thread.
    bool start(const std::string& host, int port, std::string& error);
    int port() const { return boundPort; }
    void stop();

    // At most this many event streams at once; more are refused with 503.
    static constexpr int maxEventStreams = 4;

  private:
    void addRoutes();
    void refuseChanges();
    // Sleeps a second unless the server stops meanwhile; false when it stops.
    bool pause();

    SnapshotBuffer& snapshots;
    PngCache png;
    std::unique_ptr<httplib::Server> server;
    std::thread thread;
    int boundPort = 0;
    std::atomic<int> eventStreams{0};
    std::mutex stopLock;
    std::condition_variable stopSignal;
    bool stopping = false;
};

// True for 127.0.0.0/8, ::1 and "localhost".
bool isLoopback(const std::string& host);

}  // namespace remote
