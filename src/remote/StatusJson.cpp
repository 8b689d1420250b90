/*
 * Turns a snapshot into text for readers outside the program: one JSON object, or paragraphs of
 * HTML with the same figures in words. Both forms take their pass order from passesByAos(), their
 * times from isoTime() and localTime(), and their notice from noticeInEnglish(). CP437 texts are
 * converted to UTF-8 on the way. The functions keep no state between calls and only read the
 * snapshot, so the caller must keep it unchanged while they run.
 */
#include "remote/StatusJson.hpp"

#include <algorithm>
#include <chrono>
#include <cmath>
#include <cstdio>
#include <nlohmann/json.hpp>
#include <string_view>
#include <vector>

#include "base/Cp437.hpp"
#include "orbit/Calendar.hpp"

namespace remote {

namespace {

// The bytes are CP437 and counted by length, not ended by a zero. nlohmann's dump() throws on text
// that is not UTF-8, so a name or notice must pass through here before it goes into the JSON.
template <std::size_t N>
std::string utf8(const FixedText<N>& t) {
    return base::cp437ToUtf8(std::string_view(t.bytes.data(), t.length));
}

// There is no default case, so that a compiler can warn when a state is added; Idle leaves the
// switch and takes the last return.
const char* stateName(RotatorState s) {
    switch (s) {
        case RotatorState::Moving:
            return "moving";
        case RotatorState::Overdue:
            return "overdue";
        case RotatorState::Stopped:
            return "stopped";
        case RotatorState::Idle:
            break;
    }
    return "idle";
}

nlohmann::json axis(const AxisInfo& a) {
    return {{"automatic", a.automatic}, {"state", stateName(a.state)}, {"target", a.target}};
}

// plan() returns null for None before it asks for a name, so "none" does not reach the JSON.
const char* planName(RotatorPlanKind k) {
    switch (k) {
        case RotatorPlanKind::Normal:
            return "normal";
        case RotatorPlanKind::Overlap:
            return "overlap";
        case RotatorPlanKind::Flip:
            return "flip";
        case RotatorPlanKind::None:
            break;
    }
    return "none";
}

nlohmann::json plan(const RotatorPlanInfo& p) {
    if (p.kind == RotatorPlanKind::None) return nullptr;
    // nlohmann makes an object of a braced list whose items are all pairs beginning with a string,
    // and an array of anything else: azimuthSpan becomes [low, high], start an object.
    return {{"kind", planName(p.kind)},
            {"satellite", utf8(p.satellite)},
            {"aos", isoTime(p.aos)},
            {"los", isoTime(p.los)},
            {"offTargetSeconds", p.offTargetSeconds},
            {"azimuthSpan", {p.spanLow, p.spanHigh}},
            {"start", {{"azimuth", p.startAzimuth}, {"elevation", p.startElevation}}}};
}

nlohmann::json antenna(const AntennaReadBack& a) {
    // Null instead of zeros, so that a reader can tell an unknown position from a real azimuth 0.
    if (!a.known) return nullptr;
    return {{"azimuth", a.azimuth},
            {"elevation", a.elevation},
            {"physicalAzimuth", a.physicalAzimuth},
            {"physicalElevation", a.physicalElevation}};
}

// A screen row with the PC font's symbols, the trend arrows among them.
std::string screenRow(const std::array<pc::Cell, pc::Display::columns>& row) {
    std::string out;
    // Each cell gives one character, a zero cell a blank, so the columns still line up. The
    // string's byte length is larger than the column count when a symbol takes several UTF-8
    // bytes.
    for (const auto& cell : row)
        base::appendUtf8(out, cell.ch == 0 ? U' ' : base::cp437ToUnicode[cell.ch]);
    return out;
}

nlohmann::json timeOrNull(bool known, double t) {
    return known ? nlohmann::json(isoTime(t)) : nlohmann::json(nullptr);
}

// One pass over the input, character by character, so the ampersands it writes itself are not
// escaped again.
std::string escapeHtml(const std::string& text) {
    std::string out;
    for (char c : text) {
        switch (c) {
            case '<':
                out += "&lt;";
                break;
            case '>':
                out += "&gt;";
                break;
            case '&':
                out += "&amp;";
                break;
            case '"':
                out += "&quot;";
                break;
            default:
                out += c;
        }
    }
    return out;
}

// Cut by position from isoTime's text: "2018-01-21T12:00:59Z" gives "12:00 UTC". The seconds are
// dropped, not rounded.
std::string hhmm(double unixSeconds) {
    const auto s = isoTime(unixSeconds);
    return s.substr(11, 5) + " UTC";
}

std::string number(double v, int decimals) {
    char buf[32];
    std::snprintf(buf, sizeof buf, "%.*f", decimals, v);
    return buf;
}

}  // namespace

// For the years 0 to 9999 the text is 20 characters long with each field at a fixed place. hhmm(),
// localTime() and figuresHtml() cut it by position, so a change of format must be followed there.
std::string isoTime(double unixSeconds) {
    using namespace std::chrono;
    // Floor, not a plain cast, which would round towards zero: -0.5 must become second -1,
    // 1969-12-31T23:59:59Z. The day is floored too, which keeps the time of day from going
    // negative.
    const auto t = sys_seconds(seconds(static_cast<long long>(std::floor(unixSeconds))));
    const auto day = floor<days>(t);
    const year_month_day date(day);
    const hh_mm_ss clock(t - day);
    char buf[64];
    std::snprintf(buf, sizeof buf, "%04d-%02u-%02uT%02lld:%02lld:%02lldZ", int(date.year()),
                  unsigned(date.month()), unsigned(date.day()),
                  static_cast<long long>(clock.hours().count()),
                  static_cast<long long>(clock.minutes().count()),
                  static_cast<long long>(clock.seconds().count()));
    return buf;
}

std::string localTime(double unixSeconds, double offsetHours) {
    // Rounded to whole minutes first, and the rounded value shifts the clock as well, so that the
    // clock and the printed zone agree. 5.75 hours gives 345 minutes, "+05:45".
    const auto offsetMinutes = static_cast<long>(std::lround(offsetHours * 60));
    std::string t = isoTime(unixSeconds + static_cast<double>(offsetMinutes) * 60);
    t.pop_back();
    // The sign is printed by itself, so the division works on the absolute value: -3.5 hours is
    // -210 minutes, 210 / 60 = 3 and 210 % 60 = 30, "-03:30".
    const long m = std::labs(offsetMinutes);
    char zone[48];
    std::snprintf(zone, sizeof zone, "%c%02ld:%02ld", offsetMinutes < 0 ? '-' : '+', m / 60,
                  m % 60);
    return t + zone;
}

// The pointers lead into s and are valid only as long as it lives. Slots with an empty name are
// left out, so the result may be empty.
std::vector<const PassInfo*> passesByAos(const Snapshot& s) {
    std::vector<const PassInfo*> out;
    for (const auto& p : s.passes)
        if (p.satellite.length != 0) out.push_back(&p);
    // The soonest first; a pass not found yet after every found one.
    std::stable_sort(out.begin(), out.end(), [](const PassInfo* a, const PassInfo* b) {
        // Two passes without a known AOS compare as equal, which the sort needs for a consistent
        // order, and they keep their slot order. AOS 300, unknown, 100 comes out as 100, 300,
        // unknown.
        if (a->aosKnown != b->aosKnown) return a->aosKnown;
        return a->aosKnown && a->aos < b->aos;
    });
    return out;
}

std::string statusJson(const Snapshot& s, bool withScreen) {
    nlohmann::json passes = nlohmann::json::array();
    for (const PassInfo* p : passesByAos(s)) {
        passes.push_back({{"satellite", utf8(p->satellite)},
                          {"aos", timeOrNull(p->aosKnown, p->aos)},
                          {"los", timeOrNull(p->losKnown, p->los)},
                          {"maxElevation", p->maxElevation}});
    }
    // Zero or less stands for no frequency and becomes null; figuresHtml() shows the same case as
    // "off".
    const auto mhzOrNull = [](double v) {
        return v > 0 ? nlohmann::json(v) : nlohmann::json(nullptr);
    };
    nlohmann::json j = {
        {"pass", s.pass},
        {"time", isoTime(s.utc)},
        {"satellite", utf8(s.satellite)},
        {"otherSatellite",
         s.twoSatellites ? nlohmann::json(utf8(s.otherSatellite)) : nlohmann::json(nullptr)},
        {"azimuth", s.azimuth},
        {"elevation", s.elevation},
        {"rangeKm", s.rangeKm},
        {"rangeRateKmS", s.rangeRateKmS},
        {"doppler",
         {{"approachKmh", s.approachKmh},
          {"rxTargetMHz", s.rxTargetMHz},
          {"hzPerMHz", s.dopplerHzPerMHz}}},
        {"subSatellite", {{"latitude", s.subLatitude}, {"longitude", s.subLongitude}}},
        {"nextPasses", passes},
        {"rotators",
         {{"control", s.antennaControl},
          {"azimuth", axis(s.azimuthAxis)},
          {"elevation", axis(s.elevationAxis)},
          {"plan", plan(s.rotatorPlan)},
          {"antenna", antenna(s.antenna)}}},
        {"tunedMHz", s.tunedMHz},
        {"rig",
         {{"cat", s.rig.cat},
          {"rxMHz", mhzOrNull(s.rig.rxMHz)},
          {"txMHz", mhzOrNull(s.rig.txMHz)}}},
        {"testMode", s.testStep > 0},
        {"testStep", s.testStep},
        {"localTime", localTime(s.utc, s.zoneOffsetHours)},
        {"zoneOffsetHours", s.zoneOffsetHours},
        {"elementAgeDays", s.elementAgeDays},
        {"notice", s.notice.length > 0 ? nlohmann::json(noticeInEnglish(utf8(s.notice)))
                                       : nlohmann::json(nullptr)},
    };
    // Added last because it is optional; without it the key is absent, not null. dump() without an
    // indent puts everything on one line.
    if (withScreen) {
        nlohmann::json rows = nlohmann::json::array();
        for (const auto& r : s.screen) rows.push_back(screenRow(r));
        j["screen"] = rows;
    }
    return j.dump();
}

std::string noticeInEnglish(const std::string& shown) {
    // The device notices' own phrases; the rest (addresses, daemons' replies,
    // system errors) is English already.
    static const std::pair<std::string_view, std::string_view> phrases[] = {
        {" ei salli split-tilaa: vain Rx-taajuus ohjataan",
         " refuses split: only the receive frequency is tuned"},
        {" ei vastaa", " does not answer"},
    };
    std::string text = shown;
    // Each phrase is replaced at its first occurrence only, and the text around it stays: "X ei
    // vastaa" becomes "X does not answer". The phrases are plain ASCII, so they match in the UTF-8
    // text.
    for (const auto& [finnish, english] : phrases)
        if (const auto at = text.find(finnish); at != std::string::npos)
            text.replace(at, finnish.size(), english);
    return text;
}

// The sign goes into the words, so the number is shown without it: -0.5 gives "Elements 0.5 days
// ahead", 3.24 gives "Elements 3.2 days old".
std::string elementAgeText(double days) {
    return "Elements " + number(std::fabs(days), 1) + (days < 0 ? " days ahead" : " days old");
}

std::string figuresHtml(const Snapshot& s) {
    std::string out;
    // The text is escaped here, so callers pass it plain; the id is written as it is and must be a
    // fixed word.
    auto line = [&out](const std::string& id, const std::string& text, bool warn = false) {
        out += "<p id=\"" + id + "\"" + (warn ? " class=\"warn\"" : "") + ">" + escapeHtml(text) +
               "</p>\n";
    };
    line("satellite", "Satellite " + utf8(s.satellite));
    if (s.pass == 0) {
        // The ids are there for the page's script to fill once the cycle runs.
        line("time", "Waiting for the first tracking pass");
        // These ids, with satellite and time above, are the same set the full page writes below. A
        // new line needs its id in both places, or the script finds nothing to fill on a page
        // loaded early.
        for (const char* id : {"local", "direction", "range", "subpoint", "passes", "rotators",
                               "radio", "rig", "elements", "notice"})
            line(id, "");
        return out;
    }
    line("time", isoTime(s.utc).substr(11, 8) + " UTC");
    const std::string local = localTime(s.utc, s.zoneOffsetHours);
    // In "2018-01-21T14:00:05+02:00" the clock is the 8 characters from 11 and the zone all from
    // 19 on: "14:00:05 station time (UTC+02:00)".
    line("local", local.substr(11, 8) + " station time (UTC" + local.substr(19) + ")");
    line("direction", "Azimuth " + number(s.azimuth, 0) + "\xC2\xB0, elevation " +
                          number(s.elevation, 0) + "\xC2\xB0");
    line("range", "Range " + number(s.rangeKm, 0) + " km, range rate " + number(s.rangeRateKmS, 2) +
                      " km/s");
    line("subpoint", "Below the satellite " + number(s.subLatitude, 1) + "\xC2\xB0 N, " +
                         number(s.subLongitude, 1) + "\xC2\xB0 E");
    std::string passes;
    for (const PassInfo* p : passesByAos(s)) {
        if (!passes.empty()) passes += "; ";
        // A pass without a known AOS reads "not found" and gets no maximum, but still shows its
        // LOS if that is known.
        passes += utf8(p->satellite) + ": AOS " + (p->aosKnown ? hhmm(p->aos) : "not found");
        if (p->losKnown) passes += ", LOS " + hhmm(p->los);
        if (p->aosKnown) passes += ", max " + number(p->maxElevation, 0) + "\xC2\xB0";
    }
    line("passes", passes);
    line("rotators", s.antennaControl
                         ? std::string("Rotators: azimuth ") + stateName(s.azimuthAxis.state) +
                               " to " + number(s.azimuthAxis.target, 0) + "\xC2\xB0, elevation " +
                               stateName(s.elevationAxis.state) + " to " +
                               number(s.elevationAxis.target, 0) + "\xC2\xB0"
                         : std::string("Rotators: no antenna control"));
    line("radio", "Receiver " + number(s.tunedMHz, 4) + " MHz, Doppler " +
                      number(s.dopplerHzPerMHz, 1) + " Hz/MHz" +
                      (s.testStep > 0 ? ", test mode" : ""));
    // Without a CAT rig the text stays empty, yet the line is written so that its id exists; the
    // notice below does the same.
    std::string rig;
    if (s.rig.cat)
        rig = "CAT rig: receive " + (s.rig.rxMHz > 0 ? number(s.rig.rxMHz, 6) + " MHz" : "off") +
              ", transmit " + (s.rig.txMHz > 0 ? number(s.rig.txMHz, 6) + " MHz" : "off");
    line("rig", rig);
    line("elements", elementAgeText(s.elementAgeDays), orbit::elementsStale(s.elementAgeDays));
    line("notice", s.notice.length > 0 ? "Notice: " + noticeInEnglish(utf8(s.notice)) : "");
    return out;
}

}  // namespace remote
