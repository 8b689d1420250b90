/*
 * Converts the 789-byte mode schedule record to its struct and back, each field at a fixed byte
 * offset. decode and encode mirror each other, so an offset changed in one has to change in the
 * other. Both copy the stored counts as they are; only usablePhaseCount and usableTimeCount cut
 * them to the tables, so loops over the slots should take their limit from those.
 */
#include "datafiles/ModeScheduleRecord.hpp"

#include <algorithm>

#include "datafiles/Real48.hpp"

namespace datafiles {

namespace {
// The sign is tested before the cast, since -1 as std::size_t would be huge and min would then
// return every slot. With 30 slots, -1 gives 0 and 40 gives 30.
std::size_t usable(std::int16_t count, std::size_t slots) {
    return count < 0 ? 0 : std::min(static_cast<std::size_t>(count), slots);
}
}  // namespace

std::size_t ModeScheduleRecord::usablePhaseCount() const {
    return usable(phaseCount, phaseSlots);
}
std::size_t ModeScheduleRecord::usableTimeCount() const {
    return usable(timeCount, timeSlots);
}

ModeScheduleRecord ModeScheduleRecord::decode(std::span<const std::uint8_t, size> b) {
    ModeScheduleRecord r;
    r.recordNumber = readInt16(b, 0);
    r.autoStation = b[2];
    r.satellite = PString<13>::decode(b, 3);
    r.kind = PString<5>::decode(b, 17);
    r.phaseCount = readInt16(b, 23);
    // All slots are decoded whatever phaseCount says. Names are packed by themselves, starts and
    // ends alternate: i = 1 reads its name at 28, start at 47 and end at 49.
    for (std::size_t i = 0; i < phaseSlots; ++i) {
        r.phaseModeName[i] = PString<2>::decode(b, 25 + 3 * i);
        r.phaseStart[i] = readInt16(b, 43 + 4 * i);
        r.phaseEnd[i] = readInt16(b, 45 + 4 * i);
    }
    r.timeCount = readInt16(b, 67);
    // Five tables follow one another, not 30 rows. The last mode letter, i = 29, sits at 729 + 58
    // = 787 and fills the record to its last byte, 788.
    for (std::size_t i = 0; i < timeSlots; ++i) {
        r.timeTextA[i] = PString<4>::decode(b, 69 + 5 * i);
        r.timeTextB[i] = PString<4>::decode(b, 219 + 5 * i);
        r.timeStart[i] = readReal48(b, 369 + 6 * i);
        r.timeEnd[i] = readReal48(b, 549 + 6 * i);
        r.timeMode[i] = PString<1>::decode(b, 729 + 2 * i);
    }
    return r;
}

std::array<std::uint8_t, ModeScheduleRecord::size> ModeScheduleRecord::encode() const {
    std::array<std::uint8_t, size> b{};
    writeInt16(b, 0, recordNumber);
    b[2] = autoStation;
    satellite.encode(b, 3);
    kind.encode(b, 17);
    writeInt16(b, 23, phaseCount);
    for (std::size_t i = 0; i < phaseSlots; ++i) {
        phaseModeName[i].encode(b, 25 + 3 * i);
        writeInt16(b, 43 + 4 * i, phaseStart[i]);
        writeInt16(b, 45 + 4 * i, phaseEnd[i]);
    }
    writeInt16(b, 67, timeCount);
    for (std::size_t i = 0; i < timeSlots; ++i) {
        timeTextA[i].encode(b, 69 + 5 * i);
        timeTextB[i].encode(b, 219 + 5 * i);
        writeReal48(b, 369 + 6 * i, timeStart[i]);
        writeReal48(b, 549 + 6 * i, timeEnd[i]);
        timeMode[i].encode(b, 729 + 2 * i);
    }
    return b;
}

}  // namespace datafiles
