#include "shell/RadioDevices.hpp"

#include "datafiles/TrackerConfig.hpp"

namespace shell {

bool RadioDevices::open(const Options& options, const StationSettings& settings,
                        platform::Clock& clock, std::string& error) {
    serial = platform::openSerialPorts(options.serial.scheme, options.serial.path,
                                       options.serialLinesOn, clock, error);
    if (!serial) return false;
    // The receiver moves by the step the station is configured for.
    const double stepMHz =
        settings.configRead ? datafiles::LoadedConfig::from(settings.config).tuningStepMHz : 0.001;
    if (options.rigctld) {
        rigReceiver = platform::RigctldReceiver::open(options.rigctld->address, error);
        if (!rigReceiver) return false;
        rigReceiver->setStepMHz(stepMHz);
    }
    simReceiver = std::make_unique<platform::SimReceiver>();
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
