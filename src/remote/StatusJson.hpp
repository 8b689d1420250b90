#pragma once
// The snapshot in English for other programs: the JSON of /status.json, the
// feed's one-line form, and the figures of the web page.

#include <string>
#include <vector>

#include "remote/Snapshot.hpp"

namespace remote {

// withScreen adds the 25 text rows, as UTF-8 with trailing blanks kept.
std::string statusJson(const Snapshot& s, bool withScreen = true);

// "2018-01-21T12:00:05Z".
std::string isoTime(double unixSeconds);
// The same moment in a zone offsetHours ahead of UTC: "2018-01-21T14:00:05+02:00".
std::string localTime(double unixSeconds, double offsetHours);

// The snapshot's next passes of the chosen satellites, the soonest first; one
// whose rise is not found yet comes last.
std::vector<const PassInfo*> passesByAos(const Snapshot& s);

// A device notice as the tracking screen shows it, in English.
std::string noticeInEnglish(const std::string& shown);

// The figures as HTML lines, for the page's first load.
std::string figuresHtml(const Snapshot& s);

}  // namespace remote
