#pragma once
// Writing finished data files: the bytes of each go to a temporary file beside
// its target, and only when every file of the command has been written are they
// renamed over their targets. A failure never leaves a half-written file, never
// destroys a good one, and never leaves one file of a command changed while
// another failed. Every command of the tool writes through it.

#include <cstdint>
#include <filesystem>
#include <span>
#include <string>
#include <string_view>
#include <vector>

namespace tool {

class OutputFiles {
  public:
    OutputFiles() = default;
    OutputFiles(const OutputFiles&) = delete;
    OutputFiles& operator=(const OutputFiles&) = delete;
    // Temporary files not committed are removed.
    ~OutputFiles();

    // Writes the bytes to a fresh temporary file beside target. Throws InputError
    // naming the target when it cannot be written.
    void stage(const std::filesystem::path& target, std::span<const std::uint8_t> bytes);
    // Renames every staged file over its target, in the order staged.
    void commit();

  private:
    struct Staged {
        std::filesystem::path target;
        std::string temporary;
    };
    std::vector<Staged> staged;
};

// One file: stage and commit.
void writeFileReplacing(const std::filesystem::path& target, std::span<const std::uint8_t> bytes);
void writeFileReplacing(const std::filesystem::path& target, std::string_view text);

}  // namespace tool
