#pragma once
// One TCP line client for the Hamlib daemons (rotctld, rigctld), on a worker
// thread of its own: connect with a time limit, send one command of the
// extended protocol ("+cmd"), read its reply up to the RPRT line, and reconnect
// with a growing back-off when the link is lost. A daemon that answers, however
// slowly, is a working one; only silence for the whole reply time, a closed
// link or a reply that no daemon writes count as lost. Whatever waits before a
// command is thrown away, and lines before the reply's own header are skipped,
// so a stray line never shifts the replies that follow. The owner's work runs
// on the worker; nothing here blocks the thread that owns the client. Each
// daemon's client opens through open(): the first connection and probe on the
// caller's thread, the link's notice told the same way for every daemon.

#include <atomic>
#include <functional>
#include <optional>
#include <string>
#include <string_view>
#include <thread>
#include <utility>
#include <vector>

#include "pc/DeviceNotices.hpp"

namespace devices::hamlib {

// A daemon's address: HOST:PORT, [IPv6]:PORT, [HOST]:PORT, or a bare HOST
// (or [IPv6]) on the daemon's own default port.
struct DaemonAddress {
    std::string host;  // without brackets
    std::string port;
    // As the operator writes it: HOST:PORT or [IPv6]:PORT.
    std::string text() const;
};
std::optional<DaemonAddress> parseDaemonAddress(std::string_view text, int defaultPort);

// The field as a number when the whole field is one finite number.
std::optional<double> wholeNumber(std::string_view field);

// One reply of the extended protocol, read line by line: "get_pos:" (the
// command's header), "Azimuth: 12.00" (values), "RPRT 0" (the end and its code).
class ReplyReader {
  public:
    // header: the command's long name with its colon, "get_pos:".
    explicit ReplyReader(std::string commandHeader) : header(std::move(commandHeader)) {}
    // One line without its newline; true once the reply is complete.
    bool line(std::string_view text);
    int code() const { return rprt; }
    const std::vector<std::string>& values() const { return fields; }
    // A line between the header and the RPRT that is no "Name: value", an RPRT
    // that is no number, or none of the command's header before the RPRT.
    bool malformed() const { return bad || !inReply; }

  private:
    std::string header;
    bool inReply = false;
    bool bad = false;
    int rprt = 0;
    std::vector<std::string> fields;
};

struct LineTiming {
    int connectMs = 3000;
    int replyMs = 10000;               // the longest a working daemon may take to answer
    int retryMs = 500;                 // the first wait after a lost link; it doubles
    int retryMaxMs = 8000;             // up to this
    std::size_t maxReply = 64 * 1024;  // a longer reply is no daemon's
};

// How a daemon's client is opened and its link told.
struct LinkOpening {
    // The operator's line for a first connection that fails, from its reason.
    std::function<std::string(const std::string& why)> unreachable;
    // Run on the caller's thread once connected, before the worker starts:
    // empty when it passes, else the operator's line.
    std::function<std::string()> probe;
    // Where "no answer" from HOST:PORT is raised under linkKind while the link
    // is down, and cleared once it is up again; none when null.
    pc::DeviceNotices* notices = nullptr;
    std::string linkKind;

    // "DAEMON at HOST:PORT: reason" when it does not connect, and the link on
    // board under "DAEMON link".
    static LinkOpening toldOn(const std::string& daemon, const DaemonAddress& address,
                              pc::DeviceNotices& board);
};

class LineClient {
  public:
    struct Answer {
        int code = 0;  // RPRT n
        std::vector<std::string> values;
        bool malformed = false;
        std::string text;  // the reply's lines on one line, printable ASCII, for a notice
    };
    // The owner's work while linked; the milliseconds until it wants to run
    // again (a wake() comes sooner).
    using Work = std::function<int(LineClient&)>;
    // Told on the worker each time the link comes up or goes down.
    using LinkChange = std::function<void(bool up)>;

    LineClient(DaemonAddress address, LineTiming timing);
    ~LineClient();
    LineClient(const LineClient&) = delete;
    LineClient& operator=(const LineClient&) = delete;

    // The first connection and probe on the caller's thread, then the worker
    // with the owner's work; linkChange is told after the link's notice. False
    // with the operator's line in error, and no worker.
    bool open(const LinkOpening& how, Work work, LinkChange linkChange, std::string& error);
    // Stops the worker at once, whatever it waits for.
    void stop();
    // Runs the work soon.
    void wake();
    bool linked() const { return up.load(); }
    const DaemonAddress& address() const { return where; }

    // On the worker: "+command" and its reply; empty when the link was lost
    // (it is then closed and reconnected after the back-off).
    std::optional<Answer> ask(const std::string& command, const std::string& header);

  private:
    bool connect(std::string& error);
    void start(Work work, LinkChange linkChange);
    void run();
    bool connectNow(std::string& error);
    void close();
    // Waits for fd's events, the wake event or the time; true when fd is ready.
    bool waitFor(int socketFd, short events, int ms);
    void sleep(int ms) { waitFor(-1, 0, ms); }

    const DaemonAddress where;
    const LineTiming timing;
    int fd = -1;
    int event = -1;  // an eventfd: wake() and stop()
    std::string inbox;
    std::atomic<bool> stopping{false};
    std::atomic<bool> up{false};
    Work work;
    LinkChange linkChange;
    std::thread worker;
};

}  // namespace devices::hamlib
