#pragma once
// Forwards to the shared test support; new tests include support/StationTest.hpp.

#include "support/ScriptedKeys.hpp"
#include "support/StationTest.hpp"

namespace testing_shell {

using QueuedKeys = testsupport::ScriptedKeys;
using ShellTest = testsupport::StationTest;

}  // namespace testing_shell
