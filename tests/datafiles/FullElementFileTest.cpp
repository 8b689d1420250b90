// RADAT.OMM: the whole element sets written and read back, and text that is
// not such a file refused with the line at fault.

#include <gtest/gtest.h>

#include "datafiles/FullElementFile.hpp"

namespace {

using datafiles::decodeFullElementFile;
using datafiles::encodeFullElementFile;
using datafiles::FullElementSet;
using datafiles::FullElementSlots;

// Encodes slots of element sets to text, decodes the text again and compares the fields, then
// damages a good text in several ways and checks the reported error. The set built here is the
// common starting point: the round trip stores it in the first slot and a changed copy in the
// last, and the refusal test cuts its encoded row apart. The row edits rely on the exact digits
// given here, such as the mean motion and the day that becomes 2018-01-20.
FullElementSet iss() {
    FullElementSet s;
    s.name = "ISS, \"ZARYA\"";  // a comma and quotes survive the CSV
    s.catalogueNumber = 25544;
    s.epochYear = 2018;
    s.epochDay = 20.77350127;
    s.meanMotion = 15.54336227;
    s.meanMotionDot = 0.00002204;
    s.meanMotionDdot = 0;
    s.eccentricity = 0.0003401;
    s.inclination = 51.6432;
    s.raan = 60.0357;
    s.argPerigee = 94.9958;
    s.meanAnomaly = 43.9339;
    s.bstar = 0.40471e-4;
    s.elementSetNumber = 999;
    s.revolution = 9651;
    return s;
}

TEST(FullElementFile, WritesAndReadsBackEverySetInItsRecord) {
    FullElementSlots slots;
    slots[0] = iss();
    FullElementSet molniya = iss();
    molniya.name = "MOLNIYA 1-53";
    molniya.catalogueNumber = 123456789;  // nine digits
    molniya.epochYear = 2016;             // a leap year's last day
    // Less than a millisecond before the year ends, so a coarse rounding of the time would carry
    // into 2017.
    molniya.epochDay = 366.99999999;
    molniya.bstar = -1.1606e-5;
    slots[48] = molniya;
    const auto read = decodeFullElementFile(encodeFullElementFile(slots));
    ASSERT_EQ(read.error, "");
    for (std::size_t k : {std::size_t{0}, std::size_t{48}}) {
        ASSERT_TRUE(read.slots[k]) << k;
        const FullElementSet& a = *read.slots[k];
        const FullElementSet& b = *slots[k];
        EXPECT_EQ(a.name, b.name);
        EXPECT_EQ(a.catalogueNumber, b.catalogueNumber);
        EXPECT_EQ(a.epochYear, b.epochYear);
        // The day of the year travels as a date and time text, so it comes back close and not bit
        // for bit like the other numbers.
        EXPECT_NEAR(a.epochDay, b.epochDay, 1e-10);  // to the microsecond
        EXPECT_EQ(a.meanMotion, b.meanMotion);
        EXPECT_EQ(a.meanMotionDot, b.meanMotionDot);
        EXPECT_EQ(a.eccentricity, b.eccentricity);
        EXPECT_EQ(a.inclination, b.inclination);
        EXPECT_EQ(a.raan, b.raan);
        EXPECT_EQ(a.argPerigee, b.argPerigee);
        EXPECT_EQ(a.meanAnomaly, b.meanAnomaly);
        EXPECT_EQ(a.bstar, b.bstar);
        EXPECT_EQ(a.elementSetNumber, b.elementSetNumber);
        EXPECT_EQ(a.revolution, b.revolution);
    }
    // Rows for 0 and 48 must not fill the slots between them: the record number in the row decides
    // the slot, not the order of rows.
    for (std::size_t k = 1; k < 48; ++k) EXPECT_FALSE(read.slots[k]) << k;
}

TEST(FullElementFile, RefusesTextThatIsNotOneNamingTheLine) {
    FullElementSlots slots;
    slots[3] = iss();
    const std::string good = encodeFullElementFile(slots);
    const auto heading = good.substr(0, good.find('\n') + 1);
    // Only one slot is filled, so the rest of the text is a single row starting with "3,". The
    // case with record 49 depends on that, as it swaps just the first character.
    const auto row = good.substr(heading.size());
    struct Case {
        std::string text;
        const char* says;
    };
    const Case cases[] = {
        {"", "line 1: empty"},
        {"OBJECT_NAME\n", "line 1: not the heading"},
        {heading + "3,x\n", "line 2: not 15 fields"},
        {heading + "49" + row.substr(1), "line 2: RECORD is not 0..48"},
        {heading + row + row, "line 3: record 3 given twice"},
        {heading + std::string(row).replace(row.find("2018-01-20"), 10, "2018-02-30"),
         "line 2: EPOCH"},
        {heading + std::string(row).replace(row.find("15.54336227"), 11, "fast"),
         "line 2: field 5 is not a number"},
    };
    for (const Case& c : cases) {
        const auto read = decodeFullElementFile(c.text);
        EXPECT_NE(read.error.find(c.says), std::string::npos) << c.says << " / " << read.error;
        // Holds also for the row given twice, where the first copy was good: an error leaves no
        // set behind from the lines before it.
        EXPECT_FALSE(read.slots[3]);
    }
}

}  // namespace
