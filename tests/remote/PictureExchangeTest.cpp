/*
 * Checks how pictures pass from the drawing side to a reader on another thread, and how the PNG
 * cache above that holds on to its picture. The first test repaints the whole surface in one
 * colour at a time, so a picture with two colours was caught half drawn.
 */
#include <gtest/gtest.h>

#include <atomic>
#include <chrono>
#include <thread>

#include "platform/Display.hpp"
#include "remote/Picture.hpp"

namespace {

using namespace std::chrono_literals;

TEST(PictureExchange, RendersOnlyWhenAskedAndHandsOverWholePictures) {
    platform::Display display(platform::Adapter::Vga);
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
            // Zero means no picture came within 20 ms; the loop then looks at done again, so the
            // reader cannot hang.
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
        // Neighbouring rounds differ in colour, so a mix of two would show.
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
    platform::Display display(platform::Adapter::Cga);
    ASSERT_TRUE(display.openGraphics());
    remote::PictureExchange pictures;
    remote::PngCache cache(pictures, 1000ms);
    pictures.offer(display);  // the first is wanted from the start
    const std::string first = cache.png();
    ASSERT_FALSE(first.empty());
    // This dot would alter the PNG if the display were taken again.
    display.putPixel(1, 1, 1);
    pictures.offer(display);  // nobody asked: not taken
    EXPECT_EQ(cache.png(), first);
}

}  // namespace
