#pragma once
// One HTTPS download with libcurl, conditional on what the last one gave (ETag,
// Last-Modified), for the fetch command. TLS is verified as curl does by default;
// only https is spoken, redirects included. libcurl is opened at the first
// download, so the commands that download nothing never load it.

#include <cstddef>
#include <string>

namespace tool {

// A source that takes longer is given up: cron jobs must not pile up behind one.
inline constexpr long defaultDownloadTimeout = 120;
// Far above the largest catalogue a source publishes (a few MB); a body beyond
// it, also once decoded, is no element list and is refused before it fills memory.
inline constexpr std::size_t maxDownloadBody = 16u << 20;

struct DownloadRequest {
    std::string url;
    std::string etag;                              // sent as If-None-Match when not empty
    std::string lastModified;                      // sent as If-Modified-Since when not empty
    long timeoutSeconds = defaultDownloadTimeout;  // the whole transfer, redirects included
};

struct DownloadResult {
    bool notModified = false;  // 304: the last download still holds
    std::string body;
    std::string etag;
    std::string lastModified;
};

// Throws InputError naming the URL, in one line, for a failed transfer, an HTTP
// error, a body cut short, a body larger than maxDownloadBody, a transfer past
// its time, or a system without libcurl.
DownloadResult download(const DownloadRequest& request);

// Certificates of a test's own server: the environment variable of this name, when
// set, names the CA file that replaces the system's for that run.
inline constexpr const char* testCaVariable = "ORBIKON_DATA_TEST_CA_FILE";

}  // namespace tool
