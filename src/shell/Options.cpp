/*
 * Turns the command line into an Options value with CLI11. parseOptions and usageText build the
 * same app through describe and the add functions, so the help and the parser share one list of
 * options. Options are bound to the caller's object by reference, and a check runs before the
 * value is stored, so a storing callback can parse the same text again without reporting errors.
 * After CLI11 is done, parseOptions settles --terminal and then refuses combinations that no
 * single check can see, stopping at the first.
 */
#include "shell/Options.hpp"

#include <CLI/CLI.hpp>
#include <algorithm>
#include <array>
#include <optional>
#include <string>
#include <utility>

#include "base/Cp437.hpp"
#include "base/Numbers.hpp"
#include "remote/StationView.hpp"

namespace shell {

// ORBIKON_VERSION has to be a string literal, since the compiler joins it to the text before it.
// The extern declaration in the header gives this const external linkage.
const char* const versionText = "orbikon " ORBIKON_VERSION;

namespace {

constexpr const char* clockForm = "\"YYYY-MM-DD hh:mm:ss\"";

// The --adapter check and the callback that stores the value both search this table, but the type
// name and the refusal text list the names by hand. Names match exactly, so "VGA" is refused.
constexpr std::array<std::pair<const char*, pc::Adapter>, 5> adapters{{
    {"vga", pc::Adapter::Vga},
    {"cga", pc::Adapter::Cga},
    {"ega", pc::Adapter::Ega},
    {"hercules", pc::Adapter::Hercules},
    {"none", pc::Adapter::None},
}};

// --clock and --clock-utc take the same form.
CLI::Validator clockCheck() {
    return CLI::Validator(
        [](std::string& v) -> std::string {
            // To CLI11 an empty string means that the value passed; other text becomes the error
            // message. The parsed time is dropped here and parsed again by the storing callback.
            if (pc::parseDateTime(v)) return "";
            return std::string("wants ") + clockForm + ", not \"" + v + "\"";
        },
        "");
}

// Grows the list only as far as the index, so its size tells how many parameters came: the words k
// and r give size 2. The index stays below 3 because addParameters passes 0 to 2.
void setParameter(Options& o, std::size_t index, const std::string& utf8) {
    if (o.parameters.size() <= index) o.parameters.resize(index + 1);
    o.parameters[index] = base::utf8ToCp437(utf8);
}

constexpr const char* description = "Real-time satellite tracker and ground-station controller.";

void describe(CLI::App& app, Options& o) {
    app.footer(
        "P1-P3 are the program's own parameters (see docs/running.md); orbikon '?' shows\n"
        "its help screens. Quote the ? for the shell: unquoted, it matches any one-letter\n"
        "file name.");
    addOptions(app, o);
}

// Doppler through a CAT rig, the pass events and the clock set by UTC.
void addStationOptions(CLI::App& app, Options& o) {
    app.add_flag("--rig-doppler", o.rigDoppler,
                 "set the rig behind --rigctld to the Doppler-corrected down-link and up-link");
    // The defaults in these help texts are typed by hand and must be kept in step with the
    // initialisers in Options, which stand when the option is left out. Range includes both ends.
    app.add_option("--rig-step", o.rigStepHz,
                   "with --rig-doppler, send a frequency again when it moved by more (default 10)")
        ->type_name("HZ")
        ->check(CLI::Range(0L, 100000L));
    app.add_option("--rig-interval", o.rigIntervalMs,
                   "with --rig-doppler, the least time from one rig command to the next "
                   "(default 100)")
        ->type_name("MS")
        ->check(CLI::Range(1L, 10000L));
    app.add_option("--rig-lead", o.rigLeadMs,
                   "with --rig-doppler, send the frequency for this much later: the rig's own "
                   "delay per command (default 0)")
        ->type_name("MS")
        ->check(CLI::Range(0L, 5000L));
    // Holds pointers to the fields, not copies: the array is gone when parsing starts, but
    // add_option binds the field itself. eventHelp is matched by index and must keep this order.
    const std::array<std::pair<const char*, std::string*>, 3> events{{
        {"--on-aos", &o.onAos},
        {"--on-los", &o.onLos},
        {"--on-satellite", &o.onSatellite},
    }};
    const std::array<const char*, 3> eventHelp = {
        "run CMD when the tracked satellite rises (no shell; ORBIKON_* variables)",
        "run CMD when the tracked satellite sets",
        "run CMD when a satellite becomes the current one"};
    for (std::size_t i = 0; i < events.size(); ++i)
        app.add_option(events[i].first, *events[i].second, eventHelp[i])
            ->type_name("CMD")
            ->check(CLI::Validator(
                [](std::string& v) -> std::string {
                    // find_first_not_of finds nothing in an empty value or in one of blanks and
                    // tabs, so both are refused.
                    return v.find_first_not_of(" \t") == std::string::npos ? "wants a command" : "";
                },
                ""));
    app.add_option_function<std::string>(
           "--clock-utc", [&o](const std::string& v) { o.clockUtc = pc::parseDateTime(v); },
           "start the PC clock at this UTC date and time (the PC clock then reads UTC plus the "
           "station's clock offset)")
        ->type_name(clockForm)
        ->check(clockCheck());
}

// What an option wants, said in its own words rather than CLI11's.
template <typename Valid>
CLI::Validator wants(std::string text, Valid valid) {
    // text and valid are captured by value because CLI11 keeps the validator after this call
    // returns. The empty description leaves the type name in the help as written.
    return CLI::Validator(
        [text, valid](std::string& v) -> std::string {
            // For --language de the text becomes: wants fi or en, not "de".
            return valid(v) ? "" : text + ", not \"" + v + "\"";
        },
        "");
}

// The headless front-end, the virtual PC's clock and adapter, the station directory.
void addRunOptions(CLI::App& app, Options& o) {
    auto* headless =
        app.add_flag("--headless", o.headless, "run without a window, driven by --script");
    auto* script = app.add_option("--script", o.script, "headless script (see docs/running.md)")
                       ->type_name("FILE");
    // Each needs the other, so CLI11 itself refuses --headless without --script and --script
    // without --headless.
    headless->needs(script);
    script->needs(headless);
    app.add_option_function<std::string>(
           "--clock", [&o](const std::string& v) { o.clock = pc::parseDateTime(v); },
           "start the PC clock at this date and time of the station's zone")
        ->type_name(clockForm)
        ->check(clockCheck());
    app.add_option_function<std::string>(
           "--adapter",
           [&o](const std::string& v) {
               for (const auto& [name, adapter] : adapters)
                   if (v == name) o.adapter = adapter;
           },
           "graphics adapter of the virtual PC (default vga)")
        ->type_name("vga|cga|ega|hercules|none")
        ->check(CLI::Validator(
            [](std::string& v) -> std::string {
                for (const auto& a : adapters)
                    if (v == a.first) return "";
                return "wants vga, cga, ega, hercules or none, not \"" + v + "\"";
            },
            ""));
    app.add_option("--dir", o.dir, "station directory with the data files (default .)")
        ->type_name("DIR");
    app.add_flag("--demo", o.demo,
                 "track the demo station installed with the program, from a private copy");
    app.add_option_function<std::string>(
           "--language", [&o](const std::string& v) { o.language = texts::languageFromName(v); },
           "language of the screens: fi (default) or en; else the station's LANGUAGE.TXT")
        ->type_name("fi|en")
        ->check(wants("wants fi or en",
                      [](const std::string& v) { return texts::languageFromName(v).has_value(); }));
    // Without the option o.orbit stays empty, which differs from an explicit spec: only the empty
    // value leaves the choice to ORBIT.TXT. The empty description stops IsMember from adding its
    // own list to the type name.
    app.add_option(
           "--orbit", o.orbit,
           "orbit model: spec (the program's own, default) or sgp4 (SGP4/SDP4 from the "
           "whole element sets of RADAT.OMM, which orbikon-data fetch writes); else the station's "
           "ORBIT.TXT")
        ->type_name("spec|sgp4")
        ->check(CLI::IsMember({"spec", "sgp4"}).description(""));
}

void addTerminalOptions(CLI::App& app, Options& o) {
    // A flag, so that a P1 after it is never taken as its value; a way of drawing
    // comes after "=". parseOptions turns it into terminal and terminalGraphics.
    app.add_flag("--terminal{auto}", o.terminalGraphics,
                 "run in this terminal (the graphics chosen from it, or as given)")
        ->type_name("[=symbols|sixel|kitty]")
        ->check(wants("wants symbols, sixel or kitty", [](const std::string& v) {
            // The braces in the flag's name supply auto for a bare --terminal, so auto must pass
            // too, and --terminal=auto means the same as the bare flag.
            return v == "auto" || v == "symbols" || v == "sixel" || v == "kitty";
        }));
    app.add_flag("--terminal-tones", o.terminalTones,
                 "in the terminal, ring the bell as each tone starts");
}

// A device option is read once, through the device table.
template <typename Store>
void addDeviceOption(CLI::App& app, Options& o, const std::string& name, std::string help,
                     std::string form, Store store) {
    // The check and the callback each run parseDeviceOption on the same text: the check turns its
    // error into the refusal, the callback keeps the result. name and store are captured by value
    // because they are used at parse time, after this function has returned; o is a reference and
    // must still exist then.
    app.add_option_function<std::string>(
           name,
           [name, store, &o](const std::string& v) {
               std::string error;
               if (auto d = parseDeviceOption(name, v, error)) store(o, *d);
           },
           std::move(help))
        ->type_name(std::move(form))
        ->check(CLI::Validator(
            [name](std::string& v) -> std::string {
                std::string error;
                return parseDeviceOption(name, v, error) ? "" : error;
            },
            ""));
}

// "AZ,EL": two positive seconds, each at most 1e6.
std::optional<std::pair<double, double>> simTurn(const std::string& v) {
    // Splits at the first comma and needs a number on both sides: "120,60" gives 120 and 60, while
    // "120" and "0,60" give nothing.
    const auto comma = v.find(',');
    double az = 0, el = 0;
    if (comma != std::string::npos && base::parseReal(v.substr(0, comma), az) &&
        base::parseReal(v.substr(comma + 1), el) && az > 0 && el > 0 && az <= 1e6 && el <= 1e6)
        return std::pair{az, el};
    return std::nullopt;
}

// "AZ,EL": physical degrees, the azimuth within -360 .. 720, the elevation 0 .. 180.
std::optional<devices::Direction> parkDirection(const std::string& v) {
    // The limits are inclusive: "720,180" passes, "721,0" does not. openRotctld later checks the
    // direction again, against the range of the opened rotator.
    const auto comma = v.find(',');
    double az = 0, el = 0;
    if (comma != std::string::npos && base::parseReal(v.substr(0, comma), az) &&
        base::parseReal(v.substr(comma + 1), el) && az >= -360 && az <= 720 && el >= 0 && el <= 180)
        return devices::Direction{az, el};
    return std::nullopt;
}

// The rotator behind rotctld as it is built: its range and its park.
void addRotatorOptions(CLI::App& app, Options& o) {
    app.add_option_function<std::string>(
           "--rotator-range",
           [&o](const std::string& v) { o.rotatorRange = devices::hamlib::parseRotatorRange(v); },
           "the azimuth range and highest elevation of the rotator behind --rotctld "
           "(default the daemon's, else 0:360,90)")
        ->type_name("AZMIN:AZMAX[,ELMAX]")
        ->check(wants("wants AZMIN:AZMAX[,ELMAX], 360 to 720 degrees of azimuth and an "
                      "elevation of 1 to 180, such as 0:450 or 0:360,180",
                      [](const std::string& v) {
                          return devices::hamlib::parseRotatorRange(v).has_value();
                      }));
    app.add_option_function<std::string>(
           "--park",
           [&o](const std::string& v) {
               // park records that the option was given; parkAt stays empty for a bare --park,
               // which selects the daemon's own park. A word after a bare --park is taken as its
               // value, so a P1 such as k in that place is refused as a direction.
               o.park = true;
               o.parkAt = v.empty() ? std::nullopt : parkDirection(v);
           },
           "after LOS, park the rotator behind --rotctld at AZ,EL, or with the daemon's park")
        ->type_name("[AZ,EL]")
        ->expected(0, 1)
        ->check(wants("wants AZ,EL in degrees, or nothing for the daemon's park",
                      [](const std::string& v) { return v.empty() || parkDirection(v); }));
}

// The serial port, the parallel port and the daemons standing for devices.
void addDeviceOptions(CLI::App& app, Options& o) {
    addDeviceOption(app, o, "--serial", "the serial port of the rig scripts (default none)",
                    "tty:PATH|capture:FILE|none",
                    [](Options& to, DeviceChoice d) { to.serial = d; });
    app.add_flag("--serial-lines-on", o.serialLinesOn,
                 "keep DTR and RTS on, for interfaces powered from them");
    addDeviceOption(app, o, "--rigctld",
                    "the pulse-tuned receiver is a rig behind rigctld (port 4532 by default)",
                    "HOST[:PORT]", [](Options& to, DeviceChoice d) { to.rigctld = d; });
    addDeviceOption(app, o, "--rigctld-tx",
                    "with --rig-doppler, the up-link goes to this second rig behind rigctld",
                    "HOST[:PORT]", [](Options& to, DeviceChoice d) { to.rigctldTx = d; });
    addDeviceOption(app, o, "--parallel",
                    "what is on the parallel port (default sim, the simulated station)",
                    "sim|none|ppdev:PATH", [](Options& to, DeviceChoice d) {
                        // parallel already holds sim by default, so its value cannot show whether
                        // the option was given. parseOptions needs parallelGiven to refuse
                        // --parallel beside --rotctld, even when it says sim.
                        to.parallel = d;
                        to.parallelGiven = true;
                    });
    addDeviceOption(
        app, o, "--rotctld",
        "the rotator control unit emulated in front of a Hamlib rotctld (port 4533 by default)",
        "HOST[:PORT]", [](Options& to, DeviceChoice d) { to.rotctld = d; });
    // When this is left out, simTurnSeconds stays empty and openSimStation works out the times
    // from the station's configuration.
    app.add_option_function<std::string>(
           "--sim-turn", [&o](const std::string& v) { o.simTurnSeconds = simTurn(v); },
           "seconds the simulated rotators take for a full azimuth turn and the elevation travel")
        ->type_name("AZ,EL")
        ->check(wants("wants two positive seconds AZ,EL",
                      [](const std::string& v) { return simTurn(v).has_value(); }));
    addRotatorOptions(app, o);
}

// The read-only web view and the tracking feed.
void addRemoteOptions(CLI::App& app, Options& o) {
    // The address may be left out; a word after a bare --http is still taken for
    // one, so a P1 follows --http=ADDR:PORT or comes before --http.
    app.add_option_function<std::string>(
           "--http", [&o](const std::string& v) { o.http = v.empty() ? "127.0.0.1:8073" : v; },
           "serve a read-only web view of the station (default 127.0.0.1:8073)")
        ->type_name("[ADDR:PORT]")
        ->expected(0, 1)
        ->check(wants("wants ADDR:PORT or PORT", [](const std::string& v) {
            // An empty value is a bare --http and passes; the callback above then puts in the
            // default address.
            return v.empty() || remote::parseHttpEndpoint(v).has_value();
        }));
    app.add_option("--feed", o.feed, "send the tracking feed, one datagram a second")
        ->type_name("udp:HOST:PORT")
        ->check(wants("wants udp:HOST:PORT", [](const std::string& v) {
            return remote::parseFeedEndpoint(v).has_value();
        }));
}

// The program's own parameters [1] [2] [3].
void addParameters(CLI::App& app, Options& o) {
    const std::array<const char*, 3> parameterHelp = {
        "k, s or e: straight to tracking; ?: the help screens first",
        "r: short AOS search of satellite 2; x: no preselected pair at start",
        "pair number of SATSEL.DTA to start with"};
    // Names without dashes make these positionals, filled in the order they are added. i is
    // captured by value, since the loop variable is gone when CLI11 runs the callback.
    for (std::size_t i = 0; i < 3; ++i)
        app.add_option_function<std::string>(
               "P" + std::to_string(i + 1),
               [&o, i](const std::string& v) { setParameter(o, i, v); }, parameterHelp[i])
            ->type_name("");
}

}  // namespace

// CLI11 copies option_defaults into an option when it is added, so the policy has to be set before
// the groups are.
void addOptions(CLI::App& app, Options& o) {
    app.set_version_flag("--version", versionText);
    // An option given twice counts by its last value.
    app.option_defaults()->multi_option_policy(CLI::MultiOptionPolicy::TakeLast);
    // In this order in the help.
    addRunOptions(app, o);
    addTerminalOptions(app, o);
    addDeviceOptions(app, o);
    addRemoteOptions(app, o);
    addStationOptions(app, o);
    addParameters(app, o);
}

bool parseOptions(const std::vector<std::string>& args, Options& o, std::string& error) {
    CLI::App app(description, "orbikon");
    describe(app, o);
    // CLI11 takes the words last first.
    std::vector<std::string> words(args.rbegin(), args.rend());
    // CLI11 reports help and version by exceptions too. Both derive from ParseError, so they must
    // be caught before it or they would come out as mistakes. The checks below still run after
    // them.
    try {
        app.parse(words);
    } catch (const CLI::CallForHelp&) {
        o.help = true;
    } catch (const CLI::CallForVersion&) {
        o.version = true;
    } catch (const CLI::ParseError& e) {
        error = e.what();
        return false;
    }
    // Text here means that --terminal was given: the bare flag stored auto, --terminal=sixel
    // stored sixel. auto is cleared, so terminal with an empty terminalGraphics means that no way
    // of drawing was named.
    if (!o.terminalGraphics.empty()) {
        o.terminal = true;
        if (o.terminalGraphics == "auto") o.terminalGraphics.clear();
    }
    if (o.headless && o.terminal) {
        error = "--headless and --terminal exclude each other";
        return false;
    }
    if (o.rigDoppler && !o.rigctld) {
        error = "--rig-doppler sets the rig behind --rigctld HOST:PORT; give that too";
        return false;
    }
    // The check before this one has passed, so a transmit rig that gets through here has a
    // --rigctld beside it.
    if (o.rigctldTx && !o.rigDoppler) {
        error = "--rigctld-tx is the transmit rig of --rig-doppler; give that too";
        return false;
    }
    if (o.clock && o.clockUtc) {
        error = "--clock and --clock-utc exclude each other";
        return false;
    }
    if (!o.rotctld && (o.rotatorRange || o.park)) {
        // When both options were given without --rotctld, the message names only --park.
        error = std::string(o.park ? "--park" : "--rotator-range") +
                " is for the rotator behind --rotctld HOST:PORT; give that too";
        return false;
    }
    if (o.rotctld && o.parallelGiven) {
        error = "--rotctld is the device on the parallel port; leave out --parallel";
        return false;
    }
    return true;
}

std::string usageText() {
    // Nothing is parsed into scratch; it only gives the options fields to bind to. It is declared
    // before app so that it outlives it.
    Options scratch;
    CLI::App app(description, "orbikon");
    describe(app, scratch);
    return app.help();
}

}  // namespace shell
