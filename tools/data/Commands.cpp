#include "Commands.hpp"

#include <CLI/CLI.hpp>
#include <array>

#include "CalibrationCommand.hpp"
#include "CommandSupport.hpp"
#include "ConfigCommand.hpp"
#include "DumpCommand.hpp"
#include "ElementsCommand.hpp"
#include "FetchCommand.hpp"
#include "FrequenciesCommand.hpp"
#include "LocCommand.hpp"
#include "LocsatsCommand.hpp"
#include "MapCommand.hpp"
#include "ModesCommand.hpp"
#include "OffsetsCommand.hpp"
#include "PairsCommand.hpp"
#include "PassesCommand.hpp"
#include "StationCommand.hpp"
#include "StationsCommand.hpp"
#include "ToolError.hpp"

namespace tool {

namespace {

using Command = int (*)(const Options&, std::ostream&, std::ostream&);

struct Subcommand {
    const char* name;
    const char* summary;
    const char* input;  // the positional input's name
    Command run;
};

constexpr std::array<Subcommand, 12> subcommands{{
    {"elements", "writes RADAT.SAT from element sets", "TLE_OR_CSV", elementsCommand},
    {"fetch", "writes RADAT.SAT from element sets downloaded from a source", "SOURCE",
     fetchCommand},
    {"station", "writes every file a station description gives, in one go", "DESCRIPTION",
     stationCommand},
    {"config", "writes TRCFG.DTA from a station description", "DESCRIPTION", configCommand},
    {"stations", "writes ZOZ.DTA from a station description", "DESCRIPTION", stationsCommand},
    {"pairs", "writes SATSEL.DTA from a station description", "DESCRIPTION", pairsCommand},
    {"frequencies", "writes FREQSAT.DTA from a station description", "DESCRIPTION",
     frequenciesCommand},
    {"modes", "writes MODESAT.DTA from a station description", "DESCRIPTION", modesCommand},
    {"calibration", "writes ANTACTRL.DTA and ANTECTRL.DTA from a station description",
     "DESCRIPTION", calibrationCommand},
    {"locsats", "writes LOCSATS.DTA from a station description", "DESCRIPTION", locsatsCommand},
    {"map", "writes KARPISTE.DTA from land polygons", "LAND_TOPOJSON", mapCommand},
    {"dump", "prints a data file as text", "FILE", dumpCommand},
}};

// The subcommands over o and passes; each writes the fields of its options.
void addCommands(CLI::App& app, Options& o, PassesOptions& passes, LocOptions& loc,
                 OffsetsOptions& offsets) {
    app.set_version_flag("--version", "orbikon-data " ORBIKON_VERSION);
    app.require_subcommand(1);
    // An option given twice counts by its last value, as before.
    app.option_defaults()->multi_option_policy(CLI::MultiOptionPolicy::TakeLast);
    for (const Subcommand& c : subcommands) {
        CLI::App* sub = app.add_subcommand(c.name, c.summary);
        const bool fetches = c.run == fetchCommand;
        const bool takesSets = c.run == elementsCommand || fetches || c.run == stationCommand;
        auto* input = sub->add_option_function<std::string>(
            c.input, [&o](const std::string& v) { o.inputs = {v}; },
            fetches ? "celestrak:GROUP, celestrak-catnr:NUMBER, satnogs or satnogs-transmitters"
                    : "the input file");
        if (!fetches) input->required();
        if (c.run == stationCommand) {
            sub->add_option_function<std::string>(
                   "--tle", [&o](const std::string& v) { o.tle = v; },
                   "also RADAT.SAT from this TLE or OMM file")
                ->type_name("FILE");
            sub->add_option_function<std::string>(
                   "--fetch", [&o](const std::string& v) { o.fetch = v; },
                   "also RADAT.SAT from this source, as fetch does")
                ->type_name("SOURCE");
            sub->add_flag("--transmitters", o.transmitters,
                          "also frequency entries from SatNOGS for the satellites without one");
            sub->add_option_function<std::string>(
                   "--transmitters-url", [&o](const std::string& v) { o.transmittersUrl = v; },
                   "those from this https URL instead")
                ->type_name("URL");
        }
        if (fetches || c.run == stationCommand) {
            sub->add_option_function<std::string>(
                   "--url", [&o](const std::string& v) { o.url = v; },
                   "download from this https URL instead of a named source")
                ->type_name("URL");
            sub->add_option_function<long>(
                   "--timeout", [&o](long v) { o.timeoutSeconds = v; },
                   "give the download up after this long (default " +
                       std::to_string(defaultDownloadTimeout) + ")")
                ->type_name("SECONDS")
                ->check(CLI::Range(1L, 86400L));
        }
        if (fetches)
            sub->add_option_function<double>(
                   "--max-age", [&o](double v) { o.maxAgeHours = v; },
                   "download nothing while the last download is younger than this")
                ->type_name("HOURS")
                ->check(CLI::PositiveNumber);
        if (takesSets) {
            sub->add_option("--select", o.selections,
                            std::string("catalogue number or name of a set to take (repeatable)") +
                                (fetches ? "; satnogs-transmitters: a mode or uuid" : ""))
                ->type_name("NAME_OR_NUMBER")
                ->multi_option_policy(CLI::MultiOptionPolicy::TakeAll)
                ->allow_extra_args(false);
            sub->add_flag("--skip-bad", o.skipBad,
                          "leave out a set that cannot be read, with a warning, and take the rest");
        }
        if (c.run == mapCommand)
            sub->add_option_function<std::string>(
                   "--png", [&o](const std::string& v) { o.png = v; },
                   "also draw the runs of land into this picture")
                ->type_name("PICTURE");
        if (c.run == dumpCommand) continue;
        sub->add_option_function<std::string>(
               "--dir", [&o](const std::string& v) { o.dir = v; },
               "where the file is written (default .)")
            ->type_name("DIRECTORY");
        if (c.run == stationCommand) continue;
        sub->add_option_function<std::string>(
               "-o,--output", [&o](const std::string& v) { o.output = v; }, "the file itself")
            ->type_name("FILE");
    }
    addPassesOptions(*app.add_subcommand("passes", "prints a pass table; writes no file"), passes);
    addLocOptions(*app.add_subcommand("loc", "writes a tracking table (.LOC) for the viewer"), loc);
    addOffsetsOptions(*app.add_subcommand("offsets",
                                          "lists, sets or clears the CAT rig's dial "
                                          "offsets kept per satellite"),
                      offsets);
}

}  // namespace

int runCommand(const std::vector<std::string>& args, std::ostream& out, std::ostream& err) {
    CLI::App app(
        "Writes every data file of a station directory from readable text, and prints "
        "any of them as text.",
        "orbikon-data");
    Options o;
    PassesOptions passes;
    LocOptions loc;
    OffsetsOptions offsets;
    addCommands(app, o, passes, loc, offsets);
    // CLI11 takes the words last first.
    std::vector<std::string> words(args.rbegin(), args.rend());
    try {
        app.parse(words);
    } catch (const CLI::CallForHelp&) {
        out << app.help();  // the chosen subcommand's, when there is one
        return 0;
    } catch (const CLI::CallForVersion& e) {
        out << e.what() << "\n";
        return 0;
    } catch (const CLI::ParseError& e) {
        const auto chosen = app.get_subcommands();
        const std::string name =
            "orbikon-data" + (chosen.empty() ? std::string() : " " + chosen[0]->get_name());
        err << name << ": " << e.what() << "\n(see " << name << " --help)\n";
        return 2;
    }
    const std::string command = app.get_subcommands().at(0)->get_name();
    if (command == "passes") return runPasses(passes, out, err);
    if (command == "loc") return runLocParsed(loc, out, err);
    if (command == "offsets") return runOffsets(offsets, out, err);
    for (const Subcommand& c : subcommands) {
        if (command != c.name) continue;
        try {
            return c.run(o, out, err);
        } catch (const UsageError& e) {
            err << "orbikon-data " << command << ": " << e.what() << "\n(see orbikon-data "
                << command << " --help)\n";
            return 2;
        } catch (const InputError& e) {
            err << e.what() << "\n";
            return 1;
        }
    }
    return 2;
}

}  // namespace tool
