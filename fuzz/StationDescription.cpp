// The station description on any text: records, or a clean error naming the
// file. Records it accepts are written back as text that gives the same bytes.
#include "StationDescription.hpp"

#include <cstddef>
#include <cstdint>
#include <string>

#include "ToolError.hpp"

namespace {
// Compares the encoded bytes a data file would hold, not the fields in memory, so doubles that
// differ only beyond Real48 precision count as equal.
template <typename R>
bool sameBytes(const R& a, const R& b) {
    return a.encode() == b.encode();
}
}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    const std::string text(reinterpret_cast<const char*>(data), size);
    tool::StationDescription d;
    try {
        d = tool::readStationDescription(text, "fuzz.toml");
    } catch (const tool::InputError&) {
        // Refusing arbitrary text is a valid outcome. Only InputError is caught, so an exception
        // of another type would escape and count as a failure.
        return 0;
    }
    std::string again;
    // The configuration and the two calibrations are optional and add text only when present; the
    // two lists are always described, even when empty.
    if (d.config) again += tool::describeConfig(*d.config);
    again += tool::describeStations(d.stations);
    again += tool::describeFrequencies(d.frequencies);
    if (d.azCalibration) again += tool::describeAzCalibration(*d.azCalibration);
    if (d.elCalibration) again += tool::describeElCalibration(*d.elCalibration);
    tool::StationDescription e;
    try {
        e = tool::readStationDescription(again, "again.toml");
    } catch (const tool::InputError&) {
        // Here the same exception is a failure, because the text came from the describe functions
        // and the reader must accept it.
        __builtin_trap();
    }
    // Presence is compared first, so the second half dereferences e.config only when both sides
    // hold a value.
    if (d.config.has_value() != e.config.has_value() ||
        (d.config && !sameBytes(*d.config, *e.config)))
        __builtin_trap();
    // The loops below index both lists by the sizes of d, so equal sizes must be settled before
    // them.
    if (d.stations.size() != e.stations.size() || d.frequencies.size() != e.frequencies.size())
        __builtin_trap();
    for (std::size_t i = 0; i < d.stations.size(); ++i)
        if (!sameBytes(d.stations[i], e.stations[i])) __builtin_trap();
    for (std::size_t i = 0; i < d.frequencies.size(); ++i)
        if (!sameBytes(d.frequencies[i], e.frequencies[i])) __builtin_trap();
    if (d.azCalibration && !sameBytes(*d.azCalibration, *e.azCalibration)) __builtin_trap();
    if (d.elCalibration && !sameBytes(*d.elCalibration, *e.elCalibration)) __builtin_trap();
    return 0;
}
