/*
 * Carries the program's waiting operations to the front-end and its keys back. Polls, key waits
 * and clock reads pump the front-end directly, and delays go through FrontEnd::delay; what it
 * pushes into the keyboard queue comes out through readKey, on which line and number input are
 * built.
 */
#include "pc/Machine.hpp"

#include "base/Numbers.hpp"

namespace pc {

void FrontEnd::delay(Machine& machine, int ms) {
    machine.clock.sleep(ms);
    pump(machine, Pump::Delay);
}

Machine::Machine(Clock& clockRef, FrontEnd& frontEndRef, FileSystem filesIn, Adapter adapter)
    : display(adapter),
      speaker(clockRef),
      files(std::move(filesIn)),
      clock(clockRef),
      frontEnd(frontEndRef) {
    // The display keeps a plain pointer to this machine, which relies on the machine never being
    // copied or moved.
    display.setBellHandler([](void* self) { static_cast<Machine*>(self)->speaker.bell(); }, this);
}

bool Machine::keyPressed() {
    frontEnd.pump(*this, Pump::Poll);
    return !keyboard.empty();
}

std::uint8_t Machine::readKey() {
    while (keyboard.empty()) frontEnd.pump(*this, Pump::KeyWait);
    return keyboard.pop();
}

void Machine::delay(int ms) {
    frontEnd.delay(*this, ms);
}

DateTime Machine::now() {
    // Taken before the pump, so time spent in the front-end is not in the result.
    DateTime t = clock.now();
    frontEnd.pump(*this, Pump::ClockRead);
    return t;
}

std::string Machine::readLine(std::size_t maxLength) {
    std::string text;
    for (;;) {
        std::uint8_t c = readKey();
        if (c == 0) {  // extended keys do nothing in line input
            // Drops the scan code too: Up arrives as 0, 72, and the 72 would otherwise be typed as
            // "H".
            readKey();
            continue;
        }
        if (c == key::Enter) break;
        if (c == key::Backspace) {
            if (!text.empty()) {
                text.pop_back();
                display.write("\b \b");
            }
            continue;
        }
        // A full line drops further characters, while Enter and Backspace, tested above, still
        // work.
        if (c == key::Esc || c < 32 || text.size() >= maxLength) continue;
        text += static_cast<char>(c);
        display.writeChar(c);
    }
    display.writeLn();
    return text;
}

std::optional<double> Machine::readReal() {
    double v = 0;
    if (base::parseReal(readLine(), v)) return v;
    return std::nullopt;
}

}  // namespace pc
