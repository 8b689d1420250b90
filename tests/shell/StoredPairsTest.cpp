// The stored-pair browser: paging, taking and leaving pairs, short and pairless
// files, each question seen as the operator sees it.

#include <gtest/gtest.h>
#include <unistd.h>

#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

#include "base/Cp437.hpp"
#include "datafiles/Messages.hpp"
#include "datafiles/PairRecord.hpp"
#include "orbit/PassSearch.hpp"
#include "pc/Clock.hpp"
#include "pc/Machine.hpp"
#include "shell/StoredPairs.hpp"
#include "support/RecordFiles.hpp"

namespace {

namespace fs = std::filesystem;

// Answers each wait for a key with the next one, noting the pair shown on message
// row 2 and the question at row 3 at that moment.
class Operator final : public pc::FrontEnd {
  public:
    // One character is used up at each key wait, so the length sets how many waits a test allows.
    std::string answers;
    std::size_t next = 0;
    std::vector<std::string> pairLines;
    std::vector<std::string> questions;
    std::vector<std::string> titles;
    int titleRow = 5;
    int pairRow = 7;

    // Only a key wait uses up an answer. The screen is read before the key is pushed, so each
    // entry shows what the operator was answering.
    void pump(pc::Machine& m, pc::Pump why) override {
        if (why != pc::Pump::KeyWait) return;
        // Running out throws before anything is noted, so one wait too many ends the call and adds
        // no entry.
        if (next == answers.size()) throw pc::ProgramExit{124};
        pairLines.push_back(text(m, pairRow));
        questions.push_back(text(m, 3));
        titles.push_back(text(m, titleRow));
        m.keyboard.push(static_cast<std::uint8_t>(answers[next++]));
    }
    // On a blank row find_last_not_of gives npos, and npos + 1 wraps to 0, so the result is an
    // empty string.
    static std::string text(pc::Machine& m, int r) {
        std::string s = base::cp437ToUtf8(m.display.rowText(r));
        return s.substr(0, s.find_last_not_of(' ') + 1);
    }
};

datafiles::PairRecord pair(int no, const char* name1, const char* name2) {
    datafiles::PairRecord r;
    r.pairNo = static_cast<std::int16_t>(no);
    r.pairName1.assign(name1);
    r.pairName2.assign(name2);
    return r;
}

class StoredPairsTest : public ::testing::Test {
  protected:
    void SetUp() override {
        // The process id and the test name keep test processes running side by side out of each
        // other's directory.
        dir = fs::temp_directory_path() /
              ("orbikon-pairs-" + std::to_string(::getpid()) + "-" +
               ::testing::UnitTest::GetInstance()->current_test_info()->name());
        fs::remove_all(dir);
        fs::create_directories(dir);
        pc = std::make_unique<pc::Machine>(clock, op, pc::FileSystem(dir));
        messages.setRows(1, 2, 3);  // the map screen's message rows
        op.titleRow = messages.messageRow1;
        op.pairRow = messages.messageRow2;
        // Neither start value is 1.0, so a later check for 1.0 passes only if the call has written
        // that slot.
        search.slots[0].aosTime = 123.4;
        search.slots[1].aosTime = 123.6;
    }
    void TearDown() override { fs::remove_all(dir); }

    // Records 0..count-1, all empty but those given.
    void writePairs(std::size_t count,
                    const std::vector<std::pair<int, datafiles::PairRecord>>& set) {
        // Each n must lie below count, since the index is not checked.
        std::vector<datafiles::PairRecord> records(count);
        for (const auto& [n, r] : set) records[static_cast<std::size_t>(n)] = r;
        testsupport::writeRecords(dir / "SATSEL.DTA", records);
    }
    // Pairs 2 and 7 complete, pair 4 with a satellite 1 only; the file ends after
    // record 7, so records 8-25 lie past its end.
    void writeTwoPairs() {
        writePairs(8, {{2, pair(2, "ISS", "AO-91")},
                       {4, pair(4, "AO-7", "")},
                       {7, pair(7, "FO-29", "RS-10/11")}});
    }
    // next is not reset and the noted lines pile up, so a second call in one test starts from its
    // first answer only if no key has been used before.
    void browse(std::string answers) {
        op.answers = std::move(answers);
        shell::browseStoredPairs(*pc, messages, search, pairSat1, pairSat2);
    }
    std::string row(int r) { return Operator::text(*pc, r); }

    fs::path dir;
    pc::VirtualClock clock{*pc::parseDateTime("2018-01-21 12:00:00")};
    Operator op;
    // Declared after clock and op, which the machine works with, so that it is destroyed before
    // them.
    std::unique_ptr<pc::Machine> pc;
    datafiles::MessageLines messages;
    orbit::PassSearch search;
    datafiles::PString<13> pairSat1, pairSat2;
};

// Names are right-aligned in the 14 columns after the equals sign: 11 spaces and ISS, or 9 spaces
// and AO-91.
const std::string pair2 = "Pari no  2  Sat 1 =           ISS     Sat 2 =         AO-91";
const std::string pair7 = "Pari no  7  Sat 1 =         FO-29     Sat 2 =      RS-10/11";
const std::string question = "Valitaan <v> muu pari <m> muu satelliitti <s>";

// M steps from pair 2 to pair 7, past pair 4 with its missing second name; m runs off the end of
// the file and comes round to pair 2; V takes it.
TEST_F(StoredPairsTest, OtherPairPagesThroughTheCompletePairsAndWraps) {
    writeTwoPairs();
    browse("MmV");
    EXPECT_EQ(op.pairLines, (std::vector<std::string>{pair2, pair7, pair2}));
    EXPECT_EQ(op.questions, (std::vector<std::string>{question, question, question}));
    EXPECT_EQ(op.titles, std::vector<std::string>(3, "Tallennetut parit tiedostossa SATSEL.DTA"));
    EXPECT_EQ(pairSat1.view(), "ISS");
    EXPECT_EQ(pairSat2.view(), "AO-91");
    EXPECT_EQ(search.slots[0].aosTime, 1.0);
    EXPECT_EQ(search.slots[1].aosTime, 1.0);
    for (int r = 1; r <= 25; ++r) EXPECT_EQ(row(r), "") << "the rows are cleared again, " << r;
}

TEST_F(StoredPairsTest, OnlyVMOrSAnswersTheQuestion) {
    writeTwoPairs();
    // Other letters, Enter, and an extended key (0, then the scan code of F6).
    browse(std::string("x\r\0@mv", 6));
    // Six bytes make six waits: x, Enter, the 0 and the scan code each leave pair 2 standing, m is
    // the fifth answer given there, and v takes pair 7. The string needs its explicit length
    // because of the 0 inside it.
    EXPECT_EQ(op.pairLines, (std::vector<std::string>{pair2, pair2, pair2, pair2, pair2, pair7}));
    EXPECT_EQ(pairSat1.view(), "FO-29");
    EXPECT_EQ(pairSat2.view(), "RS-10/11");
}

TEST_F(StoredPairsTest, OtherSatelliteTakesNoPair) {
    writeTwoPairs();
    browse("MS");
    // Pair 7 was on the screen when S was pressed, yet neither name may be handed over.
    EXPECT_EQ(op.pairLines, (std::vector<std::string>{pair2, pair7}));
    EXPECT_TRUE(pairSat1.empty());
    EXPECT_TRUE(pairSat2.empty());
}

TEST_F(StoredPairsTest, AFileWithoutACompletePairEndsAfterOneRound) {
    // Each record lacks one of its two names. With no answers queued, a single question would
    // throw.
    writePairs(26, {{4, pair(4, "AO-7", "")}, {9, pair(9, "", "ISS")}});
    browse("");
    EXPECT_TRUE(op.pairLines.empty()) << "nothing asked";
    EXPECT_TRUE(pairSat1.empty());
    EXPECT_EQ(search.slots[0].aosTime, 1.0);
    writePairs(3, {{1, pair(1, "AO-7", "")}});
    browse("");
    EXPECT_TRUE(op.pairLines.empty());
}

TEST_F(StoredPairsTest, WithoutTheFileReturnsAtOnceWithoutAWord) {
    // No SATSEL.DTA has been written here, and the AOS times are still set to 1.0.
    browse("");
    EXPECT_EQ(search.slots[0].aosTime, 1.0);
    EXPECT_EQ(search.slots[1].aosTime, 1.0);
    EXPECT_TRUE(pairSat1.empty());
    for (int r = 1; r <= 25; ++r) EXPECT_EQ(row(r), "") << r;
}

}  // namespace
