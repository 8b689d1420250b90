/*
 * Faults are kept under an upper-cased name and looked up by the last component of a path, so one
 * fault covers that name in every directory. A read fault is bound when the file is opened: the
 * handle from the backend beneath is wrapped with the offset and code set at that moment, and a
 * later change does not reach it. Create and delete faults are checked at each call and return
 * before the backend beneath is touched.
 */
#include "support/FailingFiles.hpp"

namespace testsupport {

namespace {

std::string key(std::string_view name) {
    std::string k(name);
    // Only ASCII letters are folded; the bytes of other UTF-8 characters stay as they are and must
    // match exactly.
    for (char& c : k)
        if (c >= 'a' && c <= 'z') c = static_cast<char>(c - 32);
    return k;
}

std::string fileKey(const std::filesystem::path& path) {
    return key(std::string_view(path.filename().string()));
}

class FailingFile final : public pc::ReadableFile {
  public:
    FailingFile(std::unique_ptr<pc::ReadableFile> file, std::uint64_t failFrom, int failCode)
        : inner(std::move(file)), from(failFrom), code(failCode) {}

    int read(std::uint64_t offset, std::span<std::uint8_t> out, std::size_t& got) override {
        got = 0;
        // With the fault at 100, a 50-byte read at 50 ends just before it and passes; one at 60
        // puts 40 bytes into out, then returns code with got still 0.
        if (offset + out.size() > from) {
            // What lies before the fault is read; the read as a whole fails.
            if (offset < from) {
                std::size_t ignored = 0;
                inner->read(offset, out.first(static_cast<std::size_t>(from - offset)), ignored);
            }
            return code;
        }
        return inner->read(offset, out, got);
    }
    std::uint64_t size() override { return inner->size(); }

  private:
    std::unique_ptr<pc::ReadableFile> inner;
    std::uint64_t from;
    int code;
};

}  // namespace

void FailingFiles::failReadsFrom(std::string_view name, std::uint64_t offset, int code) {
    readFaults[key(name)] = ReadFault{offset, code};
}

void FailingFiles::refuseDelete(std::string_view name, int code) {
    deleteFaults[key(name)] = code;
}

int FailingFiles::openForReading(const std::filesystem::path& path,
                                 std::unique_ptr<pc::ReadableFile>& out) {
    std::unique_ptr<pc::ReadableFile> file;
    // The backend's own failure comes first, and out is left untouched.
    if (int code = inner->openForReading(path, file); code != pc::io::ok) return code;
    if (auto it = readFaults.find(fileKey(path)); it != readFaults.end())
        file = std::make_unique<FailingFile>(std::move(file), it->second.offset, it->second.code);
    out = std::move(file);
    return pc::io::ok;
}

int FailingFiles::createEmpty(const std::filesystem::path& path) {
    if (diskFull) return pc::io::diskWriteError;
    return inner->createEmpty(path);
}

int FailingFiles::remove(const std::filesystem::path& path) {
    if (auto it = deleteFaults.find(fileKey(path)); it != deleteFaults.end()) return it->second;
    return inner->remove(path);
}

}  // namespace testsupport
