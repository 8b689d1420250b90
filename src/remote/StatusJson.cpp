#include "remote/StatusJson.hpp"

#include <chrono>
#include <cmath>
#include <cstdio>
#include <nlohmann/json.hpp>
#include <string_view>

#include "platform/Cp437.hpp"

namespace remote {

namespace {

template <std::size_t N>
std::string utf8(const FixedText<N>& t) {
    return platform::cp437ToUtf8(std::string_view(t.bytes.data(), t.length));
}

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
    return {{"kind", planName(p.kind)},
            {"satellite", utf8(p.satellite)},
            {"aos", isoTime(p.aos)},
            {"los", isoTime(p.los)},
            {"offTargetSeconds", p.offTargetSeconds},
            {"azimuthSpan", {p.spanLow, p.spanHigh}},
            {"start", {{"azimuth", p.startAzimuth}, {"elevation", p.startElevation}}}};
}

nlohmann::json antenna(const AntennaReadBack& a) {
    if (!a.known) return nullptr;
    return {{"azimuth", a.azimuth},
            {"elevation", a.elevation},
            {"physicalAzimuth", a.physicalAzimuth},
            {"physicalElevation", a.physicalElevation}};
}

// A screen row with the PC font's symbols, the trend arrows among them.
std::string screenRow(const std::array<platform::Cell, platform::Display::columns>& row) {
    std::string out;
    for (const auto& cell : row)
        platform::appendUtf8(out, cell.ch == 0 ? U' ' : platform::cp437ToUnicode[cell.ch]);
    return out;
}

nlohmann::json timeOrNull(bool known, double t) {
    return known ? nlohmann::json(isoTime(t)) : nlohmann::json(nullptr);
}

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

std::string isoTime(double unixSeconds) {
    using namespace std::chrono;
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

std::string statusJson(const Snapshot& s, bool withScreen) {
    nlohmann::json passes = nlohmann::json::array();
    for (const auto& p : s.passes) {
        if (p.satellite.length == 0) continue;
        passes.push_back({{"satellite", utf8(p.satellite)},
                          {"aos", timeOrNull(p.aosKnown, p.aos)},
                          {"los", timeOrNull(p.losKnown, p.los)},
                          {"maxElevation", p.maxElevation}});
    }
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
        {"testMode", s.testStep > 0},
        {"testStep", s.testStep},
    };
    if (withScreen) {
        nlohmann::json rows = nlohmann::json::array();
        for (const auto& r : s.screen) rows.push_back(screenRow(r));
        j["screen"] = rows;
    }
    return j.dump();
}

std::string figuresHtml(const Snapshot& s) {
    std::string out;
    auto line = [&out](const std::string& id, const std::string& text) {
        out += "<p id=\"" + id + "\">" + escapeHtml(text) + "</p>\n";
    };
    line("satellite", "Satellite " + utf8(s.satellite));
    if (s.pass == 0) {
        // The ids are there for the page's script to fill once the cycle runs.
        line("time", "Waiting for the first tracking pass");
        for (const char* id : {"direction", "range", "subpoint", "passes", "rotators", "radio"})
            line(id, "");
        return out;
    }
    line("time", isoTime(s.utc).substr(11, 8) + " UTC");
    line("direction", "Azimuth " + number(s.azimuth, 0) + "\xC2\xB0, elevation " +
                          number(s.elevation, 0) + "\xC2\xB0");
    line("range", "Range " + number(s.rangeKm, 0) + " km, range rate " + number(s.rangeRateKmS, 2) +
                      " km/s");
    line("subpoint", "Below the satellite " + number(s.subLatitude, 1) + "\xC2\xB0 N, " +
                         number(s.subLongitude, 1) + "\xC2\xB0 E");
    std::string passes;
    for (const auto& p : s.passes) {
        if (p.satellite.length == 0) continue;
        if (!passes.empty()) passes += "; ";
        passes += utf8(p.satellite) + ": AOS " + (p.aosKnown ? hhmm(p.aos) : "not found");
        if (p.losKnown) passes += ", LOS " + hhmm(p.los);
        if (p.aosKnown) passes += ", max " + number(p.maxElevation, 0) + "\xC2\xB0";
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
    return out;
}

}  // namespace remote
