#include "shell/RadioDevices.hpp"

#include "datafiles/TrackerConfig.hpp"

namespace shell {

bool openSerial(const DeviceChoice& choice, DeviceContext& c, std::string& error) {
    c.radio->serial = platform::openSerialPorts(choice.scheme, choice.path, c.options.serialLinesOn,
                                                c.clock, error);
    return c.radio->serial != nullptr;
}

namespace {
std::unique_ptr<platform::hamlib::RigctldCat> openCat(const DeviceChoice& choice,
                                                      const DeviceContext& c, std::string& error) {
    const platform::hamlib::CatPacing pacing{c.options.rigStepHz,
                                             static_cast<int>(c.options.rigIntervalMs),
                                             static_cast<int>(c.options.rigLeadMs)};
    return platform::hamlib::RigctldCat::open(choice.address, pacing, error);
}
}  // namespace

bool openRigctld(const DeviceChoice& choice, DeviceContext& c, std::string& error) {
    if (c.options.rigDoppler) {
        c.radio->rigCat = openCat(choice, c, error);
        return c.radio->rigCat != nullptr;
    }
    c.radio->rigReceiver = platform::hamlib::RigctldReceiver::open(choice.address, error);
    return c.radio->rigReceiver != nullptr;
}

bool openRigctldTx(const DeviceChoice& choice, DeviceContext& c, std::string& error) {
    c.radio->rigCatTx = openCat(choice, c, error);
    return c.radio->rigCatTx != nullptr;
}

bool RadioDevices::open(const Options& options, const StationSettings& settings,
                        platform::Clock& clock, std::string& error) {
    DeviceContext context{options, settings, clock, nullptr, this};
    if (!openDevice("--serial", options.serial, context, error)) return false;
    if (options.rigctld && !openDevice("--rigctld", *options.rigctld, context, error)) return false;
    if (options.rigctldTx && !openDevice("--rigctld-tx", *options.rigctldTx, context, error))
        return false;
    // The receiver moves by the step the station is configured for.
    const double stepMHz =
        settings.configRead ? datafiles::LoadedConfig::from(settings.config).tuningStepMHz : 0.001;
    if (rigReceiver) rigReceiver->setStepMHz(stepMHz);
    simReceiver = std::make_unique<platform::sim::SimReceiver>();
    simReceiver->dial.setStepMHz(stepMHz);
    return true;
}

void RadioDevices::attachSerial(platform::PortBus& bus) {
    serial->attachTo(bus);
}

void RadioDevices::attachReceiver(platform::ParallelPort& port) {
    if (rigReceiver)
        port.attachReceiver(rigReceiver.get());
    else
        port.attachReceiver(simReceiver.get());
}

}  // namespace shell
