#pragma once
// The test front-end: keys are scripted beforehand and handed to the program one
// at a time as it looks at the keyboard; a wait for a key with none left ends the
// run with code 124, as a headless script that ran out does. Stop screens the
// program would have kept in view are counted.

#include <cstdint>
#include <deque>
#include <string>
#include <string_view>

#include "base/Cp437.hpp"
#include "pc/Machine.hpp"

namespace testsupport {

class ScriptedKeys final : public pc::FrontEnd {
  public:
    static constexpr int noMoreKeys = 124;

    // Characters as typed, converted to CP437.
    void type(std::string_view utf8) {
        for (char c : base::utf8ToCp437(utf8)) script.push_back(std::string(1, c));
    }
    // An extended key: 0 and its scan code.
    void key(std::uint8_t scanCode) {
        script.push_back(std::string{'\0', static_cast<char>(scanCode)});
    }
    bool allRead() const { return script.empty(); }
    bool f10AtWait = false;

    void pump(pc::Machine& machine, pc::Pump why) override {
        if (why != pc::Pump::KeyWait && why != pc::Pump::Poll) return;
        if (machine.keyboard.empty() && !script.empty()) {
            for (char c : script.front()) machine.keyboard.push(static_cast<std::uint8_t>(c));
            script.pop_front();
        }
        if (why == pc::Pump::KeyWait && machine.keyboard.empty()) {
            // F10 typed only once the program waits, so that no earlier poll takes it.
            if (f10AtWait) {
                f10AtWait = false;
                machine.keyboard.pushExtended(pc::scan::F10);
                return;
            }
            throw pc::ProgramExit{noMoreKeys};
        }
    }
    void holdStopScreen(pc::Machine&) override { ++stopScreensHeld; }

    int stopScreensHeld = 0;

  private:
    std::deque<std::string> script;
};

}  // namespace testsupport
