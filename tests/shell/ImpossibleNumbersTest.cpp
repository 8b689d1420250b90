// Impossible numbers in the station's files: each is refused where its file is
// read, with that file's own message, and no number that is not one reaches the
// screen or the tuning.

#include <gtest/gtest.h>

#include <cmath>
#include <functional>

#include "datafiles/FrequencyRecord.hpp"
#include "datafiles/Real48.hpp"
#include "shell/CycleFixture.hpp"

namespace {

using testing_shell::CycleTest;
namespace scan = pc::scan;

// A real of exponent 255, about 1.7e38, negative when sign is set.
std::array<std::uint8_t, 6> hugeReal(bool sign = false) {
    // The first byte is the exponent, biased by 129, and the top bit of the last byte is the sign.
    // With the other mantissa bits set the value is just under 2 times 2^(255-129), that is 2^127;
    // 0x7F as the last byte leaves the sign clear and 0xFF sets it.
    return {0xFF, 0xFF, 0xFF, 0xFF, 0xFF, static_cast<std::uint8_t>(sign ? 0xFF : 0x7F)};
}

// Gives the encoded record as a vector, so that callers can patch it, append another record and
// resize it to the length of a file.
template <typename Record>
std::vector<std::uint8_t> bytesOf(const Record& r) {
    auto b = r.encode();
    return {b.begin(), b.end()};
}

// Overwrites six bytes in place and never grows the vector, so offset + 6 must lie within it;
// nothing here checks that.
void patch(std::vector<std::uint8_t>& bytes, std::size_t offset,
           const std::array<std::uint8_t, 6>& real) {
    std::copy(real.begin(), real.end(), bytes.begin() + static_cast<long>(offset));
}

// One poisoned file and what must come of it. The test writes a good station, lets poison replace
// or add a file, runs the program and compares the screen, the exit code and the tuning with the
// remaining fields.
struct PoisonCase {
    const char* name;
    // Writes the poisoned file into the station directory.
    std::function<void(const std::filesystem::path&)> poison;
    const char* refusal;  // text seen on screen when it is refused; empty: none
    int exitCode;         // 0: the end by F10 or a stop screen; 124: the choice asks again
    bool tracks = true;   // with exit code 0: tracked until F10
};

void writeBytes(const std::filesystem::path& p, const std::vector<std::uint8_t>& bytes) {
    std::ofstream(p, std::ios::binary)
        .write(reinterpret_cast<const char*>(bytes.data()),
               static_cast<std::streamsize>(bytes.size()));
}

// RADAT.SAT with the ISS, then a second set with the given bytes changed.
std::function<void(const std::filesystem::path&)> secondSet(
    std::function<void(std::vector<std::uint8_t>&)> change) {
    // change is captured by copy, since the returned function runs in the test body, long after
    // secondSet has returned.
    return [change](const std::filesystem::path& dir) {
        std::vector<std::uint8_t> file = bytesOf(orbit_test::referenceRecord("ISS"));
        std::vector<std::uint8_t> second = bytesOf(orbit_test::referenceRecord("AO-91"));
        change(second);
        file.insert(file.end(), second.begin(), second.end());
        // The two sets are followed by zero bytes up to the full number of records, so the file
        // has its proper length and the changed bytes are what is wrong with it.
        file.resize(datafiles::ElementFile::recordCount * datafiles::ElementRecord::size);
        writeBytes(dir / "RADAT.SAT", file);
    };
}

std::function<void(const std::filesystem::path&)> issList(
    std::function<void(std::vector<std::uint8_t>&)> change) {
    return [change](const std::filesystem::path& dir) {
        datafiles::FrequencyRecord r;
        r.satName.assign("ISS");
        r.downlinkMHz = 437.8;
        r.rxStartMHz = 437.8;
        std::vector<std::uint8_t> file = bytesOf(r);
        // The change is made while the vector holds one record, so its offsets count from the
        // start of the ISS record; the zero records are added afterwards.
        change(file);
        file.resize(datafiles::FrequencyRecord::fileRecords * datafiles::FrequencyRecord::size);
        writeBytes(dir / "FREQSAT.DTA", file);
    };
}

class ImpossibleNumbers : public CycleTest, public ::testing::WithParamInterface<PoisonCase> {};

TEST_P(ImpossibleNumbers, AreRefusedAndNeverShown) {
    const PoisonCase& c = GetParam();
    writeStation({orbit_test::referenceRecord("ISS"), orbit_test::referenceRecord("AO-91")});
    // This has to follow writeStation: the element and list cases put their own file in place, and
    // the tuning step case patches the TRCFG.DTA that is already there.
    c.poison(dir);
    // Cases that end with code 0 choose the first set, the good ISS. The others choose the second,
    // which is the one that secondSet has changed.
    keys(c.exitCode == 0 ? "e1\r" : "e2\r");
    bool refused = false;
    std::string poisoned;
    auto look = [&] {
        for (int r = 1; r <= 25; ++r) {
            const std::string text = row(r);
            // The first character tells whether a refusal is expected. Without that check an empty
            // text would be found in every row and count as seen.
            if (*c.refusal && text.find(c.refusal) != std::string::npos) refused = true;
            if (poisoned.empty() &&
                (text.find("nan") != std::string::npos || text.find("inf") != std::string::npos))
                poisoned = text;
        }
    };
    // The screen is read when the program reads the clock, waits for a key or delays; the two
    // frequencies are checked at every call, whatever the reason.
    frontEnd.observe = [&](shell::Tracker& t, pc::Pump why) {
        if (why == pc::Pump::ClockRead || why == pc::Pump::KeyWait || why == pc::Pump::Delay)
            look();
        if (!std::isfinite(t.tuning.rxTunedFrequency) || !std::isfinite(t.tuning.rxTargetFrequency))
            poisoned = "tuning";
    };
    int passes = 0;
    whenKey([&](shell::Tracker& t) { return tracking(t) && ++passes == 400; }, scan::F10);
    EXPECT_EQ(run(), c.exitCode);
    look();  // a stop screen is the last one
    EXPECT_EQ(poisoned, "");
    if (*c.refusal) {
        EXPECT_TRUE(refused) << c.refusal;
    }
    if (c.exitCode == 0 && c.tracks) {
        // A finite but absurd frequency gets past isfinite, so its size is bounded too. The script
        // with 1e308 is such a case: it is not refused, and its numbers must not end up in the
        // tuning.
        EXPECT_LE(std::fabs(tracked->tuning.rxTunedFrequency), 1e6);
        EXPECT_GE(passes, 400);
    }
}

// Byte offsets of the reals within an element record. Each takes six bytes, so a patch at axisAt
// covers bytes 72 to 77.
constexpr std::size_t epochDayAt = 18, eccentricityAt = 36, meanMotionAt = 54, axisAt = 72;

INSTANTIATE_TEST_SUITE_P(
    Files, ImpossibleNumbers,
    ::testing::Values(
        PoisonCase{"RigScriptOf1e308",
                   [](const std::filesystem::path& dir) {
                       // 1e308 still fits a double, whose limit is about 1.8e308, but doubling it
                       // gives infinity. Parsing alone therefore does not stop it.
                       std::ofstream(dir / "ISScom.dta") << "@1e308\n&-1e308\n%1e308\n";
                   },
                   "", 0},
        PoisonCase{"ListDownlinkOfExponent255", issList([](auto& b) { patch(b, 23, hugeReal()); }),
                   "FREQSAT.DTA puuttuu", 0},
        PoisonCase{"ListOffsetOfExponent255",
                   issList([](auto& b) { patch(b, 35, hugeReal(true)); }), "FREQSAT.DTA puuttuu",
                   0},
        PoisonCase{"ListStartOfExponent255", issList([](auto& b) { patch(b, 29, hugeReal()); }),
                   "FREQSAT.DTA puuttuu", 0},
        PoisonCase{"TuningStepOf2ToTheMinus128",
                   [](const std::filesystem::path& dir) {
                       // The file is read whole and written back, so the six bytes at offset 18
                       // are the only ones that differ from a good configuration.
                       std::vector<std::uint8_t> b;
                       std::ifstream in(dir / "TRCFG.DTA", std::ios::binary);
                       b.assign(std::istreambuf_iterator<char>(in), {});
                       patch(b, 18, {1, 0, 0, 0, 0, 0});  // exponent 1: 2^-128
                       writeBytes(dir / "TRCFG.DTA", b);
                   },
                   "Tiedosto TRCFG.DTA puuttuu.", 0, false},
        PoisonCase{"MeanMotionZero", secondSet([](auto& b) { patch(b, meanMotionAt, {}); }),
                   "ratatiedot virheelliset !", 124},
        PoisonCase{"MeanMotionOfExponent255",
                   secondSet([](auto& b) { patch(b, meanMotionAt, hugeReal()); }),
                   "ratatiedot virheelliset !", 124},
        PoisonCase{"NegativeMeanMotionOfExponent255",
                   secondSet([](auto& b) { patch(b, meanMotionAt, hugeReal(true)); }),
                   "ratatiedot virheelliset !", 124},
        PoisonCase{"EccentricityOneAndAHalf", secondSet([](auto& b) {
                       // An eccentricity of 1.5 is a well-formed real, unlike a damaged one, but a
                       // closed orbit needs a value below 1. The refusal must come from its
                       // meaning.
                       patch(b, eccentricityAt, datafiles::encodeReal48(1.5));
                   }),
                   "ratatiedot virheelliset !", 124},
        PoisonCase{"EpochDayOfExponent255",
                   secondSet([](auto& b) { patch(b, epochDayAt, hugeReal()); }),
                   "ratatiedot virheelliset !", 124},
        PoisonCase{"AxisOfExponent255", secondSet([](auto& b) { patch(b, axisAt, hugeReal()); }),
                   "ratatiedot virheelliset !", 124},
        PoisonCase{"AllBytesFF",
                   secondSet([](auto& b) { std::fill(b.begin() + 16, b.end(), 0xFF); }),
                   "ratatiedot virheelliset !", 124}),
    [](const ::testing::TestParamInfo<PoisonCase>& p) { return std::string(p.param.name); });

}  // namespace
