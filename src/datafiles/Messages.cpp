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
    display.gotoXY(1, r);
}

void fatalFileError(platform::Machine& machine, std::string_view fileName,
                    std::string_view toolName) {
    auto& d = machine.display;
    d.closeGraphics();
    d.setTextMode();
    d.clrScr();
    d.gotoXY(10, 12);
    d.textColor(12);
    d.writeChar(7);
    d.write("Tiedosto "_cp);
    d.write(fileName);
    d.writeLn(" puuttuu tai on virheellinen"_cp);
    d.textColor(14);
    d.writeLn();
    d.write("         Käytä ohjelmaa "_cp);
    d.write(toolName);
    d.gotoXY(79, 24);
    d.textColor(14);
    machine.exit(0);
}

}  // namespace datafiles
