// The fetch cache file on any bytes: a cache read is written back as a file that
// reads the same, URL, validators and body, so a download kept is never changed
// by being kept.
#include "FetchCache.hpp"

#include <unistd.h>

#include <cstddef>
#include <cstdint>
#include <filesystem>
#include <fstream>
#include <string>

namespace {

// The reader takes a file: the fuzz process writes each input in a directory of
// its own, which goes when the process ends.
class Scratch {
  public:
    Scratch()
        : dir(std::filesystem::temp_directory_path() /
              ("orbikon-fuzz-" + std::to_string(::getpid()))) {
        std::filesystem::create_directories(dir);
    }
    ~Scratch() {
        std::error_code ec;
        std::filesystem::remove_all(dir, ec);
    }
    Scratch(const Scratch&) = delete;
    Scratch& operator=(const Scratch&) = delete;
    std::filesystem::path write(const std::string& name, const void* data, std::size_t size) const {
        const auto p = dir / name;
        std::ofstream(p, std::ios::binary | std::ios::trunc)
            .write(static_cast<const char*>(data), static_cast<std::streamsize>(size));
        return p;
    }

  private:
    std::filesystem::path dir;
};

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    static const Scratch scratch;
    const auto c = tool::readCache(scratch.write("RADAT.SAT.cache", data, size));
    if (!c) return 0;
    const std::string text = tool::cacheText(*c);
    const auto again = tool::readCache(scratch.write("again.cache", text.data(), text.size()));
    if (!again || again->url != c->url || again->etag != c->etag ||
        again->lastModified != c->lastModified || again->body != c->body)
        __builtin_trap();
    return 0;
}
