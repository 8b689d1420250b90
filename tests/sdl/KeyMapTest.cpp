/*
 * Checks how SDL input becomes DOS keyboard bytes. Key-down events give the bytes of function,
 * cursor and control keys, and text input gives those of typed characters. A key that also arrives
 * as text must give an empty string on key-down, or it would be entered twice. Without SDL a
 * single skipped test stands in.
 */
#include <gtest/gtest.h>

#ifdef ORBIKON_HAVE_SDL

#include "frontends/sdl/KeyMap.hpp"

namespace {

using frontends::sdl::dosKeysForKeyDown;
using frontends::sdl::dosKeysForText;

struct KeyCase {
    SDL_Keycode sym;
    Uint16 mod;
    std::string dos;
};

class SdlKeyDown : public ::testing::TestWithParam<KeyCase> {};

TEST_P(SdlKeyDown, GivesTheDosBytes) {
    EXPECT_EQ(dosKeysForKeyDown(GetParam().sym, GetParam().mod), GetParam().dos);
}

// An extended key is a zero byte followed by its scan code. The braces keep the zero, where a
// plain C string would end at it.
std::string ext(int scan) {
    return std::string{'\0', static_cast<char>(scan)};
}

INSTANTIATE_TEST_SUITE_P(
    Keys, SdlKeyDown,
    ::testing::Values(KeyCase{SDLK_F1, 0, ext(59)}, KeyCase{SDLK_F5, KMOD_SHIFT, ext(63)},
                      KeyCase{SDLK_F9, 0, ext(67)}, KeyCase{SDLK_F10, 0, ext(68)},
                      KeyCase{SDLK_UP, 0, ext(72)}, KeyCase{SDLK_DOWN, 0, ext(80)},
                      KeyCase{SDLK_PAGEUP, 0, ext(73)}, KeyCase{SDLK_PAGEDOWN, 0, ext(81)},
                      KeyCase{SDLK_KP_8, 0, ext(72)}, KeyCase{SDLK_KP_3, 0, ext(81)},
                      KeyCase{SDLK_ESCAPE, 0, "\x1b"}, KeyCase{SDLK_RETURN, 0, "\r"},
                      KeyCase{SDLK_KP_ENTER, 0, "\r"}, KeyCase{SDLK_BACKSPACE, 0, "\b"},
                      // These arrive as text input instead.
                      KeyCase{SDLK_a, 0, ""}, KeyCase{SDLK_SPACE, 0, ""},
                      KeyCase{SDLK_KP_8, KMOD_NUM, ""}, KeyCase{SDLK_F11, 0, ""},
                      KeyCase{SDLK_LSHIFT, KMOD_SHIFT, ""}));

TEST(SdlText, TypedCharactersBecomeCp437) {
    EXPECT_EQ(dosKeysForText("K"), "K");
    EXPECT_EQ(dosKeysForText(" 0.4-"), " 0.4-");
    // Each letter is two bytes in UTF-8 and one in CP437.
    EXPECT_EQ(dosKeysForText("äöåÄÖÅ"), "\x84\x94\x86\x8E\x99\x8F");
    EXPECT_EQ(dosKeysForText("?"), "?");
    EXPECT_EQ(dosKeysForText("€x"), "x");  // no CP437 code: dropped, not '?'
}

}  // namespace

#else

TEST(SdlFrontEnd, NotBuilt) {
    GTEST_SKIP() << "built without the SDL window";
}

#endif
