#pragma once
// The display server's connection as a file descriptor the window front-end can
// sleep on: a poll of it costs a fraction of a wake of SDL's event loop, which
// pumps the whole event machinery on every wake. Its own file, so that the X11
// headers' macros stay out of the rest of the front-end.

#include <SDL.h>

namespace frontends::sdl {

// The descriptor the X server's input arrives on; -1 for other video drivers.
int displayConnection(SDL_Window* window);

// Sleeps until input arrives on fd or ms pass (0: a look); true when input, or a
// signal, came.
bool awaitInput(int fd, int ms);

}  // namespace frontends::sdl
