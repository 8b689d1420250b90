/*
 * Maps CP437 names to paths directly inside one directory and reads, empties, lists and deletes
 * files there, reporting failures as io codes. FileSystem resolves a name first and hands the
 * resulting path to its FileBackend; removeMatchingFiles instead walks the directory itself.
 * RecordFile and TextFile open through one shared helper, then own a ReadableFile and ask it for
 * bytes at explicit offsets. Opening either again closes the previous file first, and reading
 * needs a successful open. ioStop turns a code into the ProgramExit exception.
 */
#include "pc/Files.hpp"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <cstdio>
#include <system_error>

#include "base/Cp437.hpp"
#include "pc/ProgramExit.hpp"

namespace pc {

namespace fs = std::filesystem;

// The texts are literals, so the pointer stays valid and needs no freeing; a code without its own
// case gets the general text.
const char* ioErrorText(int code) {
    switch (code) {
        case io::fileNotFound:
            return "file not found";
        case io::pathNotFound:
            return "path not found";
        case io::accessDenied:
            return "access denied";
        case io::readPastEnd:
            return "read past the end of the file";
        case io::diskWriteError:
            return "disk write error";
        case io::fileNotOpen:
            return "file not open";
        case io::badNumber:
            return "invalid number";
        default:
            return "I/O error";
    }
}

namespace {
// Folds ASCII letters only. The bytes of a multi-byte UTF-8 character are all 0x80 or above, so
// they pass unchanged, and an accented letter matches only in its own case.
std::string upper(std::string_view s) {
    std::string out(s);
    for (char& c : out)
        if (c >= 'a' && c <= 'z') c = static_cast<char>(c - 32);
    return out;
}

// Keeps dir / name directly inside dir: separators and the dot names could lead elsewhere, and a
// NUL would cut the path short at the system call.
bool plainName(std::string_view name) {
    if (name.empty() || name == "." || name == "..") return false;
    for (char c : name)
        if (c == '/' || c == '\\' || c == '\0' || c == ':') return false;
    return true;
}

// Matches greedily and remembers only the latest star. With "A*B" on "AXBB", the star first takes
// nothing, then "X"; the first B matches but text remains, so the star grows to "XB" and the last
// B ends the match.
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
            // Let the star swallow one more byte and retry the pattern just after it.
            p = star + 1;
            i = ++mark;
        } else {
            return false;
        }
    }
    while (p < pat.size() && pat[p] == '*') ++p;
    return p == pat.size();
}

// No value maps to io::ok, so callers can return the result of a failed call directly.
int codeFromErrno(int e) {
    switch (e) {
        case ENOENT:
            return io::fileNotFound;
        case ENOTDIR:
            return io::pathNotFound;
        case EACCES:
        case EPERM:
        case EISDIR:
            return io::accessDenied;
        case ENOSPC:
            return io::diskWriteError;
        default:
            return io::accessDenied;
    }
}

// Takes the file's age by its own clock and applies it to the system clock: a file stamped 10
// seconds ago becomes system now minus 10 seconds.
DateTime toDateTime(fs::file_time_type ft) {
    // file_clock and system_clock differ by a constant offset.
    return localDateTime(std::chrono::time_point_cast<std::chrono::system_clock::duration>(
        ft - fs::file_time_type::clock::now() + std::chrono::system_clock::now()));
}

// Owns the stream, which must not be null; a copy would close it twice.
class DiskFile final : public ReadableFile {
  public:
    explicit DiskFile(std::FILE* f) : file(f) {}
    ~DiskFile() override { std::fclose(file); }
    DiskFile(const DiskFile&) = delete;
    DiskFile& operator=(const DiskFile&) = delete;

    // Seeks on every call, so no position carries over between reads. Fewer bytes than asked is
    // still io::ok at the end of the file; only a stream error makes a short read fail.
    int read(std::uint64_t offset, std::span<std::uint8_t> out, std::size_t& got) override {
        got = 0;
        if (std::fseek(file, static_cast<long>(offset), SEEK_SET) != 0) return io::readPastEnd;
        got = std::fread(out.data(), 1, out.size(), file);
        return got < out.size() && std::ferror(file) ? io::readPastEnd : io::ok;
    }
    // Moves the stream to its end, which does not disturb read() because that seeks first.
    std::uint64_t size() override {
        if (std::fseek(file, 0, SEEK_END) != 0) return 0;
        long end = std::ftell(file);
        return end < 0 ? 0 : static_cast<std::uint64_t>(end);
    }

  private:
    std::FILE* file;
};

class DiskFiles final : public FileBackend {
  public:
    // Only a regular file is opened: a FIFO or a device would block the start-up
    // or never end. The open does not wait for a FIFO's writer, and the check is
    // made on the file opened, not on its name.
    int openForReading(const fs::path& path, std::unique_ptr<ReadableFile>& out) override {
        const int fd = ::open(path.c_str(), O_RDONLY | O_NONBLOCK | O_CLOEXEC);
        if (fd < 0) return codeFromErrno(errno);
        struct stat st {};
        if (::fstat(fd, &st) != 0 || !S_ISREG(st.st_mode)) {
            ::close(fd);
            return io::accessDenied;
        }
        // Non-blocking mode was wanted only for the open; the other status flags are kept.
        const int flags = ::fcntl(fd, F_GETFL);
        if (flags < 0 || ::fcntl(fd, F_SETFL, flags & ~O_NONBLOCK) != 0) {
            ::close(fd);
            return io::accessDenied;
        }
        std::FILE* f = ::fdopen(fd, "rb");
        if (!f) {
            // Save errno before close, which may overwrite it. Until fdopen succeeds the
            // descriptor is still ours to close; afterwards the stream owns it.
            const int e = errno;
            ::close(fd);
            return codeFromErrno(e);
        }
        out = std::make_unique<DiskFile>(f);
        return io::ok;
    }
    // A symbolic link is not followed, so the file it names is never emptied; a
    // FIFO or device in its place is refused without waiting.
    int createEmpty(const fs::path& path) override {
        // O_TRUNC is left out on purpose: nothing may be emptied before fstat has shown a regular
        // file.
        const int fd =
            ::open(path.c_str(), O_WRONLY | O_CREAT | O_NOFOLLOW | O_NONBLOCK | O_CLOEXEC, 0666);
        if (fd < 0) return codeFromErrno(errno);
        struct stat st {};
        if (::fstat(fd, &st) != 0 || !S_ISREG(st.st_mode)) {
            ::close(fd);
            return io::accessDenied;
        }
        const bool emptied = ::ftruncate(fd, 0) == 0;
        // close stands first in the test so that it runs even when the truncation failed.
        return ::close(fd) == 0 && emptied ? io::ok : io::diskWriteError;
    }
    int remove(const fs::path& path) override {
        std::error_code ec;
        // fs::remove also returns false, without an error, when there was nothing to remove.
        if (!fs::remove(path, ec)) return ec ? codeFromErrno(ec.value()) : io::fileNotFound;
        return io::ok;
    }
    bool exists(const fs::path& path) override {
        std::error_code ec;
        return fs::exists(path, ec);
    }
    bool isDirectory(const fs::path& path) override {
        std::error_code ec;
        return fs::is_directory(path, ec);
    }
    bool isRegularFile(const fs::path& path) override {
        std::error_code ec;
        return fs::is_regular_file(path, ec);
    }
    std::optional<DateTime> modificationTime(const fs::path& path) override {
        std::error_code ec;
        auto t = fs::last_write_time(path, ec);
        if (ec) return std::nullopt;
        return toDateTime(t);
    }
    std::vector<DirEntry> list(const fs::path& directory) override {
        std::vector<DirEntry> out;
        std::error_code ec;
        // If the directory cannot be opened, the iterator starts at its end and the list comes
        // back empty.
        for (const auto& e : fs::directory_iterator(directory, ec)) {
            DirEntry d;
            d.name = e.path().filename().string();
            d.directory = e.is_directory(ec);
            d.size = d.directory ? 0 : e.file_size(ec);
            d.modified = toDateTime(e.last_write_time(ec));
            out.push_back(std::move(d));
        }
        return out;
    }
};

// Opens a file of the directory for reading; a directory is refused as DOS did,
// and anything else not a plain file by the backend.
int openForReading(const FileSystem& fsys, std::string_view cp437Name,
                   std::unique_ptr<ReadableFile>& file) {
    auto p = fsys.resolve(cp437Name);
    if (!p) return io::pathNotFound;
    if (fsys.backend().isDirectory(*p)) return io::accessDenied;
    return fsys.backend().openForReading(*p, file);
}
}  // namespace

std::shared_ptr<FileBackend> diskFiles() {
    return std::make_shared<DiskFiles>();
}

// An exact match wins over a case-blind one. With only "Data.txt" present, "DATA.TXT" resolves to
// it; if several names differ only in case, the first one listed is taken. Without a match the
// exact path is returned, so a result does not prove that the file exists.
std::optional<fs::path> FileSystem::resolve(std::string_view cp437Name) const {
    if (!plainName(cp437Name)) return std::nullopt;
    std::string utf8 = base::cp437ToUtf8(cp437Name);
    fs::path exact = dir / utf8;
    if (disk->exists(exact)) return exact;
    std::string wanted = upper(utf8);
    for (const auto& e : disk->list(dir))
        if (upper(e.name) == wanted) return dir / e.name;
    return exact;
}

std::vector<DirEntry> FileSystem::find(std::string_view cp437Pattern) const {
    std::vector<DirEntry> out;
    std::string pat = upper(base::cp437ToUtf8(cp437Pattern));
    for (auto& e : disk->list(dir)) {
        if (!wildcardMatch(pat, upper(e.name))) continue;
        e.name = base::utf8ToCp437(e.name);
        out.push_back(std::move(e));
    }
    // Sorted after the conversion, so the order is by CP437 byte and case counts: "B" comes before
    // "a".
    std::sort(out.begin(), out.end(),
              [](const DirEntry& a, const DirEntry& b) { return a.name < b.name; });
    return out;
}

int FileSystem::remove(std::string_view cp437Name) const {
    auto p = resolve(cp437Name);
    if (!p) return io::pathNotFound;
    return disk->remove(*p);
}

// Going through resolve means that rewriting "LOG.TXT" empties an existing "log.txt" instead of
// creating a second file beside it.
int FileSystem::rewriteEmpty(std::string_view cp437Name) const {
    auto p = resolve(cp437Name);
    if (!p) return io::pathNotFound;
    return disk->createEmpty(*p);
}

std::optional<DateTime> FileSystem::modificationTime(std::string_view cp437Name) const {
    auto p = resolve(cp437Name);
    if (!p) return std::nullopt;
    return disk->modificationTime(*p);
}

// resolve also gives a path for an absent file, hence the second check; a directory of that name
// counts as not existing.
bool FileSystem::exists(std::string_view cp437Name) const {
    auto p = resolve(cp437Name);
    return p && disk->isRegularFile(*p);
}

// Collects all matches before deleting, so the walk does not run over a directory it is changing,
// and an entry whose kind cannot be read stops the sweep while everything is still in place.
FileSystem::Failure FileSystem::removeMatchingFiles(std::string_view cp437Pattern) const {
    std::string pat = upper(base::cp437ToUtf8(cp437Pattern));
    std::error_code ec;
    std::vector<fs::path> doomed;
    for (const auto& e : fs::directory_iterator(dir, ec)) {
        if (!wildcardMatch(pat, upper(e.path().filename().string()))) continue;
        std::error_code kindError;
        // The entry itself, not what a link points at.
        fs::file_status st = e.symlink_status(kindError);
        if (kindError)
            return {codeFromErrno(kindError.value()),
                    base::utf8ToCp437(e.path().filename().string())};
        if (fs::is_regular_file(st) || fs::is_symlink(st)) doomed.push_back(e.path());
    }
    // The directory itself could not be opened, so there is no entry to name and the pattern is
    // reported instead.
    if (ec) return {codeFromErrno(ec.value()), std::string(cp437Pattern)};
    // Files deleted before a failure stay deleted.
    for (const fs::path& p : doomed) {
        std::error_code removeError;
        if (!fs::remove(p, removeError))
            return {removeError ? codeFromErrno(removeError.value()) : io::fileNotFound,
                    base::utf8ToCp437(p.filename().string())};
    }
    return {};
}

int FileSystem::createEmpty(std::string_view cp437Name) const {
    return rewriteEmpty(cp437Name);
}

int RecordFile::open(const FileSystem& fsys, std::string_view cp437Name, std::size_t recordLength) {
    close();
    length = recordLength;
    return openForReading(fsys, cp437Name, file);
}

// Record n starts at n * length: with length 128, record 2 starts at byte 256. In a 300-byte file
// only 44 bytes remain there, so the result is readPastEnd, with those bytes already in out. A
// shorter out receives just the head of the record.
int RecordFile::read(std::size_t n, std::span<std::uint8_t> out) {
    if (!file) return io::fileNotOpen;
    std::size_t want = std::min(out.size(), length);
    std::size_t got = 0;
    if (int code = file->read(static_cast<std::uint64_t>(n) * length, out.first(want), got);
        code != io::ok)
        return code;
    return got == want ? io::ok : io::readPastEnd;
}

// The division drops an incomplete last record: 300 bytes of 128-byte records count as 2. The
// length test prevents a division by zero.
std::size_t RecordFile::recordCount() const {
    if (!file || length == 0) return 0;
    return static_cast<std::size_t>(file->size() / length);
}

void RecordFile::close() {
    file.reset();
}

// close() also resets the position, end flag and error left by the previous file.
int TextFile::open(const FileSystem& fsys, std::string_view cp437Name) {
    close();
    return openForReading(fsys, cp437Name, file);
}

// The position advances only past a byte that is returned, and atEnd stays set until close(), so
// after the end or an error the file is not read again.
int TextFile::nextByte() {
    if (!file || atEnd) return -1;
    std::uint8_t b = 0;
    std::size_t got = 0;
    if (int code = file->read(position, std::span(&b, 1), got); code != io::ok) {
        readError = code;
        atEnd = true;
        return -1;
    }
    if (got == 0 || b == 0x1A) {  // the end, or the DOS end-of-file mark
        atEnd = true;
        return -1;
    }
    ++position;
    return b;
}

// An empty line returns true because its line ending sets any; a last line without an ending is
// returned too. After a read error within a line, the part already read comes back as true and the
// next call returns false.
bool TextFile::readLine(std::string& line) {
    line.clear();
    bool any = false;
    for (int c = nextByte(); c >= 0; c = nextByte()) {
        any = true;
        if (c == '\n') break;
        if (c == '\r') {
            // CR LF, or a lone CR as some editors still end lines.
            const std::uint64_t here = position;
            // After a lone CR the byte just read belongs to the next line: in "A\rB" the position
            // goes back from 3 to 2. At the end it never moved.
            if (nextByte() != '\n' && !atEnd) position = here;
            break;
        }
        line += static_cast<char>(c);
    }
    return any;
}

// Looks one byte ahead and puts the position back. A read error also counts as the end, so error()
// must tell the two apart.
bool TextFile::eof() {
    if (!file || atEnd) return true;
    const std::uint64_t here = position;
    if (nextByte() < 0) return true;
    position = here;
    return false;
}

void TextFile::close() {
    file.reset();
    position = 0;
    atEnd = false;
    readError = 0;
}

// For "DATA.TXT" and code 2 the reason reads "DATA.TXT: I/O error 2 (file not found)".
void ioStop(std::string_view cp437Name, int code) {
    throw ProgramExit{code, base::cp437ToUtf8(cp437Name) + ": I/O error " + std::to_string(code) +
                                " (" + ioErrorText(code) + ")"};
}

}  // namespace pc
