/*
 * Turns a pass found by the search into a plan for the rotator and carries it out in steps.
 * planNextPass predicts the track, has the planner choose a layout and start, and stores the plan
 * with the pass times; follow then moves phase from Planned to PrePointed to Over as time passes
 * the lead before AOS and then LOS. parkPending links the two: follow sets it after LOS when
 * parking is wanted, and the next plan or the end of a grace time clears it. Times are day
 * numbers, and rotator seconds are stretched by the test step to match them.
 */
#include "shell/RotatorPlans.hpp"

#include <algorithm>
#include <cstring>

namespace shell {

namespace {

constexpr double secondsPerDay = 86400;
constexpr double degreesPerRadian = 57.29577951308232;
// After a LOS with no next pass known this long, the antenna is parked anyway.
constexpr double parkGraceSeconds = 30;

double speedUp(int testStep) {
    return testStep > 0 ? testStep : 1;
}

}  // namespace

RotatorPlanSettings RotatorPlanSettings::from(
    const datafiles::TrackerConfig& config,
    std::optional<std::pair<double, double>> simTurnSeconds) {
    RotatorPlanSettings s;
    if (simTurnSeconds) {
        s.azTurnSeconds = simTurnSeconds->first;
        s.elTurnSeconds = simTurnSeconds->second;
    } else {
        if (config.azTurnSeconds > 0) s.azTurnSeconds = config.azTurnSeconds;
        if (config.elTurnSeconds > 0) s.elTurnSeconds = config.elTurnSeconds;
    }
    // A threshold of 3 gives 4 degrees; one of 0.5 is first raised to 1 and gives 2.
    s.toleranceDeg = std::max(config.antennaThreshold, 1.0) + 1;
    return s;
}

void RotatorPlans::attach(devices::hamlib::RotctldUnit& u, const RotatorPlanSettings& s) {
    unit = &u;
    settings = s;
}

double RotatorPlans::leadDays(int testStep) const {
    // A flip's elevation travels over the zenith, twice the 90 degrees.
    const double elTravel = settings.elTurnSeconds * (unit ? unit->range().elMaxDeg : 90) / 90;
    // With turns of 60 and 15 seconds and elevation up to 180 degrees, the moves take 60 and 30
    // seconds, so the lead is 60 seconds; test step 10 makes it 600 computation seconds.
    return std::max(settings.azTurnSeconds, elTravel) * speedUp(testStep) / secondsPerDay;
}

rotator::PassTrack RotatorPlans::predictTrack(const orbit::Satellite& satellite,
                                              const orbit::TimeKeeper& time, double aosDay,
                                              double losDay) {
    rotator::PassTrack track;
    // Copies are propagated, so the live satellite and clock keep their state.
    orbit::Satellite s = satellite;
    orbit::TimeKeeper t = time;
    // Dividing by capacity - 1 puts the first sample at AOS and the last at LOS.
    const auto last = rotator::PassTrack::capacity - 1;
    for (std::size_t i = 0; i <= last; ++i) {
        t.currentTime = aosDay + (losDay - aosDay) * static_cast<double>(i) / last;
        s.propagate(t);
        s.lookAngles();
        track.add((t.currentTime - aosDay) * secondsPerDay,
                  {s.look.azimuthRad * degreesPerRadian, s.look.elevationExact});
    }
    return track;
}

void RotatorPlans::planNextPass(const orbit::Satellite& sat, const orbit::TimeKeeper& time,
                                const orbit::PassSlot& slot, const datafiles::PString<13>& name,
                                int testStep) {
    const double now = time.currentTime;
    // A search cut off before its AOS, or one that found no pass ahead, plans nothing.
    if (!unit || slot.aosTime == 1.0 || slot.aosHhmm < 0 || !(slot.losTime > slot.aosTime) ||
        slot.losTime <= now)
        return;
    const double factor = speedUp(testStep);
    rotator::PlanInput in;
    in.track = predictTrack(sat, time, slot.aosTime, slot.losTime);
    in.range = unit->range();
    // Degrees per computation second: 60 seconds for 360 degrees is 6, or 0.6 at test step 10.
    in.rates = {360 / settings.azTurnSeconds / factor, 90 / settings.elTurnSeconds / factor};
    in.antenna = unit->position().value_or(devices::Direction{in.range.azMinDeg, 0});
    // A pass already under way gives a negative difference, which becomes a lead of 0.
    in.leadSeconds =
        std::clamp((slot.aosTime - now) * secondsPerDay, 0.0, leadDays(testStep) * secondsPerDay);
    in.toleranceDeg = settings.toleranceDeg;
    plan = rotator::planPass(in);
    satellite = name;
    aosDay = slot.aosTime;
    losDay = slot.losTime;
    phase = Phase::Planned;
    if (parkPending) {
        parkPending = false;
        // When the next AOS is within the lead the antenna skips parking, as follow is about to
        // pre-point it.
        if (slot.aosTime - now > leadDays(testStep)) parkNow();
    }
    const std::string text = planNotice(plan, settings.catalogue);
    // planShown makes a plan without text still replace the previous plan's notice.
    if (!text.empty() || planShown) {
        notices.clear("plan");
        notices.raise("plan", text);
        planShown = !text.empty();
    }
}

void RotatorPlans::forget() {
    // A pre-pointed pass is kept, so that follow still sees its LOS and can park.
    if (phase == Phase::Planned) phase = Phase::None;
}

void RotatorPlans::follow(double now, int testStep) {
    if (!unit) return;
    // The tests run in sequence, not as alternatives, so one call after a long gap can go through
    // several phases.
    if (phase == Phase::Planned && now >= aosDay - leadDays(testStep)) {
        unit->useLayout(plan.layout);
        unit->pointAt(plan.start);
        phase = Phase::PrePointed;
    }
    if (phase == Phase::PrePointed && now > losDay) {
        phase = Phase::Over;
        parkPending = settings.park;
    }
    if (parkPending && phase == Phase::Over &&
        now - losDay > parkGraceSeconds * speedUp(testStep) / secondsPerDay) {
        parkPending = false;
        parkNow();
    }
}

void RotatorPlans::parkNow() {
    unit->useLayout(devices::hamlib::PassLayout::whole(unit->range()));
    if (settings.parkAt)
        unit->pointAt(*settings.parkAt);
    else
        unit->park();
}

void RotatorPlans::describe(remote::RotatorPlanInfo& info, remote::AntennaReadBack& a) const {
    info = {};
    if (unit && phase != Phase::None) {
        switch (plan.kind) {
            case rotator::PlanKind::Normal:
                info.kind = remote::RotatorPlanKind::Normal;
                break;
            case rotator::PlanKind::Overlap:
                info.kind = remote::RotatorPlanKind::Overlap;
                break;
            case rotator::PlanKind::Flip:
                info.kind = remote::RotatorPlanKind::Flip;
                break;
        }
        const auto name = satellite.view();
        info.satellite.length =
            static_cast<std::uint8_t>(std::min(name.size(), info.satellite.bytes.size()));
        if (info.satellite.length > 0)
            std::memcpy(info.satellite.bytes.data(), name.data(), info.satellite.length);
        info.offTargetSeconds = plan.offTargetSeconds;
        info.spanLow = plan.layout.spanLowDeg;
        info.spanHigh = plan.layout.spanHighDeg;
        info.startAzimuth = plan.start.azimuthDeg;
        info.startElevation = plan.start.elevationDeg;
    }
    a = {};
    if (!unit) return;
    const auto at = unit->position();
    const auto pointed = unit->antennaDirection();
    // Without both readings the read-back stays at its cleared values, while the plan above is
    // still reported.
    if (!at || !pointed) return;
    a = {true, pointed->azimuthDeg, pointed->elevationDeg, at->azimuthDeg, at->elevationDeg};
}

}  // namespace shell
