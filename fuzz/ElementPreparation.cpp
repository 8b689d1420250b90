// One raw element record through the preparation, and when it is taken, a day
// of propagation and look angles from a station the input chooses: every figure
// the screen, the map, the rotators and the tuning read stays a finite number.
#include <cmath>
#include <cstddef>
#include <cstdint>

#include "PassTableInput.hpp"
#include "orbit/Calendar.hpp"

namespace {
void mustBeFinite(double v) {
    if (!std::isfinite(v)) __builtin_trap();
}
}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    const auto record = fuzzinput::elementRecord(data, size);

    (void)orbit::epochDate(record.epochYear, record.epochDay);
    (void)orbit::dayNumberToDate(record.epochDay);
    (void)orbit::formatHHMM(record.meanMotion);

    orbit::PassTable table;
    if (fuzzinput::setUpPassTable(table, record, data, size) != orbit::PassTableStatus::Ready)
        return 0;
    orbit::Satellite& s = table.satellite;
    for (int step = 0; step < 96; ++step) {
        table.time.currentTime = table.startTime + step / 96.0;
        s.propagate(table.time);
        s.subSatellitePoint();
        s.lookAngles();
        mustBeFinite(s.look.slantRange);
        mustBeFinite(s.look.elevationExact);
        mustBeFinite(s.look.azimuth);
        mustBeFinite(s.orbit.subLat);
        mustBeFinite(s.orbit.subLon);
        mustBeFinite(s.orbit.height);
        (void)orbit::dayNumberToDate(table.time.currentTime);
    }
    return 0;
}
