/*
 * Replaces files by way of temporary ones. stage writes the bytes in full to a new file in the
 * target's directory and notes the pair; commit renames the noted pairs in order. The list staged
 * holds just the temporaries still to be renamed, and the destructor unlinks what is left in it.
 */
#include "OutputFile.hpp"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstdio>
#include <cstring>
#include <string>

#include "ToolError.hpp"

namespace tool {

namespace {
// Takes the error number as an argument, so it is read before any cleanup can change errno.
[[noreturn]] void cannotWrite(const std::filesystem::path& target, int err) {
    throw InputError(target.string(), 0, std::string("cannot write: ") + std::strerror(err));
}
}  // namespace

OutputFiles::~OutputFiles() {
    for (const auto& s : staged) ::unlink(s.temporary.c_str());
}

void OutputFiles::stage(const std::filesystem::path& target, std::span<const std::uint8_t> bytes) {
    // A directory in the target's place would only fail at the rename, after
    // other files of the command had been replaced.
    struct stat st {};
    if (::lstat(target.c_str(), &st) == 0 && S_ISDIR(st.st_mode)) cannotWrite(target, EISDIR);
    std::filesystem::path dir = target.parent_path().empty() ? "." : target.parent_path();
    // The same directory means the same file system, which rename needs. mkstemp writes the name
    // it chose over the X's, so pattern is the real path from then on.
    std::string pattern = (dir / ("." + target.filename().string() + ".XXXXXX")).string();
    int fd = ::mkstemp(pattern.data());
    if (fd < 0) cannotWrite(target, errno);
    auto fail = [&](int err) {
        ::close(fd);
        ::unlink(pattern.c_str());
        cannotWrite(target, err);
    };
    std::size_t done = 0;
    while (done < bytes.size()) {
        // write may take only part of the bytes or be interrupted by a signal; the loop goes on
        // from done.
        ssize_t n = ::write(fd, bytes.data() + done, bytes.size() - done);
        if (n < 0) {
            if (errno == EINTR) continue;
            fail(errno);
        }
        done += static_cast<std::size_t>(n);
    }
    // mkstemp makes the file private; a data file is an ordinary file of the directory.
    mode_t mask = ::umask(0);
    ::umask(mask);
    // With a umask of 022 the mode becomes 0644. fsync puts the bytes on disk before a rename can
    // replace the old file.
    if (::fchmod(fd, 0666 & ~mask) != 0 || ::fsync(fd) != 0) fail(errno);
    if (::close(fd) != 0) {
        int err = errno;
        ::unlink(pattern.c_str());
        cannotWrite(target, err);
    }
    staged.push_back({target, pattern});
}

void OutputFiles::commit() {
    while (!staged.empty()) {
        const Staged s = staged.front();
        // Taken off the list first, so the destructor never unlinks a name already dealt with.
        // After a failed rename the later entries stay for it to remove.
        staged.erase(staged.begin());
        if (std::rename(s.temporary.c_str(), s.target.c_str()) != 0) {
            int err = errno;
            ::unlink(s.temporary.c_str());
            cannotWrite(s.target, err);
        }
    }
}

void writeFileReplacing(const std::filesystem::path& target, std::span<const std::uint8_t> bytes) {
    OutputFiles out;
    out.stage(target, bytes);
    out.commit();
}

void writeFileReplacing(const std::filesystem::path& target, std::string_view text) {
    writeFileReplacing(
        target, std::span<const std::uint8_t>(reinterpret_cast<const std::uint8_t*>(text.data()),
                                              text.size()));
}

}  // namespace tool
