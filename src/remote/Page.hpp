#pragma once
// The web view's page: the screen picture, refreshed about once a second, and
// the figures in English beside it, followed through /events.

#include <string>

namespace remote {

// The page with the figures of its first load in place.
std::string pageHtml(const std::string& figures);

}  // namespace remote
