// The process with a window front-end: a stop screen stays in view with its
// reason on stderr; an orderly end does not wait.

#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <filesystem>
#include <memory>
#include <string>
#include <vector>

#include "pc/Machine.hpp"
#include "shell/Program.hpp"
#include "support/StationDir.hpp"

namespace {

using ::testing::HasSubstr;

// Stands in for the window: counts the stop screens it was asked to keep, and
// ends a wait for a key that no one will press.
class CountingWindow final : public pc::FrontEnd {
  public:
    explicit CountingWindow(int& heldCount) : held(heldCount) {}
    void pump(pc::Machine&, pc::Pump why) override {
        if (why == pc::Pump::KeyWait) throw pc::ProgramExit{124};
    }
    void holdStopScreen(pc::Machine& machine) override {
        ++held;
        EXPECT_FALSE(machine.display.blank());
    }

  private:
    int& held;
};

class ProgramWindow : public ::testing::Test {
  protected:
    int run(std::vector<std::string> words) {
        words.insert(words.begin(), {"orbikon", "--dir", dir.path().string()});
        std::vector<char*> argv;
        for (auto& w : words) argv.push_back(w.data());
        shell::WindowOpener window = [this](std::string&) -> std::unique_ptr<pc::FrontEnd> {
            return std::make_unique<CountingWindow>(held);
        };
        ::testing::internal::CaptureStderr();
        const int code = shell::runProgram(static_cast<int>(argv.size()), argv.data(), window);
        err = ::testing::internal::GetCapturedStderr();
        return code;
    }
    testsupport::StationDir dir;
    int held = 0;
    std::string err;
};

TEST_F(ProgramWindow, MissingFileScreenIsHeldWithItsReason) {
    EXPECT_EQ(run({}), 0);
    EXPECT_EQ(held, 1);
    EXPECT_THAT(err, HasSubstr("orbikon: TRCFG.DTA is missing"));
}

TEST_F(ProgramWindow, EndWithoutAStopIsNotHeld) {
    EXPECT_EQ(run({"?"}), 124);  // the help screen waits for a key
    EXPECT_EQ(held, 0);
    EXPECT_EQ(err, "");
}

}  // namespace
