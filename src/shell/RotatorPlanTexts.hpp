#pragma once
// The notice row's line for the rotator's pass plan, worded from the catalogue
// in the operator's language. UTF-8, as the notice board carries it.

#include <string>

#include "base/Cp437.hpp"
#include "base/Numbers.hpp"
#include "rotator/PassPlanner.hpp"
#include "texts/Catalogue.hpp"

namespace shell {

// Empty for a normal pass flown whole.
inline std::string planNotice(const rotator::PassPlan& plan, const texts::Catalogue& catalogue) {
    using T = texts::TextId;
    const auto deg = [](double v) { return base::formatReal(v, 0, 0); };
    std::string text;
    switch (plan.kind) {
        case rotator::PlanKind::Overlap:
            text = catalogue.fill(T::planOverlap,
                                  {deg(plan.layout.spanLowDeg), deg(plan.layout.spanHighDeg)});
            break;
        case rotator::PlanKind::Flip:
            text = catalogue[T::planFlip];
            break;
        case rotator::PlanKind::Normal:
            break;
    }
    const long off = base::Round(plan.offTargetSeconds);
    if (off > 0) {
        if (text.empty()) text = catalogue[T::planTurnsAtStop];
        text += catalogue.fill(T::planOffTarget, {std::to_string(off)});
    }
    return base::cp437ToUtf8(text);
}

}  // namespace shell
