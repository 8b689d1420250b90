#pragma once
// The rotator behind rotctld flown pass by pass: when a pass search has found
// the next pass, its plan is made from the predicted track (normal, overlap or
// flip, rotator/PassPlanner); the antenna is pre-pointed to where the plan
// starts from the later of the last LOS and its longest move before AOS, and
// parked after LOS when no pass follows within that time; the plan is told on
// the notice row. The tracking cycle calls planNextPass when a search has ended
// and follow once per tracking pass. Nothing moves before a pass is planned.

#include <optional>

#include "datafiles/TrackerConfig.hpp"
#include "devices/hamlib/RotctldUnit.hpp"
#include "orbit/PassSearch.hpp"
#include "orbit/Satellite.hpp"
#include "orbit/TimeKeeper.hpp"
#include "pc/DeviceNotices.hpp"
#include "remote/Snapshot.hpp"
#include "rotator/PassPlanner.hpp"
#include "shell/RotatorPlanTexts.hpp"

namespace shell {

struct RotatorPlanSettings {
    bool park = false;
    std::optional<devices::Direction> parkAt;  // empty: the daemon's own park
    // The rotator's full azimuth turn and elevation travel, real seconds.
    double azTurnSeconds = 60;
    double elTurnSeconds = 15;
    double toleranceDeg = 5;
    texts::Catalogue catalogue;
    // From --sim-turn, else TRCFG's turn times, else the defaults above; the
    // tolerance is the unit's threshold with a degree's grace.
    static RotatorPlanSettings from(const datafiles::TrackerConfig& config,
                                    std::optional<std::pair<double, double>> simTurnSeconds);
};

class RotatorPlans {
  public:
    RotatorPlans() = default;
    RotatorPlans(const RotatorPlans&) = delete;
    RotatorPlans& operator=(const RotatorPlans&) = delete;

    void attach(devices::hamlib::RotctldUnit& unit, const RotatorPlanSettings& settings);
    bool attached() const { return unit != nullptr; }

    // The pass the search found for slot, seen at computation time now (day
    // number); testStep runs the computation time that much faster than the
    // rotator turns.
    void planNextPass(const orbit::Satellite& satellite, const orbit::TimeKeeper& time,
                      const orbit::PassSlot& slot, const datafiles::PString<13>& name,
                      int testStep);
    // A new satellite: its plan comes with its search.
    void forget();
    void follow(double now, int testStep);

    // The predicted track between AOS and LOS, for the planner.
    static rotator::PassTrack predictTrack(const orbit::Satellite& satellite,
                                           const orbit::TimeKeeper& time, double aosDay,
                                           double losDay);

    // The plan and the read-back for the web view and the feed; the caller
    // puts in the plan's times (aosDay, losDay) in its own terms.
    void describe(remote::RotatorPlanInfo& info, remote::AntennaReadBack& antenna) const;

    enum class Phase : std::uint8_t { None, Planned, PrePointed, Over };
    Phase phase = Phase::None;
    rotator::PassPlan plan;
    datafiles::PString<13> satellite;
    double aosDay = 0;
    double losDay = 0;
    pc::DeviceNotices notices;

  private:
    // The longest the antenna takes to reach any position, in computation days.
    double leadDays(int testStep) const;
    void parkNow();
    bool parkPending = false;  // a pass has ended and no plan has come since
    bool planShown = false;    // the notice row holds a plan's text
    devices::hamlib::RotctldUnit* unit = nullptr;
    RotatorPlanSettings settings;
};

}  // namespace shell
