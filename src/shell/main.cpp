// orbikon: command line, front-end choice, and the program's exit code.
#include "shell/Program.hpp"

#ifdef ORBIKON_HAVE_SDL
#include "platform/sdl/SdlFrontEnd.hpp"
#endif
#ifdef ORBIKON_HAVE_TERMINAL
#include "platform/terminal/TerminalFrontEnd.hpp"
#endif

int main(int argc, char** argv) {
#ifdef ORBIKON_HAVE_SDL
    shell::WindowOpener window = [](std::string& error) -> std::unique_ptr<platform::FrontEnd> {
        return platform::sdl::SdlFrontEnd::open(error);
    };
#else
    shell::WindowOpener window;
#endif
#ifdef ORBIKON_HAVE_TERMINAL
    shell::TerminalOpener terminal = [](const std::string& graphics, bool tonesAsBell,
                                        std::string& error) -> std::unique_ptr<platform::FrontEnd> {
        platform::terminal::TerminalSettings settings;
        settings.protocol = platform::terminal::protocolNamed(graphics);
        settings.tonesAsBell = tonesAsBell;
        return platform::terminal::TerminalFrontEnd::open(settings, error);
    };
#else
    shell::TerminalOpener terminal;
#endif
    return shell::runProgram(argc, argv, window, terminal);
}
