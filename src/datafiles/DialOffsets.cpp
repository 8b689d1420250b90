/*
 * Keeps dial offsets by satellite name and down-link frequency, and loads and saves them as a
 * tab-separated text file. Names are CP437 in memory and UTF-8 in the file. Reading builds the
 * table through set, so its rules for duplicates and zero offsets hold for file lines as well.
 */
#include "datafiles/DialOffsets.hpp"

#include <algorithm>
#include <cerrno>
#include <charconv>
#include <cstring>
#include <fstream>
#include <sstream>

#include "base/Cp437.hpp"

namespace datafiles {

namespace {

std::optional<std::int64_t> wholeHz(std::string_view text) {
    std::int64_t v = 0;
    const auto r = std::from_chars(text.data(), text.data() + text.size(), v);
    // The whole field must be digits with an optional minus: from_chars takes no blanks or plus
    // sign, and stopping early, as in "12x", is refused.
    if (text.empty() || r.ec != std::errc{} || r.ptr != text.data() + text.size())
        return std::nullopt;
    return v;
}

}  // namespace

// The pointer goes into entries, so it is good only until the table changes.
const DialOffset* DialOffsets::find(std::string_view name, std::int64_t downlinkHz) const {
    for (const auto& e : entries)
        if (e.name == name && e.downlinkHz == downlinkHz) return &e;
    return nullptr;
}

void DialOffsets::set(std::string_view name, std::int64_t downlinkHz, std::int64_t offsetHz) {
    // Erasing first keeps one entry per name and frequency, and makes an offset of 0 mean removal.
    std::erase_if(
        entries, [&](const DialOffset& e) { return e.name == name && e.downlinkHz == downlinkHz; });
    if (offsetHz != 0) entries.push_back({std::string(name), downlinkHz, offsetHz});
}

std::size_t DialOffsets::clear(std::string_view name) {
    return std::erase_if(entries, [&](const DialOffset& e) { return e.name == name; });
}

std::optional<DialOffsets> readDialOffsets(const std::filesystem::path& dir, std::string& error) {
    const auto path = dir / DialOffsets::fileName;
    DialOffsets out;
    std::error_code ec;
    // No file is a normal state and gives an empty table, not an error.
    if (!std::filesystem::exists(path, ec)) return out;
    std::ifstream in(path, std::ios::binary);
    if (!in) {
        error = path.string() + ": " + std::strerror(errno);
        return std::nullopt;
    }
    std::string line;
    for (int number = 1; std::getline(in, line); ++number) {
        if (!line.empty() && line.back() == '\r') line.pop_back();
        if (line.empty() || line.front() == '#') continue;
        const auto tab1 = line.find('\t');
        // Without a first tab the npos is carried over, so both numbers stay unset and the line is
        // refused below.
        const auto tab2 = tab1 == std::string::npos ? tab1 : line.find('\t', tab1 + 1);
        std::optional<std::int64_t> down, offset;
        if (tab2 != std::string::npos) {
            down = wholeHz(std::string_view(line).substr(tab1 + 1, tab2 - tab1 - 1));
            offset = wholeHz(std::string_view(line).substr(tab2 + 1));
        }
        // An empty name, a negative frequency or an offset beyond the limit refuses the whole
        // file, not just the line. A third tab fails too, since it lands in the offset field.
        if (tab1 == 0 || !down || !offset || *down < 0 || *offset < -DialOffsets::limitHz ||
            *offset > DialOffsets::limitHz) {
            error = path.string() + " line " + std::to_string(number) +
                    ": not NAME<tab>DOWNLINK_HZ<tab>OFFSET_HZ";
            return std::nullopt;
        }
        out.set(base::utf8ToCp437(line.substr(0, tab1)), *down, *offset);
    }
    // getline ends the loop alike at end of file and on a read error; only bad() tells them apart.
    if (in.bad()) {
        error = path.string() + ": read error";
        return std::nullopt;
    }
    return out;
}

bool writeDialOffsets(const std::filesystem::path& dir, const DialOffsets& offsets,
                      std::string& error) {
    const auto path = dir / DialOffsets::fileName;
    std::error_code ec;
    // An empty table is stored as no file; removing one that does not exist is no error.
    if (offsets.entries.empty()) {
        std::filesystem::remove(path, ec);
        if (ec) error = path.string() + ": " + ec.message();
        return !ec;
    }
    std::ostringstream text;
    text << "# satellite\tdown-link Hz\tdial offset Hz\n";
    for (const auto& e : offsets.entries)
        text << base::cp437ToUtf8(e.name) << '\t' << e.downlinkHz << '\t' << e.offsetHz << '\n';
    // The text goes to a neighbouring file that is then renamed over the old one, so a failed
    // write leaves the previous offsets intact.
    const auto temporary = dir / (std::string(DialOffsets::fileName) + ".new");
    {
        // The block closes the stream before the rename.
        std::ofstream out(temporary, std::ios::binary | std::ios::trunc);
        out << text.str();
        // Flushing brings write errors out before the test.
        out.flush();
        if (!out) {
            error = temporary.string() + ": cannot be written";
            std::filesystem::remove(temporary, ec);
            return false;
        }
    }
    std::filesystem::rename(temporary, path, ec);
    if (ec) {
        error = path.string() + ": " + ec.message();
        std::filesystem::remove(temporary, ec);
        return false;
    }
    return true;
}

}  // namespace datafiles
