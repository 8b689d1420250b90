#pragma once
// The next-satellite marker: an empty file named after the followed satellite with
// the extension .NXT, the only file the program writes. The tracking cycle calls
// writeNextSatelliteFile with currentSat in the first tracking pass after every
// pass search (step 10).

#include <string>

#include "datafiles/PString.hpp"
#include "pc/Display.hpp"
#include "pc/Files.hpp"

namespace shell {

// The marker's name: the satellite's name with every "/" as "_", then ".NXT".
std::string nextSatelliteFileName(const datafiles::PString<13>& name);

// Deletes the old markers (regular files and links matching *.NXT, any letter
// case; directories stay), creates the new one empty and, in test mode, shows its
// name at (1,25). A marker that cannot be deleted or created stops the program
// with the I/O error.
void writeNextSatelliteFile(const pc::FileSystem& files, pc::Display& display,
                            const datafiles::PString<13>& name, int testStep);

}  // namespace shell
