#pragma once
// The program's start-up: parameters, help screens, configuration and data-file
// checks, the information screen, the graphics check, the banner, the test-mode
// question and the tracking state the satellite choice starts from. The tracker
// runs it first; these are its decisions apart from the screens.

#include <optional>
#include <string_view>

#include "datafiles/TrackerConfig.hpp"
#include "texts/Catalogue.hpp"

namespace shell {

// Row 13 of the information screen: which supervision and locks are on.
struct SupervisionLine {
    int column = 0;
    std::string_view text;  // CP437
};
std::optional<SupervisionLine> supervisionSummary(const datafiles::LoadedConfig& config,
                                                  const texts::Catalogue& text = {});

// The test step typed at the test question: |value| rounded, at most 59; the flag
// tells whether the limit message is due.
struct TestStepAnswer {
    int testStep = 0;
    bool limited = false;
};
TestStepAnswer testStepFromAnswer(double typed);

}  // namespace shell
