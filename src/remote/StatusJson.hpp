#pragma once
// The snapshot in English for other programs: the JSON of /status.json, the
// feed's one-line form, and the figures of the web page.

#include <string>

#include "remote/Snapshot.hpp"

namespace remote {

// withScreen adds the 25 text rows, as UTF-8 with trailing blanks kept.
std::string statusJson(const Snapshot& s, bool withScreen = true);

// "2018-01-21T12:00:05Z".
std::string isoTime(double unixSeconds);

// The figures as HTML lines, for the page's first load.
std::string figuresHtml(const Snapshot& s);

}  // namespace remote
