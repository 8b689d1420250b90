// Random and truncated bytes through every decoder: no crash, no undefined
// behaviour (run this under the sanitizers), and a decoded record re-encodes to
// bytes that decode to the same record.
#include <gtest/gtest.h>

#include <random>
#include <vector>

#include "datafiles/AzCalibrationRecord.hpp"
#include "datafiles/ElCalibrationRecord.hpp"
#include "datafiles/ElementRecord.hpp"
#include "datafiles/FrequencyRecord.hpp"
#include "datafiles/LocSatsRecord.hpp"
#include "datafiles/MapRecord.hpp"
#include "datafiles/ModeScheduleRecord.hpp"
#include "datafiles/PairRecord.hpp"
#include "datafiles/RecordBytes.hpp"
#include "datafiles/StationRecord.hpp"
#include "datafiles/TrackerConfig.hpp"

namespace datafiles {
namespace {

template <typename Record>
class DecoderFuzz : public ::testing::Test {};

using Records = ::testing::Types<ElementRecord, TrackerConfig, StationRecord, PairRecord,
                                 FrequencyRecord, ModeScheduleRecord, AzCalibrationRecord,
                                 ElCalibrationRecord, MapRun, LocSatsRecord>;
TYPED_TEST_SUITE(DecoderFuzz, Records);

TYPED_TEST(DecoderFuzz, RandomAndTruncatedBytes) {
    std::mt19937 rng(20180121);
    std::uniform_int_distribution<int> byte(0, 255);
    for (int round = 0; round < 400; ++round) {
        // Up to two records and a bit, cut at a random length.
        std::vector<std::uint8_t> file(2 * TypeParam::size + 5);
        for (auto& b : file) b = static_cast<std::uint8_t>(byte(rng));
        // Every few rounds bias towards the edge values of the formats.
        if (round % 4 == 0)
            for (auto& b : file) b = (b & 1) ? 0xFF : 0x00;
        file.resize(static_cast<std::size_t>(rng()) % (file.size() + 1));

        std::size_t whole = wholeRecords<TypeParam>(file);
        for (std::size_t n = 0; n <= whole + 1; ++n) {
            auto r = recordAt<TypeParam>(file, n);
            ASSERT_EQ(r.has_value(), n < whole);
            if (!r) continue;
            auto again = r->encode();
            EXPECT_EQ(TypeParam::decode(again).encode(), again);
        }
    }
}

}  // namespace
}  // namespace datafiles
