#pragma once
// The process's own options (front-end, clock, adapter, station directory,
// devices, web view and feed, pass events) and the program's parameters [1] [2]
// [3] that follow them. Program.cpp parses the command line through
// parseOptions; addOptions adds the options group by group.

#include <optional>
#include <string>
#include <utility>
#include <vector>

#include "devices/hamlib/RotctldUnitRange.hpp"
#include "pc/Clock.hpp"
#include "pc/Display.hpp"
#include "shell/DeviceOptions.hpp"
#include "texts/Catalogue.hpp"

namespace CLI {
class App;
}

namespace shell {

struct Options {
    bool help = false;
    bool version = false;
    bool headless = false;
    bool terminal = false;
    std::string terminalGraphics;  // "", "symbols", "sixel" or "kitty"
    bool terminalTones = false;
    std::string script;
    std::optional<pc::DateTime> clock;
    pc::Adapter adapter = pc::Adapter::Vga;
    std::string dir = ".";
    bool demo = false;                        // the installed demo station instead of dir
    std::optional<texts::Language> language;  // the operator texts; else the station's
    std::vector<std::string> parameters;      // CP437, at most three
    DeviceChoice serial{"none", {}, {}};      // tty:PATH, capture:FILE or none
    bool serialLinesOn = false;               // DTR and RTS held on
    // A rig daemon for the pulse-tuned receiver.
    std::optional<DeviceChoice> rigctld;
    // With --rig-doppler: a second rig behind rigctld for the up-link.
    std::optional<DeviceChoice> rigctldTx;
    // The device behind the parallel port: sim, none or ppdev:PATH.
    DeviceChoice parallel{"sim", {}, {}};
    bool parallelGiven = false;
    std::optional<DeviceChoice> rotctld;  // the control unit emulated in front of rotctld
    // The physical range of the rotator behind rotctld; empty = the daemon's.
    std::optional<devices::hamlib::RotatorRange> rotatorRange;
    // Parking after LOS: at a physical direction, or with the daemon's own park.
    bool park = false;
    std::optional<devices::Direction> parkAt;
    // The simulated rotators' full azimuth turn and elevation travel, seconds.
    std::optional<std::pair<double, double>> simTurnSeconds;
    std::string http;  // ADDR:PORT of the read-only web view; empty = off
    std::string feed;  // udp:HOST:PORT of the tracking feed; empty = off

    // The radio and the station as operated today, beside the pulses.
    bool rigDoppler = false;                // the rig behind --rigctld set straight to the Doppler
    long rigStepHz = 10;                    // a frequency is sent again when it moved by more
    long rigIntervalMs = 100;               // from one rig command to the next
    long rigLeadMs = 0;                     // the rig's delay from a command to its frequency
    std::string onAos, onLos, onSatellite;  // commands run at the pass events
    std::optional<pc::DateTime> clockUtc;   // the PC clock started by UTC
    std::string orbit;  // the orbit model: spec or sgp4; empty: the station's ORBIT.TXT, else spec
};

// The station's choice of language for its screens, beside its data files.
inline constexpr const char* stationLanguageFile = "LANGUAGE.TXT";
inline constexpr const char* stationOrbitFile = "ORBIT.TXT";

// The command line of orbikon over o: parsing writes the fields.
void addOptions(CLI::App& app, Options& o);

// Options from the words after the program name; on a mistake, false with the
// message in error. -h/--help and --version set help and version.
bool parseOptions(const std::vector<std::string>& args, Options& out, std::string& error);

// What -h/--help prints.
std::string usageText();

// The version --version prints.
extern const char* const versionText;

}  // namespace shell
