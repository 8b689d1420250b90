/*
 * Fetches one stored satellite pair by its record number and hands back only the two names of the
 * decoded record.
 */
#include "datafiles/PairFile.hpp"

#include "datafiles/PairRecord.hpp"

namespace datafiles {

StartPair readStartPair(pc::Machine& machine, int n) {
    constexpr std::string_view name = PairRecord::fileName;
    StartPair pair;
    pc::RecordFile file;
    if (file.open(machine.files, name, PairRecord::size) != pc::io::ok) return pair;
    std::array<std::uint8_t, PairRecord::size> bytes{};
    // The number is used unshifted, so pair 1 is the second record.
    if (int code = file.read(static_cast<std::size_t>(n), bytes); code != pc::io::ok)
        pc::ioStop(name, code);
    PairRecord r = PairRecord::decode(bytes);
    pair.pairSat1 = r.pairName1;
    pair.pairSat2 = r.pairName2;
    return pair;
}

}  // namespace datafiles
