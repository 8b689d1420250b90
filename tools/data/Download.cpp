/*
 * Fetches one URL over https through libcurl functions looked up at run time. download takes the
 * function table from curlLibrary, which fills it on the first call and keeps it for the process,
 * then runs one easy handle whose callbacks onBody and onHeader collect into a Transfer on its
 * stack. When the transfer ends, the curl code is judged first, then the HTTP status, and only
 * then does the collected text move into the result. Every failure leaves as an InputError that
 * names the URL.
 */
#include "Download.hpp"

#include <curl/curl.h>
#include <dlfcn.h>

#include <algorithm>
#include <cstdlib>
#include <memory>
#include <string_view>

#include "ToolError.hpp"

namespace tool {

namespace {

// libcurl by its soname, opened at the first download: linked in, its chain of
// TLS, Kerberos, LDAP and SSH libraries was loaded and relocated for every
// command, the many that download nothing too.
constexpr const char* curlSoname = "libcurl.so.4";

// The pointer types come from the curl header, so each call is checked against the real signature.
// The pointers may be called only while missing is empty, since after a failed load some or all of
// them are null.
struct Curl {
    decltype(&curl_global_init) globalInit = nullptr;
    decltype(&curl_easy_init) easyInit = nullptr;
    decltype(&curl_easy_cleanup) easyCleanup = nullptr;
    decltype(&curl_easy_setopt) easySetopt = nullptr;
    decltype(&curl_easy_perform) easyPerform = nullptr;
    decltype(&curl_easy_getinfo) easyGetinfo = nullptr;
    decltype(&curl_easy_strerror) easyStrerror = nullptr;
    decltype(&curl_slist_append) slistAppend = nullptr;
    decltype(&curl_slist_free_all) slistFreeAll = nullptr;
    std::string missing;  // why it cannot be used; empty when it can
};

// Stores what dlsym found, null included, so a failed lookup leaves f null and answers false.
template <typename Function>
bool bind(void* library, const char* name, Function& f) {
    f = reinterpret_cast<Function>(::dlsym(library, name));
    return f != nullptr;
}

// The library handle is not closed, because the pointers in the result lead into the library and
// are used until the process ends.
Curl openCurl() {
    Curl c;
    void* library = ::dlopen(curlSoname, RTLD_NOW | RTLD_LOCAL);
    if (!library) {
        c.missing =
            std::string(curlSoname) + " cannot be loaded (install libcurl4): " + ::dlerror();
        return c;
    }
    // The chain stops at the first name not found and leaves the later pointers null. globalInit
    // runs only once all are bound, and it has to come before the first easyInit.
    const bool all = bind(library, "curl_global_init", c.globalInit) &&
                     bind(library, "curl_easy_init", c.easyInit) &&
                     bind(library, "curl_easy_cleanup", c.easyCleanup) &&
                     bind(library, "curl_easy_setopt", c.easySetopt) &&
                     bind(library, "curl_easy_perform", c.easyPerform) &&
                     bind(library, "curl_easy_getinfo", c.easyGetinfo) &&
                     bind(library, "curl_easy_strerror", c.easyStrerror) &&
                     bind(library, "curl_slist_append", c.slistAppend) &&
                     bind(library, "curl_slist_free_all", c.slistFreeAll);
    if (!all)
        c.missing = std::string(curlSoname) + " lacks a function libcurl 7.85 has";
    else if (c.globalInit(CURL_GLOBAL_DEFAULT) != CURLE_OK)
        c.missing = "libcurl cannot start";
    return c;
}

// The static is initialised once, even with several threads calling, so libcurl's global start
// happens once too. A failure is kept as well: later downloads report the same reason without
// another try.
const Curl& curlLibrary() {
    static const Curl c = openCurl();
    return c;
}

struct Transfer {
    std::string body;
    std::string etag;
    std::string lastModified;
    bool tooLarge = false;
};

// Decoded bytes as they arrive: a gzip bomb or an endless body stops at the cap.
std::size_t onBody(char* data, std::size_t size, std::size_t count, void* user) {
    auto* t = static_cast<Transfer*>(user);
    const std::size_t n = size * count;
    // A body of exactly maxDownloadBody bytes still passes. Returning 0 for a non-empty piece
    // makes libcurl abort with a write error, and tooLarge tells download the real cause.
    if (t->body.size() + n > maxDownloadBody) {
        t->tooLarge = true;
        return 0;
    }
    t->body.append(data, n);
    return n;
}

std::string_view trimmedValue(std::string_view v) {
    while (!v.empty() && (v.front() == ' ' || v.front() == '\t')) v.remove_prefix(1);
    // libcurl hands header lines over with their CR and LF, which must not end up in a validator
    // that is later sent back.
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
    // Any other count would make libcurl abort the transfer, so lines of no interest are reported
    // as consumed too.
    return size * count;
}

}  // namespace

DownloadResult download(const DownloadRequest& request) {
    // It always throws; the declared return type just lets callers write "return fail(...)" so
    // that the flow visibly ends there.
    auto fail = [&](const std::string& what) -> DownloadResult {
        throw InputError(request.url, 0, what);
    };
    const Curl& api = curlLibrary();
    if (!api.missing.empty()) return fail(api.missing);
    const auto easyCleanup = [&api](CURL* c) { api.easyCleanup(c); };
    std::unique_ptr<CURL, decltype(easyCleanup)> curl(api.easyInit(), easyCleanup);
    if (!curl) return fail("libcurl cannot start");
    Transfer t;
    char error[CURL_ERROR_SIZE] = {};
    const auto freeList = [&api](curl_slist* l) { api.slistFreeAll(l); };
    // libcurl keeps a pointer to this list and does not copy it, so the list has to live until
    // easyPerform has returned.
    std::unique_ptr<curl_slist, decltype(freeList)> headers(nullptr, freeList);
    auto addHeader = [&](const std::string& h) {
        headers.reset(api.slistAppend(headers.release(), h.c_str()));
    };
    if (!request.etag.empty()) addHeader("If-None-Match: " + request.etag);
    if (!request.lastModified.empty()) addHeader("If-Modified-Since: " + request.lastModified);
    CURL* c = curl.get();
    // The options are variadic and nothing converts their arguments, so each must have the very
    // type libcurl reads: 1L rather than 1, and curl_off_t for the size. The connect limit is the
    // smaller of 30 s and the whole time, so a timeout of 10 s also gives connecting 10 s.
    const auto set = api.easySetopt;
    set(c, CURLOPT_URL, request.url.c_str());
    set(c, CURLOPT_PROTOCOLS_STR, "https");
    set(c, CURLOPT_REDIR_PROTOCOLS_STR, "https");
    set(c, CURLOPT_FOLLOWLOCATION, 1L);
    set(c, CURLOPT_MAXREDIRS, 5L);
    set(c, CURLOPT_NOSIGNAL, 1L);
    set(c, CURLOPT_ERRORBUFFER, error);
    set(c, CURLOPT_USERAGENT, "orbikon-data/" ORBIKON_VERSION);
    set(c, CURLOPT_ACCEPT_ENCODING, "");  // every coding libcurl decodes
    set(c, CURLOPT_CONNECTTIMEOUT, std::min(30L, request.timeoutSeconds));
    // The whole transfer ends in its time, however slowly a server drips.
    set(c, CURLOPT_TIMEOUT, request.timeoutSeconds);
    // A length announced beyond the cap is refused before its body comes.
    set(c, CURLOPT_MAXFILESIZE_LARGE, static_cast<curl_off_t>(maxDownloadBody));
    set(c, CURLOPT_WRITEFUNCTION, onBody);
    set(c, CURLOPT_WRITEDATA, &t);
    set(c, CURLOPT_HEADERFUNCTION, onHeader);
    set(c, CURLOPT_HEADERDATA, &t);
    if (headers) set(c, CURLOPT_HTTPHEADER, headers.get());
    if (const char* ca = std::getenv(testCaVariable); ca && *ca) set(c, CURLOPT_CAINFO, ca);
    const CURLcode rc = api.easyPerform(c);
    // Checked before the other codes, because an abort by onBody would otherwise show up as a
    // plain write error.
    if (t.tooLarge || rc == CURLE_FILESIZE_EXCEEDED)
        return fail("the body is larger than " + std::to_string(maxDownloadBody >> 20) +
                    " MiB: no element list");
    if (rc == CURLE_OPERATION_TIMEDOUT)
        return fail("no whole answer within " + std::to_string(request.timeoutSeconds) +
                    " s (--timeout)");
    if (rc == CURLE_PARTIAL_FILE) return fail("the download was cut short: " + std::string(error));
    // libcurl does not fill the error buffer for every code, so an empty one falls back to the
    // code's general text.
    if (rc != CURLE_OK) return fail(std::string(error[0] ? error : api.easyStrerror(rc)));
    long status = 0;
    api.easyGetinfo(c, CURLINFO_RESPONSE_CODE, &status);
    DownloadResult result;
    // Comes before the test for 200, since 304 is the good answer to a conditional request. Body
    // and validators stay empty here, so the caller goes on with those it already has.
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
