#pragma once
// The last download of fetch and of the transmitter list, kept beside the file
// written from it, and the download that asks the source whether it has changed
// since. fetch and transmitters download through it; the fetch cache fuzz target
// reads and writes the cache file.

#include <filesystem>
#include <optional>
#include <ostream>
#include <string>

namespace tool {

struct Options;

// The last download, kept beside the file written from it: the URL, its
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

// The cache file of the file p, beside it.
std::filesystem::path cacheOf(const std::filesystem::path& p);

// The download of url for the file p, from the cache beside p when the source says
// it has not changed; nullopt, said on out, while --max-age holds the last one.
struct Fetched {
    FetchCache next;
    bool notModified = false;
};
std::optional<Fetched> cachedDownload(const Options& o, const std::string& url,
                                      const std::filesystem::path& p, std::ostream& out);

}  // namespace tool
