#pragma once
// The three message rows every subsystem writes on, and the common stop for a
// missing data file. They sit here, below every reader and the shell that use them.

#include <string_view>

#include "platform/Machine.hpp"

namespace datafiles {

struct MessageLines {
    int messageRow1 = 5;
    int messageRow2 = 7;
    int messageRow3 = 18;

    void setRows(int r1, int r2, int r3) {
        messageRow1 = r1;
        messageRow2 = r2;
        messageRow3 = r3;
    }
    int row(int n) const { return n == 1 ? messageRow1 : n == 2 ? messageRow2 : messageRow3; }
    // Blanks row n (1..3) and leaves the cursor at its column 1.
    void clearMessageLine(platform::Display& display, int n) const;
};

// Missing or unreadable data file: the text screen naming the file and the
// companion tool that writes it, then the program ends with exit code 0.
[[noreturn]] void fatalFileError(platform::Machine& machine, std::string_view cp437FileName,
                                 std::string_view cp437ToolName);

}  // namespace datafiles
