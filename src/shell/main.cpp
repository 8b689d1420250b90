// orbikon: command line, front-end choice, and the program's exit code.
#include <cstdio>
#include <exception>

#include "shell/Program.hpp"

#ifdef ORBIKON_HAVE_SDL
#include "frontends/sdl/SdlFrontEnd.hpp"
#endif
#ifdef ORBIKON_HAVE_TERMINAL
#include "frontends/terminal/TerminalFrontEnd.hpp"
#endif

int main(int argc, char** argv) {
#ifdef ORBIKON_HAVE_SDL
    shell::WindowOpener window = [](std::string& error) -> std::unique_ptr<pc::FrontEnd> {
        return frontends::sdl::SdlFrontEnd::open(error);
    };
#else
    shell::WindowOpener window;
#endif
#ifdef ORBIKON_HAVE_TERMINAL
    shell::TerminalOpener terminal = [](const std::string& graphics, bool tonesAsBell,
                                        std::string& error) -> std::unique_ptr<pc::FrontEnd> {
        frontends::terminal::TerminalSettings settings;
        settings.protocol = frontends::terminal::protocolNamed(graphics);
        settings.tonesAsBell = tonesAsBell;
        return frontends::terminal::TerminalFrontEnd::open(settings, error);
    };
#else
    shell::TerminalOpener terminal;
#endif
    // Whatever escapes (memory exhausted, a fault of our own) ends with one line
    // and a failure code, never with an abort.
    try {
        return shell::runProgram(argc, argv, window, terminal);
    } catch (const std::exception& e) {
        std::fprintf(stderr, "orbikon: unexpected error: %s\n", e.what());
    } catch (...) {
        std::fputs("orbikon: unexpected error\n", stderr);
    }
    return 1;
}
