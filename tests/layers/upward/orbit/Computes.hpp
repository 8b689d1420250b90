#pragma once
// A computing room that reaches up into the program, and one include it may make.

#include "base/Numbers.hpp"
#include "shell/Tracker.hpp"
