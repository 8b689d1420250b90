#pragma once
// The radio side of the station, chosen by --serial, --serial-lines-on, --rigctld
// and --rig-doppler: the serial ports the rig scripts program, the receiver on
// the parallel port's tuning pins (a rig behind rigctld, else the simulated
// one), and with --rig-doppler the rig behind rigctld set by CAT instead.
// Program.cpp opens them before the front-end starts and owns them for the
// whole run; the tracker reaches them only through the port bus and, for the
// CAT rig, the tuning's CatRig.

#include <memory>
#include <string>

#include "devices/hamlib/RigctldCat.hpp"
#include "devices/hamlib/RigctldReceiver.hpp"
#include "devices/sim/SimReceiver.hpp"
#include "pc/Clock.hpp"
#include "pc/Files.hpp"
#include "pc/ParallelPort.hpp"
#include "pc/Uart8250.hpp"
#include "shell/Options.hpp"
#include "shell/ParallelDevice.hpp"

namespace shell {

// The openers of the device table for the serial port and the receiver.
bool openTtySerial(const DeviceChoice& choice, DeviceContext& context, std::string& error);
bool openCaptureSerial(const DeviceChoice& choice, DeviceContext& context, std::string& error);
bool openNoSerial(const DeviceChoice& choice, DeviceContext& context, std::string& error);
bool openRigctld(const DeviceChoice& choice, DeviceContext& context, std::string& error);
bool openRigctldTx(const DeviceChoice& choice, DeviceContext& context, std::string& error);

struct RadioDevices {
    std::unique_ptr<pc::SerialPorts> serial;
    std::unique_ptr<devices::hamlib::RigctldReceiver> rigReceiver;
    std::unique_ptr<devices::hamlib::RigctldCat> rigCat;    // --rig-doppler, for the tuning
    std::unique_ptr<devices::hamlib::RigctldCat> rigCatTx;  // --rigctld-tx: the up-link's
    std::unique_ptr<devices::sim::SimReceiver> simReceiver;

    // False with one line in error when a device cannot be used.
    bool open(const Options& options, const StationSettings& settings, pc::Clock& clock,
              std::string& error);
    void attachSerial(pc::PortBus& bus);
    // The receiver on the parallel port's tuning pins: the rig when there is one,
    // else the simulated receiver (for the simulated station, whose state file
    // then takes simReceiver->writeState).
    void attachReceiver(pc::ParallelPort& port);
};

}  // namespace shell
