#pragma once
// orbikon-offsets.txt in the station directory: the receive dial offset an
// operator set on a satellite's down-link with a CAT rig, kept for its next
// passes and the next start. One line an entry: the satellite's name (UTF-8),
// the down-link in Hz (a satellite with several transponders has a line for
// each) and the offset in Hz, separated by tabs; lines starting with # are
// comments. The CAT tuning reads it at each satellite set-up and writes it when
// the operator's turn changes; orbikon-data offsets lists, sets and clears it.

#include <cstdint>
#include <filesystem>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace datafiles {

struct DialOffset {
    std::string name;  // CP437, as the satellite names of RADAT.SAT
    std::int64_t downlinkHz = 0;
    std::int64_t offsetHz = 0;
};

struct DialOffsets {
    static constexpr const char* fileName = "orbikon-offsets.txt";
    // An offset beyond this is no dial turn: the line is refused.
    static constexpr std::int64_t limitHz = 1'000'000;
    std::vector<DialOffset> entries;

    const DialOffset* find(std::string_view name, std::int64_t downlinkHz) const;
    // Offset 0 removes the entry.
    void set(std::string_view name, std::int64_t downlinkHz, std::int64_t offsetHz);
    // Every down-link of the name; how many there were.
    std::size_t clear(std::string_view name);
};

// The file of the directory; empty when there is none. Nothing, with one line
// of reason, when it cannot be read or a line is no entry.
std::optional<DialOffsets> readDialOffsets(const std::filesystem::path& dir, std::string& error);
// Written whole beside and renamed over the old one, so a failure leaves that;
// without entries the file is removed. False with the reason.
bool writeDialOffsets(const std::filesystem::path& dir, const DialOffsets& offsets,
                      std::string& error);

}  // namespace datafiles
