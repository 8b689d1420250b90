#pragma once
// The tracking feed: one UDP datagram a second with the snapshot as one line of
// JSON, to a host or a multicast group, sent from a thread of its own.

#include <atomic>
#include <condition_variable>
#include <mutex>
#include <string>
#include <thread>

#include "remote/Snapshot.hpp"

namespace remote {

class Feed {
  public:
    explicit Feed(SnapshotBuffer& source) : snapshots(source) {}
    ~Feed();
    Feed(const Feed&) = delete;
    Feed& operator=(const Feed&) = delete;

    // host:port of the receiver or group; false with the reason.
    bool start(const std::string& host, int port, std::string& error);
    void stop();

    // The first send error, once: empty until one happens and after it was taken.
    std::string takeError();

  private:
    void run();

    SnapshotBuffer& snapshots;
    int socketFd = -1;
    std::thread thread;
    std::mutex lock;
    std::condition_variable stopSignal;
    bool stopping = false;
    std::string error;
    bool errorShown = false;
    std::atomic<bool> errorPending{false};
};

}  // namespace remote
