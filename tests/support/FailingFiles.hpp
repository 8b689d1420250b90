#pragma once
// A disk that fails on purpose, for tests: it passes everything to another
// backend (the real disk by default) except the faults it is given, so that the
// program's I/O stops can be tried on a read error in the middle of a file, a
// full disk and a refused delete.

#include <cstdint>
#include <map>
#include <memory>
#include <string>
#include <string_view>

#include "pc/Files.hpp"

namespace testsupport {

class FailingFiles final : public pc::FileBackend {
  public:
    explicit FailingFiles(std::shared_ptr<pc::FileBackend> under = pc::diskFiles())
        : inner(std::move(under)) {}

    // Reads of the file (a UTF-8 name, any letter case) that reach byte offset
    // fail with code; the bytes before it read as usual.
    void failReadsFrom(std::string_view name, std::uint64_t offset, int code);
    // Every create fails with a disk write error, as on a full disk; nothing is created.
    void fillDisk() { diskFull = true; }
    // Deleting the file fails with code.
    void refuseDelete(std::string_view name, int code = pc::io::accessDenied);

    int openForReading(const std::filesystem::path& path,
                       std::unique_ptr<pc::ReadableFile>& out) override;
    int createEmpty(const std::filesystem::path& path) override;
    int remove(const std::filesystem::path& path) override;
    bool exists(const std::filesystem::path& path) override { return inner->exists(path); }
    bool isDirectory(const std::filesystem::path& path) override {
        return inner->isDirectory(path);
    }
    bool isRegularFile(const std::filesystem::path& path) override {
        return inner->isRegularFile(path);
    }
    std::optional<pc::DateTime> modificationTime(const std::filesystem::path& path) override {
        return inner->modificationTime(path);
    }
    std::vector<pc::DirEntry> list(const std::filesystem::path& directory) override {
        return inner->list(directory);
    }

  private:
    struct ReadFault {
        std::uint64_t offset = 0;
        int code = 0;
    };
    std::shared_ptr<pc::FileBackend> inner;
    std::map<std::string, ReadFault> readFaults;  // by upper-case name
    std::map<std::string, int> deleteFaults;
    bool diskFull = false;
};

}  // namespace testsupport
