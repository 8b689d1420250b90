#pragma once
// dump: any data file of a station directory printed as text. The files the
// station description writes come out in the description format, so the text
// reads back into the same bytes; the others as a plain listing. Used by the dump
// command.

#include <cstdint>
#include <ostream>
#include <span>
#include <string>

namespace tool {

// fileName (case-blind) tells which file the bytes are; path names it in messages.
void dumpDataFile(const std::string& fileName, std::span<const std::uint8_t> bytes,
                  const std::string& path, std::ostream& out, std::ostream& err);

}  // namespace tool
