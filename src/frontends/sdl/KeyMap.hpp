#pragma once
// Translation of SDL keyboard events into DOS key bytes, kept apart from the
// window so that it can be tested without one. SdlFrontEnd calls it.

#include <SDL.h>

#include <string>
#include <string_view>

namespace frontends::sdl {

// The DOS bytes of a pressed key that gives no text: extended keys as 0 and the
// scan code (F1-F10, arrows, PgUp/PgDn, Home/End; the keypad's with Num Lock off),
// Esc, Enter and Backspace as their codes. Empty for keys that arrive as text.
std::string dosKeysForKeyDown(SDL_Keycode sym, Uint16 mod);

// The CP437 bytes of typed text (UTF-8 from SDL text input); characters CP437
// lacks are dropped.
std::string dosKeysForText(std::string_view utf8);

}  // namespace frontends::sdl
