#pragma once
// The screen picture for the web view. The tracking pass renders the display
// only when a reader has asked for a fresh picture, into a buffer allocated
// beforehand, and hands it over without waiting; the PNG is made on the
// reader's side from that copy.

#include <atomic>
#include <chrono>
#include <condition_variable>
#include <cstdint>
#include <memory>
#include <mutex>
#include <string>
#include <vector>

namespace pc {
class Display;
}

namespace remote {

class PictureExchange {
  public:
    PictureExchange();

    // Tracking thread: renders the display when a picture is wanted.
    void offer(const pc::Display& display);

    // Reader: asks for a fresh picture, waits at most wait for it, and gives the
    // newest one there is with its number (counting from 1); 0 before the first.
    std::uint64_t take(std::vector<std::uint32_t>& pixels, int& width, int& height,
                       std::chrono::milliseconds wait);

  private:
    std::atomic<bool> wanted{true};
    std::vector<std::uint32_t> back;
    int backWidth = 0;
    int backHeight = 0;
    std::mutex lock;
    std::condition_variable arrived;
    std::vector<std::uint32_t> ready;
    int readyWidth = 0;
    int readyHeight = 0;
    std::uint64_t readyCount = 0;
};

// The PNG bytes of the latest picture, made at most once per period whatever the
// number of readers, and encoded only when the picture changed.
class PngCache {
  public:
    explicit PngCache(PictureExchange& source,
                      std::chrono::milliseconds minimumAge = std::chrono::milliseconds(1000))
        : pictures(source), period(minimumAge) {}
    // Null before the first picture.
    std::shared_ptr<const std::string> png();

  private:
    PictureExchange& pictures;
    std::chrono::milliseconds period;
    std::mutex lock;
    std::shared_ptr<const std::string> bytes;
    std::chrono::steady_clock::time_point madeAt{};
    std::vector<std::uint32_t> pixels;
    std::vector<std::uint32_t> encodedPixels;
    int encodedWidth = 0;
    std::uint64_t encodedCount = 0;
};

}  // namespace remote
