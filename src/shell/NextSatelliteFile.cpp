#include "shell/NextSatelliteFile.hpp"

namespace shell {

std::string nextSatelliteFileName(const datafiles::PString<13>& name) {
    std::string fileName(name.view());
    for (char& c : fileName)
        if (c == '/') c = '_';
    return fileName + ".NXT";
}

void writeNextSatelliteFile(const pc::FileSystem& files, pc::Display& display,
                            const datafiles::PString<13>& name, int testStep) {
    // Only files and links go: a directory of that name is no marker, and a link's
    // target belongs to someone else.
    if (auto failure = files.removeMatchingFiles("*.NXT"); failure.code != pc::io::ok)
        pc::ioStop(failure.name, failure.code);
    const std::string fileName = nextSatelliteFileName(name);
    if (int code = files.createEmpty(fileName); code != pc::io::ok) pc::ioStop(fileName, code);
    if (testStep > 0) {
        display.gotoXY(1, 25);
        display.write("            ");
        display.gotoXY(1, 25);
        display.write(fileName);
    }
}

}  // namespace shell
