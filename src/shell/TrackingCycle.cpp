#include "shell/Tracker.hpp"

namespace shell {

void Tracker::resetSatelliteState() {}

void Tracker::satelliteSetup() {}

void Tracker::automaticSwitch(const SatName& name) {
    state.currentSat = name;
    resetSatelliteState();
    loadCurrentElements();
    satelliteSetup();
}

void Tracker::loadCurrentElements() {
    satellite.prepareElements(elementFile.loadElementRecord(machine, state.currentSat));
}

PassEnd Tracker::runPass() {
    if (machine.readKey() == 0 && machine.readKey() == platform::scan::F10) machine.exit(0);
    return PassEnd::Next;
}

void Tracker::trackingCycle() {
    for (;;) {
        switch (runPass()) {
            case PassEnd::Next:
                break;
            case PassEnd::ChooseSatellites:
                chooseSatellites();
                break;
            case PassEnd::Switch:
                automaticSwitch(pendingSwitch);
                break;
        }
    }
}

}  // namespace shell
