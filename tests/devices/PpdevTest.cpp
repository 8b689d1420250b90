// The ppdev port behind a stand-in for the kernel: the exact calls for the claim,
// a target write, a ramp and the release, and the operator's error lines.

#include <gtest/gtest.h>
#include <linux/ppdev.h>
#include <sys/ioctl.h>

#include <cerrno>
#include <string>
#include <vector>

#include "devices/linux/PpdevLines.hpp"
#include "pc/PortBus.hpp"

namespace {

using devices::linux::PpdevLines;
using devices::linux::PpdevSystem;

// One kernel call as the fake saw it; value stays 0 for calls that carry no byte. The defaulted
// comparison lets a whole log be checked at once, order included.
struct Call {
    std::string what;
    int value;
    friend bool operator==(const Call&, const Call&) = default;
};

// Each known call is logged before its result is returned, so a call made to fail is in the log
// too.
class FakeKernel final : public PpdevSystem {
  public:
    int open(const std::string& path) override {
        calls.push_back({"open " + path, 0});
        return openResult;
    }
    // A failure is the negative errno as the return value, not -1 with errno set. The descriptor
    // is ignored, as the fake has a single port.
    int ioctl(int, unsigned long request, void* arg) override {
        // Only the four requests that move a byte dereference this; the claim and the release
        // never touch it.
        auto* byte = static_cast<unsigned char*>(arg);
        switch (request) {
            case PPEXCL:
                calls.push_back({"PPEXCL", 0});
                return exclResult;
            case PPCLAIM:
                calls.push_back({"PPCLAIM", 0});
                return claimResult;
            case PPRELEASE:
                calls.push_back({"PPRELEASE", 0});
                return 0;
            case PPWDATA:
                calls.push_back({"PPWDATA", *byte});
                return 0;
            case PPWCONTROL:
                // Kept so that a later PPRCONTROL reads back the last byte written, which a read,
                // change and write of the register depends on.
                control = *byte;
                calls.push_back({"PPWCONTROL", *byte});
                return 0;
            case PPRCONTROL:
                *byte = control;
                calls.push_back({"PPRCONTROL", control});
                return 0;
            case PPRSTATUS:
                *byte = status;
                calls.push_back({"PPRSTATUS", status});
                return 0;
            default:
                // An unknown request is refused without being logged.
                return -EINVAL;
        }
    }
    void close(int) override { calls.push_back({"close", 0}); }

    // A result of 0 or more from open is a descriptor; a test puts a negative errno here to make
    // it fail.
    int openResult = 3;
    int exclResult = 0;
    int claimResult = 0;
    unsigned char control = 0x0C;
    unsigned char status = 0x80;
    std::vector<Call> calls;
};

TEST(Ppdev, ClaimsExclusivelyWritesATargetAndReleases) {
    FakeKernel k;
    std::string error;
    {
        // The lines live only to the end of this block. Their destruction gives the PPRELEASE and
        // close that the list below ends with, so the log is compared after the block.
        auto lines = PpdevLines::open("/dev/parport0", error, k);
        ASSERT_TRUE(lines) << error;
        pc::ParallelPort port(0x378, *lines);
        pc::PortBus bus;
        port.attachTo(bus);
        // The target write of the rotator, as the tracker does it.
        bus.out8(0x378, 200);
        // Both writes start from this one reading: 0x0C | 1 is 0x0D, and 0x0C & ~1 is 0x0C again,
        // so bit 0 goes up and back down while the others stay. The log therefore holds a single
        // PPRCONTROL.
        const std::uint8_t c = bus.in8(0x37A);
        bus.out8(0x37A, static_cast<std::uint8_t>(c | 1));
        bus.out8(0x37A, static_cast<std::uint8_t>(c & ~1));
        EXPECT_EQ(bus.in8(0x379), 0x80);
    }
    // PPEXCL comes before PPCLAIM because the kernel applies the exclusive flag when the port is
    // claimed.
    const std::vector<Call> want = {
        {"open /dev/parport0", 0}, {"PPEXCL", 0},        {"PPCLAIM", 0},       {"PPWDATA", 200},
        {"PPRCONTROL", 0x0C},      {"PPWCONTROL", 0x0D}, {"PPWCONTROL", 0x0C}, {"PPRSTATUS", 0x80},
        {"PPRELEASE", 0},          {"close", 0}};
    EXPECT_EQ(k.calls, want);
}

struct OpenFailure {
    const char* name;
    const char* path;
    int openResult;
    int exclResult;
    int claimResult;
    const char* message;
    // Whether the log must end with close: true where a descriptor was obtained and a later step
    // failed.
    bool closes;
};

class PpdevErrors : public ::testing::TestWithParam<OpenFailure> {};

TEST_P(PpdevErrors, OneClearLine) {
    const auto& c = GetParam();
    FakeKernel k;
    k.openResult = c.openResult;
    k.exclResult = c.exclResult;
    k.claimResult = c.claimResult;
    std::string error;
    EXPECT_FALSE(PpdevLines::open(c.path, error, k));
    EXPECT_EQ(error, c.message);
    // The check for an empty log comes first because back() on an empty vector is undefined; an
    // empty log counts as not closed.
    EXPECT_EQ(!k.calls.empty() && k.calls.back().what == "close", c.closes);
    EXPECT_EQ(error.find('\n'), std::string::npos);
}

// EBUSY gives the same text whether the exclusive request or the claim reports it. In the
// usbPrinterCable row each kernel result is a success, so the refusal can only come from the path.
INSTANTIATE_TEST_SUITE_P(
    Table, PpdevErrors,
    ::testing::Values(
        OpenFailure{"noSuchDevice", "/dev/parport7", -ENOENT, 0, 0,
                    "no parallel port /dev/parport7 (is the ppdev module loaded?)", false},
        OpenFailure{"noPermission", "/dev/parport0", -EACCES, 0, 0,
                    "no permission to open /dev/parport0: add yourself to the lp group", false},
        OpenFailure{"busyExclusive", "/dev/parport0", 3, -EBUSY, 0,
                    "/dev/parport0 is busy: another driver holds the port (unload lp, or usblp)",
                    true},
        OpenFailure{"busyClaim", "/dev/parport0", 3, 0, -EBUSY,
                    "/dev/parport0 is busy: another driver holds the port (unload lp, or usblp)",
                    true},
        OpenFailure{"notAPort", "/dev/null", 3, -ENOTTY, 0, "/dev/null is not a parallel port",
                    true},
        OpenFailure{"usbPrinterCable", "/dev/usb/lp0", 3, 0, 0,
                    "/dev/usb/lp0 is a USB printer cable, which cannot drive the rotator unit; "
                    "it needs a parallel port (/dev/parportN)",
                    false}),
    [](const auto& p) { return std::string(p.param.name); });

TEST(Ppdev, APortGoneFromUnderUsReadsNoUnit) {
    // Opening and claiming succeed and only the status read fails, as when the device vanishes
    // after the claim.
    class Gone final : public PpdevSystem {
      public:
        int open(const std::string&) override { return 3; }
        int ioctl(int, unsigned long request, void*) override {
            return request == PPRSTATUS ? -ENODEV : 0;
        }
        void close(int) override {}
    } k;
    std::string error;
    auto lines = PpdevLines::open("/dev/parport0", error, k);
    ASSERT_TRUE(lines);
    // 0x98 is 0x80 + 0x10 + 0x08, so bits 7, 4 and 3 must read 0 after the failed call; a status
    // of 0xFF would fail here. The other bits are left open.
    EXPECT_EQ(lines->readStatus() & 0x98, 0);
}

}  // namespace
