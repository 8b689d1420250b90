#pragma once
// Record number n of a whole data file held as bytes, for the companion tool's
// dump and for tests: a record that the bytes do not hold in full is absent,
// never read past the end.

#include <cstdint>
#include <optional>
#include <span>

namespace datafiles {

template <typename Record>
std::optional<Record> recordAt(std::span<const std::uint8_t> fileBytes, std::size_t n) {
    if (n >= fileBytes.size() / Record::size) return std::nullopt;
    return Record::decode(std::span<const std::uint8_t, Record::size>(
        fileBytes.data() + n * Record::size, Record::size));
}

// Whole records the bytes hold; a trailing partial record is not counted.
template <typename Record>
std::size_t wholeRecords(std::span<const std::uint8_t> fileBytes) {
    return fileBytes.size() / Record::size;
}

}  // namespace datafiles
