#pragma once
// The map the benchmarks draw when they have no station's map: a made-up
// continent of 140 rows, each a run 200 pixels wide, slanting east.

#include <cstdint>
#include <vector>

#include "datafiles/MapRecord.hpp"

namespace bench {

inline std::vector<datafiles::MapRun> madeUpContinent() {
    std::vector<datafiles::MapRun> runs;
    for (int row = 30; row < 170; ++row) {
        datafiles::MapRun r;
        r.row = static_cast<std::int16_t>(row);
        r.xStart = static_cast<std::int16_t>(100 + row);
        r.xEnd = static_cast<std::int16_t>(300 + row);
        runs.push_back(r);
    }
    return runs;
}

}  // namespace bench
