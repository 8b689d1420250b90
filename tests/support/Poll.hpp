#pragma once
// Waiting in real time for what another thread or a daemon does.

#include <chrono>
#include <thread>

namespace testsupport {

// Polls done every 5 ms until it holds or the real-time limit has passed, and
// once more at the limit, so that a change in the last sleep still counts.
template <typename Condition>
bool within(std::chrono::milliseconds limit, Condition done) {
    const auto end = std::chrono::steady_clock::now() + limit;
    while (std::chrono::steady_clock::now() < end) {
        if (done()) return true;
        std::this_thread::sleep_for(std::chrono::milliseconds(5));
    }
    return done();
}

}  // namespace testsupport
