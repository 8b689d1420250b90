#pragma once
// The operator's side of the satellite attitude: the question the satellite set-up
// asks through orbit::Attitude::setUpAttitude, on the message rows, and the squint
// angle the status panel shows.

#include "datafiles/Messages.hpp"
#include "datafiles/PString.hpp"
#include "orbit/Satellite.hpp"
#include "pc/Machine.hpp"

namespace shell {

// The dialogue for one satellite; a text that is not a number is asked again.
orbit::Attitude::Answer askAttitude(pc::Machine& machine, const datafiles::MessageLines& messages,
                                    const datafiles::PString<13>& name,
                                    const texts::Catalogue& text = {});

// The squint angle at column 66, row 2, while attitudeKnown.
void showSquintAngle(pc::Display& display, const orbit::Attitude& attitude);

}  // namespace shell
