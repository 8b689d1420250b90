/*
 * Steps through the pair records of a file in a circle, shows each complete one and waits for the
 * operator's key. 'V' copies both names to the caller and ends, 'S' ends without copying, and 'M'
 * goes on to the next record. The caller learns the outcome only from the two names, so it must
 * empty them first if it is to tell a choice from none.
 */
#include "shell/StoredPairs.hpp"

#include <array>
#include <cstdint>
#include <string>
#include <string_view>

#include "base/Cp437.hpp"
#include "base/Numbers.hpp"
#include "datafiles/PairRecord.hpp"

namespace shell {

using namespace base::literals;

namespace {
constexpr std::string_view pairFileName = "SATSEL.DTA";
constexpr int lastPair = 25;

// A record past the end of a short file holds no pair; any other read failure stops.
datafiles::PairRecord readPair(pc::RecordFile& file, int n) {
    std::array<std::uint8_t, datafiles::PairRecord::size> bytes{};
    int code = file.read(static_cast<std::size_t>(n), bytes);
    if (code == pc::io::readPastEnd) return {};
    if (code != pc::io::ok) pc::ioStop(pairFileName, code);
    return datafiles::PairRecord::decode(bytes);
}

// A name holds at most 13 characters, so the padding cannot go negative; a name of 5 gets 8
// blanks.
std::string rightAligned(const datafiles::PString<13>& name) {
    return std::string(13 - name.size(), ' ') + name.str();
}

// The pair on message row 2 and the question until 'V', 'M' or 'S'.
std::uint8_t askAboutPair(pc::Machine& machine, const datafiles::MessageLines& messages,
                          const datafiles::PairRecord& pair, const texts::Catalogue& text) {
    pc::Display& d = machine.display;
    messages.clearMessageLine(d, 2);
    d.write(text.fill(texts::TextId::pairLine,
                      {base::formatInt(pair.pairNo, 2), rightAligned(pair.pairName1),
                       rightAligned(pair.pairName2)}));
    for (;;) {
        // Any other key brings the question back to the same place; lower case is accepted through
        // upCaseKey.
        d.gotoXY(1, 3);
        d.write(text[texts::TextId::pairQuestion]);
        std::uint8_t key = base::upCaseKey(machine.readKey());
        if (key == 'V' || key == 'M' || key == 'S') return key;
    }
}
}  // namespace

void browseStoredPairs(pc::Machine& machine, const datafiles::MessageLines& messages,
                       orbit::PassSearch& search, datafiles::PString<13>& pairSat1,
                       datafiles::PString<13>& pairSat2, const texts::Catalogue& text) {
    // Done before the file is opened, so the AOS times are reset even when there is no file to
    // browse.
    search.slots[0].aosTime = 1.0;
    search.slots[1].aosTime = 1.0;
    pc::RecordFile file;
    if (file.open(machine.files, pairFileName, datafiles::PairRecord::size) != pc::io::ok) return;
    pc::Display& d = machine.display;
    messages.clearMessageLine(d, 2);
    messages.clearMessageLine(d, 3);
    // Row 1 is cleared last because the heading is written without a gotoXY of its own.
    messages.clearMessageLine(d, 1);
    d.write(text[texts::TextId::pairFileHead]);

    // Without a complete pair in records 1-25 there is nothing to offer: one round
    // over them ends the browse.
    bool anyComplete = false;
    // Record 25 is followed by 1, as 25 % 25 + 1 = 1. Once a complete pair has been seen, only an
    // answer ends the loop.
    for (int n = 1, visited = 1;; n = n % lastPair + 1, ++visited) {
        if (visited > lastPair && !anyComplete) break;
        datafiles::PairRecord pair = readPair(file, n);
        if (!pair.complete()) continue;
        anyComplete = true;
        std::uint8_t answer = askAboutPair(machine, messages, pair, text);
        if (answer == 'V') {
            pairSat1 = pair.pairName1;
            pairSat2 = pair.pairName2;
        }
        if (answer != 'M') break;
    }

    file.close();
    messages.clearMessageLine(d, 2);
    messages.clearMessageLine(d, 3);
    messages.clearMessageLine(d, 1);
}

}  // namespace shell
