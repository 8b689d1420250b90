#include <gtest/gtest.h>

#ifdef ORBIKON_HAVE_SDL

#include <chrono>
#include <cstdlib>
#include <string>
#include <thread>
#include <vector>

#include "frontends/sdl/SdlFrontEnd.hpp"
#include "pc/Machine.hpp"

namespace {

// A real window on SDL's offscreen driver: events injected into SDL's queue reach
// the program's keyboard, and closing the window ends the run as F10 does.
class SdlWindow : public ::testing::Test {
  protected:
    void SetUp() override {
        unsetenv("ORBIKON_WINDOW_OUTPUT");
        open();
    }
    void open() {
        machine.reset();
        fe.reset();
        setenv("SDL_VIDEODRIVER", "offscreen", 1);
        setenv("SDL_AUDIODRIVER", "dummy", 1);
        std::string error;
        fe = frontends::sdl::SdlFrontEnd::open(error);
        if (!fe) GTEST_SKIP() << "no offscreen window: " << error;
        machine = std::make_unique<pc::Machine>(clock, *fe);
    }
    void TearDown() override {
        machine.reset();
        fe.reset();
        unsetenv("ORBIKON_WINDOW_OUTPUT");
    }
    static void push(SDL_Event e) { ASSERT_EQ(SDL_PushEvent(&e), 1) << SDL_GetError(); }
    static SDL_Event keyDown(SDL_Keycode sym) {
        SDL_Event e{};
        e.type = SDL_KEYDOWN;
        e.key.keysym.sym = sym;
        return e;
    }
    static SDL_Event text(const char* utf8) {
        SDL_Event e{};
        e.type = SDL_TEXTINPUT;
        SDL_strlcpy(e.text.text, utf8, sizeof e.text.text);
        return e;
    }
    std::string drain() {
        std::string keys;
        while (!machine->keyboard.empty()) keys += static_cast<char>(machine->keyboard.pop());
        return keys;
    }

    pc::RealClock clock;
    std::unique_ptr<frontends::sdl::SdlFrontEnd> fe;
    std::unique_ptr<pc::Machine> machine;
};

TEST_F(SdlWindow, InjectedKeysReachTheKeyboard) {
    push(keyDown(SDLK_F1));
    push(text("ä"));
    push(keyDown(SDLK_RETURN));
    machine->delay(10);
    EXPECT_EQ(drain(), std::string("\0\x3B\x84\r", 4));

    push(text("K"));
    EXPECT_EQ(machine->readKey(), 'K');  // waits in the window's event loop
}

// The tracking pass's wait to the next second ends at a key.
TEST_F(SdlWindow, AKeyEndsTheWaitForIt) {
    push(keyDown(SDLK_F5));
    const auto t0 = std::chrono::steady_clock::now();
    machine->waitForKey(60'000);
    EXPECT_LT(std::chrono::steady_clock::now() - t0, std::chrono::seconds(30));
    EXPECT_EQ(drain(), std::string("\0\x3F", 2));
}

TEST_F(SdlWindow, SoundDeviceHeldOnlyWhileItSounds) {
    ASSERT_TRUE(fe->soundDeviceOpen());  // the start-up's probe
    fe->soundHold = std::chrono::milliseconds(0);
    machine->delay(2);
    EXPECT_FALSE(fe->soundDeviceOpen());
    machine->speaker.tone(440);
    machine->delay(2);
    EXPECT_TRUE(fe->soundDeviceOpen());
    machine->speaker.noTone();
    machine->delay(2);
    EXPECT_FALSE(fe->soundDeviceOpen());
    machine->speaker.bell();
    machine->delay(2);
    EXPECT_TRUE(fe->soundDeviceOpen());
}

TEST_F(SdlWindow, ClosingActsAsF10ThenEnds) {
    machine->display.write("x");
    SDL_Event quit{};
    quit.type = SDL_QUIT;
    push(quit);
    EXPECT_EQ(machine->readKey(), 0);
    EXPECT_EQ(machine->readKey(), 68);
    // A program that asks for yet another key after F10 is ended.
    try {
        machine->readKey();
        FAIL() << "readKey returned";
    } catch (const pc::ProgramExit& e) {
        EXPECT_EQ(e.code, 0);
    }
}

// SDL reports one click on the close box of its only window twice: the window's
// close event, then the quit event. That is one request, one F10.
TEST_F(SdlWindow, OneCloseOfTheWindowIsOneF10) {
    SDL_Event close{};
    close.type = SDL_WINDOWEVENT;
    close.window.event = SDL_WINDOWEVENT_CLOSE;
    SDL_Event quit{};
    quit.type = SDL_QUIT;
    push(close);
    push(quit);
    EXPECT_NO_THROW(machine->delay(10));
    EXPECT_EQ(drain(), std::string("\0\x44", 2));
}

TEST_F(SdlWindow, SecondCloseEndsAtOnce) {
    SDL_Event quit{};
    quit.type = SDL_QUIT;
    push(quit);
    push(quit);
    try {
        machine->delay(10);
        FAIL() << "delay returned";
    } catch (const pc::ProgramExit& e) {
        EXPECT_EQ(e.code, 0);
    }
}

// A stop screen stays up: keys typed before it do not dismiss it, the next key
// does, and the title says so meanwhile.
TEST_F(SdlWindow, StopScreenWaitsForTheNextKey) {
    machine->display.write("Tiedosto TRCFG.DTA puuttuu.");
    push(keyDown(SDLK_a));  // typed before the stop
    std::string titleMeanwhile;
    std::thread operatorHand([&] {
        std::this_thread::sleep_for(std::chrono::milliseconds(150));
        titleMeanwhile = fe->windowTitle();
        SDL_Event key = keyDown(SDLK_SPACE);
        SDL_PushEvent(&key);
    });
    const auto start = std::chrono::steady_clock::now();
    fe->holdStopScreen(*machine);
    const auto waited = std::chrono::steady_clock::now() - start;
    operatorHand.join();
    EXPECT_GE(waited, std::chrono::milliseconds(100));
    EXPECT_EQ(titleMeanwhile, frontends::sdl::SdlFrontEnd::stoppedTitle);
}

TEST_F(SdlWindow, StopScreenEndsWithACloseOfTheWindow) {
    SDL_Event close{};
    close.type = SDL_WINDOWEVENT;
    close.window.event = SDL_WINDOWEVENT_CLOSE;
    push(close);
    fe->holdStopScreen(*machine);  // returns
    SUCCEED();
}

TEST_F(SdlWindow, OutputChosenBySetting) {
    const struct {
        const char* setting;
        const char* output;
    } cases[] = {{"surface", "surface"}, {"renderer", "renderer"}};
    for (const auto& c : cases) {
        setenv("ORBIKON_WINDOW_OUTPUT", c.setting, 1);
        open();
        ASSERT_TRUE(fe) << c.setting;
        EXPECT_STREQ(fe->outputName(), c.output);
    }
}

// The window surface shows the display's picture exactly, scaled by a whole number
// and centred on black, also after updates of a few rows, a palette change, a
// resize and the other modes.
class SdlSurface : public SdlWindow {
  protected:
    void SetUp() override {
        setenv("ORBIKON_WINDOW_OUTPUT", "surface", 1);
        open();
        if (!fe) return;
        ASSERT_STREQ(fe->outputName(), "surface");
    }
    // A wait for a key shows the picture once the frame interval has passed.
    void show(pc::Machine& m) {
        std::this_thread::sleep_for(std::chrono::milliseconds(40));
        fe->pump(m, pc::Pump::KeyWait);
    }
    void expectShown(const pc::Display& d, const std::string& what) {
        std::vector<std::uint32_t> picture;
        int w = 0;
        int h = 0;
        d.render(picture, w, h);
        int outW = 0;
        int outH = 0;
        const auto shown = fe->surfacePixels(outW, outH);
        ASSERT_EQ(shown.size(), static_cast<std::size_t>(outW * outH)) << what;
        const int tall = h <= 240 ? 2 : 1;
        const int scale = std::max(1, std::min(outW / w, outH / (h * tall)));
        const int x0 = (outW - w * scale) / 2;
        const int y0 = (outH - h * tall * scale) / 2;
        int wrong = 0;
        for (int y = 0; y < outH; ++y)
            for (int x = 0; x < outW; ++x) {
                const int px = x - x0;
                const int py = y - y0;
                const bool inside = px >= 0 && py >= 0 && px < w * scale && py < h * tall * scale;
                const std::uint32_t want =
                    inside ? picture[static_cast<std::size_t>(py / (tall * scale) * w + px / scale)]
                           : 0;
                if (shown[static_cast<std::size_t>(y * outW + x)] != want && ++wrong == 1)
                    ADD_FAILURE() << what << ": first wrong pixel at " << x << "," << y;
            }
        EXPECT_EQ(wrong, 0) << what;
    }
};

TEST_F(SdlSurface, ShowsThePictureExactly) {
    auto& d = machine->display;
    d.write("banner");
    show(*machine);
    expectShown(d, "text mode");

    ASSERT_TRUE(d.openGraphics());
    d.setColor(14);
    d.line(0, 0, 639, 479);
    d.outTextXY(100, 200, "F1=SUUNTA");
    show(*machine);
    expectShown(d, "graphics");

    // Rows apart from each other: two bands.
    d.gotoXY(10, 5);
    d.write("El  12.3");
    d.putPixel(600, 470, 4);
    show(*machine);
    expectShown(d, "two bands");

    d.setBkColor(1);
    show(*machine);
    expectShown(d, "palette");

    SDL_SetWindowSize(fe->sdlWindow(), 1400, 1000);
    d.putPixel(5, 5, 2);
    show(*machine);
    expectShown(d, "resized");

    d.setTextMode();
    d.write("back");
    show(*machine);
    expectShown(d, "text again");
}

TEST_F(SdlSurface, CgaLinesAreDoubled) {
    pc::Machine cga(clock, *fe, pc::FileSystem{}, pc::Adapter::Cga);
    ASSERT_TRUE(cga.display.openGraphics());
    cga.display.line(0, 199, 639, 0);
    show(cga);
    expectShown(cga.display, "CGA");
    cga.display.outTextXY(8, 100, "ULKONA");
    show(cga);
    expectShown(cga.display, "CGA row");
}

}  // namespace

#endif
