// The rotator's ramp on a real port through ppdev, with a stand-in for the
// kernel: the exact calls from the claim to the release.

#include <linux/ppdev.h>
#include <sys/ioctl.h>

#include "RotatorFixture.hpp"
#include "devices/linux/PpdevLines.hpp"

namespace rotatortest {
namespace {

class KernelWithUnit final : public devices::linux::PpdevSystem {
  public:
    int open(const std::string&) override { return 5; }
    int ioctl(int, unsigned long request, void* arg) override {
        auto* b = static_cast<unsigned char*>(arg);
        switch (request) {
            case PPEXCL:
                calls += "excl ";
                break;
            case PPCLAIM:
                calls += "claim ";
                break;
            case PPRELEASE:
                calls += "release ";
                break;
            case PPWDATA:
                data = *b;
                calls += "wdata" + std::to_string(*b) + " ";
                break;
            case PPRCONTROL:
                *b = control;
                calls += "rctl ";
                break;
            case PPWCONTROL:
                control = *b;
                calls += "wctl" + std::to_string(*b) + " ";
                break;
            case PPRSTATUS:
                // The unit on; the azimuth rotator stands at count 2.
                *b = static_cast<unsigned char>(0x80 | ((control & 0x08) && data == 2 ? 0x10 : 0));
                calls += "rstatus ";
                break;
            default:
                return -EINVAL;
        }
        return 0;
    }
    void close(int) override { calls += "close"; }
    unsigned char control = 0x0C;
    unsigned char data = 0;
    std::string calls;
};

TEST_F(RotatorTest, RampThroughPpdevFromClaimToRelease) {
    KernelWithUnit kernel;
    std::string error;
    {
        auto lines = devices::linux::PpdevLines::open("/dev/parport0", error, kernel);
        ASSERT_TRUE(lines) << error;
        auto& rot = rig(lines.get());
        rot.currentRotatorChannel = 0;
        rot.rampToPosition();
        r.reset();
        port.reset();
    }
    // Each step: select the azimuth (bit 3 set), the value, the strobe, the status.
    auto write = [&](int v) {
        return "rctl wctl12 wdata" + std::to_string(v) + " rctl wctl13 wctl12 rstatus ";
    };
    EXPECT_EQ(kernel.calls,
              "excl claim rstatus " + write(0) + write(1) + write(2) + "release close");
}

}  // namespace
}  // namespace rotatortest
