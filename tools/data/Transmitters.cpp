/*
 * Reads a JSON list of transmitters into checked values, picks one for a satellite and turns it
 * into a frequency record. parseTransmitters passes each element through the field readers, which
 * treat a missing or null field as none and throw BadEntry for a wrong one. From there on 0 means
 * no frequency, and a high edge of 0 means a single frequency rather than a band.
 * chooseTransmitter and frequencyEntry rely on that convention, so they need values that have
 * passed these checks.
 */
#include "Transmitters.hpp"

#include <algorithm>
#include <cctype>
#include <cmath>
#include <nlohmann/json.hpp>

#include "ToolError.hpp"

namespace tool {

namespace {

// Far above the tens of thousands of transmitters the DB lists.
constexpr std::size_t maxTransmitters = 200000;
// 1 MHz to 300 GHz: what an amateur station tunes; anything else is no frequency.
constexpr double lowestHz = 1e6;
constexpr double highestHz = 300e9;

// What is wrong with one entry, without saying which. parseTransmitters catches it, adds the
// entry's number and decides between an InputError and a warning. It does not derive from
// std::exception, so a handler for that type would miss it.
struct BadEntry {
    std::string what;
};

// Returns 0 for a missing or null field. No accepted value can be mistaken for that, since the
// lowest is 1 MHz.
double frequency(const nlohmann::json& e, const char* key) {
    auto it = e.find(key);
    if (it == e.end() || it->is_null()) return 0;
    if (!it->is_number()) throw BadEntry{std::string(key) + " is not a number"};
    const double hz = it->get<double>();
    if (!std::isfinite(hz) || hz < lowestHz || hz > highestHz)
        throw BadEntry{std::string(key) + " " + it->dump() +
                       " Hz is not a frequency from 1 MHz "
                       "to 300 GHz"};
    return hz;
}

std::string text(const nlohmann::json& e, const char* key) {
    auto it = e.find(key);
    if (it == e.end() || it->is_null()) return "";
    if (!it->is_string()) throw BadEntry{std::string(key) + " is not text"};
    std::string s = it->get<std::string>();
    if (s.size() > 100) throw BadEntry{std::string(key) + " is longer than 100 characters"};
    return s;
}

bool flag(const nlohmann::json& e, const char* key) {
    auto it = e.find(key);
    if (it == e.end() || it->is_null()) return false;
    if (!it->is_boolean()) throw BadEntry{std::string(key) + " is not true or false"};
    return it->get<bool>();
}

// The upper edge checked against the lower; 0 when the edge is the frequency itself.
void passband(double low, double& high, const char* key) {
    // Runs after both edges are read. A low edge alone is a single frequency and needs no check.
    if (high == 0) return;
    if (low == 0) throw BadEntry{std::string(key) + "_high without " + key + "_low"};
    if (high < low) throw BadEntry{std::string(key) + "_high below " + key + "_low"};
    if (high - low > 100e6) throw BadEntry{std::string(key) + " passband wider than 100 MHz"};
    // Equal edges are one frequency, not a band: 145.8 MHz in both leaves the low edge and sets
    // the high one to 0, so frequencyEntry does not take it for a linear passband.
    if (high == low) high = 0;
}

Transmitter transmitter(const nlohmann::json& e) {
    if (!e.is_object()) throw BadEntry{"not an object"};
    Transmitter t;
    auto id = e.find("norad_cat_id");
    if (id != e.end() && !id->is_null()) {
        // The kind is tested first because get on a string would throw nlohmann's own exception,
        // which the handler for BadEntry does not catch. The upper limit also keeps the cast below
        // within a 32-bit long.
        if (!id->is_number_integer() || id->get<long long>() < 1 ||
            id->get<long long>() > 999999999)
            throw BadEntry{"norad_cat_id is not a catalogue number"};
        t.catalogueNumber = static_cast<long>(id->get<long long>());
    }
    t.uuid = text(e, "uuid");
    t.mode = text(e, "mode");
    t.alive = flag(e, "alive");
    t.active = text(e, "status") == "active";
    t.invert = flag(e, "invert");
    t.uplinkLow = frequency(e, "uplink_low");
    t.uplinkHigh = frequency(e, "uplink_high");
    t.downlinkLow = frequency(e, "downlink_low");
    t.downlinkHigh = frequency(e, "downlink_high");
    passband(t.uplinkLow, t.uplinkHigh, "uplink");
    passband(t.downlinkLow, t.downlinkHigh, "downlink");
    return t;
}

bool sameText(std::string_view a, std::string_view b) {
    return a.size() == b.size() && std::equal(a.begin(), a.end(), b.begin(), [](char x, char y) {
               return std::tolower(static_cast<unsigned char>(x)) ==
                      std::tolower(static_cast<unsigned char>(y));
           });
}

// A band from 145.90 to 146.00 MHz gives 145.95; with a high edge of 0 the low edge is the
// frequency itself.
double middle(double low, double high) {
    return high == 0 ? low : (low + high) / 2;
}

}  // namespace

std::vector<Transmitter> parseTransmitters(std::string_view text, const std::string& source,
                                           std::vector<std::string>* skipped) {
    // The false turns parse exceptions off, so unreadable text comes back as a discarded value to
    // be tested.
    nlohmann::json doc = nlohmann::json::parse(text, nullptr, false);
    if (doc.is_discarded()) throw InputError(source, 0, "not readable JSON");
    if (!doc.is_array()) throw InputError(source, 0, "JSON without a list of transmitters");
    if (doc.size() > maxTransmitters)
        throw InputError(source, 0,
                         std::to_string(doc.size()) + " transmitters, more than the " +
                             std::to_string(maxTransmitters) + " any list holds");
    std::vector<Transmitter> out;
    for (std::size_t k = 0; k < doc.size(); ++k) {
        try {
            Transmitter t = transmitter(doc[k]);
            // An entry without a catalogue number is dropped without a warning, but only after its
            // other fields have passed, so a bad field in it still counts as an error.
            if (t.catalogueNumber > 0) out.push_back(std::move(t));
        } catch (const BadEntry& e) {
            const std::string what = "transmitter " + std::to_string(k + 1) + ": " + e.what;
            if (!skipped) throw InputError(source, 0, what + " (--skip-bad leaves it out)");
            skipped->push_back(source + ": warning: " + what + "; left out");
        }
    }
    return out;
}

// The result points into all, so that vector must outlive it and stay unchanged while it is used.
const Transmitter* chooseTransmitter(const std::vector<Transmitter>& all, long catalogueNumber,
                                     const std::vector<std::string>& selections) {
    std::vector<const Transmitter*> usable;
    for (const auto& t : all)
        if (t.catalogueNumber == catalogueNumber && t.alive && t.active && t.downlinkLow > 0)
            usable.push_back(&t);
    auto selected = [&](const Transmitter* t) {
        return std::any_of(selections.begin(), selections.end(), [&](const std::string& s) {
            return sameText(s, t->uuid) || (!t->mode.empty() && sameText(s, t->mode));
        });
    };
    // Selections narrow the choice only if one matches; otherwise all the usable transmitters
    // stay. Without the outer test, a selection meant for another satellite would leave this one
    // with none. The erase keeps list order, which the first-listed rule below needs.
    if (std::any_of(usable.begin(), usable.end(), selected))
        std::erase_if(usable, [&](const Transmitter* t) { return !selected(t); });
    auto transponder = std::find_if(usable.begin(), usable.end(),
                                    [](const Transmitter* t) { return t->uplinkLow > 0; });
    if (transponder != usable.end()) return *transponder;
    return usable.empty() ? nullptr : usable.front();
}

datafiles::FrequencyRecord frequencyEntry(const Transmitter& t, std::string_view satName) {
    datafiles::FrequencyRecord r;
    r.satName.assign(satName);
    r.downlinkMHz = middle(t.downlinkLow, t.downlinkHigh) / 1e6;
    r.uplinkMHz = middle(t.uplinkLow, t.uplinkHigh) / 1e6;
    r.fsk = t.mode.find("FSK") != std::string::npos;
    // Inversion is tested first, as an inverting transponder with two passbands would also meet
    // the second condition. That one needs a band on both links; otherwise the record keeps its
    // default word.
    if (t.uplinkLow > 0 && t.invert)
        r.spareWord = datafiles::FrequencyRecord::InvertingLinear;
    else if (t.uplinkHigh > 0 && t.downlinkHigh > 0)
        r.spareWord = datafiles::FrequencyRecord::Linear;
    return r;
}

}  // namespace tool
