// The terminal's answers to the start-up queries on any bytes, as they may come
// in pieces: the answers are complete exactly when the device attributes were
// read, stay complete as more bytes come, and sixel is among attributes read.
#include <cstddef>
#include <cstdint>
#include <string_view>

#include "frontends/terminal/GraphicsChoice.hpp"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    using namespace frontends::terminal;
    const std::string_view bytes(reinterpret_cast<const char*>(data), size);
    bool completeBefore = false;
    for (std::size_t n = 0; n <= bytes.size(); ++n) {
        const std::string_view part = bytes.substr(0, n);
        const bool complete = answersComplete(part);
        const TerminalAnswers a = parseAnswers(part);
        if (complete != a.answered) __builtin_trap();
        if (a.sixel && !a.answered) __builtin_trap();
        if (completeBefore && !complete) __builtin_trap();
        completeBefore = complete;
    }
    return 0;
}
