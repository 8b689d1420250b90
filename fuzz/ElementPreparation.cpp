// One raw element record through the preparation, and when it is taken, a day
// of propagation and look angles from a station the input chooses: every figure
// the screen, the map, the rotators and the tuning read stays a finite number.
#include <array>
#include <cmath>
#include <cstddef>
#include <cstdint>

#include "datafiles/ElementRecord.hpp"
#include "datafiles/StationFile.hpp"
#include "orbit/Calendar.hpp"
#include "orbit/PassTable.hpp"
#include "platform/Clock.hpp"

namespace {
void mustBeFinite(double v) {
    if (!std::isfinite(v)) __builtin_trap();
}
}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    std::array<std::uint8_t, datafiles::ElementRecord::size> bytes{};
    for (std::size_t i = 0; i < size && i < bytes.size(); ++i) bytes[i] = data[i];
    const auto record = datafiles::ElementRecord::decode(bytes);
    const std::size_t extra = datafiles::ElementRecord::size;
    auto at = [&](std::size_t k) { return extra + k < size ? data[extra + k] : std::uint8_t{0}; };

    (void)orbit::epochDate(record.epochYear, record.epochDay);
    (void)orbit::dayNumberToDate(record.epochDay);
    (void)orbit::formatHHMM(record.meanMotion);

    datafiles::Station station;
    station.setLocation("", at(0) / 255.0 * 180 - 90, at(1) / 255.0 * 360 - 180, at(2) * 10.0);
    platform::DateTime start;
    start.year = 2018;
    start.month = 1 + at(3) % 12;
    start.day = 1 + at(4) % 28;
    start.hour = at(5) % 24;
    orbit::PassTable table;
    if (table.setUp(record, station, start) != orbit::PassTableStatus::Ready) return 0;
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
