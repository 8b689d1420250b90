/*
 * Turns key presses and typed text into the bytes a DOS program reads from its keyboard. A key
 * press is looked up first among the extended keys, then among the keypad keys, then among the few
 * keys with a plain code, and anything else gives an empty string. Text is handled apart, and the
 * two functions divide the keys between them so that one press is not queued twice.
 */
#include "platform/sdl/KeyMap.hpp"

#include <array>
#include <utility>

#include "platform/Cp437.hpp"
#include "platform/Keyboard.hpp"

namespace platform::sdl {

namespace {

constexpr std::array<std::pair<SDL_Keycode, std::uint8_t>, 18> extendedKeys = {{
    {SDLK_F1, scan::F1},
    {SDLK_F2, scan::F2},
    {SDLK_F3, scan::F3},
    {SDLK_F4, scan::F4},
    {SDLK_F5, scan::F5},
    {SDLK_F6, scan::F6},
    {SDLK_F7, scan::F7},
    {SDLK_F8, scan::F8},
    {SDLK_F9, scan::F9},
    {SDLK_F10, scan::F10},
    {SDLK_UP, scan::Up},
    {SDLK_DOWN, scan::Down},
    {SDLK_LEFT, scan::Left},
    {SDLK_RIGHT, scan::Right},
    {SDLK_PAGEUP, scan::PgUp},
    {SDLK_PAGEDOWN, scan::PgDn},
    {SDLK_HOME, scan::Home},
    {SDLK_END, scan::End},
}};

// The keypad's navigation keys when Num Lock is off (with it on they type digits).
constexpr std::array<std::pair<SDL_Keycode, std::uint8_t>, 8> keypadKeys = {{
    {SDLK_KP_8, scan::Up},
    {SDLK_KP_2, scan::Down},
    {SDLK_KP_4, scan::Left},
    {SDLK_KP_6, scan::Right},
    {SDLK_KP_9, scan::PgUp},
    {SDLK_KP_3, scan::PgDn},
    {SDLK_KP_7, scan::Home},
    {SDLK_KP_1, scan::End},
}};

std::string extended(std::uint8_t scanCode) {
    // Built from a list of characters: a string made from a C string would end at the leading 0.
    return std::string{'\0', static_cast<char>(scanCode)};
}

}  // namespace

std::string dosKeysForKeyDown(SDL_Keycode sym, Uint16 mod) {
    for (auto [k, code] : extendedKeys)
        if (k == sym) return extended(code);
    if (!(mod & KMOD_NUM))
        for (auto [k, code] : keypadKeys)
            if (k == sym) return extended(code);
    switch (sym) {
        case SDLK_ESCAPE:
            return std::string(1, static_cast<char>(key::Esc));
        case SDLK_RETURN:
        case SDLK_KP_ENTER:
            return std::string(1, static_cast<char>(key::Enter));
        case SDLK_BACKSPACE:
            return std::string(1, static_cast<char>(key::Backspace));
        case SDLK_TAB:
            return std::string(1, '\t');
        default:
            return {};
    }
}

std::string dosKeysForText(std::string_view utf8) {
    std::string out;
    for (std::size_t i = 0; i < utf8.size();) {
        char32_t c = decodeUtf8(utf8, i);
        // Enter, Tab, Esc and Backspace come through dosKeysForKeyDown; control characters let in
        // here would repeat them.
        if (c < 32 || c == 127) continue;
        std::uint8_t b = unicodeToCp437(c);
        // A '?' that was not typed marks a character without a CP437 byte, so "a€?" gives "a?".
        if (b == '?' && c != U'?') continue;
        out += static_cast<char>(b);
    }
    return out;
}

}  // namespace platform::sdl
