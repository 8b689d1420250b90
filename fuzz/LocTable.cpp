// The table viewer on any .LOC table and any keys: the first byte tells how many
// keys follow (at most 15, after the choice of the table), the rest is the
// table. The viewer runs until it returns or the keys run out. Its page
// arithmetic is kept as it always was (PgDn on a table shorter than a page
// moves the page up), so only the run itself is checked.
#include <algorithm>
#include <cstddef>
#include <cstdint>
#include <cstring>
#include <deque>
#include <memory>
#include <string>

#include "pc/Clock.hpp"
#include "pc/Files.hpp"
#include "pc/Machine.hpp"
#include "tables/TableViewer.hpp"

namespace {

// A disk of one file, TABLE.LOC, held in memory: the viewer reads it byte by
// byte, page after page, which on the real disk would be a seek a byte.
class OneTable final : public pc::FileBackend {
  public:
    static constexpr const char* name = "TABLE.LOC";
    explicit OneTable(std::string text) : bytes(std::move(text)) {}

    int openForReading(const std::filesystem::path& path,
                       std::unique_ptr<pc::ReadableFile>& out) override {
        if (path.filename() != name) return pc::io::fileNotFound;
        out = std::make_unique<Reader>(bytes);
        return pc::io::ok;
    }
    int createEmpty(const std::filesystem::path&) override { return pc::io::accessDenied; }
    int remove(const std::filesystem::path&) override { return pc::io::accessDenied; }
    bool exists(const std::filesystem::path& path) override { return path.filename() == name; }
    bool isDirectory(const std::filesystem::path& path) override { return path.filename() != name; }
    bool isRegularFile(const std::filesystem::path& path) override { return exists(path); }
    std::optional<pc::DateTime> modificationTime(const std::filesystem::path&) override {
        return pc::DateTime{};
    }
    std::vector<pc::DirEntry> list(const std::filesystem::path&) override {
        return {pc::DirEntry{name, false, bytes.size(), pc::DateTime{}}};
    }

  private:
    class Reader final : public pc::ReadableFile {
      public:
        explicit Reader(const std::string& text) : bytes(text) {}
        int read(std::uint64_t offset, std::span<std::uint8_t> out, std::size_t& got) override {
            got = offset < bytes.size()
                      ? std::min(out.size(), bytes.size() - static_cast<std::size_t>(offset))
                      : 0;
            if (got > 0) std::memcpy(out.data(), bytes.data() + offset, got);
            return pc::io::ok;
        }
        std::uint64_t size() override { return bytes.size(); }

      private:
        const std::string& bytes;
    };
    std::string bytes;
};

class Keys final : public pc::FrontEnd {
  public:
    void pump(pc::Machine& m, pc::Pump why) override {
        if (why != pc::Pump::KeyWait) return;
        if (keys.empty()) throw pc::ProgramExit{0};
        m.keyboard.push(keys.front());
        keys.pop_front();
    }
    std::deque<std::uint8_t> keys;
};

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    if (size == 0) return 0;
    const std::size_t keyCount = std::min<std::size_t>(data[0] % 16, size - 1);
    auto disk = std::make_shared<OneTable>(
        std::string(reinterpret_cast<const char*>(data) + 1 + keyCount, size - 1 - keyCount));
    Keys keys;
    keys.keys = {'1', '\r'};
    keys.keys.insert(keys.keys.end(), data + 1, data + 1 + keyCount);
    pc::DateTime start;
    start.year = 2018;
    start.month = 1;
    start.day = 21;
    start.hour = 12;
    pc::VirtualClock clock(start);
    pc::Machine machine(clock, keys, pc::FileSystem("station", disk));
    tables::TableViewer viewer(machine);
    try {
        viewer.runTableViewer();
    } catch (const pc::ProgramExit&) {
    }
    return 0;
}
