/*
 * Fetches a URL while reusing the previous download where possible. The cache is a text heading,
 * one "key value" line per field, a blank line and then the raw body; cacheText produces that
 * layout and readCache takes it apart. cachedDownload looks up the cache beside the target, stops
 * early if it is recent enough, and otherwise sends its validators with the request. It does not
 * write the cache itself: the caller receives the new contents in next.
 */
#include "FetchCache.hpp"

#include <sys/stat.h>

#include <cstdio>
#include <ctime>
#include <fstream>
#include <sstream>

#include "CommandSupport.hpp"
#include "Download.hpp"
#include "ToolError.hpp"

namespace tool {

namespace fs = std::filesystem;

namespace {

constexpr std::string_view cacheHeading = "orbikon-data fetch cache\n";

// Seconds since the file was last written; nullopt when it is not there.
std::optional<double> ageSeconds(const fs::path& p) {
    struct stat st {};
    if (::stat(p.c_str(), &st) != 0) return std::nullopt;
    return std::difftime(std::time(nullptr), st.st_mtime);
}

}  // namespace

std::optional<FetchCache> readCache(const fs::path& p) {
    std::ifstream in(p, std::ios::binary);
    if (!in) return std::nullopt;
    std::ostringstream s;
    s << in.rdbuf();
    const std::string text = s.str();
    // rfind with position 0 tests only the start of the text, so a long body is not searched.
    if (text.rfind(cacheHeading, 0) != 0) return std::nullopt;
    FetchCache c;
    std::size_t at = cacheHeading.size();
    while (true) {
        const auto nl = text.find('\n', at);
        // Text that ends before the blank line is a cut-off header, and the whole cache counts as
        // absent.
        if (nl == std::string::npos) return std::nullopt;
        const std::string line = text.substr(at, nl - at);
        at = nl + 1;
        if (line.empty()) break;
        const auto space = line.find(' ');
        const std::string key = line.substr(0, space);
        // An empty validator is written as "etag " and reads back as an empty value; a line
        // without a space is all key.
        const std::string value = space == std::string::npos ? "" : line.substr(space + 1);
        if (key == "url") c.url = value;
        if (key == "etag") c.etag = value;
        if (key == "last-modified") c.lastModified = value;
    }
    // Only the first blank line ends the header, so the body may hold blank lines of its own.
    c.body = text.substr(at);
    return c;
}

std::string cacheText(const FetchCache& c) {
    return std::string(cacheHeading) + "url " + c.url + "\netag " + c.etag + "\nlast-modified " +
           c.lastModified + "\n\n" + c.body;
}

fs::path cacheOf(const fs::path& p) {
    fs::path cachePath = p;
    cachePath += ".cache";
    return cachePath;
}

std::optional<Fetched> cachedDownload(const Options& o, const std::string& url, const fs::path& p,
                                      std::ostream& out) {
    // The URL must fit on one header line of the cache, which a line end would split.
    if (url.find_first_of(" \t\r\n") != std::string::npos)
        throw UsageError("a URL has no blanks or line ends");
    const fs::path cachePath = cacheOf(p);
    std::optional<FetchCache> cache = readCache(cachePath);
    // Validators and age belong to one URL, so a cache of another counts for neither.
    if (cache && cache->url != url) cache.reset();
    // The age is that of the cache file, but p must exist too: if it was deleted, the download
    // goes ahead. With a limit of 2 hours, an age of 5400 s is under 7200 and prints as 1.5.
    if (o.maxAgeHours && cache && fs::exists(p)) {
        const auto age = ageSeconds(cachePath);
        if (age && *age < *o.maxAgeHours * 3600) {
            char hours[32];
            std::snprintf(hours, sizeof hours, "%.1f", *age / 3600);
            out << p.string() << ": fetched " << hours << " h ago, within --max-age; nothing "
                << "downloaded\n";
            return std::nullopt;
        }
    }
    DownloadRequest request{url, cache ? cache->etag : "", cache ? cache->lastModified : "",
                            o.timeoutSeconds};
    DownloadResult got = download(request);
    // Without a cache there is no body to stand in for the one a 304 omits.
    if (got.notModified && !cache)
        throw InputError(url, 0, "304 Not Modified to a request that asked for no condition");
    if (got.notModified) return Fetched{*cache, true};
    return Fetched{FetchCache{url, got.etag, got.lastModified, std::move(got.body)}, false};
}

}  // namespace tool
