#include "platform/sdl/SdlFrontEnd.hpp"

#include <algorithm>
#include <cstdio>
#include <filesystem>
#include <string_view>

#include "platform/Machine.hpp"
#include "platform/sdl/KeyMap.hpp"

namespace platform::sdl {

namespace {
constexpr int baseWidth = 640;
constexpr int baseHeight = 480;
constexpr Sint16 amplitude = 3000;
// Poll and clock-read pumps look at the window at most this often, so that a
// tracking loop spends its time tracking. Below half the tracking pass's 20 ms,
// so that keys come in before either of the pass's waits ends, not only one.
constexpr auto eventInterval = std::chrono::milliseconds(8);
// While the program runs on (tracking) rather than waiting for a key, a new
// picture is shown at most this often: its panel changes by the second, and
// every frame more is CPU time for nobody.
constexpr auto runningFrameInterval = std::chrono::milliseconds(250);
}  // namespace

std::unique_ptr<SdlFrontEnd> SdlFrontEnd::open(std::string& error) {
    SDL_SetHint(SDL_HINT_RENDER_SCALE_QUALITY, "0");
    auto set = [](const char* name) {
        const char* v = SDL_getenv(name);
        return v && *v;
    };
    std::error_code ec;
    // Nothing to show a window on: say so before the video drivers' own probing
    // fills the terminal with their complaints.
    if (!set("DISPLAY") && !set("WAYLAND_DISPLAY") && !set("SDL_VIDEODRIVER") &&
        !std::filesystem::exists("/dev/dri", ec)) {
        error = "no display found";
        return nullptr;
    }
    if (SDL_Init(SDL_INIT_VIDEO) != 0) {
        error = SDL_GetError();
        return nullptr;
    }
    // Without a display SDL falls back to drivers that show nothing; an operator
    // would be left with an invisible program. Only an explicit request gets them.
    const char* driver = SDL_GetCurrentVideoDriver();
    const char* requested = SDL_getenv("SDL_VIDEODRIVER");
    if (driver &&
        (std::string_view(driver) == "offscreen" || std::string_view(driver) == "dummy") &&
        !(requested && *requested)) {
        SDL_Quit();
        error = "no display found";
        return nullptr;
    }
    std::unique_ptr<SdlFrontEnd> fe(new SdlFrontEnd());

    // The largest whole scale of the 4:3 screen that fits the desktop.
    int scale = 1;
    SDL_Rect usable{};
    if (SDL_GetDisplayUsableBounds(0, &usable) == 0)
        scale = std::max(
            1, std::min((usable.w * 9 / 10) / baseWidth, (usable.h * 9 / 10) / baseHeight));
    fe->window = SDL_CreateWindow("orbikon", SDL_WINDOWPOS_CENTERED, SDL_WINDOWPOS_CENTERED,
                                  baseWidth * scale, baseHeight * scale,
                                  SDL_WINDOW_RESIZABLE | SDL_WINDOW_ALLOW_HIGHDPI);
    if (!fe->window) {
        error = SDL_GetError();
        return nullptr;
    }
    fe->renderer = SDL_CreateRenderer(fe->window, -1, SDL_RENDERER_ACCELERATED);
    if (!fe->renderer) fe->renderer = SDL_CreateRenderer(fe->window, -1, SDL_RENDERER_SOFTWARE);
    if (!fe->renderer) {
        error = SDL_GetError();
        return nullptr;
    }
    SDL_DisplayMode mode{};
    if (SDL_GetCurrentDisplayMode(SDL_GetWindowDisplayIndex(fe->window), &mode) == 0 &&
        mode.refresh_rate > 0)
        fe->frameInterval =
            std::chrono::milliseconds((1000 + mode.refresh_rate - 1) / mode.refresh_rate);
    SDL_StartTextInput();

    fe->openAudio();
    return fe;
}

namespace {
// ALSA writes its complaints about a missing sound card straight to stderr, also
// under sndio; a machine without a card is left to the other drivers, which stay
// quiet.
bool alsaCardPresent() {
    std::error_code ec;
    for (const auto& e : std::filesystem::directory_iterator("/dev/snd", ec))
        if (e.path().filename().string().rfind("pcmC", 0) == 0) return true;
    return false;
}
}  // namespace

void SdlFrontEnd::openAudio() {
    // Sound is welcome but not required.
    SDL_AudioSpec want{};
    want.freq = 44100;
    want.format = AUDIO_S16SYS;
    want.channels = 1;
    want.samples = 512;
    want.callback = &SdlFrontEnd::audioCallback;
    want.userdata = this;
    auto tryDriver = [&](const char* driver) {
        if (SDL_AudioInit(driver) != 0) return false;
        SDL_AudioSpec have{};
        audio = SDL_OpenAudioDevice(nullptr, 0, &want, &have, SDL_AUDIO_ALLOW_FREQUENCY_CHANGE);
        if (audio == 0) {
            SDL_AudioQuit();
            return false;
        }
        sampleRate = have.freq;
        SDL_PauseAudioDevice(audio, 0);
        return true;
    };
    const char* requested = SDL_getenv("SDL_AUDIODRIVER");
    if (requested && *requested) {
        tryDriver(requested);
    } else {
        const bool alsa = alsaCardPresent();
        for (int i = 0; i < SDL_GetNumAudioDrivers() && audio == 0; ++i) {
            const std::string_view name = SDL_GetAudioDriver(i);
            // The disk and dummy drivers play nowhere; they are for explicit requests.
            if (name == "disk" || name == "dummy" || ((name == "alsa" || name == "sndio") && !alsa))
                continue;
            tryDriver(name.data());
        }
    }
    if (audio == 0) std::fputs("orbikon: no sound device found; sound is off\n", stderr);
}

SdlFrontEnd::~SdlFrontEnd() {
    if (audio != 0) {
        SDL_CloseAudioDevice(audio);
        SDL_AudioQuit();
    }
    if (texture) SDL_DestroyTexture(texture);
    if (renderer) SDL_DestroyRenderer(renderer);
    if (window) SDL_DestroyWindow(window);
    SDL_Quit();
}

void SdlFrontEnd::audioCallback(void* self, Uint8* stream, int length) {
    auto& fe = *static_cast<SdlFrontEnd*>(self);
    auto* out = reinterpret_cast<Sint16*>(stream);
    const int count = length / static_cast<int>(sizeof(Sint16));
    const std::uint64_t bellsNow = fe.bells.load(std::memory_order_relaxed);
    if (bellsNow != fe.bellsPlayed) {
        fe.bellsPlayed = bellsNow;
        fe.bellSamplesLeft = static_cast<long>(fe.sampleRate) * Speaker::bellMs / 1000;
    }
    for (int i = 0; i < count; ++i) {
        int hz =
            fe.bellSamplesLeft > 0 ? Speaker::bellHz : fe.toneHz.load(std::memory_order_relaxed);
        if (fe.bellSamplesLeft > 0) --fe.bellSamplesLeft;
        if (hz <= 0 || fe.sampleRate <= 0) {
            out[i] = 0;
            continue;
        }
        out[i] = fe.phase < 0.5 ? amplitude : static_cast<Sint16>(-amplitude);
        fe.phase += static_cast<double>(hz) / fe.sampleRate;
        if (fe.phase >= 1.0) fe.phase -= static_cast<int>(fe.phase);
    }
}

void SdlFrontEnd::followSpeaker(const Speaker& speaker) {
    toneHz.store(speaker.currentHz(), std::memory_order_relaxed);
    bells.store(speaker.bellCount(), std::memory_order_relaxed);
}

void SdlFrontEnd::requestClose(Machine& machine) {
    // The first close asks the program to end as F10 does; a second one, or the
    // program waiting for another key after it, ends the run.
    if (++closeRequests > 1) throw ProgramExit{0};
    machine.keyboard.pushExtended(scan::F10);
}

void SdlFrontEnd::handleEvent(Machine& machine, const SDL_Event& event) {
    const bool afterWindowClose = lastWasWindowClose;
    lastWasWindowClose = false;
    switch (event.type) {
        case SDL_QUIT:
            // SDL follows the close of its only window with a quit: the same request.
            if (!afterWindowClose) requestClose(machine);
            break;
        case SDL_WINDOWEVENT:
            if (event.window.event == SDL_WINDOWEVENT_CLOSE) {
                requestClose(machine);
                lastWasWindowClose = true;
            } else if (event.window.event == SDL_WINDOWEVENT_EXPOSED ||
                       event.window.event == SDL_WINDOWEVENT_SIZE_CHANGED) {
                windowDirty = true;
            }
            break;
        case SDL_KEYDOWN:
            for (char c : dosKeysForKeyDown(event.key.keysym.sym, event.key.keysym.mod))
                machine.keyboard.push(static_cast<std::uint8_t>(c));
            break;
        case SDL_TEXTINPUT:
            for (char c : dosKeysForText(event.text.text))
                machine.keyboard.push(static_cast<std::uint8_t>(c));
            break;
        default:
            break;
    }
}

void SdlFrontEnd::processEvents(Machine& machine) {
    lastEvents = Clock::now();
    SDL_Event event;
    while (SDL_PollEvent(&event)) handleEvent(machine, event);
}

void SdlFrontEnd::present(Machine& machine, bool running) {
    const Display& display = machine.display;
    if (shownAny && display.changes() == shownChanges && !windowDirty) return;
    const auto now = Clock::now();
    const Clock::duration interval =
        running && !windowDirty ? std::max<Clock::duration>(frameInterval, runningFrameInterval)
                                : Clock::duration(frameInterval);
    if (now - lastPresent < interval) return;  // shown on a later pump
    // A tracking pass rewrites the panel with the same text most of the time: only
    // the character rows whose pixels changed go to the texture, and a picture
    // with none is not shown again.
    const bool graphics = display.graphicsOpen();
    if (!graphics || !shownGraphics) shownPicture.forget();
    const bool whole = !graphics || !texture || windowDirty || shownPicture.shown().empty();
    int width = display.width();
    int height = display.height();
    int firstRow = 0;
    int lastRow = -1;
    if (graphics) {
        if (!shownPicture.update(display, changedCells) && !whole) {
            shownChanges = display.changes();
            return;
        }
        for (std::size_t i = 0; i < changedCells.size(); ++i)
            if (changedCells[i]) {
                const int r = static_cast<int>(i) / Display::columns;
                if (lastRow < 0) firstRow = r;
                lastRow = r;
            }
    }
    if (whole || width != textureWidth || height != textureHeight) {
        display.render(frame, width, height);
        if (!texture || width != textureWidth || height != textureHeight) {
            if (texture) SDL_DestroyTexture(texture);
            texture = SDL_CreateTexture(renderer, SDL_PIXELFORMAT_RGB888,
                                        SDL_TEXTUREACCESS_STREAMING, width, height);
            textureWidth = width;
            textureHeight = height;
        }
        if (!texture) return;
        SDL_UpdateTexture(texture, nullptr, frame.data(),
                          width * static_cast<int>(sizeof(std::uint32_t)));
    } else if (lastRow >= 0) {
        const int h = display.cellHeight();
        const int y0 = firstRow * h;
        const int y1 = (lastRow + 1) * h;
        const auto& px = display.framebuffer();
        frame.resize(static_cast<std::size_t>((y1 - y0) * width));
        std::array<std::uint32_t, 16> rgb{};
        for (int i = 0; i < 16; ++i) rgb[static_cast<std::size_t>(i)] = display.paletteRgb(i);
        for (std::size_t i = 0; i < frame.size(); ++i)
            frame[i] = rgb[px[static_cast<std::size_t>(y0 * width) + i] & 15];
        SDL_Rect band{0, y0, width, y1 - y0};
        SDL_UpdateTexture(texture, &band, frame.data(),
                          width * static_cast<int>(sizeof(std::uint32_t)));
    }

    // Whole-number scaling; CGA's 200 lines are doubled, as its pixels are tall.
    int outWidth = 0;
    int outHeight = 0;
    SDL_GetRendererOutputSize(renderer, &outWidth, &outHeight);
    const int tall = height <= 240 ? 2 : 1;
    const int scale = std::max(1, std::min(outWidth / width, outHeight / (height * tall)));
    SDL_Rect dest{(outWidth - width * scale) / 2, (outHeight - height * tall * scale) / 2,
                  width * scale, height * tall * scale};
    SDL_SetRenderDrawColor(renderer, 0, 0, 0, 255);
    SDL_RenderClear(renderer);
    SDL_RenderCopy(renderer, texture, nullptr, &dest);
    SDL_RenderPresent(renderer);

    shownChanges = display.changes();
    shownGraphics = graphics;
    shownAny = true;
    windowDirty = false;
    lastPresent = now;
}

void SdlFrontEnd::pump(Machine& machine, Pump why) {
    followSpeaker(machine.speaker);
    switch (why) {
        case Pump::KeyWait: {
            if (closeRequests > 0) throw ProgramExit{0};
            present(machine);
            SDL_Event event;
            if (SDL_WaitEventTimeout(&event, static_cast<int>(frameInterval.count()))) {
                handleEvent(machine, event);
                processEvents(machine);
            }
            present(machine);
            return;
        }
        case Pump::Delay:
        case Pump::Poll:
        case Pump::ClockRead:
            if (Clock::now() - lastEvents < eventInterval) return;
            processEvents(machine);
            present(machine, true);
            return;
    }
}

void SdlFrontEnd::holdStopScreen(Machine& machine) {
    // A close already asked for the end: the operator has seen enough.
    if (closeRequests > 0) return;
    toneHz.store(0, std::memory_order_relaxed);
    SDL_SetWindowTitle(window, stoppedTitle);
    // Keys typed before the stop do not dismiss it.
    SDL_PumpEvents();
    SDL_FlushEvents(SDL_KEYDOWN, SDL_TEXTINPUT);
    windowDirty = true;
    lastPresent = Clock::time_point{};
    present(machine);
    for (;;) {
        SDL_Event event;
        if (!SDL_WaitEventTimeout(&event, 100)) continue;
        switch (event.type) {
            case SDL_KEYDOWN:
                if (event.key.repeat) break;  // a key still held from before
                return;
            case SDL_QUIT:
                return;
            case SDL_WINDOWEVENT:
                if (event.window.event == SDL_WINDOWEVENT_CLOSE) return;
                windowDirty = true;
                lastPresent = Clock::time_point{};
                present(machine);
                break;
            default:
                break;
        }
    }
}

void SdlFrontEnd::delay(Machine& machine, int ms) {
    if (machine.clock.isVirtual()) {
        FrontEnd::delay(machine, ms);
        return;
    }
    followSpeaker(machine.speaker);
    const auto end = Clock::now() + std::chrono::milliseconds(std::max(ms, 0));
    present(machine, true);
    // Asleep in SDL's event wait until the delay's end, woken only by an event.
    for (auto now = Clock::now(); now < end; now = Clock::now()) {
        // Rounded up: a wait of 0 for the last fraction of a millisecond would spin.
        const auto left = std::chrono::ceil<std::chrono::milliseconds>(end - now).count();
        SDL_Event event;
        if (SDL_WaitEventTimeout(&event, static_cast<int>(left))) {
            handleEvent(machine, event);
            processEvents(machine);
            present(machine, true);
        }
    }
    // Once more at the end: the wait may have been used up by the picture.
    followSpeaker(machine.speaker);
    processEvents(machine);
    present(machine, true);
}

}  // namespace platform::sdl
