#pragma once
// One HTTPS download with libcurl, conditional on what the last one gave (ETag,
// Last-Modified), for the fetch command. TLS is verified as curl does by default;
// only https is spoken, redirects included.

#include <string>

namespace tool {

struct DownloadRequest {
    std::string url;
    std::string etag;          // sent as If-None-Match when not empty
    std::string lastModified;  // sent as If-Modified-Since when not empty
};

struct DownloadResult {
    bool notModified = false;  // 304: the last download still holds
    std::string body;
    std::string etag;
    std::string lastModified;
};

// Throws InputError naming the URL, in one line, for a failed transfer, an HTTP
// error, a body cut short or a body larger than any element list.
DownloadResult download(const DownloadRequest& request);

// Certificates of a test's own server: the environment variable of this name, when
// set, names the CA file that replaces the system's for that run.
inline constexpr const char* testCaVariable = "ORBIKON_DATA_TEST_CA_FILE";

}  // namespace tool
