// The notice row's texts of the rotator's pass plans, in both languages.

#include <gtest/gtest.h>

#include "base/Cp437.hpp"
#include "shell/RotatorPlanTexts.hpp"

namespace {

using rotator::PlanKind;
const texts::Catalogue finnish{texts::Language::Finnish};
const texts::Catalogue english{texts::Language::English};

// Each plan is checked in both languages; offSeconds is the time off target that goes into the
// plan.
struct TextCase {
    PlanKind kind;
    double offSeconds;
    const char* finnish;
    const char* english;
};

class PlanTexts : public ::testing::TestWithParam<TextCase> {};

TEST_P(PlanTexts, FinnishAndEnglish) {
    const auto& c = GetParam();
    rotator::PassPlan plan;
    plan.kind = c.kind;
    // All cases share these azimuths, but only the overlap text shows them: 329.4 and 438.6 are
    // rounded to 329-439°.
    plan.layout = {c.kind == PlanKind::Flip, 329.4, 438.6, 329.4};
    plan.offTargetSeconds = c.offSeconds;
    EXPECT_EQ(shell::planNotice(plan, finnish), c.finnish);
    EXPECT_EQ(shell::planNotice(plan, english), c.english);
    // The screen takes them in CP437, the degree sign and the umlauts included.
    const std::string cp437 = base::utf8ToCp437(shell::planNotice(plan, finnish));
    // No expected text has a question mark of its own, so one found here would come from the
    // conversion.
    EXPECT_EQ(cp437.find('?'), std::string::npos) << cp437;
}

// Zero seconds leave the off-target part out, and a normal plan then has no text at all. Other
// times are rounded to whole seconds: 55.6 gives 56 and 12.4 gives 12.
INSTANTIATE_TEST_SUITE_P(
    Plans, PlanTexts,
    ::testing::Values(
        TextCase{PlanKind::Normal, 0, "", ""},
        TextCase{PlanKind::Normal, 55.6, "Ylilento kääntyy rajalla, pois kohteesta 56 s",
                 "The pass turns round at a stop, off target 56 s"},
        TextCase{PlanKind::Overlap, 0, "Ylilento ylikierrolla, suunta 329-439°",
                 "Pass in overlap, azimuth 329-439°"},
        TextCase{PlanKind::Flip, 0, "Ylilento yli zeniitin: suunta +180°, korkeus 180°-e",
                 "Flip pass: azimuth +180°, elevation 180°-e"},
        TextCase{PlanKind::Flip, 12.4,
                 "Ylilento yli zeniitin: suunta +180°, korkeus 180°-e, pois kohteesta 12 s",
                 "Flip pass: azimuth +180°, elevation 180°-e, off target 12 s"}));

}  // namespace
