// RADAT.SAT: the start-up check and the loader.

#include <gtest/gtest.h>

#include <vector>

#include "datafiles/ElementFile.hpp"
#include "support/StationTest.hpp"

namespace {

using datafiles::ElementRecord;
using datafiles::PString;

// Puts element files on the test machine and checks what the start-up check lists and which record
// the loader returns for a name. Each record carries its own number as the epoch orbit, so an
// expected orbit of 10 means that record 10 was read. The check fills the name table and list
// window of the shared `file` object, and some tests then pass names from that table to the
// loader. A program end is turned into a number, so it can be compared with the I/O codes.
class ElementFileTest : public testsupport::StationTest {
  protected:
    // A file of `count` records; names[k] goes to record k ("" = empty slot).
    void writeElements(const std::vector<std::pair<std::size_t, std::string>>& names,
                       std::size_t count = 49) {
        std::vector<std::uint8_t> bytes;
        for (std::size_t n = 0; n < count; ++n) {
            ElementRecord r;
            // A number at or above `count` matches no record, so its name is silently left out.
            for (const auto& [at, name] : names)
                if (at == n) r.name.assign(name);
            r.epochOrbit = static_cast<double>(n);  // tells the records apart
            r.meanMotion = 14;
            auto b = r.encode();
            bytes.insert(bytes.end(), b.begin(), b.end());
        }
        writeFile("RADAT.SAT", bytes);
    }
    // Gives -1 when `f` returns normally, which keeps that apart from a program end with code 0.
    int exitCode(auto&& f) {
        try {
            f();
        } catch (const pc::ProgramExit& e) {
            return e.code;
        }
        return -1;
    }
    datafiles::ElementFile file;
};

TEST_F(ElementFileTest, ListsNamedRecordsInFileOrder) {
    writeElements({{3, "AO-7"}, {10, "ISS"}, {12, "X"}});  // one character: an empty slot
    file.checkElementFile(machine());
    EXPECT_EQ(file.satCount, 2);
    // The table is filled from index 1, so record 3 is entry 1 and record 10 is entry 2.
    EXPECT_EQ(file.satNameTable[1].str(), "AO-7");
    EXPECT_EQ(file.satNameTable[2].str(), "ISS");
    EXPECT_EQ(file.satListPosition[2], 2);
    EXPECT_EQ(file.listFirst, 1);
    EXPECT_EQ(file.listLast, 2);
    auto stamp = machine().files.modificationTime("RADAT.SAT");
    ASSERT_TRUE(stamp);
    EXPECT_EQ(file.radatDate.year, stamp->year);
    EXPECT_EQ(file.radatDate.month, stamp->month);
    EXPECT_EQ(file.radatDate.day, stamp->day);
    // Choosing entry 2 loads record 10.
    EXPECT_EQ(file.loadElementRecord(machine(), file.satNameTable[2]).epochOrbit, 10);
}

TEST_F(ElementFileTest, InitialListWindowHoldsAtMostEight) {
    std::vector<std::pair<std::size_t, std::string>> names;
    for (std::size_t k = 0; k < 12; ++k) names.push_back({k, "SAT-" + std::to_string(k)});
    writeElements(names);
    file.checkElementFile(machine());
    EXPECT_EQ(file.satCount, 12);
    EXPECT_EQ(file.listLast, 8);
}

// A match does not end the search: ISS in records 2 and 20 gives 20. The object keeps what it
// loaded, so an unknown name returns record 20 again.
TEST_F(ElementFileTest, LastMatchWinsAndNoMatchKeepsThePreviousRecord) {
    writeElements({{2, "ISS"}, {5, "AO-7"}, {20, "ISS"}});
    EXPECT_EQ(file.loadElementRecord(machine(), PString<13>("ISS")).epochOrbit, 20);
    EXPECT_EQ(file.loadElementRecord(machine(), PString<13>("NOSUCH")).epochOrbit, 20);
    EXPECT_EQ(file.loadElementRecord(machine(), PString<13>("iss")).epochOrbit, 20);  // case counts
    datafiles::ElementFile fresh;
    EXPECT_EQ(fresh.loadElementRecord(machine(), PString<13>("NOSUCH")).epochOrbit, 0);
}

// The first name has 14 characters and loses its X in the list. RADIOSPUTNIK15 cut to 13 equals
// RADIOSPUTNIK1, so records 7 and 9 compete and 9 wins.
TEST_F(ElementFileTest, LongNamesAreFoundByTheirListedThirteenCharacters) {
    writeElements({{4, "OSCAR-10-LONGX"}, {7, "RADIOSPUTNIK15"}, {9, "RADIOSPUTNIK1"}});
    file.checkElementFile(machine());
    EXPECT_EQ(file.satNameTable[1].str(), "OSCAR-10-LONG");
    EXPECT_EQ(file.loadElementRecord(machine(), file.satNameTable[1]).epochOrbit, 4);
    // Two names alike in 13 characters: the later record, as with duplicates.
    EXPECT_EQ(file.loadElementRecord(machine(), PString<13>("RADIOSPUTNIK1")).epochOrbit, 9);
}

TEST_F(ElementFileTest, MissingFileShowsTheScreenAndEnds) {
    EXPECT_EQ(exitCode([&] { file.checkElementFile(machine()); }), 0);
    EXPECT_EQ(row(12), "         Tiedosto RADAT.SAT puuttuu tai on virheellinen");
    EXPECT_EQ(row(14), "         Käytä ohjelmaa RATAPAI.COM");
}

// The file exists but is one record short of 49, so the end is an I/O code and not the 0 of a
// missing file.
TEST_F(ElementFileTest, ShortFileEndsWithTheIoCode) {
    writeElements({{0, "ISS"}}, 48);
    EXPECT_EQ(exitCode([&] { file.checkElementFile(machine()); }), pc::io::readPastEnd);
}

TEST_F(ElementFileTest, LoaderWithoutFileEndsWithTheIoCode) {
    EXPECT_EQ(exitCode([&] { file.loadElementRecord(machine(), PString<13>("ISS")); }),
              pc::io::fileNotFound);
}

}  // namespace
