/*
 * Draws the text screens shown when a data file is missing or faulty, and blanks single message
 * lines. One kind of screen ends the program itself, while the help screen returns and leaves
 * stopping to its caller.
 */
#include "datafiles/Messages.hpp"

#include <string>

#include "platform/Cp437.hpp"

namespace datafiles {

using namespace platform::literals;

void MessageLines::clearMessageLine(platform::Display& display, int n) const {
    int r = row(n);
    display.gotoXY(1, r);
    // 80 blanks from column 1 wrap onto the next row; the run-time did the same.
    display.write(std::string(80, ' '));
    // The blanks have moved the cursor, so it is set back for the caller to write at the start of
    // the cleared line.
    display.gotoXY(1, r);
}

void stopScreen(platform::Machine& machine, std::string_view redLine, std::string_view yellowLine,
                std::string reason) {
    auto& d = machine.display;
    // Graphics are closed before text mode is set, since the error may come while a graphics
    // screen is up.
    d.closeGraphics();
    d.setTextMode();
    d.clrScr();
    d.gotoXY(10, 12);
    d.textColor(12);
    d.writeChar(7);
    d.writeLn(redLine);
    d.textColor(14);
    d.writeLn();
    d.write(yellowLine);
    d.gotoXY(79, 24);
    // The screen must be complete by now, because the stop comes last; the reason is a separate
    // text from the two lines drawn above.
    machine.stop(std::move(reason));
}

void fatalFileError(platform::Machine& machine, std::string_view fileName,
                    std::string_view toolName) {
    // The screen lines are in CP437, while the file name in the stop reason is converted to UTF-8.
    stopScreen(machine,
               std::string("Tiedosto ") + std::string(fileName) + " puuttuu tai on virheellinen",
               std::string("         ") + std::string("Käytä ohjelmaa "_cp) + std::string(toolName),
               platform::cp437ToUtf8(fileName) +
                   " is missing or damaged: write it with orbikon-data (docs/data-tool.md)");
}

void fileHelpScreen(platform::Display& d, std::string_view title,
                    std::initializer_list<std::string_view> lines) {
    d.clrScr();
    d.gotoXY(1, 8);
    d.textColor(12);
    d.writeChar(7);
    d.writeLn(title);
    d.writeLn();
    d.textColor(14);
    for (auto line : lines) d.writeLn(line);
    d.gotoXY(79, 24);
}

}  // namespace datafiles
