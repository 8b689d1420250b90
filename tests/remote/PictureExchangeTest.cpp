#include <gtest/gtest.h>

#include <atomic>
#include <chrono>
#include <mutex>
#include <thread>

#include "pc/Display.hpp"
#include "remote/Picture.hpp"

namespace {

using namespace std::chrono_literals;

TEST(PictureExchange, RendersOnlyWhenAskedAndHandsOverWholePictures) {
    pc::Display display(pc::Adapter::Vga);
    ASSERT_TRUE(display.openGraphics());
    remote::PictureExchange pictures;
    std::atomic<bool> done{false};
    std::atomic<int> torn{0};
    std::atomic<int> taken{0};
    std::thread reader([&] {
        std::vector<std::uint32_t> pixels;
        int width = 0;
        int height = 0;
        while (!done) {
            if (pictures.take(pixels, width, height, 20ms) == 0) continue;
            ++taken;
            if (width != 640 || height != 480 || pixels.size() != 640u * 480u) ++torn;
            for (std::uint32_t p : pixels)
                if (p != pixels.front()) {
                    ++torn;
                    break;
                }
        }
    });
    // The pass: the whole surface in one colour, then the next.
    for (int n = 0; taken < 20 && n < 2'000'000; ++n) {
        display.setColor(n % 16);
        for (int y = 0; y < 480; ++y) display.line(0, y, 639, y);
        pictures.offer(display);
    }
    done = true;
    reader.join();
    EXPECT_GE(taken.load(), 20);
    EXPECT_EQ(torn.load(), 0);
}

TEST(PngCache, MakesOnePictureASecondWhateverTheReaders) {
    pc::Display display(pc::Adapter::Cga);
    ASSERT_TRUE(display.openGraphics());
    remote::PictureExchange pictures;
    remote::PngCache cache(pictures, 1000ms);
    pictures.offer(display);  // the first is wanted from the start
    const auto first = cache.png();
    ASSERT_TRUE(first && !first->empty());
    display.putPixel(1, 1, 1);
    pictures.offer(display);  // nobody asked: not taken
    EXPECT_EQ(cache.png(), first);
}

// A picture the tracking pass rendered again without a pixel changed is not
// encoded again: the same bytes go out.
TEST(PngCache, EncodesOnlyAChangedPicture) {
    pc::Display display(pc::Adapter::Cga);
    ASSERT_TRUE(display.openGraphics());
    remote::PictureExchange pictures;
    remote::PngCache cache(pictures, 0ms);
    std::mutex displayLock;
    std::atomic<bool> done{false};
    // The tracking pass: it renders whenever a reader asked.
    std::thread pass([&] {
        while (!done) {
            {
                std::lock_guard guard(displayLock);
                pictures.offer(display);
            }
            std::this_thread::sleep_for(1ms);
        }
    });
    const auto first = cache.png();
    const auto unchanged = cache.png();
    {
        std::lock_guard guard(displayLock);
        display.putPixel(1, 1, 1);
    }
    auto changed = cache.png();
    // Under load the pass may not have rendered again within a take's wait.
    for (int i = 0; i < 100 && changed == first; ++i) changed = cache.png();
    done = true;
    pass.join();
    ASSERT_TRUE(first);
    EXPECT_EQ(unchanged, first);
    ASSERT_TRUE(changed);
    EXPECT_NE(*changed, *first);
}

}  // namespace
