// One record decoder (chosen at build time by ORBIKON_FUZZ_RECORD) on any bytes:
// no fault, and the record it gives encodes to bytes that decode to the same
// record.
#include <array>
#include <cstddef>
#include <cstdint>
#include <span>
#include <type_traits>

#include "datafiles/AzCalibrationRecord.hpp"
#include "datafiles/ElCalibrationRecord.hpp"
#include "datafiles/ElementRecord.hpp"
#include "datafiles/FrequencyRecord.hpp"
#include "datafiles/LocSatsRecord.hpp"
#include "datafiles/MapRecord.hpp"
#include "datafiles/ModeScheduleRecord.hpp"
#include "datafiles/PairRecord.hpp"
#include "datafiles/StationRecord.hpp"
#include "datafiles/TrackerConfig.hpp"

namespace {

using Record = datafiles::ORBIKON_FUZZ_RECORD;

// The counts the mode display loops over come from the file.
template <typename R>
void useCounts(const R& r) {
    if constexpr (std::is_same_v<R, datafiles::ModeScheduleRecord>) {
        if (r.usablePhaseCount() > datafiles::ModeScheduleRecord::phaseSlots ||
            r.usableTimeCount() > datafiles::ModeScheduleRecord::timeSlots)
            __builtin_trap();
    }
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    std::array<std::uint8_t, Record::size> bytes{};
    for (std::size_t i = 0; i < size && i < bytes.size(); ++i) bytes[i] = data[i];
    const Record r = Record::decode(bytes);
    useCounts(r);
    const auto once = r.encode();
    const auto twice = Record::decode(once).encode();
    if (once != twice) __builtin_trap();
    return 0;
}
