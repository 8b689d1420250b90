#include "shell/RadioDevices.hpp"

#include <array>

#include "datafiles/TrackerConfig.hpp"

namespace shell {

namespace {

// The receiver moves by the step the station is configured for; the tracker
// reports a missing configuration itself.
double configuredStepMHz(const platform::FileSystem& files) {
    platform::RecordFile f;
    std::array<std::uint8_t, datafiles::TrackerConfig::size> bytes{};
    if (f.open(files, "TRCFG.DTA", bytes.size()) != platform::io::ok ||
        f.read(0, bytes) != platform::io::ok)
        return 0.001;
    return datafiles::LoadedConfig::from(datafiles::TrackerConfig::decode(bytes)).tuningStepMHz;
}

}  // namespace

bool RadioDevices::open(const Options& options, const platform::FileSystem& files,
                        platform::Clock& clock, std::string& error) {
    serial = platform::openSerialPorts(options.serial, options.serialLinesOn, clock, error);
    if (!serial) return false;
    const double stepMHz = configuredStepMHz(files);
    if (options.rigDoppler) {
        rigCat = platform::hamlib::RigctldCat::open(options.rigctld, options.rigStepHz, error);
        if (!rigCat) return false;
    } else if (!options.rigctld.empty()) {
        rigReceiver = platform::RigctldReceiver::open(options.rigctld, error);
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
