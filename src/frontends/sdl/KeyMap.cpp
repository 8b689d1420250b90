/*
 * Turns SDL key presses and typed text into the bytes queued for the program's keyboard. A key
 * press is looked up in the extended keys, then in the keypad's if Num Lock is off, then among the
 * few control keys; text is converted character by character. The two paths must not overlap,
 * since the front-end queues the results of both. No state is kept between calls.
 */
#include "frontends/sdl/KeyMap.hpp"

#include <array>
#include <utility>

#include "base/Cp437.hpp"
#include "pc/Keyboard.hpp"

namespace frontends::sdl {

namespace {

// The size must match the entries: a larger one leaves a zero pair, which would match
// SDLK_UNKNOWN.
constexpr std::array<std::pair<SDL_Keycode, std::uint8_t>, 18> extendedKeys = {{
    {SDLK_F1, pc::scan::F1},
    {SDLK_F2, pc::scan::F2},
    {SDLK_F3, pc::scan::F3},
    {SDLK_F4, pc::scan::F4},
    {SDLK_F5, pc::scan::F5},
    {SDLK_F6, pc::scan::F6},
    {SDLK_F7, pc::scan::F7},
    {SDLK_F8, pc::scan::F8},
    {SDLK_F9, pc::scan::F9},
    {SDLK_F10, pc::scan::F10},
    {SDLK_UP, pc::scan::Up},
    {SDLK_DOWN, pc::scan::Down},
    {SDLK_LEFT, pc::scan::Left},
    {SDLK_RIGHT, pc::scan::Right},
    {SDLK_PAGEUP, pc::scan::PgUp},
    {SDLK_PAGEDOWN, pc::scan::PgDn},
    {SDLK_HOME, pc::scan::Home},
    {SDLK_END, pc::scan::End},
}};

// The keypad's navigation keys when Num Lock is off (with it on they type digits).
constexpr std::array<std::pair<SDL_Keycode, std::uint8_t>, 8> keypadKeys = {{
    {SDLK_KP_8, pc::scan::Up},
    {SDLK_KP_2, pc::scan::Down},
    {SDLK_KP_4, pc::scan::Left},
    {SDLK_KP_6, pc::scan::Right},
    {SDLK_KP_9, pc::scan::PgUp},
    {SDLK_KP_3, pc::scan::PgDn},
    {SDLK_KP_7, pc::scan::Home},
    {SDLK_KP_1, pc::scan::End},
}};

std::string extended(std::uint8_t scanCode) {
    // The braces build the string from two characters, so the leading zero byte counts as content,
    // not as a terminator.
    return std::string{'\0', static_cast<char>(scanCode)};
}

}  // namespace

std::string dosKeysForKeyDown(SDL_Keycode sym, Uint16 mod) {
    for (auto [k, code] : extendedKeys)
        if (k == sym) return extended(code);
    // With Num Lock on, a keypad digit falls through to the empty result and arrives as text.
    if (!(mod & KMOD_NUM))
        for (auto [k, code] : keypadKeys)
            if (k == sym) return extended(code);
    switch (sym) {
        case SDLK_ESCAPE:
            return std::string(1, static_cast<char>(pc::key::Esc));
        case SDLK_RETURN:
        case SDLK_KP_ENTER:
            return std::string(1, static_cast<char>(pc::key::Enter));
        case SDLK_BACKSPACE:
            return std::string(1, static_cast<char>(pc::key::Backspace));
        case SDLK_TAB:
            return std::string(1, '\t');
        default:
            return {};
    }
}

std::string dosKeysForText(std::string_view utf8) {
    std::string out;
    for (std::size_t i = 0; i < utf8.size();) {
        char32_t c = base::decodeUtf8(utf8, i);
        // Control characters are skipped here, as Enter, Tab, Esc and Backspace come from the key
        // press.
        if (c < 32 || c == 127) continue;
        std::uint8_t b = base::unicodeToCp437(c);
        // A '?' stands for no equivalent unless it was typed: the euro sign is dropped, a real
        // question mark kept.
        if (b == '?' && c != U'?') continue;
        out += static_cast<char>(b);
    }
    return out;
}

}  // namespace frontends::sdl
