#include "PassesCommand.hpp"

#include <cmath>
#include <fstream>
#include <iostream>
#include <optional>
#include <sstream>

#include "datafiles/ElementFile.hpp"
#include "datafiles/ElementRecord.hpp"
#include "datafiles/StationFile.hpp"
#include "orbit/PassTable.hpp"
#include "platform/Clock.hpp"
#include "platform/Cp437.hpp"
#include "platform/Numbers.hpp"

namespace tool {

namespace {

constexpr const char* usage =
    "usage: orbikon-data passes --elements RADAT.SAT --satellite NAME --station LAT,LON,HEIGHT_M\n"
    "                           --start \"YYYY-MM-DD hh:mm:ss\" --days D [--csv]\n";

struct PassesOptions {
    std::string elements;
    std::string satellite;
    std::string station;
    std::string start;
    std::string days;
    bool csv = false;
};

// Values are the next word as it stands, so "--station -40,-175,0" works.
bool parseOptions(const std::vector<std::string>& args, PassesOptions& o, std::ostream& err) {
    for (std::size_t i = 0; i < args.size(); ++i) {
        std::string word = args[i];
        if (word == "--csv") {
            o.csv = true;
            continue;
        }
        std::string value;
        bool inlineValue = false;
        if (auto eq = word.find('='); word.rfind("--", 0) == 0 && eq != std::string::npos) {
            value = word.substr(eq + 1);
            word = word.substr(0, eq);
            inlineValue = true;
        }
        std::string* target = word == "--elements"    ? &o.elements
                              : word == "--satellite" ? &o.satellite
                              : word == "--station"   ? &o.station
                              : word == "--start"     ? &o.start
                              : word == "--days"      ? &o.days
                                                      : nullptr;
        if (!target) {
            err << "orbikon-data passes: unknown option " << args[i] << "\n" << usage;
            return false;
        }
        if (!inlineValue) {
            if (i + 1 >= args.size()) {
                err << "orbikon-data passes: " << word << " needs a value\n" << usage;
                return false;
            }
            value = args[++i];
        }
        *target = value;
    }
    for (auto [name, value] : {std::pair{"--elements", &o.elements},
                               {"--satellite", &o.satellite},
                               {"--station", &o.station},
                               {"--start", &o.start},
                               {"--days", &o.days}})
        if (value->empty()) {
            err << "orbikon-data passes: " << name << " is missing\n" << usage;
            return false;
        }
    return true;
}

bool parseStation(const std::string& text, double& lat, double& lon, double& heightM) {
    std::array<double, 3> v{};
    std::size_t from = 0;
    for (std::size_t k = 0; k < 3; ++k) {
        std::size_t comma = text.find(',', from);
        if ((k < 2) != (comma != std::string::npos)) return false;
        std::string part = text.substr(from, k < 2 ? comma - from : std::string::npos);
        if (!platform::parseReal(part, v[k])) return false;
        from = comma + 1;
    }
    lat = v[0];
    lon = v[1];
    heightM = v[2];
    return lat >= -90 && lat <= 90 && lon >= -360 && lon <= 360 && std::fabs(heightM) < 1e5;
}

// The last record whose name matches among the 49 the tracker reads, as its
// loader finds it; anything after them is never read.
std::optional<datafiles::ElementRecord> findRecord(const std::string& path,
                                                   const datafiles::PString<13>& name,
                                                   std::ostream& err) {
    std::ifstream in(path, std::ios::binary);
    if (!in) {
        err << "orbikon-data passes: cannot open " << path << "\n";
        return std::nullopt;
    }
    constexpr std::size_t wanted = datafiles::ElementFile::recordCount * datafiles::ElementRecord::size;
    std::vector<std::uint8_t> bytes(wanted);
    in.read(reinterpret_cast<char*>(bytes.data()), static_cast<std::streamsize>(wanted));
    bytes.resize(static_cast<std::size_t>(in.gcount()));
    if (bytes.empty() || bytes.size() % datafiles::ElementRecord::size != 0) {
        err << "orbikon-data passes: " << path << " is not an element file (" << bytes.size()
            << " bytes, not whole records of " << datafiles::ElementRecord::size << ")\n";
        return std::nullopt;
    }
    std::optional<datafiles::ElementRecord> found;
    for (std::size_t at = 0; at < bytes.size(); at += datafiles::ElementRecord::size) {
        auto record = datafiles::ElementRecord::decode(
            std::span<const std::uint8_t, datafiles::ElementRecord::size>(
                bytes.data() + at, datafiles::ElementRecord::size));
        if (record.name.size() > 1 && datafiles::elementNameMatches(record.name, name))
            found = record;
    }
    if (!found)
        err << "orbikon-data passes: no satellite " << platform::cp437ToUtf8(name.view()) << " in "
            << path << "\n";
    return found;
}

}  // namespace

int runPassesCommand(const std::vector<std::string>& args) {
    return runPassesCommand(args, std::cout, std::cerr);
}

int runPassesCommand(const std::vector<std::string>& args, std::ostream& out, std::ostream& err) {
    PassesOptions o;
    if (!parseOptions(args, o, err)) return 2;
    double lat = 0, lon = 0, heightM = 0;
    if (!parseStation(o.station, lat, lon, heightM)) {
        err << "orbikon-data passes: --station wants LAT,LON,HEIGHT_M in degrees and metres "
               "(latitude -90..90), not \""
            << o.station << "\"\n";
        return 2;
    }
    auto start = platform::parseDateTime(o.start);
    if (!start) {
        err << "orbikon-data passes: --start wants \"YYYY-MM-DD hh:mm:ss\" (UTC), not \"" << o.start
            << "\"\n";
        return 2;
    }
    double days = 0;
    if (!platform::parseReal(o.days, days) || !(days > 0) || days > 3660) {
        err << "orbikon-data passes: --days wants a number of days above 0 (at most 3660), not \""
            << o.days << "\"\n";
        return 2;
    }
    datafiles::PString<13> name(platform::utf8ToCp437(o.satellite));
    auto record = findRecord(o.elements, name, err);
    if (!record) return 1;

    datafiles::Station station;
    station.setLocation("", lat, lon, heightM);
    orbit::PassTable table;
    switch (table.setUp(*record, station, *start)) {
        case orbit::PassTableStatus::NoOrbit:
            err << "orbikon-data passes: the element set of " << o.satellite
                << " describes no orbit (eccentricity below 0 or 1 or more, neither axis nor "
                   "mean motion, or a perigee inside the Earth)\n";
            return 1;
        case orbit::PassTableStatus::BeforeEpoch:
            err << "orbikon-data passes: the start lies before the epoch of the element set of "
                << o.satellite << "\n";
            return 1;
        default:
            break;
    }
    std::vector<orbit::PassPrediction> passes;
    passes.reserve(static_cast<std::size_t>(days * 20) + 8);
    orbit::PassTableStatus status = table.predict(days, passes);

    std::ostringstream text;
    text << (o.csv ? orbit::PassTable::csvHeader : orbit::PassTable::textHeader) << "\n";
    for (const auto& p : passes) text << (o.csv ? table.csvLine(p) : table.textLine(p)) << "\n";
    out << text.str();
    if (status == orbit::PassTableStatus::StillInView)
        err << "orbikon-data passes: " << o.satellite
            << " stays above the horizon past the end of the span; its last pass is left out\n";
    return 0;
}

}  // namespace tool
