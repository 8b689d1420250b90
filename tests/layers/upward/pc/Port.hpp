#pragma once
// The virtual PC choosing one of the devices that sit on its ports.

#include "devices/linux/TtySerial.hpp"
