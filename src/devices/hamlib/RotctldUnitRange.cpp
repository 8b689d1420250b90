/*
 * Reads a rotator's limits from operator text and converts directions both ways between the sky
 * and a mount that may turn past a full circle or tip over the zenith. physicalDirection picks one
 * of several equivalent mount settings from the range, the pass layout and the last position, and
 * pointedDirection leads from a mount position back to the sky. Nothing is remembered between
 * calls, so the caller supplies the last position.
 */
#include "devices/hamlib/RotctldUnitRange.hpp"

#include <algorithm>
#include <cmath>
#include <limits>

#include "base/Numbers.hpp"

namespace devices::hamlib {

namespace {

constexpr double degree = 3.14159265358979323846 / 180;

// fmod keeps the sign of its first argument, so a negative remainder is lifted by a turn: -30
// becomes 330, while 460 becomes 100.
double wrap360(double a) {
    a = std::fmod(a, 360.0);
    return a < 0 ? a + 360 : a;
}

std::optional<double> number(std::string_view text) {
    double v = 0;
    if (!base::parseReal(std::string(text), v) || !std::isfinite(v)) return std::nullopt;
    return v;
}

std::string degrees(double v) {
    return base::formatReal(v, 0, v == std::round(v) ? 0 : 1);
}

}  // namespace

std::string RotatorRange::text() const {
    return degrees(azMinDeg) + ":" + degrees(azMaxDeg) + "," + degrees(elMaxDeg);
}

std::string directionText(Direction d) {
    return degrees(d.azimuthDeg) + "," + degrees(d.elevationDeg);
}

std::optional<RotatorRange> parseRotatorRange(std::string_view text) {
    const auto colon = text.find(':');
    if (colon == std::string_view::npos) return std::nullopt;
    const auto comma = text.find(',', colon);
    const auto low = number(text.substr(0, colon));
    const auto high = number(text.substr(
        colon + 1, comma == std::string_view::npos ? std::string_view::npos : comma - colon - 1));
    RotatorRange r;
    if (!low || !high) return std::nullopt;
    r.azMinDeg = *low;
    r.azMaxDeg = *high;
    if (comma != std::string_view::npos) {
        const auto el = number(text.substr(comma + 1));
        if (!el || *el < 1 || *el > 180) return std::nullopt;
        r.elMaxDeg = *el;
    }
    // A span of at least 360 gives each compass azimuth a place in the range, and the outer limits
    // keep the range within the five turns that place() tries.
    const double span = r.azMaxDeg - r.azMinDeg;
    if (span < 360 || span > 720 || r.azMinDeg < -360 || r.azMaxDeg > 720) return std::nullopt;
    return r;
}

PassLayout PassLayout::whole(const RotatorRange& range, bool flip) {
    return {flip, range.azMinDeg, range.azMaxDeg, range.azMinDeg};
}

namespace {

struct Placed {
    double azimuthDeg = std::numeric_limits<double>::quiet_NaN();
    bool inSpan = false;
};

// Of the azimuths naming az within the range, the one in the span nearest near.
Placed place(double az, const PassLayout& layout, const RotatorRange& range, double near) {
    const double lowSpan = layout.spanLowDeg - layoutMarginDeg;
    const double highSpan = layout.spanHighDeg + layoutMarginDeg;
    Placed best;
    for (double a = az - 720; a <= az + 720; a += 360) {
        if (a < range.azMinDeg - 1e-9 || a > range.azMaxDeg + 1e-9) continue;
        const bool inSpan = a >= lowSpan && a <= highSpan;
        const bool nearer =
            std::isnan(best.azimuthDeg) || std::fabs(a - near) < std::fabs(best.azimuthDeg - near);
        // Being in the span outranks being near; distance decides only between equals. With range
        // and span 0 to 450, azimuth 30 and near 400, the candidates 30 and 390 lie 370 and 10
        // away, so 390 wins.
        if ((inSpan && !best.inSpan) || (inSpan == best.inSpan && nearer)) best = {a, inSpan};
    }
    return best;
}

}  // namespace

Direction physicalDirection(Direction satellite, const PassLayout& layout,
                            const RotatorRange& range, double nearAzDeg, double nearElDeg) {
    auto way = [&](bool flip) {
        const double az = wrap360(satellite.azimuthDeg + (flip ? 180 : 0));
        const double el = flip ? 180 - satellite.elevationDeg : satellite.elevationDeg;
        Placed p = place(az, layout, range, nearAzDeg);
        // Reached only with a range narrower than a full turn, which parseRotatorRange refuses.
        if (std::isnan(p.azimuthDeg)) p.azimuthDeg = std::clamp(az, range.azMinDeg, range.azMaxDeg);
        return std::pair{p, Direction{p.azimuthDeg, el}};
    };
    const auto [placed, direction] = way(layout.flip);
    if (!range.flips() || !std::isfinite(nearElDeg)) return direction;
    const auto [otherPlaced, other] = way(!layout.flip);
    auto cost = [&](const Direction& d) {
        return std::fabs(d.azimuthDeg - nearAzDeg) + std::fabs(d.elevationDeg - nearElDeg);
    };
    // The other way must lie in the span, then wins on less total travel. From 270,95 a satellite
    // at 100,80 costs 170 + 15 directly but 10 + 5 as 280,100.
    if (otherPlaced.inSpan && (!placed.inSpan || cost(other) < cost(direction))) return other;
    return direction;
}

// The flag changes the result only at an elevation of exactly 90, where it turns the azimuth by
// 180. Elsewhere both ways agree: 280,100 gives 100,80 with or without it.
Direction pointedDirection(Direction physical, bool flip) {
    double az = physical.azimuthDeg + (flip ? 180 : 0);
    double el = flip ? 180 - physical.elevationDeg : physical.elevationDeg;
    // Past the zenith the antenna looks the other way round.
    if (el > 90) {
        az += 180;
        el = 180 - el;
    }
    return {wrap360(az), el};
}

double separationDeg(Direction a, Direction b) {
    const double ea = a.elevationDeg * degree, eb = b.elevationDeg * degree;
    const double c = std::sin(ea) * std::sin(eb) +
                     std::cos(ea) * std::cos(eb) * std::cos((a.azimuthDeg - b.azimuthDeg) * degree);
    // Rounding can push the cosine of two equal directions just above 1, where acos would return
    // NaN.
    return std::acos(std::clamp(c, -1.0, 1.0)) / degree;
}

}  // namespace devices::hamlib
