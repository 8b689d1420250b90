/*
 * Fetches one https address into memory with libcurl and returns the body with its ETag and
 * Last-Modified values. Validators given in the request make the fetch conditional, so an
 * unchanged source answers 304 and no body is returned. While curl_easy_perform runs, two
 * callbacks fill a Transfer on the stack of download, which reads it afterwards. Failures leave as
 * InputError carrying the address.
 */
#include "Download.hpp"

#include <curl/curl.h>

#include <cstdlib>
#include <memory>
#include <string_view>

#include "ToolError.hpp"

namespace tool {

namespace {

// Far above the largest catalogue a source publishes; a body beyond it is no element list.
constexpr std::size_t maxBody = 256u << 20;

// Shared by both callbacks through their user pointer. tooLarge records why onBody stopped, which
// libcurl's result code alone does not tell.
struct Transfer {
    std::string body;
    std::string etag;
    std::string lastModified;
    bool tooLarge = false;
};

// Called repeatedly with pieces of the body, already decoded, so the limit applies to the unpacked
// size. Returning fewer bytes than were offered makes libcurl abort the transfer.
std::size_t onBody(char* data, std::size_t size, std::size_t count, void* user) {
    auto* t = static_cast<Transfer*>(user);
    const std::size_t n = size * count;
    if (t->body.size() + n > maxBody) {
        t->tooLarge = true;
        return 0;
    }
    t->body.append(data, n);
    return n;
}

// Returns a view into libcurl's buffer, which the caller must copy before the callback ends.
// Quotes around an ETag are kept, as they belong to the value sent back later.
std::string_view trimmedValue(std::string_view v) {
    while (!v.empty() && (v.front() == ' ' || v.front() == '\t')) v.remove_prefix(1);
    while (!v.empty() && (v.back() == '\r' || v.back() == '\n' || v.back() == ' '))
        v.remove_suffix(1);
    return v;
}

// Header lines of every response; a redirect's own headers are forgotten at the next
// status line, so only the final response's validators are kept.
std::size_t onHeader(char* data, std::size_t size, std::size_t count, void* user) {
    auto* t = static_cast<Transfer*>(user);
    const std::string_view line(data, size * count);
    auto starts = [&](std::string_view name) {
        if (line.size() < name.size()) return false;
        // Header names are case-blind. Setting bit 0x20 lowers ASCII letters and leaves '/', ':'
        // and '-' as they are, so "ETag:" matches "etag:".
        for (std::size_t i = 0; i < name.size(); ++i)
            if ((line[i] | 0x20) != (name[i] | 0x20)) return false;
        return true;
    };
    if (starts("HTTP/")) {
        t->etag.clear();
        t->lastModified.clear();
    } else if (starts("etag:")) {
        t->etag = trimmedValue(line.substr(5));
    } else if (starts("last-modified:")) {
        t->lastModified = trimmedValue(line.substr(14));
    }
    // Anything but the full length would abort the transfer, so lines of no interest report it
    // too.
    return size * count;
}

struct CurlDeleter {
    void operator()(CURL* c) const { curl_easy_cleanup(c); }
};
struct ListDeleter {
    void operator()(curl_slist* l) const { curl_slist_free_all(l); }
};

}  // namespace

DownloadResult download(const DownloadRequest& request) {
    // A function-local static runs the global setup once per process, and later calls reuse its
    // result.
    static const CURLcode initialised = curl_global_init(CURL_GLOBAL_DEFAULT);
    // Always throws; the return type only allows "return fail(...)" in the checks below.
    auto fail = [&](const std::string& what) -> DownloadResult {
        throw InputError(request.url, 0, what);
    };
    if (initialised != CURLE_OK) return fail("libcurl cannot start");
    std::unique_ptr<CURL, CurlDeleter> curl(curl_easy_init());
    if (!curl) return fail("libcurl cannot start");
    Transfer t;
    char error[CURL_ERROR_SIZE] = {};
    std::unique_ptr<curl_slist, ListDeleter> headers;
    auto addHeader = [&](const std::string& h) {
        // Appending returns the head of the list, usually the same pointer. Without release(),
        // reset would free the nodes just extended.
        headers.reset(curl_slist_append(headers.release(), h.c_str()));
    };
    if (!request.etag.empty()) addHeader("If-None-Match: " + request.etag);
    if (!request.lastModified.empty()) addHeader("If-Modified-Since: " + request.lastModified);
    CURL* c = curl.get();
    curl_easy_setopt(c, CURLOPT_URL, request.url.c_str());
    curl_easy_setopt(c, CURLOPT_PROTOCOLS_STR, "https");
    // Redirects are held to https as well, so a redirect to plain http ends in an error.
    curl_easy_setopt(c, CURLOPT_REDIR_PROTOCOLS_STR, "https");
    curl_easy_setopt(c, CURLOPT_FOLLOWLOCATION, 1L);
    curl_easy_setopt(c, CURLOPT_MAXREDIRS, 5L);
    curl_easy_setopt(c, CURLOPT_NOSIGNAL, 1L);
    curl_easy_setopt(c, CURLOPT_ERRORBUFFER, error);
    curl_easy_setopt(c, CURLOPT_USERAGENT, "orbikon-data/" ORBIKON_VERSION);
    curl_easy_setopt(c, CURLOPT_ACCEPT_ENCODING, "");  // every coding libcurl decodes
    curl_easy_setopt(c, CURLOPT_CONNECTTIMEOUT, 30L);
    // A stalled transfer is given up after a minute below one byte a second.
    curl_easy_setopt(c, CURLOPT_LOW_SPEED_LIMIT, 1L);
    curl_easy_setopt(c, CURLOPT_LOW_SPEED_TIME, 60L);
    curl_easy_setopt(c, CURLOPT_WRITEFUNCTION, onBody);
    curl_easy_setopt(c, CURLOPT_WRITEDATA, &t);
    curl_easy_setopt(c, CURLOPT_HEADERFUNCTION, onHeader);
    curl_easy_setopt(c, CURLOPT_HEADERDATA, &t);
    if (headers) curl_easy_setopt(c, CURLOPT_HTTPHEADER, headers.get());
    if (const char* ca = std::getenv(testCaVariable); ca && *ca)
        curl_easy_setopt(c, CURLOPT_CAINFO, ca);
    const CURLcode rc = curl_easy_perform(c);
    // Checked before rc, because an aborted write would otherwise show up as a general write
    // error.
    if (t.tooLarge) return fail("the body is larger than 256 MiB: no element list");
    if (rc == CURLE_PARTIAL_FILE) return fail("the download was cut short: " + std::string(error));
    // libcurl does not fill the buffer for every error, so an empty one falls back to the standard
    // text for the code.
    if (rc != CURLE_OK) return fail(std::string(error[0] ? error : curl_easy_strerror(rc)));
    long status = 0;
    curl_easy_getinfo(c, CURLINFO_RESPONSE_CODE, &status);
    DownloadResult result;
    // libcurl reports HTTP error statuses as successful transfers, so the status is examined
    // separately. On 304 only notModified is set, and the caller has to keep its earlier body and
    // validators.
    if (status == 304) {
        result.notModified = true;
        return result;
    }
    if (status != 200) return fail("HTTP status " + std::to_string(status));
    result.body = std::move(t.body);
    result.etag = std::move(t.etag);
    result.lastModified = std::move(t.lastModified);
    return result;
}

}  // namespace tool
