/*
 * Turns the bytes received so far into a parsed HTTP/1.x request head, a refusal with a status, or
 * the answer that more bytes are needed. parseHttpRequest keeps no state between calls: the caller
 * passes its whole buffer again when more has arrived and, on Complete, removes headLength bytes
 * itself. requestLine judges the first line, then the header loop takes one line at a time from
 * lineAt until the blank one. The first fault found decides the status.
 */
#include "remote/HttpRequest.hpp"

#include <algorithm>
#include <cctype>

namespace remote {

namespace {

// The line ending at the next LF, without its CR; npos end when there is none.
struct Line {
    std::string_view text;
    // Offset just past the LF, where the following line starts.
    std::size_t next = std::string_view::npos;
};

// An unfinished line comes back as a default Line, so callers must test next and not text: an
// empty text with a real next is the blank line that ends a head.
Line lineAt(std::string_view s, std::size_t from) {
    const auto lf = s.find('\n', from);
    if (lf == std::string_view::npos) return {};
    auto text = s.substr(from, lf - from);
    if (!text.empty() && text.back() == '\r') text.remove_suffix(1);
    return {text, lf + 1};
}

bool equalsIgnoringCase(std::string_view a, std::string_view b) {
    // tolower needs a value in the range of unsigned char, and a plain char above 127 may be
    // negative, hence the casts.
    return a.size() == b.size() && std::equal(a.begin(), a.end(), b.begin(), [](char x, char y) {
               return std::tolower(static_cast<unsigned char>(x)) ==
                      std::tolower(static_cast<unsigned char>(y));
           });
}

std::string_view trimmed(std::string_view s) {
    while (!s.empty() && (s.front() == ' ' || s.front() == '\t')) s.remove_prefix(1);
    while (!s.empty() && (s.back() == ' ' || s.back() == '\t')) s.remove_suffix(1);
    return s;
}

// True when the comma-separated list holds the token.
bool listHas(std::string_view list, std::string_view token) {
    while (!list.empty()) {
        const auto comma = list.find(',');
        // On the last item comma is npos and substr takes all that is left. In "foo, Close" the
        // second item is trimmed to "Close" and matches "close".
        if (equalsIgnoringCase(trimmed(list.substr(0, comma)), token)) return true;
        if (comma == std::string_view::npos) break;
        list.remove_prefix(comma + 1);
    }
    return false;
}

HttpRequest refused(int status) {
    HttpRequest r;
    r.outcome = HttpRequest::Outcome::Refused;
    r.status = status;
    r.keepAlive = false;
    return r;
}

// The request line "METHOD TARGET HTTP/1.x"; Complete, or Refused with why.
HttpRequest requestLine(std::string_view line) {
    const auto sp1 = line.find(' ');
    // Without a first space the second search is skipped, since npos + 1 would wrap to 0 and
    // search from the beginning.
    const auto sp2 = sp1 == std::string_view::npos ? sp1 : line.find(' ', sp1 + 1);
    if (sp2 == std::string_view::npos || line.find(' ', sp2 + 1) != std::string_view::npos)
        return refused(400);
    const auto method = line.substr(0, sp1);
    const auto target = line.substr(sp1 + 1, sp2 - sp1 - 1);
    const auto version = line.substr(sp2 + 1);
    if (method.empty() ||
        !std::all_of(method.begin(), method.end(), [](char c) { return c >= 'A' && c <= 'Z'; }))
        return refused(400);
    // Length is tested before form, so an overlong target is 414 even when it does not begin with
    // a slash.
    if (target.size() > maxTargetLength) return refused(414);
    if (target.empty() || target.front() != '/') return refused(400);
    // Exactly eight characters are wanted: HTTP/1.10 is 400, while the well-formed HTTP/2.0 passes
    // here and gets 505 below.
    if (version.size() != 8 || version.substr(0, 5) != "HTTP/" || version[6] != '.' ||
        !std::isdigit(static_cast<unsigned char>(version[5])) ||
        !std::isdigit(static_cast<unsigned char>(version[7])))
        return refused(400);
    if (version[5] != '1') return refused(505);
    HttpRequest r;
    r.outcome = HttpRequest::Outcome::Complete;
    r.method = std::string(method);
    r.path = std::string(target.substr(0, target.find('?')));
    // Only the version's default: false for 1.0, true for any other 1.x. parseHttpRequest settles
    // the final value with the Connection headers.
    r.keepAlive = version[7] != '0';
    return r;
}

}  // namespace

HttpRequest parseHttpRequest(std::string_view received) {
    // Blank lines before a request are allowed and skipped.
    std::size_t start = 0;
    while (start < received.size() && (received[start] == '\r' || received[start] == '\n')) ++start;
    const Line first = lineAt(received, start);
    // A method is capitals: anything else before the first space (a TLS hello,
    // a binary probe) is refused at once, not when the head is overdue.
    const auto methodEnd = std::min(received.find(' ', start), received.size());
    // An empty range passes, so an empty buffer or blank lines alone stay Incomplete.
    if (!std::all_of(received.begin() + static_cast<std::ptrdiff_t>(start),
                     received.begin() + static_cast<std::ptrdiff_t>(methodEnd),
                     [](char c) { return c >= 'A' && c <= 'Z'; }))
        return refused(400);
    if (first.next == std::string_view::npos) {
        // A target too long is told as such before the line ends.
        if (received.size() - start > maxTargetLength + 32) return refused(414);
        return {};
    }
    HttpRequest r = requestLine(first.text);
    if (r.outcome == HttpRequest::Outcome::Refused) return r;
    const bool oneDotZero = !r.keepAlive;
    bool closeAsked = false;
    bool keepAliveAsked = false;
    bool lengthSeen = false;
    for (std::size_t at = first.next;;) {
        const Line line = lineAt(received, at);
        if (line.next == std::string_view::npos) {
            if (received.size() > maxHeadLength) return refused(431);
            return {};
        }
        at = line.next;
        // Complete lines that run past the limit are caught here, a last line still open by the
        // test above. Both count from the start of the buffer, skipped blank lines included.
        if (at > maxHeadLength) return refused(431);
        if (line.text.empty()) {
            // Skipped blank lines count too, so erasing this many bytes leaves the buffer at the
            // body. "GET / HTTP/1.1" and two CR LF pairs give 14 + 2 + 2 = 18.
            r.headLength = at;
            break;
        }
        // A folded line continues the header before it: obsolete and refused.
        if (line.text.front() == ' ' || line.text.front() == '\t') return refused(400);
        const auto colon = line.text.find(':');
        if (colon == std::string_view::npos || colon == 0) return refused(400);
        const auto name = line.text.substr(0, colon);
        const auto value = trimmed(line.text.substr(colon + 1));
        if (equalsIgnoringCase(name, "Connection")) {
            closeAsked = closeAsked || listHas(value, "close");
            keepAliveAsked = keepAliveAsked || listHas(value, "keep-alive");
        } else if (equalsIgnoringCase(name, "Content-Length")) {
            // Nine digits at most keep stoul in range even where unsigned long has 32 bits. A
            // second Content-Length is refused even when it repeats the same number.
            if (value.empty() || value.size() > 9 || lengthSeen ||
                !std::all_of(value.begin(), value.end(),
                             [](char c) { return c >= '0' && c <= '9'; }))
                return refused(400);
            lengthSeen = true;
            r.bodyLength = std::stoul(std::string(value));
            if (r.bodyLength > maxBodyLength) return refused(413);
        } else if (equalsIgnoringCase(name, "Transfer-Encoding")) {
            // A body of unknown length cannot be skipped safely.
            return refused(400);
        }
    }
    // A close wins over a keep-alive, whatever their order. HTTP/1.0 stays open only when
    // keep-alive was asked for.
    r.keepAlive = !closeAsked && (!oneDotZero || keepAliveAsked);
    return r;
}

}  // namespace remote
