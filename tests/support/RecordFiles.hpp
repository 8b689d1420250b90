#pragma once
// Files written and read whole, and data files written from their records'
// encoders (never committed as binaries); free of the test framework, so the
// benchmarks write their stations with the same functions.

#include <cstdint>
#include <filesystem>
#include <fstream>
#include <sstream>
#include <string>
#include <string_view>
#include <vector>

namespace testsupport {

inline std::string readFile(const std::filesystem::path& p) {
    std::ifstream in(p, std::ios::binary);
    std::ostringstream s;
    s << in.rdbuf();
    return s.str();
}

inline void writeFile(const std::filesystem::path& p, std::string_view bytes) {
    std::ofstream(p, std::ios::binary)
        .write(bytes.data(), static_cast<std::streamsize>(bytes.size()));
}

// The bytes of records written one after the other, as the data files hold them.
template <typename Record>
std::string recordBytes(const std::vector<Record>& records) {
    std::string bytes;
    for (const auto& r : records) {
        auto b = r.encode();
        bytes.append(b.begin(), b.end());
    }
    return bytes;
}

// The records one after the other in the file p.
template <typename Record>
void writeRecords(const std::filesystem::path& p, const std::vector<Record>& records) {
    writeFile(p, recordBytes(records));
}

}  // namespace testsupport
