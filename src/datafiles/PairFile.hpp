#pragma once
// Reading SATSEL.DTA, the stored satellite pairs: the pair that parameter [3]
// names at start-up.

#include "datafiles/PString.hpp"
#include "pc/Machine.hpp"

namespace datafiles {

struct StartPair {
    PString<13> pairSat1;
    PString<13> pairSat2;
};

// Pair record n (1..24). A missing file leaves both names empty; a file too short
// for record n stops the program with the I/O error code.
StartPair readStartPair(pc::Machine& machine, int n);

}  // namespace datafiles
