#include "remote/Picture.hpp"

#include "base/Png.hpp"
#include "pc/Display.hpp"

namespace remote {

namespace {
// The largest picture the display renders: VGA.
constexpr std::size_t largestPicture = 640 * 480;
}  // namespace

PictureExchange::PictureExchange() {
    back.reserve(largestPicture);
    ready.reserve(largestPicture);
}

void PictureExchange::offer(const pc::Display& display) {
    if (!wanted.load(std::memory_order_relaxed)) return;
    std::unique_lock guard(lock, std::try_to_lock);
    if (!guard) return;  // a reader holds it; the next pass tries again
    display.render(back, backWidth, backHeight);
    back.swap(ready);
    readyWidth = backWidth;
    readyHeight = backHeight;
    ++readyCount;
    wanted.store(false, std::memory_order_relaxed);
    guard.unlock();
    arrived.notify_all();
}

std::uint64_t PictureExchange::take(std::vector<std::uint32_t>& pixels, int& width, int& height,
                                    std::chrono::milliseconds wait) {
    std::unique_lock guard(lock);
    const auto seen = readyCount;
    wanted.store(true, std::memory_order_relaxed);
    // The wait releases the lock, which lets offer() in. After a timeout the older picture is
    // returned under its old number, and wanted stays set for the next pass.
    arrived.wait_for(guard, wait, [&] { return readyCount != seen; });
    if (readyCount == 0) return 0;
    pixels.assign(ready.begin(), ready.end());
    width = readyWidth;
    height = readyHeight;
    return readyCount;
}

std::shared_ptr<const std::string> PngCache::png() {
    std::lock_guard guard(lock);
    const auto now = std::chrono::steady_clock::now();
    if (!bytes || now - madeAt >= period) {
        int width = 0;
        int height = 0;
        const auto count = pictures.take(pixels, width, height, std::chrono::milliseconds(250));
        // Without a tracking pass meanwhile (a search, the table viewer) the
        // last picture stands; so does one whose pixels are all as they were.
        if (count != 0 && count != encodedCount &&
            !(bytes && width == encodedWidth && pixels == encodedPixels)) {
            std::string encoded;
            if (base::encodePng(pixels, width, height, encoded)) {
                bytes = std::make_shared<const std::string>(std::move(encoded));
                encodedPixels.swap(pixels);
                encodedWidth = width;
            }
        }
        if (count != 0) encodedCount = count;
        madeAt = now;
    }
    return bytes;
}

}  // namespace remote
