#include "Commands.hpp"

#include <CLI/CLI.hpp>
#include <algorithm>
#include <array>
#include <memory>
#include <string_view>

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

// The function in run also identifies the subcommand: addCommands compares it to decide which
// options to offer.
struct Subcommand {
    const char* name;
    const char* summary;
    const char* input;  // the positional input's name
    Command run;
};

// The count must match the entries. A number too high would compile and leave entries with null
// names at the end.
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

// The commands with option sets of their own, apart from the table above.
struct TableCommand {
    const char* name;
    const char* summary;
};
constexpr std::array<TableCommand, 3> tableCommands{{
    {"passes", "prints a pass table; writes no file"},
    {"loc", "writes a tracking table (.LOC) for the viewer"},
    {"offsets", "lists, sets or clears the CAT rig's dial offsets kept per satellite"},
}};

constexpr const char* toolSummary =
    "Writes every data file of a station directory from readable text, and prints any of them "
    "as text.";

// One entry of a help list as CLI11 sets it: the name from column 2, the text from
// column 30 (or on a line of its own after a longer name).
void helpEntry(std::string& out, std::string_view name, std::string_view text) {
    constexpr std::size_t column = 30;
    const std::size_t width = 2 + name.size();
    out.append("  ").append(name);
    if (width >= column)
        out.append("\n").append(column, ' ');
    else
        out.append(column - width, ' ');
    out.append(text).append("\n");
}

// The program's own help, made from the two tables without the parser: it is
// the help a start asks for most, and building every subcommand's parser would
// be most of its cost. Byte for byte what CLI11 writes (the tests compare).
std::string programHelp() {
    std::string out;
    out.append(toolSummary).append("\nUsage: orbikon-data [OPTIONS] SUBCOMMAND\n\nOptions:\n");
    helpEntry(out, "-h,--help", "Print this help message and exit");
    helpEntry(out, "--version", "Display program version information and exit");
    out.append("\nSubcommands:\n");
    for (const Subcommand& c : subcommands) helpEntry(out, c.name, c.summary);
    for (const TableCommand& c : tableCommands) helpEntry(out, c.name, c.summary);
    return out.append("\n");
}

// The options of subcommand c, written to o.
void addOptions(CLI::App* sub, const Subcommand& c, Options& o) {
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
    if (c.run == dumpCommand) return;
    sub->add_option_function<std::string>(
           "--dir", [&o](const std::string& v) { o.dir = v; },
           "where the file is written (default .)")
        ->type_name("DIRECTORY");
    if (c.run == stationCommand) return;
    sub->add_option_function<std::string>(
           "-o,--output", [&o](const std::string& v) { o.output = v; }, "the file itself")
        ->type_name("FILE");
}

// The subcommands over o and passes (all of them with every, else those the
// words name); each writes the fields of its options. Only a subcommand the words
// name gets its options: the list of them in the help needs no more than names
// and summaries, and building every option of every one is most of what the tool
// allocates before it starts.
void addCommands(CLI::App& app, const std::vector<std::string>& words, bool every, Options& o,
                 PassesOptions& passes, LocOptions& loc, OffsetsOptions& offsets) {
    app.set_version_flag("--version", "orbikon-data " ORBIKON_VERSION);
    app.require_subcommand(1);
    // An option given twice counts by its last value, as before.
    app.option_defaults()->multi_option_policy(CLI::MultiOptionPolicy::TakeLast);
    const auto named = [&words](std::string_view name) {
        return std::find(words.begin(), words.end(), name) != words.end();
    };
    for (const Subcommand& c : subcommands) {
        if (!every && !named(c.name)) continue;
        CLI::App* sub = app.add_subcommand(c.name, c.summary);
        if (named(c.name)) addOptions(sub, c, o);
    }
    const auto table = [&](std::size_t k) -> CLI::App* {
        if (!every && !named(tableCommands[k].name)) return nullptr;
        CLI::App* sub = app.add_subcommand(tableCommands[k].name, tableCommands[k].summary);
        return named(tableCommands[k].name) ? sub : nullptr;
    };
    if (CLI::App* sub = table(0)) addPassesOptions(*sub, passes);
    if (CLI::App* sub = table(1)) addLocOptions(*sub, loc);
    if (CLI::App* sub = table(2)) addOffsetsOptions(*sub, offsets);
}

// The parser over the words with every subcommand, or with only those the words
// name. Which subcommand a word chooses depends on no other, so a parse that
// succeeds comes out the same either way; the help and the parser's refusals,
// which may list or weigh the others, come from the whole one.
struct Parser {
    Parser(const std::vector<std::string>& args, bool every) {
        addCommands(app, args, every, o, passes, loc, offsets);
    }
    CLI::App app{toolSummary, "orbikon-data"};
    Options o;
    PassesOptions passes;
    LocOptions loc;
    OffsetsOptions offsets;
};

}  // namespace

std::string parserHelp() {
    return Parser({}, true).app.help();
}

int runCommand(const std::vector<std::string>& args, std::ostream& out, std::ostream& err) {
    if (args.size() == 1 && (args[0] == "--help" || args[0] == "-h")) {
        out << programHelp();
        return 0;
    }
    // CLI11 takes the words last first.
    const std::vector<std::string> words(args.rbegin(), args.rend());
    auto parser = std::make_unique<Parser>(args, false);
    bool parsed = true;
    try {
        parser->app.parse(std::vector<std::string>(words));
    } catch (const CLI::Error&) {
        parsed = false;  // the whole parser answers
        parser = std::make_unique<Parser>(args, true);
    }
    CLI::App& app = parser->app;
    try {
        if (!parsed) app.parse(std::vector<std::string>(words));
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
    if (command == "passes") return runPasses(parser->passes, out, err);
    if (command == "loc") return runLocParsed(parser->loc, out, err);
    if (command == "offsets") return runOffsets(parser->offsets, out, err);
    for (const Subcommand& c : subcommands) {
        if (command != c.name) continue;
        try {
            return c.run(parser->o, out, err);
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
