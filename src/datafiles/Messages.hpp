#pragma once
// The three message rows every subsystem writes on, and the common stop for a
// missing data file. They sit here, below every reader and the shell that use them.

#include <string_view>

#include "pc/Machine.hpp"
#include "texts/Catalogue.hpp"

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
    void clearMessageLine(pc::Display& display, int n) const;
};

// Missing or unreadable data file: the text screen naming the file and the
// companion tool that writes it (in English the orbikon-data command), then the
// program ends with exit code 0.
[[noreturn]] void fatalFileError(pc::Machine& machine, std::string_view cp437FileName,
                                 std::string_view cp437ToolName, const texts::Catalogue& text = {});

// The orbikon-data command that writes a data file ("stations" for ZOZ.DTA).
std::string_view dataToolCommand(std::string_view fileName);

// The layout of that stop for any two lines: text mode, the bell and redLine in
// light red at (10,12), an empty line, yellowLine in yellow, exit code 0; reason
// is the one line for stderr.
[[noreturn]] void stopScreen(pc::Machine& machine, std::string_view cp437RedLine,
                             std::string_view cp437YellowLine, std::string reason);

// The help screen of a missing start-up file: cleared, the bell and the title in
// light red at (1,8), an empty line, the lines in yellow, the cursor at (79,24).
void fileHelpScreen(pc::Display& display, const texts::Catalogue& text, texts::TextId title,
                    texts::TextId lines);

}  // namespace datafiles
