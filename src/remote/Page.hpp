#pragma once
// The web view's page, one file with its style and script: the figures in
// English, the sky plot of the pass, every satellite's upcoming passes and the
// screen picture, followed through /events and /passes.json.

#include <string>

namespace remote {

// The page with the figures of its first load in place, and the status and pass
// list JSON of that moment for its script (either may be empty).
std::string pageHtml(const std::string& figures, const std::string& status,
                     const std::string& passes);

}  // namespace remote
