#include "tables/TableViewer.hpp"

#include "platform/Cp437.hpp"

namespace tables {

using namespace platform::literals;

TableViewer::TableViewer(platform::Machine& m) : machine(m) {}

void TableViewer::runTableViewer() {
    auto& d = machine.display;
    d.clrScr();
    d.textColor(14);
    d.gotoXY(1, 1);
    d.gotoXY(10, 2);
    d.writeChar(platform::key::Bell);
    d.writeLn("Ei Seurantatiedostoja *.LOC"_cp);
    d.writeLn();
    d.write("         Laadi ohjelmalla LISTAAJA.EXE"_cp);
    d.gotoXY(1, 1);
    machine.delay(4000);
}

}  // namespace tables
