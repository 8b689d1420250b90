#pragma once
// The operator's texts of the rotator's pass plans, Finnish (the screen's
// language) and English, in one place. Written in UTF-8; the notice row turns
// them into CP437.

#include <string>

#include "platform/Numbers.hpp"
#include "rotator/PassPlanner.hpp"

namespace shell {

enum class PlanLanguage { Finnish, English };

// The notice row's line for a plan; empty for a normal pass flown whole.
inline std::string planNotice(const rotator::PassPlan& plan, PlanLanguage language) {
    const bool fi = language == PlanLanguage::Finnish;
    const auto deg = [](double v) { return platform::formatReal(v, 0, 0); };
    std::string text;
    switch (plan.kind) {
        case rotator::PlanKind::Overlap:
            text = (fi ? "Ylilento ylikierrolla, suunta " : "Pass in overlap, azimuth ") +
                   deg(plan.layout.spanLowDeg) + "-" + deg(plan.layout.spanHighDeg) + "°";
            break;
        case rotator::PlanKind::Flip:
            text = fi ? "Ylilento yli zeniitin: suunta +180°, korkeus 180°-e"
                      : "Flip pass: azimuth +180°, elevation 180°-e";
            break;
        case rotator::PlanKind::Normal:
            break;
    }
    const long off = platform::Round(plan.offTargetSeconds);
    if (off > 0) {
        if (text.empty()) text = fi ? "Ylilento kääntyy rajalla" : "The pass turns round at a stop";
        text += (fi ? ", pois kohteesta " : ", off target ") + std::to_string(off) + " s";
    }
    return text;
}

}  // namespace shell
