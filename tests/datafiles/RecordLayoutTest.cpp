/*
 * Pins the byte layout of the data file records, so that a moved or resized field fails here. The
 * tests fill a record, encode it and look at fixed offsets in the bytes, and several decode the
 * bytes again to check the way back. Integers take two bytes, low byte first, reals take six, and
 * strings take a length byte plus their capacity. Fields follow one another without padding, so a
 * change of one width shifts the offsets after it. The last test covers splitting a file into
 * whole records.
 */
#include <gtest/gtest.h>

#include <array>
#include <span>

#include "datafiles/AzCalibrationRecord.hpp"
#include "datafiles/ElCalibrationRecord.hpp"
#include "datafiles/ElementRecord.hpp"
#include "datafiles/FrequencyRecord.hpp"
#include "datafiles/LocSatsRecord.hpp"
#include "datafiles/MapRecord.hpp"
#include "datafiles/ModeScheduleRecord.hpp"
#include "datafiles/PairRecord.hpp"
#include "datafiles/Real48.hpp"
#include "datafiles/RecordBytes.hpp"
#include "datafiles/StationRecord.hpp"
#include "datafiles/TrackerConfig.hpp"

namespace datafiles {
namespace {

// Reads the real straight from the encoded bytes, without going through the record's decode, so an
// encoder and decoder that share a wrong offset cannot hide it.
template <std::size_t N>
double realAt(const std::array<std::uint8_t, N>& b, std::size_t offset) {
    return readReal48(b, offset);
}

// The sizes are the sums of the field widths. An element record, for example, is a 16-byte name, a
// 2-byte year and ten 6-byte reals: 16 + 2 + 60 = 78.
TEST(RecordLayout, Sizes) {
    EXPECT_EQ(ElementRecord::size, 78u);
    EXPECT_EQ(TrackerConfig::size, 39u);
    EXPECT_EQ(StationRecord::size, 34u);
    EXPECT_EQ(PairRecord::size, 30u);
    EXPECT_EQ(FrequencyRecord::size, 41u);
    EXPECT_EQ(ModeScheduleRecord::size, 789u);
    EXPECT_EQ(AzCalibrationRecord::size, 38u);
    EXPECT_EQ(ElCalibrationRecord::size, 26u);
    EXPECT_EQ(MapRun::size, 8u);
    EXPECT_EQ(LocSatsRecord::size, 22u);
}

// The reals start at 18, after the name (0 to 15) and the year (16 and 17), and follow in steps of
// 6: the eccentricity is the fourth, at 18 + 3 * 6 = 36.
TEST(RecordLayout, ElementRecordOffsets) {
    ElementRecord r;
    r.name.assign("AO-7");
    r.epochYear = 18;
    r.epochDay = 20.5;
    r.inclination = 101.5;
    r.raan = 2;
    r.eccentricity = 0.25;
    r.argPerigee = 3;
    r.meanAnomaly = 4;
    r.meanMotion = 12.5;
    r.decayRate = -0.00000025;
    r.epochOrbit = 100000;
    r.semiMajorAxis = 0;
    auto b = r.encode();
    EXPECT_EQ(b[0], 4);
    EXPECT_EQ(b[1], 'A');
    EXPECT_EQ(b[16], 18);
    EXPECT_EQ(b[17], 0);
    EXPECT_EQ(realAt(b, 18), 20.5);
    EXPECT_EQ(realAt(b, 24), 101.5);
    EXPECT_EQ(realAt(b, 36), 0.25);
    EXPECT_EQ(realAt(b, 54), 12.5);
    // This value has no exact binary form, so it comes back rounded to the precision of the stored
    // real. Values such as 20.5 and 0.25 are exact and can be compared with EXPECT_EQ.
    EXPECT_NEAR(realAt(b, 60), -0.00000025, 1e-18);
    EXPECT_EQ(realAt(b, 66), 100000);
    EXPECT_EQ(b[72], 0);
    auto back = ElementRecord::decode(b);
    EXPECT_EQ(back.name.view(), "AO-7");
    // Comparing the re-encoded bytes also covers the fields that have no check of their own above.
    EXPECT_EQ(back.encode(), b);
}

TEST(RecordLayout, TrackerConfigOffsets) {
    TrackerConfig c;
    c.mapColour = 10;
    c.lptNumber = 1;
    // The two bytes differ, so a swapped byte order would show: 0x02 must come first, at offset 6,
    // and 0x01 after it.
    c.pulseLengthMs = 0x0102;
    c.pulsePauseMs = 30;
    c.clockOffsetHours = -2;
    c.antennaThreshold = 5;
    c.tuningStepKHz = 0.5;
    c.pulseBeep = true;
    c.azTurnSeconds = 90;
    c.elTurnSeconds = 0;
    c.azLock = false;
    c.elLock = true;
    auto b = c.encode();
    EXPECT_EQ(b[0], 10);
    EXPECT_EQ(b[4], 1);
    EXPECT_EQ(b[6], 0x02);
    EXPECT_EQ(b[7], 0x01);
    // -2 is 0xFFFE in two's complement, stored as 0xFE, 0xFF.
    EXPECT_EQ(b[10], 0xFE);
    EXPECT_EQ(b[11], 0xFF);
    EXPECT_EQ(realAt(b, 12), 5);
    EXPECT_EQ(realAt(b, 18), 0.5);
    // A flag takes one byte, so the next real starts at the odd offset 25. Padding to an even
    // address would break the format.
    EXPECT_EQ(b[24], 1);
    EXPECT_EQ(realAt(b, 25), 90);
    EXPECT_EQ(b[31], 0);
    EXPECT_EQ(b[37], 0);
    EXPECT_EQ(b[38], 1);
    // Any nonzero flag byte reads as on.
    b[37] = 0x80;
    EXPECT_TRUE(TrackerConfig::decode(b).azLock);
}

TEST(RecordLayout, StationPairAndFrequencyOffsets) {
    StationRecord s;
    s.name.assign("Helsinki");
    s.latitude = 60.17;
    s.longitude = -24.94;
    s.height = 25;
    auto sb = s.encode();
    EXPECT_EQ(sb[0], 8);
    EXPECT_NEAR(realAt(sb, 16), 60.17, 1e-9);
    EXPECT_NEAR(realAt(sb, 22), -24.94, 1e-9);
    EXPECT_EQ(realAt(sb, 28), 25);

    PairRecord p;
    p.pairNo = 7;
    p.pairName1.assign("ISS");
    p.pairName2.assign("AO-91");
    auto pb = p.encode();
    EXPECT_EQ(pb[0], 7);
    // The pair number fills bytes 0 and 1. A name takes 14 bytes, a length byte and 13 characters,
    // so the second one starts at 2 + 14 = 16.
    EXPECT_EQ(pb[2], 3);
    EXPECT_EQ(pb[3], 'I');
    EXPECT_EQ(pb[16], 5);
    EXPECT_EQ(pb[17], 'A');
    EXPECT_TRUE(PairRecord::decode(pb).complete());
    p.pairName2.assign("");
    // One empty name is enough to make the pair incomplete.
    EXPECT_FALSE(PairRecord::decode(p.encode()).complete());

    FrequencyRecord f;
    f.satName.assign("AO-7");
    f.fsk = true;
    f.uplinkMHz = 432.125;
    f.downlinkMHz = 145.975;
    f.rxStartMHz = 145.95;
    f.offsetKHz = 2.5;
    auto fb = f.encode();
    EXPECT_EQ(fb[2], 4);
    EXPECT_EQ(fb[3], 'A');
    EXPECT_EQ(fb[16], 1);
    EXPECT_EQ(realAt(fb, 17), 432.125);
    EXPECT_NEAR(realAt(fb, 23), 145.975, 1e-9);
    EXPECT_NEAR(realAt(fb, 29), 145.95, 1e-9);
    EXPECT_EQ(realAt(fb, 35), 2.5);
}

// The arrays lie one after another, so only their first and last elements need checking. Setting
// the last element of a table proves both its stride and its start, and the tables end exactly at
// the record's last byte, 788.
TEST(RecordLayout, ModeScheduleOffsets) {
    ModeScheduleRecord m;
    m.autoStation = 1;
    m.satellite.assign("AO-7");
    m.kind.assign("phase");
    m.phaseCount = 2;
    m.phaseModeName[0].assign("B");
    m.phaseModeName[5].assign("JL");
    m.phaseStart[0] = 10;
    m.phaseEnd[0] = 200;
    m.phaseStart[5] = 250;
    m.phaseEnd[5] = 5;
    m.timeCount = 30;
    m.timeTextA[0].assign("0800");
    m.timeTextB[29].assign("1600");
    m.timeStart[0] = 21.25;
    m.timeEnd[29] = 365.5;
    m.timeMode[29].assign("A");
    auto b = m.encode();
    EXPECT_EQ(b[2], 1);
    EXPECT_EQ(b[3], 4);
    EXPECT_EQ(b[17], 5);
    EXPECT_EQ(b[18], 'p');
    EXPECT_EQ(b[23], 2);
    EXPECT_EQ(b[25], 1);
    EXPECT_EQ(b[26], 'B');
    EXPECT_EQ(b[40], 2);  // sixth phase name at 25 + 15
    EXPECT_EQ(b[41], 'J');
    EXPECT_EQ(b[43], 10);  // first range start
    EXPECT_EQ(b[45], 200);
    EXPECT_EQ(b[63], 250);  // sixth range at 43 + 20
    EXPECT_EQ(b[65], 5);
    EXPECT_EQ(b[67], 30);
    EXPECT_EQ(b[69], 4);
    EXPECT_EQ(b[70], '0');
    // The second text table starts at 69 + 30 * 5 = 219, as a text takes a length byte and four
    // characters.
    EXPECT_EQ(b[219 + 29 * 5], 4);
    EXPECT_EQ(realAt(b, 369), 21.25);
    EXPECT_EQ(realAt(b, 549 + 29 * 6), 365.5);
    // The mode names take two bytes, so the last one has its length at 729 + 58 = 787 and its
    // letter at 788.
    EXPECT_EQ(b[729 + 29 * 2], 1);
    EXPECT_EQ(b[788], 'A');
    auto back = ModeScheduleRecord::decode(b);
    EXPECT_EQ(back.phaseModeName[5].view(), "JL");
    EXPECT_EQ(back.encode(), b);
}

// The stored counts are signed and can hold anything, while the tables have 6 and 30 places. Loops
// must use the cut counts: 9 gives 6, -1 gives 0 rather than a huge unsigned number, and 31 gives
// 30.
TEST(RecordLayout, ModeCountsOutsideTheTablesAreCut) {
    ModeScheduleRecord m;
    m.phaseCount = 9;
    m.timeCount = -1;
    EXPECT_EQ(m.usablePhaseCount(), 6u);
    EXPECT_EQ(m.usableTimeCount(), 0u);
    m.phaseCount = 4;
    m.timeCount = 31;
    EXPECT_EQ(m.usablePhaseCount(), 4u);
    EXPECT_EQ(m.usableTimeCount(), 30u);
}

TEST(RecordLayout, CalibrationMapAndLocSatsOffsets) {
    AzCalibrationRecord az;
    az.azCountLow = 10;
    az.azCountHigh = 250;
    az.azCountsPerDeg = 0.6;
    az.azRefDeg = 180;
    az.azEndMargin = 2;
    auto ab = az.encode();
    EXPECT_EQ(realAt(ab, 2), 10);
    EXPECT_EQ(realAt(ab, 8), 250);
    EXPECT_NEAR(realAt(ab, 14), 0.6, 1e-12);
    EXPECT_EQ(realAt(ab, 20), 180);
    EXPECT_EQ(realAt(ab, 32), 2);

    ElCalibrationRecord el;
    el.elControlMinDeg = 3;
    el.elMaxDeg = 85;
    el.elCountZero = 20;
    el.elCountsPerDeg = 2;
    auto eb = el.encode();
    EXPECT_EQ(realAt(eb, 2), 3);
    EXPECT_EQ(realAt(eb, 8), 85);
    EXPECT_EQ(realAt(eb, 14), 20);
    EXPECT_EQ(realAt(eb, 20), 2);

    MapRun run{0, 100, 300, 0x0230};
    auto mb = run.encode();
    // 300 is 0x012C and so is stored as 0x2C, 0x01.
    EXPECT_EQ(mb, (std::array<std::uint8_t, 8>{0, 0, 100, 0, 0x2C, 0x01, 0x30, 0x02}));
    EXPECT_EQ(MapRun::decode(mb), run);

    // The bytes around the line count are carried through as they are, so that writing the record
    // back does not lose them.
    LocSatsRecord loc;
    loc.leadingBytes[0] = 0x55;
    loc.pageLineCount = 19;
    loc.trailingBytes[1] = 0xAA;
    auto lb = loc.encode();
    EXPECT_EQ(lb[0], 0x55);
    EXPECT_EQ(lb[18], 19);
    EXPECT_EQ(lb[19], 0);
    EXPECT_EQ(lb[21], 0xAA);
}

TEST(RecordBytes, PartialRecordsAreAbsent) {
    // 19 bytes hold two 8-byte runs and 3 bytes over. Record 1 starts at byte 8 and its row at
    // byte 10, which is where the 7 goes; record 2 would need bytes 16 to 23 and is absent.
    std::array<std::uint8_t, 2 * MapRun::size + 3> file{};
    file[MapRun::size + 2] = 7;
    EXPECT_EQ(wholeRecords<MapRun>(file), 2u);
    ASSERT_TRUE(recordAt<MapRun>(file, 1).has_value());
    EXPECT_EQ(recordAt<MapRun>(file, 1)->row, 7);
    EXPECT_FALSE(recordAt<MapRun>(file, 2).has_value());
    EXPECT_FALSE(recordAt<ModeScheduleRecord>(file, 0).has_value());
}

}  // namespace
}  // namespace datafiles
