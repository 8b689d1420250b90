#pragma once
// The read-only web view: a small HTTP/1.1 server that serves the page, the
// screen picture, the snapshot as JSON and as Server-Sent Events, and the
// upcoming passes. One thread polls every socket without blocking, so that no
// client, however slow or silent, holds another up; a second one makes the
// picture's PNG. Nothing a client sends reaches the station.

#include <chrono>
#include <condition_variable>
#include <cstdint>
#include <memory>
#include <mutex>
#include <string>
#include <thread>

#include "remote/Picture.hpp"
#include "remote/SharedText.hpp"
#include "remote/Snapshot.hpp"

namespace remote {

class HttpView {
  public:
    // passes: the /passes.json text, made elsewhere; null serves 503.
    HttpView(SnapshotBuffer& snapshots, PictureExchange& pictures,
             const SharedText* passes = nullptr);
    ~HttpView();
    HttpView(const HttpView&) = delete;
    HttpView& operator=(const HttpView&) = delete;

    // Binds host:port (port 0: a free one) and serves on its own thread.
    bool start(const std::string& host, int port, std::string& error);
    int port() const { return boundPort; }
    // Closes every client's socket and the listening one; returns at once.
    void stop();

    // At most this many event streams at once; more are refused with 503.
    static constexpr int maxEventStreams = 4;
    // Connections from one address, and in all; more are closed at once.
    static constexpr int maxConnectionsPerAddress = 64;
    static constexpr int maxConnections = 256;
    // A request's head must arrive whole within this time of its first byte
    // (of the connection's opening for the first one).
    static constexpr std::chrono::milliseconds headDeadline{2000};
    // A connection idle between requests, or not reading what it is sent, is
    // closed after this time.
    static constexpr std::chrono::milliseconds idleLimit{5000};

  private:
    struct Loop;
    void makePictures();

    SnapshotBuffer& snapshots;
    PngCache png;
    const SharedText* passes;
    std::unique_ptr<Loop> loop;
    std::thread thread;
    std::thread pictureThread;
    int boundPort = 0;

    // The picture thread's hand-over: the loop asks, the thread answers.
    std::mutex pictureLock;
    std::condition_variable pictureWanted;
    bool pictureAsked = false;
    bool stopping = false;
    std::shared_ptr<const std::string> pictureBytes;
    std::chrono::steady_clock::time_point pictureMadeAt{};
};

// True for 127.0.0.0/8, ::1 and "localhost".
bool isLoopback(const std::string& host);

// host:port as written in a URL: "[::]:8073" for an IPv6 address.
std::string hostAndPort(const std::string& host, int port);

}  // namespace remote
