#include "frontends/sdl/DisplayConnection.hpp"

#include <SDL_syswm.h>
#include <poll.h>

namespace frontends::sdl {

int displayConnection(SDL_Window* window) {
#if defined(SDL_VIDEO_DRIVER_X11)
    SDL_SysWMinfo info;
    SDL_VERSION(&info.version);
    if (SDL_GetWindowWMInfo(window, &info) == SDL_TRUE && info.subsystem == SDL_SYSWM_X11)
        return ConnectionNumber(info.info.x11.display);
#else
    (void)window;
#endif
    return -1;
}

bool awaitInput(int fd, int ms) {
    pollfd p{fd, POLLIN, 0};
    // An interrupted wait counts as input: SDL turns a signal into a quit event.
    return poll(&p, 1, ms) != 0;
}

}  // namespace frontends::sdl
