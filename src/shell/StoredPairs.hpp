#pragma once
// The stored-pair browser behind F6: the complete pairs of SATSEL.DTA shown one at
// a time on the message rows for the operator to take, pass or leave. The tracking
// cycle's key poll 2 calls browseStoredPairs after emptying pairSat1 and pairSat2.

#include "datafiles/Messages.hpp"
#include "datafiles/PString.hpp"
#include "orbit/PassSearch.hpp"
#include "pc/Machine.hpp"

namespace shell {

// Sets both AOS times of the pass search to 1.0 (not computed). Without
// SATSEL.DTA returns at once; otherwise on return pairSat1 and pairSat2 hold the
// pair taken ('V'), or are left as they were ('S', or no complete pair in
// records 1-25). Records past the end of the file count as incomplete pairs.
void browseStoredPairs(pc::Machine& machine, const datafiles::MessageLines& messages,
                       orbit::PassSearch& search, datafiles::PString<13>& pairSat1,
                       datafiles::PString<13>& pairSat2, const texts::Catalogue& text = {});

}  // namespace shell
