#pragma once
// The subcommands of orbikon-data except passes: each reads readable text and
// writes one data file of the station directory, or dumps a data file as text.
// main() and the tests call runCommand; the fetch cache fuzz target reads and
// writes the cache file.

#include <filesystem>
#include <optional>
#include <ostream>
#include <string>
#include <vector>

namespace tool {

// args are the words after the program name; returns the process exit code.
// Reports go to out, warnings and errors to err.
int runCommand(const std::vector<std::string>& args, std::ostream& out, std::ostream& err);

// The last download of fetch, kept beside the element file: the URL, its
// validators, and the body, so that a source that answers "not modified" costs
// nothing.
struct FetchCache {
    std::string url;
    std::string etag;
    std::string lastModified;
    std::string body;
};
// The cache file at p; empty when there is none or it is not one.
std::optional<FetchCache> readCache(const std::filesystem::path& p);
std::string cacheText(const FetchCache& c);

}  // namespace tool
