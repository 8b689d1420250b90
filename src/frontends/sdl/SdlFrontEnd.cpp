#include "frontends/sdl/SdlFrontEnd.hpp"

#include <algorithm>
#include <cctype>
#include <cstdio>
#include <filesystem>
#include <string_view>

#include "frontends/sdl/DisplayConnection.hpp"
#include "frontends/sdl/KeyMap.hpp"
#include "pc/Machine.hpp"

namespace frontends::sdl {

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
// For a while after input from the display server, SDL's event pump runs this
// often even with nothing more on the connection: an input method answers a key
// over D-Bus, which the wait does not watch. Otherwise the pump runs when input
// comes or the program itself wakes (a tracking pass: every second), which also
// keeps the screen saver off (SDL asks for that at most every 30 s).
constexpr auto housekeepingInterval = std::chrono::milliseconds(50);
constexpr auto inputMethodSpan = std::chrono::seconds(1);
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
    if (!fe->openOutput(error)) return nullptr;
    fe->connection = displayConnection(fe->window);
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
// A renderer drawing with OpenGL that Mesa (or another) rasterises on the CPU:
// under Xvfb, or in a virtual machine without a GPU.
bool softwareGl(SDL_Renderer* renderer) {
    SDL_RendererInfo info{};
    if (SDL_GetRendererInfo(renderer, &info) != 0 ||
        std::string_view(info.name).find("opengl") != 0)
        return false;
    // The renderer's context is current once it is made.
    using GetString = const unsigned char* (*)(unsigned);
    auto getString = reinterpret_cast<GetString>(SDL_GL_GetProcAddress("glGetString"));
    constexpr unsigned glRenderer = 0x1F01;
    const unsigned char* name =
        getString && SDL_GL_GetCurrentContext() ? getString(glRenderer) : nullptr;
    if (!name) return false;
    std::string lower(reinterpret_cast<const char*>(name));
    for (char& c : lower) c = static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
    for (std::string_view soft : {"llvmpipe", "softpipe", "swrast", "software"})
        if (lower.find(soft) != std::string::npos) return true;
    return false;
}
}  // namespace

// The accelerated renderer, unless its OpenGL is drawn on the CPU: there each
// frame costs that rasteriser's whole pipeline for a texture copy, and the
// window's own surface, sent by the rows that changed, is far cheaper.
// ORBIKON_WINDOW_OUTPUT=renderer|surface overrides the choice.
bool SdlFrontEnd::openOutput(std::string& error) {
    const char* setting = SDL_getenv("ORBIKON_WINDOW_OUTPUT");
    std::string_view wanted = setting ? setting : "";
    if (!wanted.empty() && wanted != "auto" && wanted != "renderer" && wanted != "surface") {
        std::fprintf(stderr,
                     "orbikon: ORBIKON_WINDOW_OUTPUT=%s is not auto, renderer or surface; "
                     "choosing automatically\n",
                     setting);
        wanted = "auto";
    }
    auto openSurface = [&] {
        // Without this SDL puts the surface into an accelerated texture itself.
        SDL_SetHint(SDL_HINT_FRAMEBUFFER_ACCELERATION, "0");
        return SDL_GetWindowSurface(window) != nullptr;
    };
    if (wanted == "surface") {
        if (openSurface()) return true;
        error = std::string("no window surface: ") + SDL_GetError();
        return false;
    }
    renderer = SDL_CreateRenderer(window, -1, SDL_RENDERER_ACCELERATED);
    const bool rasterised = renderer && softwareGl(renderer);
    if (renderer && (wanted == "renderer" || !rasterised)) return true;
    if (wanted != "renderer") {
        if (renderer) SDL_DestroyRenderer(renderer);
        renderer = nullptr;
        if (openSurface()) return true;
        // A display server without window surfaces: the rasteriser after all.
        if (rasterised) renderer = SDL_CreateRenderer(window, -1, SDL_RENDERER_ACCELERATED);
    }
    if (!renderer) renderer = SDL_CreateRenderer(window, -1, SDL_RENDERER_SOFTWARE);
    if (renderer) return true;
    error = SDL_GetError();
    return false;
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

bool SdlFrontEnd::openAudioDevice() {
    SDL_AudioSpec want{};
    want.freq = 44100;
    want.format = AUDIO_S16SYS;
    want.channels = 1;
    want.samples = 512;
    want.callback = &SdlFrontEnd::audioCallback;
    want.userdata = this;
    SDL_AudioSpec have{};
    audio = SDL_OpenAudioDevice(nullptr, 0, &want, &have, SDL_AUDIO_ALLOW_FREQUENCY_CHANGE);
    if (audio == 0) return false;
    sampleRate = have.freq;
    SDL_PauseAudioDevice(audio, 0);
    return true;
}

void SdlFrontEnd::openAudio() {
    // Sound is welcome but not required.
    auto tryDriver = [&](const char* driver) {
        if (SDL_AudioInit(driver) != 0) return false;
        if (openAudioDevice()) return true;
        SDL_AudioQuit();
        return false;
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
    soundOn = audio != 0;
    soundUntil = Clock::now();
    if (!soundOn) std::fputs("orbikon: no sound device found; sound is off\n", stderr);
}

SdlFrontEnd::~SdlFrontEnd() {
    if (audio != 0) SDL_CloseAudioDevice(audio);
    if (soundOn) SDL_AudioQuit();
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
        fe.bellSamplesLeft = static_cast<long>(fe.sampleRate) * pc::Speaker::bellMs / 1000;
    }
    for (int i = 0; i < count; ++i) {
        int hz = fe.bellSamplesLeft > 0 ? pc::Speaker::bellHz
                                        : fe.toneHz.load(std::memory_order_relaxed);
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

void SdlFrontEnd::followSpeaker(const pc::Speaker& speaker) {
    const int hz = speaker.currentHz();
    const std::uint64_t bellCount = speaker.bellCount();
    const auto now = Clock::now();
    if (hz > 0) soundUntil = now;
    if (bellCount != bells.load(std::memory_order_relaxed))
        soundUntil = std::max(soundUntil, now + std::chrono::milliseconds(pc::Speaker::bellMs));
    toneHz.store(hz, std::memory_order_relaxed);
    bells.store(bellCount, std::memory_order_relaxed);
    if (!soundOn) return;
    const bool wanted = now <= soundUntil + soundHold;
    if (wanted && audio == 0) {
        // The callback plays a bell rung while the device was let go.
        if (!openAudioDevice()) {
            soundOn = false;
            std::fputs("orbikon: the sound device did not open again; sound is off\n", stderr);
        }
    } else if (!wanted && audio != 0) {
        SDL_CloseAudioDevice(audio);
        audio = 0;
    }
}

void SdlFrontEnd::requestClose(pc::Machine& machine) {
    // The first close asks the program to end as F10 does; a second one, or the
    // program waiting for another key after it, ends the run.
    if (++closeRequests > 1) throw pc::ProgramExit{0};
    machine.keyboard.pushExtended(pc::scan::F10);
}

void SdlFrontEnd::handleEvent(pc::Machine& machine, const SDL_Event& event) {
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

void SdlFrontEnd::processEvents(pc::Machine& machine) {
    lastEvents = Clock::now();
    inputWaiting = false;
    SDL_Event event;
    while (SDL_PollEvent(&event)) handleEvent(machine, event);
}

void SdlFrontEnd::present(pc::Machine& machine, bool running) {
    const pc::Display& display = machine.display;
    if (shownAny && display.changes() == shownChanges && !windowDirty) return;
    const auto now = Clock::now();
    if (now - lastPresent < presentInterval(running)) return;  // shown on a later pump
    // A tracking pass rewrites the panel with the same text most of the time: only
    // the character rows whose pixels changed are converted and sent, and a
    // picture with none is not shown again.
    const bool graphics = display.graphicsOpen();
    if (!graphics || !shownGraphics) shownPicture.forget();
    const int width = display.width();
    const int height = display.height();
    const bool whole = !graphics || windowDirty || shownPicture.shown().empty() ||
                       width != frameWidth || height != frameHeight;
    bands.clear();
    if (graphics) {
        if (!shownPicture.update(display, changedCells) && !whole) {
            // A look, as a frame is: the next one comes after the same interval.
            shownChanges = display.changes();
            lastPresent = now;
            return;
        }
        const int h = display.cellHeight();
        for (int r = 0; r < display.textRows(); ++r) {
            const auto cells = changedCells.begin() + r * pc::Display::columns;
            if (std::find(cells, cells + pc::Display::columns, true) ==
                cells + pc::Display::columns)
                continue;
            if (!bands.empty() && bands.back().last == r * h)
                bands.back().last += h;
            else
                bands.push_back({r * h, (r + 1) * h});
        }
    }
    if (whole) {
        // Text mode's picture is 640x400 whatever the graphics size.
        display.render(frame, frameWidth, frameHeight);
        bands.assign(1, {0, frameHeight});
    } else {
        const auto& px = display.framebuffer();
        std::array<std::uint32_t, 16> rgb{};
        for (int i = 0; i < 16; ++i) rgb[static_cast<std::size_t>(i)] = display.paletteRgb(i);
        for (const Band& b : bands)
            for (auto i = static_cast<std::size_t>(b.first * width);
                 i < static_cast<std::size_t>(b.last * width); ++i)
                frame[i] = rgb[px[i] & 15];
    }
    if (renderer)
        showOnRenderer(bands);
    else
        showOnSurface(bands, whole);

    shownChanges = display.changes();
    shownGraphics = graphics;
    shownAny = true;
    windowDirty = false;
    lastPresent = now;
    // Xlib reads the server's events with its replies to the picture; queued in
    // the process, they are past what a look at the connection sees.
    inputWaiting = true;
}

SdlFrontEnd::Clock::duration SdlFrontEnd::presentInterval(bool running) const {
    return running && !windowDirty ? std::max<Clock::duration>(frameInterval, runningFrameInterval)
                                   : Clock::duration(frameInterval);
}

SDL_Rect SdlFrontEnd::placement(int outWidth, int outHeight) const {
    const int tall = frameHeight <= 240 ? 2 : 1;
    const int scale =
        std::max(1, std::min(outWidth / frameWidth, outHeight / (frameHeight * tall)));
    return SDL_Rect{(outWidth - frameWidth * scale) / 2,
                    (outHeight - frameHeight * tall * scale) / 2, frameWidth * scale,
                    frameHeight * tall * scale};
}

void SdlFrontEnd::showOnRenderer(std::vector<Band> rows) {
    int texW = 0;
    int texH = 0;
    if (texture) SDL_QueryTexture(texture, nullptr, nullptr, &texW, &texH);
    if (!texture || texW != frameWidth || texH != frameHeight) {
        if (texture) SDL_DestroyTexture(texture);
        texture = SDL_CreateTexture(renderer, SDL_PIXELFORMAT_RGB888, SDL_TEXTUREACCESS_STREAMING,
                                    frameWidth, frameHeight);
        if (!texture) return;
        rows.assign(1, {0, frameHeight});
    }
    const int pitch = frameWidth * static_cast<int>(sizeof(std::uint32_t));
    for (const Band& b : rows) {
        const SDL_Rect band{0, b.first, frameWidth, b.last - b.first};
        SDL_UpdateTexture(texture, &band, &frame[static_cast<std::size_t>(b.first * frameWidth)],
                          pitch);
    }
    int outWidth = 0;
    int outHeight = 0;
    SDL_GetRendererOutputSize(renderer, &outWidth, &outHeight);
    const SDL_Rect dest = placement(outWidth, outHeight);
    SDL_SetRenderDrawColor(renderer, 0, 0, 0, 255);
    SDL_RenderClear(renderer);
    SDL_RenderCopy(renderer, texture, nullptr, &dest);
    SDL_RenderPresent(renderer);
}

void SdlFrontEnd::showOnSurface(std::vector<Band> rows, bool whole) {
    // A resize replaces the surface; SDL makes the new one here.
    SDL_Surface* out = SDL_GetWindowSurface(window);
    if (!out) return;
    if (out != shownSurface || out->w != shownSurfaceWidth || out->h != shownSurfaceHeight) {
        whole = true;
        rows.assign(1, {0, frameHeight});
        shownSurface = out;
        shownSurfaceWidth = out->w;
        shownSurfaceHeight = out->h;
    }
    SDL_Surface* picture = SDL_CreateRGBSurfaceWithFormatFrom(
        frame.data(), frameWidth, frameHeight, 32,
        frameWidth * static_cast<int>(sizeof(std::uint32_t)), SDL_PIXELFORMAT_RGB888);
    if (!picture) return;
    const SDL_Rect dest = placement(out->w, out->h);
    const int scale = dest.w / frameWidth;
    const int tall = dest.h / (frameHeight * scale);
    if (whole) SDL_FillRect(out, nullptr, SDL_MapRGB(out->format, 0, 0, 0));
    rects.clear();
    for (const Band& b : rows) {
        SDL_Rect from{0, b.first, frameWidth, b.last - b.first};
        SDL_Rect to{dest.x, dest.y + b.first * tall * scale, dest.w, from.h * tall * scale};
        // Nearest-pixel copies at a whole scale: every pixel a square of its own.
        SDL_BlitScaled(picture, &from, out, &to);
        rects.push_back(to);
    }
    SDL_FreeSurface(picture);
    if (whole)
        SDL_UpdateWindowSurface(window);
    else
        SDL_UpdateWindowSurfaceRects(window, rects.data(), static_cast<int>(rects.size()));
}

std::vector<std::uint32_t> SdlFrontEnd::surfacePixels(int& width, int& height) const {
    width = height = 0;
    std::vector<std::uint32_t> pixels;
    SDL_Surface* out = renderer ? nullptr : SDL_GetWindowSurface(window);
    if (!out) return pixels;
    width = out->w;
    height = out->h;
    pixels.resize(static_cast<std::size_t>(width * height));
    SDL_ConvertPixels(width, height, out->format->format, out->pixels, out->pitch,
                      SDL_PIXELFORMAT_RGB888, pixels.data(),
                      width * static_cast<int>(sizeof(std::uint32_t)));
    for (auto& p : pixels) p &= 0xFFFFFF;
    return pixels;
}

void SdlFrontEnd::pump(pc::Machine& machine, pc::Pump why) {
    followSpeaker(machine.speaker);
    switch (why) {
        case pc::Pump::KeyWait: {
            if (closeRequests > 0) throw pc::ProgramExit{0};
            present(machine);
            SDL_Event event;
            if (SDL_WaitEventTimeout(&event, static_cast<int>(frameInterval.count()))) {
                handleEvent(machine, event);
                processEvents(machine);
            }
            present(machine);
            return;
        }
        case pc::Pump::Delay:
        case pc::Pump::Poll:
        case pc::Pump::ClockRead: {
            const auto now = Clock::now();
            if (now - lastLook < eventInterval) return;
            lastLook = now;
            // Without a connection to look at, SDL's own queue is the place to look.
            if (connection < 0 || awaitInput(connection, 0)) inputArrived();
            lookAtWindow(machine);
            return;
        }
    }
}

void SdlFrontEnd::lookAtWindow(pc::Machine& machine) {
    if (inputWaiting || Clock::now() - lastEvents >= housekeepingInterval) processEvents(machine);
    present(machine, true);
}

bool SdlFrontEnd::waitForInput(pc::Machine& machine, int ms) {
    if (connection >= 0) return awaitInput(connection, ms);
    SDL_Event event;
    if (!SDL_WaitEventTimeout(&event, ms)) return false;
    handleEvent(machine, event);
    return true;
}

void SdlFrontEnd::inputArrived() {
    inputWaiting = true;
    lastInput = Clock::now();
}

void SdlFrontEnd::holdStopScreen(pc::Machine& machine) {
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

void SdlFrontEnd::delay(pc::Machine& machine, int ms) {
    wait(machine, ms, false);
}

void SdlFrontEnd::waitForKey(pc::Machine& machine, int ms) {
    wait(machine, ms, true);
}

void SdlFrontEnd::wait(pc::Machine& machine, int ms, bool endedByKey) {
    if (machine.clock.isVirtual()) {
        pc::FrontEnd::delay(machine, ms);
        return;
    }
    followSpeaker(machine.speaker);
    const auto end = Clock::now() + std::chrono::milliseconds(std::max(ms, 0));
    // Asleep until the delay's end, woken only by input from the display server
    // (or SDL's event wait where there is no connection to sleep on), for a
    // picture held back by the frame interval, and for the housekeeping pump
    // shortly after input.
    for (;;) {
        lookAtWindow(machine);
        const auto now = Clock::now();
        if (now >= end || (endedByKey && !machine.keyboard.empty())) break;
        auto until = end;
        if (now - lastInput < inputMethodSpan)
            until = std::min(until, lastEvents + housekeepingInterval);
        if (windowDirty || machine.display.changes() != shownChanges)
            until = std::min(until, lastPresent + presentInterval(true));
        // Rounded up: a wait of 0 for the last fraction of a millisecond would spin.
        const auto wait = std::chrono::ceil<std::chrono::milliseconds>(until - now).count();
        if (waitForInput(machine, static_cast<int>(std::max<decltype(wait)>(wait, 0))))
            inputArrived();
    }
    followSpeaker(machine.speaker);
}

}  // namespace frontends::sdl
