#pragma once
// The pass events' log, orbikon-events.log: the program's line for each event
// and what the commands write. A thread of its own reads the commands' pipes, so
// a command never waits for the tracking cycle. Each command's output is kept
// up to outputCap bytes and the rest counted in a closing line; the file is
// renamed to orbikon-events.log.1 before a write would take it past rotateSize.
// PassEvents owns it.

#include <cstddef>
#include <cstdint>
#include <filesystem>
#include <mutex>
#include <string>
#include <string_view>
#include <thread>
#include <vector>

namespace shell {

class PassEventLog {
  public:
    static constexpr std::size_t outputCap = 64 * 1024;
    static constexpr std::uintmax_t rotateSize = 1024 * 1024;

    PassEventLog() = default;
    PassEventLog(const PassEventLog&) = delete;
    PassEventLog& operator=(const PassEventLog&) = delete;
    ~PassEventLog();

    void setFile(std::filesystem::path logFile) { file = std::move(logFile); }
    // One line of the program's own.
    void line(const std::string& text);
    // Takes fd, the read end of a command's pipe, and reads it until every
    // writer has closed it; who names the command in the line on what was left out.
    void follow(int fd, std::string who);
    // Some command's output is still being read.
    bool following();
    // Reads what the pipes hold now, without waiting for more, and closes them.
    void stop();

  private:
    struct Stream {
        int fd = -1;
        std::string who;
        std::size_t kept = 0;
        std::uint64_t leftOut = 0;
        bool lineOpen = false;  // the last byte kept was not a newline
    };
    void drain();
    // Reads once; false when the stream has ended.
    bool readSome(Stream& s);
    void close(Stream& s);
    void append(std::string_view text);

    std::filesystem::path file;
    std::mutex mutex;  // streams and the file
    std::vector<Stream> streams;
    int wake[2] = {-1, -1};  // tells the thread of a new stream or the stop
    bool stopping = false;
    std::thread thread;
};

}  // namespace shell
