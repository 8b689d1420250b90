#pragma once
// The window front-end: shows the virtual display in an SDL2 window, turns key
// presses into DOS key bytes and plays the speaker as a square wave. main() hands
// its opener to shell/Program.cpp, which tries it first unless --terminal or
// --headless is given; nothing outside this folder includes SDL.

#include <SDL.h>

#include <array>
#include <atomic>
#include <chrono>
#include <cstdint>
#include <memory>
#include <string>
#include <vector>

#include "pc/Display.hpp"
#include "pc/FrontEnd.hpp"

namespace pc {
class Speaker;
}

namespace frontends::sdl {

class SdlFrontEnd final : public pc::FrontEnd {
  public:
    // The window, with sound when an audio device opens (else one line on stderr
    // says that sound is off); empty with SDL's reason in error when there is no
    // display.
    static std::unique_ptr<SdlFrontEnd> open(std::string& error);
    ~SdlFrontEnd() override;
    SdlFrontEnd(const SdlFrontEnd&) = delete;
    SdlFrontEnd& operator=(const SdlFrontEnd&) = delete;

    // An open sound device's thread wakes for every buffer, silent or not: the
    // device is held while the speaker sounds and for this long after, then let
    // go until the next tone or bell.
    std::chrono::milliseconds soundHold{10000};
    bool soundDeviceOpen() const { return audio != 0; }

    void pump(pc::Machine& machine, pc::Pump why) override;
    // Sleeps to the delay's end, woken by input, keeping the window answering and
    // the picture current.
    void delay(pc::Machine& machine, int ms) override;
    void waitForKey(pc::Machine& machine, int ms) override;
    // Shows the last screen at once and keeps it, the title saying why, until a
    // key or a close of the window.
    void holdStopScreen(pc::Machine& machine) override;

    std::string windowTitle() const { return SDL_GetWindowTitle(window); }
    // How the picture reaches the window: "renderer" (SDL's accelerated renderer,
    // its texture scaled on the GPU) or "surface" (the window's own pixels in main
    // memory, only changed rows sent to the display server).
    const char* outputName() const { return renderer ? "renderer" : "surface"; }
    // The window surface's pixels as 0xRRGGBB, row by row (the surface output only;
    // empty otherwise).
    std::vector<std::uint32_t> surfacePixels(int& width, int& height) const;
    static constexpr const char* stoppedTitle =
        "orbikon - stopped: press a key or close the window";

    SDL_Window* sdlWindow() const { return window; }

    // One window event as the pump handles it (tests inject events through it).
    void handleEvent(pc::Machine& machine, const SDL_Event& event);

  private:
    // A delay's one wait; with endedByKey a key reaching the queue ends it.
    void wait(pc::Machine& machine, int ms, bool endedByKey);
    using Clock = std::chrono::steady_clock;
    SdlFrontEnd() = default;

    void processEvents(pc::Machine& machine);
    // Pumps SDL's events when input may be waiting (or housekeeping is due), then
    // shows the picture if it is due.
    void lookAtWindow(pc::Machine& machine);
    // Sleeps up to ms or until input; true when input may be waiting.
    bool waitForInput(pc::Machine& machine, int ms);
    // Input from the display server may be waiting: the next look pumps SDL's events.
    void inputArrived();
    // The least time between two pictures shown.
    Clock::duration presentInterval(bool running) const;
    void present(pc::Machine& machine, bool running = false);
    bool openOutput(std::string& error);
    // Pixel rows [first, last) of the picture in frame, changed since the last show;
    // a new texture or window surface takes them all.
    struct Band {
        int first;
        int last;
    };
    void showOnRenderer(std::vector<Band> rows);
    void showOnSurface(std::vector<Band> rows, bool whole);
    // Where the picture goes in an output of the given size: a whole scale, CGA's
    // 200 lines doubled, as its pixels are tall.
    SDL_Rect placement(int outWidth, int outHeight) const;
    void followSpeaker(const pc::Speaker& speaker);
    void requestClose(pc::Machine& machine);
    void openAudio();
    bool openAudioDevice();
    static void audioCallback(void* self, Uint8* stream, int length);

    SDL_Window* window = nullptr;
    SDL_Renderer* renderer = nullptr;
    SDL_Texture* texture = nullptr;
    std::vector<std::uint32_t> frame;  // the whole picture as 0xRRGGBB
    int frameWidth = 0;
    int frameHeight = 0;
    std::uint64_t shownChanges = 0;
    bool shownGraphics = false;
    pc::ShownPicture shownPicture;  // the graphics picture last shown
    std::vector<bool> changedCells;
    std::vector<Band> bands;
    std::vector<SDL_Rect> rects;
    // The window surface last drawn on: a new one (a resize) is drawn whole.
    const SDL_Surface* shownSurface = nullptr;
    int shownSurfaceWidth = 0;
    int shownSurfaceHeight = 0;
    bool shownAny = false;
    bool windowDirty = true;
    Clock::time_point lastPresent{};
    Clock::time_point lastEvents{};
    Clock::time_point lastLook{};
    Clock::time_point lastInput{};  // the display server's, last seen on its connection
    int connection = -1;            // the display server's, where it has one to sleep on
    bool inputWaiting = true;
    std::chrono::milliseconds frameInterval{16};
    int closeRequests = 0;
    bool lastWasWindowClose = false;

    // Sound: written by the program's thread, read by SDL's audio thread.
    SDL_AudioDeviceID audio = 0;     // 0 also while let go after a silence
    bool soundOn = false;            // a driver was found at start
    Clock::time_point soundUntil{};  // the end of the last tone or bell heard of
    int sampleRate = 0;
    std::atomic<int> toneHz{0};
    std::atomic<std::uint64_t> bells{0};
    // Audio thread only.
    double phase = 0;
    std::uint64_t bellsPlayed = 0;
    long bellSamplesLeft = 0;
};

}  // namespace frontends::sdl
