/*
 * Finds, lists, empties, deletes and reads files of a single directory under CP437 names,
 * reporting failures mostly as io codes. Every name goes through resolve, which refuses anything
 * with a path in it and falls back to a match without regard to case. RecordFile and TextFile both
 * open through openForReading and own the stream until close. ioStop ends the chain by printing a
 * code and throwing it as ProgramExit.
 */
#include "platform/Files.hpp"

#include <algorithm>
#include <cerrno>
#include <cstdio>
#include <system_error>

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include "platform/Cp437.hpp"
#include "platform/ProgramExit.hpp"

namespace platform {

namespace fs = std::filesystem;

// The texts are literals, so the pointer stays valid for the whole run.
const char* ioErrorText(int code) {
    switch (code) {
        case io::fileNotFound: return "file not found";
        case io::pathNotFound: return "path not found";
        case io::accessDenied: return "access denied";
        case io::readPastEnd: return "read past the end of the file";
        case io::diskWriteError: return "disk write error";
        case io::fileNotOpen: return "file not open";
        case io::badNumber: return "invalid number";
        default: return "I/O error";
    }
}

namespace {
// Folds only ASCII letters. The bytes of accented letters in UTF-8 pass unchanged, so names
// differing in the case of such a letter stay different.
std::string upper(std::string_view s) {
    std::string out(s);
    for (char& c : out)
        if (c >= 'a' && c <= 'z') c = static_cast<char>(c - 32);
    return out;
}

// Keeps a name inside the directory: no separators, no drive colon and no dot entries. A NUL is
// refused because it would cut the path short when passed as a C string.
bool plainName(std::string_view name) {
    if (name.empty() || name == "." || name == "..") return false;
    for (char c : name)
        if (c == '/' || c == '\\' || c == '\0' || c == ':') return false;
    return true;
}

// Takes the shortest run for each '*' and, on a mismatch, goes back to the latest one and lets it
// cover one more byte. With "A*C" and "ABCC" the star first covers nothing, then "B", then "BC",
// and the last C matches the end.
bool wildcardMatch(std::string_view pat, std::string_view s) {
    std::size_t p = 0, i = 0, star = std::string_view::npos, mark = 0;
    while (i < s.size()) {
        if (p < pat.size() && (pat[p] == '?' || pat[p] == s[i])) {
            ++p;
            ++i;
        } else if (p < pat.size() && pat[p] == '*') {
            star = p++;
            mark = i;
        } else if (star != std::string_view::npos) {
            p = star + 1;
            i = ++mark;
        } else {
            return false;
        }
    }
    while (p < pat.size() && pat[p] == '*') ++p;
    return p == pat.size();
}

int codeFromErrno(int e) {
    switch (e) {
        case ENOENT: return io::fileNotFound;
        case ENOTDIR: return io::pathNotFound;
        case EACCES:
        case EPERM:
        case EISDIR: return io::accessDenied;
        default: return io::accessDenied;
    }
}

// The file time's distance from now, negative for a past time, is taken on its own clock and added
// to the system clock's now.
DateTime toDateTime(fs::file_time_type ft) {
    // file_clock and system_clock differ by a constant offset.
    return localDateTime(std::chrono::time_point_cast<std::chrono::system_clock::duration>(
        ft - fs::file_time_type::clock::now() + std::chrono::system_clock::now()));
}

// Opens a regular file of the directory for reading. A directory is refused as
// DOS did, and so is anything else that is not a plain file: a FIFO or a device
// would block the start-up or never end. The open does not wait for a FIFO's
// writer, and the check is made on the file opened, not on its name.
int openForReading(const FileSystem& fsys, std::string_view cp437Name, std::FILE*& file) {
    auto p = fsys.resolve(cp437Name);
    if (!p) return io::pathNotFound;
    const int fd = ::open(p->c_str(), O_RDONLY | O_NONBLOCK | O_CLOEXEC);
    if (fd < 0) return codeFromErrno(errno);
    struct stat st {};
    if (::fstat(fd, &st) != 0 || !S_ISREG(st.st_mode)) {
        ::close(fd);
        return io::accessDenied;
    }
    // The non-blocking flag served only the open, so it is taken off before the stream reads.
    const int flags = ::fcntl(fd, F_GETFL);
    if (flags < 0 || ::fcntl(fd, F_SETFL, flags & ~O_NONBLOCK) != 0) {
        ::close(fd);
        return io::accessDenied;
    }
    // On success the stream owns the descriptor, and fclose closes both. On failure the descriptor
    // must still be closed here.
    file = ::fdopen(fd, "rb");
    if (!file) {
        // Saved first, because close may change errno.
        const int e = errno;
        ::close(fd);
        return codeFromErrno(e);
    }
    return io::ok;
}
}  // namespace

// Gives nullopt only for a name that is not plain. The exact spelling wins; among names differing
// in case alone, the first one the directory yields is taken.
std::optional<fs::path> FileSystem::resolve(std::string_view cp437Name) const {
    if (!plainName(cp437Name)) return std::nullopt;
    std::string utf8 = cp437ToUtf8(cp437Name);
    fs::path exact = dir / utf8;
    std::error_code ec;
    if (fs::exists(exact, ec)) return exact;
    std::string wanted = upper(utf8);
    for (const auto& e : fs::directory_iterator(dir, ec))
        if (upper(e.path().filename().string()) == wanted) return e.path();
    // With no match the path is still returned, so rewriteEmpty can create the file and an open
    // for reading reports it as not found.
    return exact;
}

// Pattern and names are compared as upper-case UTF-8, while the entries carry CP437 names. A
// directory that cannot be opened gives an empty list.
std::vector<DirEntry> FileSystem::find(std::string_view cp437Pattern) const {
    std::vector<DirEntry> out;
    std::string pat = upper(cp437ToUtf8(cp437Pattern));
    std::error_code ec;
    for (const auto& e : fs::directory_iterator(dir, ec)) {
        std::string name = e.path().filename().string();
        if (!wildcardMatch(pat, upper(name))) continue;
        DirEntry d;
        d.name = utf8ToCp437(name);
        d.directory = e.is_directory(ec);
        d.size = d.directory ? 0 : e.file_size(ec);
        d.modified = toDateTime(e.last_write_time(ec));
        out.push_back(std::move(d));
    }
    // Directory iteration has no defined order; sorting by the CP437 bytes makes the list
    // repeatable.
    std::sort(out.begin(), out.end(),
              [](const DirEntry& a, const DirEntry& b) { return a.name < b.name; });
    return out;
}

int FileSystem::remove(std::string_view cp437Name) const {
    auto p = resolve(cp437Name);
    if (!p) return io::pathNotFound;
    std::error_code ec;
    // A false result with no error means there was nothing to delete.
    if (!fs::remove(*p, ec)) return ec ? codeFromErrno(ec.value()) : io::fileNotFound;
    return io::ok;
}

int FileSystem::rewriteEmpty(std::string_view cp437Name) const {
    auto p = resolve(cp437Name);
    if (!p) return io::pathNotFound;
    // A symbolic link is not followed, so the file it names is never emptied; a
    // FIFO or device in its place is refused without waiting.
    const int fd =
        ::open(p->c_str(), O_WRONLY | O_CREAT | O_NOFOLLOW | O_NONBLOCK | O_CLOEXEC, 0666);
    if (fd < 0) return codeFromErrno(errno);
    struct stat st {};
    if (::fstat(fd, &st) != 0 || !S_ISREG(st.st_mode)) {
        ::close(fd);
        return io::accessDenied;
    }
    // Emptying waits until the opened file is known to be a regular one, which O_TRUNC in the open
    // would not do. The close below comes first in its condition, so it runs even when ftruncate
    // failed.
    const bool emptied = ::ftruncate(fd, 0) == 0;
    return ::close(fd) == 0 && emptied ? io::ok : io::diskWriteError;
}

// A bad name and a file whose time cannot be read both give nullopt.
std::optional<DateTime> FileSystem::modificationTime(std::string_view cp437Name) const {
    auto p = resolve(cp437Name);
    if (!p) return std::nullopt;
    std::error_code ec;
    auto t = fs::last_write_time(*p, ec);
    if (ec) return std::nullopt;
    return toDateTime(t);
}

bool FileSystem::exists(std::string_view cp437Name) const {
    auto p = resolve(cp437Name);
    std::error_code ec;
    return p && fs::is_regular_file(*p, ec);
}

// The old stream is closed first, so after a failed open read returns fileNotOpen instead of
// reading the former file.
int RecordFile::open(const FileSystem& fsys, std::string_view cp437Name, std::size_t recordLength) {
    close();
    length = recordLength;
    return openForReading(fsys, cp437Name, file);
}

// Records count from 0: record 3 of length 128 starts at byte 384. A shorter buffer gets only the
// start of the record. Seeking past the end can succeed, so the short fread is what detects it;
// out may then be partly filled.
int RecordFile::read(std::size_t n, std::span<std::uint8_t> out) {
    if (!file) return io::fileNotOpen;
    if (std::fseek(file, static_cast<long>(n * length), SEEK_SET) != 0) return io::readPastEnd;
    std::size_t want = std::min(out.size(), length);
    if (std::fread(out.data(), 1, want, file) != want) return io::readPastEnd;
    return io::ok;
}

// An incomplete last record is not counted: 1000 bytes at length 128 give 7. The read position is
// put back afterwards.
std::size_t RecordFile::recordCount() const {
    if (!file || length == 0) return 0;
    long here = std::ftell(file);
    std::fseek(file, 0, SEEK_END);
    long size = std::ftell(file);
    std::fseek(file, here, SEEK_SET);
    return size < 0 ? 0 : static_cast<std::size_t>(size) / length;
}

void RecordFile::close() {
    if (file) std::fclose(file);
    file = nullptr;
}

int TextFile::open(const FileSystem& fsys, std::string_view cp437Name) {
    close();
    return openForReading(fsys, cp437Name, file);
}

// Returns true for an empty line and for a last line without a newline, false once nothing is
// left. Carriage returns are dropped wherever they stand.
bool TextFile::readLine(std::string& line) {
    line.clear();
    if (!file) return false;
    int c = 0;
    bool any = false;
    while ((c = std::fgetc(file)) != EOF) {
        any = true;
        if (c == '\n') break;
        if (c == 0x1A) {  // DOS end-of-file mark
            // Jumping to the end makes the next call return false, whatever follows the mark. This
            // call still returns true, even with an empty line.
            std::fseek(file, 0, SEEK_END);
            break;
        }
        if (c != '\r') line += static_cast<char>(c);
    }
    return any;
}

bool TextFile::eof() {
    if (!file) return true;
    int c = std::fgetc(file);
    if (c == EOF || c == 0x1A) return true;
    // The byte goes back so that the next readLine starts with it.
    std::ungetc(c, file);
    return false;
}

void TextFile::close() {
    if (file) std::fclose(file);
    file = nullptr;
}

// Does not return: the code leaves as an exception, so callers need no path after it.
void ioStop(std::string_view cp437Name, int code) {
    std::fprintf(stderr, "orbikon: %s: I/O error %d (%s)\n", cp437ToUtf8(cp437Name).c_str(), code,
                 ioErrorText(code));
    throw ProgramExit{code};
}

}  // namespace platform
