#include "datafiles/ConfigFile.hpp"

#include "platform/Cp437.hpp"

namespace datafiles {

using namespace platform::literals;

namespace {
constexpr std::string_view configName = "TRCFG.DTA";

[[noreturn]] void missingConfigScreen(platform::Machine& machine) {
    auto& d = machine.display;
    d.clrScr();
    d.gotoXY(1, 8);
    d.textColor(12);
    d.writeChar(7);
    d.writeLn("Tiedosto TRCFG.DTA puuttuu."_cp);
    d.writeLn();
    d.textColor(14);
    d.writeLn("Käytä ohjelmaa ASETO.EXE,jolla tallennataan joukko ohjelman tarvitsemia"_cp);
    d.writeLn("perustietoja kuten  käytetyn rinnakkaisportin numero, kartan värikoodi,"_cp);
    d.writeLn("vastaanottimen taajuusohjauksen muuttujia, antennin ohjauskynnys (kul-"_cp);
    d.writeLn("mapoikkeama, joka aiheuttaa antennien ohjauksen) jne."_cp);
    d.gotoXY(79, 24);
    machine.exit(0);
}
}  // namespace

LoadedConfig loadTrackerConfig(platform::Machine& machine) {
    platform::RecordFile file;
    if (file.open(machine.files, configName, TrackerConfig::size) != platform::io::ok)
        missingConfigScreen(machine);
    std::array<std::uint8_t, TrackerConfig::size> bytes{};
    if (int code = file.read(0, bytes); code != platform::io::ok) platform::ioStop(configName, code);
    file.close();
    return LoadedConfig::from(TrackerConfig::decode(bytes));
}

}  // namespace datafiles
