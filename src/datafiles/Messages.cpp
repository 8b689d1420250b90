/*
 * Draws the text screens for missing files and blanks the shared message rows. A fatal file error
 * picks its two lines from the catalogue and passes them to the stop screen, which ends the
 * program. The help screen has a similar layout but returns to its caller.
 */
#include "datafiles/Messages.hpp"

#include <array>
#include <string>
#include <utility>

#include "base/Cp437.hpp"

namespace datafiles {

using namespace base::literals;

void MessageLines::clearMessageLine(pc::Display& display, int n) const {
    int r = row(n);
    display.gotoXY(1, r);
    // 80 blanks from column 1 wrap onto the next row; the run-time did the same.
    display.write(std::string(80, ' '));
    // Writing the blanks moved the cursor, so it is set back for the text that follows.
    display.gotoXY(1, r);
}

void stopScreen(pc::Machine& machine, std::string_view redLine, std::string_view yellowLine,
                std::string reason) {
    auto& d = machine.display;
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
    // The stop comes last because nothing after it runs; the screen must be complete by then.
    machine.stop(std::move(reason));
}

std::string_view dataToolCommand(std::string_view fileName) {
    constexpr std::array<std::pair<std::string_view, std::string_view>, 10> commands = {{
        {"RADAT.SAT", "elements"},
        {"RADAT.OMM", "fetch"},
        {"TRCFG.DTA", "config"},
        {"ZOZ.DTA", "stations"},
        {"SATSEL.DTA", "pairs"},
        {"FREQSAT.DTA", "frequencies"},
        {"MODESAT.DTA", "modes"},
        {"ANTACTRL.DTA", "calibration"},
        {"ANTECTRL.DTA", "calibration"},
        {"LOCSATS.DTA", "locsats"},
    }};
    // The match is exact, including case; a name not in the table gets the general command
    // station.
    for (const auto& [file, command] : commands)
        if (file == fileName) return command;
    return "station";
}

void fatalFileError(pc::Machine& machine, std::string_view fileName, std::string_view toolName,
                    const texts::Catalogue& text) {
    using T = texts::TextId;
    // English text names the command, for example stations for ZOZ.DTA, and other languages the
    // given tool. The screen takes the name in CP437, while the reason is converted to UTF-8.
    stopScreen(machine, text.fill(T::fileMissing, {fileName}),
               text.fill(T::fileTool, {text.english() ? dataToolCommand(fileName) : toolName}),
               base::cp437ToUtf8(fileName) +
                   " is missing or damaged: write it with orbikon-data (docs/data-tool.md)");
}

void fileHelpScreen(pc::Display& d, const texts::Catalogue& text, texts::TextId title,
                    texts::TextId lines) {
    d.clrScr();
    d.gotoXY(1, 8);
    d.textColor(12);
    d.writeChar(7);
    d.writeLn(text[title]);
    d.writeLn();
    d.textColor(14);
    for (std::size_t n = 0; n < text.lineCount(lines); ++n) d.writeLn(text.line(lines, n));
    d.gotoXY(79, 24);
}

}  // namespace datafiles
