#pragma once
// Files of the station directory, as the run-time offered them: record files by
// record number, text files by line, wildcard directory search, delete, and
// modification times. Failures come back as the run-time's I/O result codes.
// Names are plain CP437 file names in the station directory, matched case-blind.
// Underneath, a FileBackend touches the disk: the real one, or a test's failing one.

#include <cstdint>
#include <cstdio>
#include <filesystem>
#include <memory>
#include <optional>
#include <span>
#include <string>
#include <string_view>
#include <vector>

#include "pc/Clock.hpp"

namespace pc {

namespace io {
constexpr int ok = 0;
constexpr int fileNotFound = 2;
constexpr int pathNotFound = 3;
constexpr int accessDenied = 5;
constexpr int readPastEnd = 100;
constexpr int diskWriteError = 101;
constexpr int fileNotOpen = 103;
constexpr int badNumber = 106;
}  // namespace io

const char* ioErrorText(int code);

struct DirEntry {
    std::string name;  // CP437
    bool directory = false;
    std::uintmax_t size = 0;
    DateTime modified;
};

// A file open for reading.
class ReadableFile {
  public:
    virtual ~ReadableFile() = default;
    // Up to out.size() bytes from offset; got tells how many (fewer at the end).
    virtual int read(std::uint64_t offset, std::span<std::uint8_t> out, std::size_t& got) = 0;
    virtual std::uint64_t size() = 0;
};

// What FileSystem asks of the disk. Paths are whole; names in them are UTF-8.
class FileBackend {
  public:
    virtual ~FileBackend() = default;
    virtual int openForReading(const std::filesystem::path& path,
                               std::unique_ptr<ReadableFile>& out) = 0;
    // Creates the file empty, or empties it.
    virtual int createEmpty(const std::filesystem::path& path) = 0;
    virtual int remove(const std::filesystem::path& path) = 0;
    virtual bool exists(const std::filesystem::path& path) = 0;
    virtual bool isDirectory(const std::filesystem::path& path) = 0;
    // A plain file, not a directory, FIFO or device.
    virtual bool isRegularFile(const std::filesystem::path& path) = 0;
    virtual std::optional<DateTime> modificationTime(const std::filesystem::path& path) = 0;
    // The entries of a directory, names in UTF-8, in no particular order.
    virtual std::vector<DirEntry> list(const std::filesystem::path& directory) = 0;
};

// The machine's own disk.
std::shared_ptr<FileBackend> diskFiles();

class FileSystem {
  public:
    explicit FileSystem(std::filesystem::path directory = ".",
                        std::shared_ptr<FileBackend> backend = diskFiles())
        : dir(std::move(directory)), disk(std::move(backend)) {}
    FileBackend& backend() const { return *disk; }
    const std::filesystem::path& directory() const { return dir; }
    // The path of an existing file whose name matches case-blind, or the plain
    // path for a new one; empty for a name that is not a plain file name.
    std::optional<std::filesystem::path> resolve(std::string_view cp437Name) const;
    // DOS wildcards (* and ?), case-blind; sorted by name.
    std::vector<DirEntry> find(std::string_view cp437Pattern) const;
    int remove(std::string_view cp437Name) const;
    // Creates the file empty, or empties it.
    int rewriteEmpty(std::string_view cp437Name) const;
    std::optional<DateTime> modificationTime(std::string_view cp437Name) const;
    bool exists(std::string_view cp437Name) const;

    // Deletes the regular files and symbolic links whose names match (a link itself,
    // never its target); directories and other entries stay. The first failure
    // stops the sweep and is returned with the entry's name.
    struct Failure {
        int code = io::ok;
        std::string name;  // CP437
    };
    Failure removeMatchingFiles(std::string_view cp437Pattern) const;
    // Creates the file empty, or empties it; a symbolic link of that name is
    // refused, never followed.
    int createEmpty(std::string_view cp437Name) const;

  private:
    std::filesystem::path dir;
    std::shared_ptr<FileBackend> disk;
};

class RecordFile {
  public:
    RecordFile() = default;
    RecordFile(const RecordFile&) = delete;
    RecordFile& operator=(const RecordFile&) = delete;
    ~RecordFile() { close(); }
    int open(const FileSystem& fs, std::string_view cp437Name, std::size_t recordLength);
    // Reads record number n (from 0) into out, which must be recordLength long.
    int read(std::size_t n, std::span<std::uint8_t> out);
    std::size_t recordCount() const;
    void close();
    bool isOpen() const { return file != nullptr; }

  private:
    std::unique_ptr<ReadableFile> file;
    std::size_t length = 0;
};

class TextFile {
  public:
    TextFile() = default;
    TextFile(const TextFile&) = delete;
    TextFile& operator=(const TextFile&) = delete;
    ~TextFile() { close(); }
    int open(const FileSystem& fs, std::string_view cp437Name);
    // A line without its CR LF; false at the end of the file, or at a read error,
    // which error() then tells.
    bool readLine(std::string& line);
    bool eof();
    void close();
    int error() const { return readError; }

  private:
    int nextByte();  // -1 at the end or on an error
    std::unique_ptr<ReadableFile> file;
    std::uint64_t position = 0;
    bool atEnd = false;
    int readError = 0;
};

// The stop for an unchecked file failure: the program ends with the code, and
// with a reason that names the file and the code.
[[noreturn]] void ioStop(std::string_view cp437Name, int code);

}  // namespace pc
