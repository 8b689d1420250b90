// A headless script on any bytes: the script, then after a NUL byte the file
// again.script that its source lines may name (the script itself without one).
// A script read is one the runner can run: every line numbered, keys to type
// for key, type and line, waits within the limit, a text for until, a file for
// the saves, a finite hand on the station; a refusal names its file and line.
#include <cmath>
#include <cstddef>
#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

#include "frontends/headless/ScriptRunner.hpp"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    using frontends::headless::Command;
    const std::string_view input(reinterpret_cast<const char*>(data), size);
    const auto nul = input.find('\0');
    const std::string_view script = input.substr(0, nul);
    const std::string_view sourced = nul == std::string_view::npos ? input : input.substr(nul + 1);
    // Only the one file can be sourced, so a script cannot multiply its lines
    // through ever deeper paths.
    const frontends::headless::ScriptReader read = [&](const std::string& path, std::string& text) {
        if (path != "scripts/again.script") return false;
        text = sourced;
        return true;
    };
    std::vector<frontends::headless::ScriptLine> lines;
    std::string error;
    if (!frontends::headless::parseScript(script, "scripts/main.script", read, lines, error)) {
        if (error.rfind("scripts/main.script:", 0) != 0 &&
            error.rfind("scripts/again.script:", 0) != 0)
            __builtin_trap();
        return 0;
    }
    for (const auto& l : lines) {
        if (l.number < 1) __builtin_trap();
        switch (l.command) {
            case Command::Key:
            case Command::Type:
            case Command::Line:
                if (l.keys.empty()) __builtin_trap();
                break;
            case Command::Wait:
            case Command::Until:
                if (l.ms < 0 || l.ms > 1'000'000'000'000) __builtin_trap();
                if (l.command == Command::Until && l.text.empty()) __builtin_trap();
                break;
            case Command::Text:
            case Command::Attrs:
            case Command::Sounds:
            case Command::Png:
                if (l.path.empty()) __builtin_trap();
                break;
            case Command::Station:
                if (!std::isfinite(l.station.value) || std::fabs(l.station.value) > 1e6 ||
                    (l.station.channel != 0 && l.station.channel != 1))
                    __builtin_trap();
                break;
            case Command::Quit:
                break;
        }
    }
    return 0;
}
