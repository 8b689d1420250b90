// orbikon: command line, front-end choice, and the program's exit code.
#include "shell/Program.hpp"

#ifdef ORBIKON_HAVE_SDL
#include "platform/sdl/SdlFrontEnd.hpp"
#endif

int main(int argc, char** argv) {
#ifdef ORBIKON_HAVE_SDL
    shell::WindowOpener window = [](std::string& error) -> std::unique_ptr<platform::FrontEnd> {
        return platform::sdl::SdlFrontEnd::open(error);
    };
#else
    shell::WindowOpener window;
#endif
    return shell::runProgram(argc, argv, window);
}
