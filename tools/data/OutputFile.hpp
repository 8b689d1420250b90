#pragma once
// Writing a finished data file: the bytes go to a temporary file beside the
// target, which is then renamed over it, so a failure never leaves a half-written
// file and never destroys a good one. Every command of the tool writes through it.

#include <cstdint>
#include <filesystem>
#include <span>
#include <string_view>

namespace tool {

// Throws InputError naming the target when the file cannot be written.
void writeFileReplacing(const std::filesystem::path& target, std::span<const std::uint8_t> bytes);
void writeFileReplacing(const std::filesystem::path& target, std::string_view text);

}  // namespace tool
