/*
 * Opens the serial ports and the receivers or CAT links that the options choose, and connects them
 * to the virtual PC's port bus and parallel port. RadioDevices::open builds a DeviceContext that
 * points back at itself and calls openDevice for each option; the openers here store what they
 * open through that context's radio pointer. A false return stops the opening, with the reason
 * left in error. The attach methods use the results, so they belong after a successful open.
 */
#include "shell/RadioDevices.hpp"

#include "datafiles/TrackerConfig.hpp"
#include "devices/capture/SerialCapture.hpp"
#include "devices/linux/TtySerial.hpp"

namespace shell {

namespace {
// A null line means the opener failed; serial then stays as it was and the false passes on to
// open.
bool serialOn(std::unique_ptr<pc::SerialLine> line, DeviceContext& c) {
    if (!line) return false;
    c.radio->serial = pc::serialPortsOn(std::move(line));
    return true;
}
}  // namespace

bool openTtySerial(const DeviceChoice& choice, DeviceContext& c, std::string& error) {
    return serialOn(devices::linux::openTtySerial(choice.path, c.options.serialLinesOn, error), c);
}

bool openCaptureSerial(const DeviceChoice& choice, DeviceContext& c, std::string& error) {
    return serialOn(devices::capture::openSerialCapture(choice.path, c.clock, error), c);
}

// Ports are made even without a line, because attachSerial dereferences serial unchecked.
bool openNoSerial(const DeviceChoice&, DeviceContext& c, std::string&) {
    c.radio->serial = pc::serialPortsOn(nullptr);
    return true;
}

namespace {
std::unique_ptr<devices::hamlib::RigctldCat> openCat(const DeviceChoice& choice,
                                                     const DeviceContext& c, std::string& error) {
    const devices::hamlib::CatPacing pacing{c.options.rigStepHz,
                                            static_cast<int>(c.options.rigIntervalMs),
                                            static_cast<int>(c.options.rigLeadMs)};
    return devices::hamlib::RigctldCat::open(choice.address, pacing, error);
}
}  // namespace

// With --rig-doppler the rig goes to rigCat and rigReceiver stays null, so attachReceiver then
// puts the simulated receiver on the tuning pins.
bool openRigctld(const DeviceChoice& choice, DeviceContext& c, std::string& error) {
    if (c.options.rigDoppler) {
        c.radio->rigCat = openCat(choice, c, error);
        return c.radio->rigCat != nullptr;
    }
    c.radio->rigReceiver = devices::hamlib::RigctldReceiver::open(choice.address, error);
    return c.radio->rigReceiver != nullptr;
}

bool openRigctldTx(const DeviceChoice& choice, DeviceContext& c, std::string& error) {
    c.radio->rigCatTx = openCat(choice, c, error);
    return c.radio->rigCatTx != nullptr;
}

bool RadioDevices::open(const Options& options, const StationSettings& settings, pc::Clock& clock,
                        std::string& error) {
    DeviceContext context{options, settings, clock, nullptr, this};
    if (!openDevice("--serial", options.serial, context, error)) return false;
    if (options.rigctld && !openDevice("--rigctld", *options.rigctld, context, error)) return false;
    if (options.rigctldTx && !openDevice("--rigctld-tx", *options.rigctldTx, context, error))
        return false;
    // The receiver moves by the step the station is configured for.
    const double stepMHz =
        settings.configRead ? datafiles::LoadedConfig::from(settings.config).tuningStepMHz : 0.001;
    if (rigReceiver) rigReceiver->setStepMHz(stepMHz);
    // Built even when a rig is open, and given the same step; attachReceiver prefers the rig.
    simReceiver = std::make_unique<devices::sim::SimReceiver>();
    simReceiver->dial.setStepMHz(stepMHz);
    return true;
}

void RadioDevices::attachSerial(pc::PortBus& bus) {
    serial->attachTo(bus);
}

void RadioDevices::attachReceiver(pc::ParallelPort& port) {
    if (rigReceiver)
        port.attachReceiver(rigReceiver.get());
    else
        port.attachReceiver(simReceiver.get());
}

}  // namespace shell
