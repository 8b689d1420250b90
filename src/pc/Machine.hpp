#pragma once
// The virtual PC as the tracker sees it: display, keyboard, clock, speaker, files
// and the port bus, with the waiting operations (read a key, delay, line input)
// that hand control to the front-end while they wait.

#include <cstdint>
#include <optional>
#include <string>
#include <utility>

#include "pc/Clock.hpp"
#include "pc/Display.hpp"
#include "pc/Files.hpp"
#include "pc/FrontEnd.hpp"
#include "pc/Keyboard.hpp"
#include "pc/PortBus.hpp"
#include "pc/ProgramExit.hpp"
#include "pc/Speaker.hpp"

namespace pc {

class Machine {
  public:
    Machine(Clock& clock, FrontEnd& frontEnd, FileSystem files = FileSystem{},
            Adapter adapter = Adapter::Vga);
    Machine(const Machine&) = delete;
    Machine& operator=(const Machine&) = delete;

    Display display;
    Keyboard keyboard;
    Speaker speaker;
    FileSystem files;
    PortBus ports;
    Clock& clock;
    FrontEnd& frontEnd;

    // Never waits.
    bool keyPressed();
    // Waits for a key; extended keys come as 0 and then the scan code.
    std::uint8_t readKey();
    void delay(int ms);
    // A delay that a key ends early; returns at once when one is waiting.
    void waitForKey(int ms) {
        if (keyboard.empty()) frontEnd.waitForKey(*this, ms);
    }
    DateTime now();
    // Line input at the cursor: echoes, handles Backspace, ends on Enter (echoing
    // the line end). At most maxLength characters.
    std::string readLine(std::size_t maxLength = 127);
    // A real typed on a line; empty when the text is not a number.
    std::optional<double> readReal();
    void bell() { speaker.bell(); }
    [[noreturn]] void exit(int code) { throw ProgramExit{code}; }
    // Ends the program on its stop screen, with the reason for stderr.
    [[noreturn]] void stop(std::string reason, int code = 0) {
        throw ProgramExit{code, std::move(reason)};
    }
};

}  // namespace pc
