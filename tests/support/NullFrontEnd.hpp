#pragma once
// A front-end that shows nothing and feeds nothing, for tests and benchmarks
// that push keys straight into the keyboard.

#include "pc/FrontEnd.hpp"

namespace testsupport {

class NullFrontEnd final : public pc::FrontEnd {
  public:
    void pump(pc::Machine&, pc::Pump) override {}
};

}  // namespace testsupport
