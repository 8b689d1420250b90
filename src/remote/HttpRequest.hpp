#pragma once
// The head of one HTTP/1.x request as the web view reads it: the request line,
// the few headers it acts on, and the limits past which it answers an error and
// closes. A pure function of the bytes received so far.

#include <cstddef>
#include <string>
#include <string_view>

namespace remote {

struct HttpRequest {
    enum class Outcome {
        Incomplete,  // the head has not ended yet; read on
        Complete,
        Refused,  // status says why; the connection closes after the answer
    };
    Outcome outcome = Outcome::Incomplete;
    int status = 0;  // with Refused: 400, 413, 414, 431 or 505
    std::string method;
    std::string path;  // without the query
    bool keepAlive = true;
    std::size_t bodyLength = 0;  // Content-Length, to be read and dropped
    std::size_t headLength = 0;  // bytes of the head, the blank line included
};

// The request line's target may be this long; longer is 414.
constexpr std::size_t maxTargetLength = 2048;
// The whole head may be this long; longer is 431.
constexpr std::size_t maxHeadLength = 8192;
// A body may be this long (it is read and dropped: nothing is posted here);
// longer is 413.
constexpr std::size_t maxBodyLength = 4096;

HttpRequest parseHttpRequest(std::string_view received);

}  // namespace remote
