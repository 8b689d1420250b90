#include <gtest/gtest.h>

#ifdef ORBIKON_HAVE_SDL

#include <chrono>
#include <cstdlib>
#include <thread>

#include "platform/Machine.hpp"
#include "platform/sdl/SdlFrontEnd.hpp"

namespace {

// A real window on SDL's offscreen driver: events injected into SDL's queue reach
// the program's keyboard, and closing the window ends the run as F10 does.
class SdlWindow : public ::testing::Test {
  protected:
    void SetUp() override {
        setenv("SDL_VIDEODRIVER", "offscreen", 1);
        setenv("SDL_AUDIODRIVER", "dummy", 1);
        std::string error;
        fe = platform::sdl::SdlFrontEnd::open(error);
        if (!fe) GTEST_SKIP() << "no offscreen window: " << error;
        machine = std::make_unique<platform::Machine>(clock, *fe);
    }
    void TearDown() override {
        machine.reset();
        fe.reset();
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

    platform::RealClock clock;
    std::unique_ptr<platform::sdl::SdlFrontEnd> fe;
    std::unique_ptr<platform::Machine> machine;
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
    } catch (const platform::ProgramExit& e) {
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
    } catch (const platform::ProgramExit& e) {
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
    EXPECT_EQ(titleMeanwhile, platform::sdl::SdlFrontEnd::stoppedTitle);
}

TEST_F(SdlWindow, StopScreenEndsWithACloseOfTheWindow) {
    SDL_Event close{};
    close.type = SDL_WINDOWEVENT;
    close.window.event = SDL_WINDOWEVENT_CLOSE;
    push(close);
    fe->holdStopScreen(*machine);  // returns
    SUCCEED();
}

}  // namespace

#endif
