#pragma once
// A CAT rig opened in front of Debian's real rigctld, put on top of the
// fixture a test already has (a bare test, a tuning in front of a pass).

#include <gtest/gtest.h>

#include <memory>
#include <string>

#include "devices/hamlib/RigctldCat.hpp"
#include "support/Loopback.hpp"
#include "support/RigctldDaemon.hpp"

namespace testsupport {

template <typename Fixture = ::testing::Test>
class RigctldCatFixture : public Fixture {
  protected:
    void SetUp() override {
        Fixture::SetUp();
        if (this->HasFatalFailure()) return;
        ASSERT_TRUE(daemon.running()) << "rigctld did not start (package libhamlib-utils)";
        std::string error;
        rig = devices::hamlib::RigctldCat::open({"127.0.0.1", std::to_string(daemon.port)}, {},
                                                error);
        ASSERT_NE(rig, nullptr) << error;
    }

    // Declared before the rig, so the rig leaves before the daemon stops.
    RigctldDaemon daemon{freeLoopbackPort()};
    std::unique_ptr<devices::hamlib::RigctldCat> rig;
};

}  // namespace testsupport
