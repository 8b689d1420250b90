#pragma once
// The ISS tracked over Helsinki on a virtual PC, with the web view on 127.0.0.1
// at a free port: a check runs at a chosen tracking pass while the tracker waits
// for it, so that the snapshot stands still meanwhile.

#include <gtest/gtest.h>
#include <httplib.h>

#include <cmath>
#include <functional>
#include <string>

#include "remote/StationView.hpp"
#include "shell/CycleFixture.hpp"
#include "shell/ViewSnapshot.hpp"

namespace testing_remote {

class RemoteViewTest : public testing_shell::CycleTest {
  protected:
    void SetUp() override {
        CycleTest::SetUp();
        std::string error;
        std::string warning;
        ASSERT_TRUE(view.startHttp({"127.0.0.1", 0}, error, warning)) << error;
        EXPECT_EQ(warning, "");
        port = view.httpPort();
    }

    // Runs until the given number of tracking passes has been published, then
    // calls check and ends the program.
    void atPass(std::uint64_t passes, const std::function<void(shell::Tracker&)>& check) {
        writeStation({orbit_test::referenceRecord("ISS"), orbit_test::referenceRecord("AO-91")});
        keys("e1\r");
        tracker().remoteView = &view;
        bool checked = false;
        frontEnd.steps.push_back({[this, passes](shell::Tracker& t) {
                                      return tracking(t) && view.snapshots.read().pass >= passes;
                                  },
                                  [&](pc::Machine& m) {
                                      check(*tracked);
                                      checked = true;
                                      m.keyboard.pushExtended(pc::scan::F10);
                                  }});
        EXPECT_EQ(run(), 0);
        EXPECT_TRUE(checked);
    }

    httplib::Client client() {
        httplib::Client c("127.0.0.1", port);
        c.set_read_timeout(5, 0);
        return c;
    }

    // The panel's own rounding of a degree value.
    static int shown(double degrees) { return static_cast<int>(std::trunc(degrees + 0.5)); }

    remote::StationView view;
    int port = 0;
};

}  // namespace testing_remote
