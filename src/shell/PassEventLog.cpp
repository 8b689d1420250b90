/*
 * Gathers the program's own lines and the output of started commands in one size-limited file.
 * line appends directly; follow hands over a pipe and, at the first one, starts the thread running
 * drain, which polls the pipes and passes what readSome takes to append. streams and the file are
 * shared under mutex, which append, readSome and close expect to be held already, except in stop
 * once the thread is joined. A byte in the wake pipe interrupts the poll for a new stream or the
 * stop. setFile takes no lock, so it belongs before the first write.
 */
#include "shell/PassEventLog.hpp"

#include <fcntl.h>
#include <poll.h>
#include <sys/stat.h>
#include <unistd.h>

#include <array>
#include <cerrno>

namespace shell {

namespace {

void writeAll(int fd, std::string_view text) {
    while (!text.empty()) {
        const ssize_t n = ::write(fd, text.data(), text.size());
        if (n < 0 && errno == EINTR) continue;
        if (n <= 0) return;
        text.remove_prefix(static_cast<std::size_t>(n));
    }
}

}  // namespace

PassEventLog::~PassEventLog() {
    stop();
}

void PassEventLog::append(std::string_view text) {
    const int flags = O_WRONLY | O_CREAT | O_APPEND | O_CLOEXEC;
    int fd = ::open(file.c_str(), flags, 0644);
    if (fd < 0) return;
    struct stat st {};
    // An empty file is never renamed, so one text larger than the limit still goes in. With
    // 1048000 bytes there, 600 more would make 1048600, past 1048576, and the file is renamed
    // first.
    if (::fstat(fd, &st) == 0 && st.st_size > 0 &&
        static_cast<std::uintmax_t>(st.st_size) + text.size() > rotateSize) {
        ::close(fd);
        std::filesystem::path old = file;
        old += ".1";
        std::error_code ec;
        std::filesystem::rename(file, old, ec);
        fd = ::open(file.c_str(), flags, 0644);
        if (fd < 0) return;
    }
    writeAll(fd, text);
    ::close(fd);
}

void PassEventLog::line(const std::string& text) {
    const std::lock_guard lock(mutex);
    append(text + '\n');
}

void PassEventLog::follow(int fd, std::string who) {
    ::fcntl(fd, F_SETFL, ::fcntl(fd, F_GETFL) | O_NONBLOCK);
    const std::lock_guard lock(mutex);
    if (!thread.joinable()) {
        if (::pipe2(wake, O_CLOEXEC | O_NONBLOCK) != 0) {
            ::close(fd);
            return;
        }
        stopping = false;
        // The new thread waits at the mutex until the stream below is in the list, so its first
        // poll already covers it.
        thread = std::thread([this] { drain(); });
    }
    streams.push_back(Stream{fd, std::move(who)});
    writeAll(wake[1], "+");
}

bool PassEventLog::following() {
    const std::lock_guard lock(mutex);
    return !streams.empty();
}

bool PassEventLog::readSome(Stream& s) {
    std::array<char, 65536> buffer;
    const ssize_t n = ::read(s.fd, buffer.data(), buffer.size());
    if (n < 0) return errno == EAGAIN || errno == EINTR;
    if (n == 0) return false;
    const std::string_view got(buffer.data(), static_cast<std::size_t>(n));
    // kept never exceeds outputCap, so the difference cannot wrap. With 65000 kept and 1000 read,
    // 536 are written and 464 counted.
    const std::size_t keep = std::min(got.size(), outputCap - s.kept);
    if (keep > 0) {
        append(got.substr(0, keep));
        s.kept += keep;
        s.lineOpen = got[keep - 1] != '\n';
    }
    s.leftOut += got.size() - keep;
    return true;
}

void PassEventLog::close(Stream& s) {
    if (s.leftOut > 0)
        append(std::string(s.lineOpen ? "\n" : "") + s.who + ": " + std::to_string(s.leftOut) +
               " more bytes of output left out\n");
    ::close(s.fd);
}

void PassEventLog::drain() {
    std::vector<pollfd> watched;
    for (;;) {
        {
            const std::lock_guard lock(mutex);
            if (stopping) return;
            watched.assign(1, pollfd{wake[0], POLLIN, 0});
            for (const auto& s : streams) watched.push_back(pollfd{s.fd, POLLIN, 0});
        }
        if (::poll(watched.data(), watched.size(), -1) < 0 && errno != EINTR) return;
        const std::lock_guard lock(mutex);
        if (watched[0].revents != 0) {
            std::array<char, 64> drop;
            while (::read(wake[0], drop.data(), drop.size()) > 0) {
            }
        }
        // Streams are added at the end and removed only here, so the first ones
        // are those polled.
        std::size_t kept = 0;
        for (std::size_t i = 0; i < streams.size(); ++i) {
            const bool polled = i + 1 < watched.size();
            if (polled && watched[i + 1].revents != 0 && !readSome(streams[i])) {
                close(streams[i]);
                continue;
            }
            if (kept != i) streams[kept] = std::move(streams[i]);
            ++kept;
        }
        streams.resize(kept);
    }
}

void PassEventLog::stop() {
    {
        const std::lock_guard lock(mutex);
        // No thread means nothing to close, so a second stop, as from the destructor, does
        // nothing.
        if (!thread.joinable()) return;
        stopping = true;
        writeAll(wake[1], "+");
    }
    // Joined without the lock, since drain needs it once more to see stopping.
    thread.join();
    // What is already in a pipe is kept; a writer that goes on is not waited for.
    for (auto& s : streams) {
        for (int i = 0; i < 64; ++i) {
            // No growth means the pipe gave nothing for now; the 64 rounds bound a writer that
            // never pauses.
            const auto before = s.kept + s.leftOut;
            if (!readSome(s) || s.kept + s.leftOut == before) break;
        }
        close(s);
    }
    streams.clear();
    ::close(wake[0]);
    ::close(wake[1]);
    wake[0] = wake[1] = -1;
}

}  // namespace shell
