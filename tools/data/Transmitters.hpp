#pragma once
// The transmitter list of the SatNOGS DB (api/transmitters, JSON): read, checked
// field by field, and the one a satellite's frequency entry takes chosen.

#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "datafiles/FrequencyRecord.hpp"

namespace tool {

struct Transmitter {
    long catalogueNumber = 0;
    std::string uuid;
    std::string mode;  // as published, "" when none
    bool alive = false;
    bool active = false;  // status "active"
    bool invert = false;
    // Hz; 0 where the list gives none (the high edge of a single frequency).
    double uplinkLow = 0, uplinkHigh = 0, downlinkLow = 0, downlinkHigh = 0;
};

// Throws InputError naming source for text that is not such a list, or for a
// transmitter whose fields are of the wrong kind or out of range; under skipped
// a bad transmitter is left out with a warning there instead. Transmitters of no
// catalogued satellite (no norad_cat_id) are left out.
std::vector<Transmitter> parseTransmitters(std::string_view text, const std::string& source,
                                           std::vector<std::string>* skipped);

// The transmitter a satellite takes: of the alive, active ones with a down-link,
// those a selection (uuid or mode) names when some do, a transponder (with an
// up-link) before a beacon, the first listed among equals. None when none is.
const Transmitter* chooseTransmitter(const std::vector<Transmitter>& all, long catalogueNumber,
                                     const std::vector<std::string>& selections);

// The entry of satName (CP437) from t: the passbands' middles, the passband's kind.
datafiles::FrequencyRecord frequencyEntry(const Transmitter& t, std::string_view satName);

}  // namespace tool
