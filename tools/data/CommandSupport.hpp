#pragma once
// What the subcommands that write data files share: their options, the usage
// error, reading an input, and writing their files alone or, under station, into
// the station's one transaction. Used by every one of them and by runCommand.

#include <cstdint>
#include <filesystem>
#include <optional>
#include <ostream>
#include <span>
#include <stdexcept>
#include <string>
#include <string_view>
#include <vector>

#include "Download.hpp"
#include "ElementSets.hpp"
#include "OutputFile.hpp"
#include "StationDescription.hpp"
#include "datafiles/FrequencyRecord.hpp"
#include "datafiles/FullElementFile.hpp"

namespace tool {

// The parsed command line of the subcommands but passes, loc and offsets; each
// reads the fields it has.
struct Options {
    std::vector<std::string> inputs;
    std::vector<std::string> selections;
    std::optional<std::string> dir;
    std::optional<std::string> output;
    std::optional<std::string> png;
    bool skipBad = false;
    std::optional<std::string> url;                // fetch: instead of a named source
    std::optional<double> maxAgeHours;             // fetch: no download while the last is younger
    long timeoutSeconds = defaultDownloadTimeout;  // fetch: the whole download's time
    std::optional<std::string> tle;                // station: RADAT.SAT from this file
    std::optional<std::string> fetch;              // station: RADAT.SAT from this source
    // station: the satellites its description names (CP437), which a first fetch takes.
    std::vector<std::string> describedNames;
    // Under station: the description read once, and the transaction every file of
    // the commands goes into.
    const StationDescription* parsed = nullptr;
    OutputFiles* transaction = nullptr;
    bool transmitters = false;                   // station: frequency entries from SatNOGS
    std::optional<std::string> transmittersUrl;  // station: instead of SatNOGS's own
    // Under station: the whole sets its element step staged, and the frequency list
    // its description gave, where the files on disk are not yet theirs.
    std::optional<datafiles::FullElementSlots>* writtenFull = nullptr;
    const std::vector<datafiles::FrequencyRecord>* stagedFrequencies = nullptr;
};

class UsageError : public std::runtime_error {
  public:
    using std::runtime_error::runtime_error;
};

// The whole file; InputError naming it when it cannot be read.
std::string readTextFile(const std::string& path);
std::vector<std::uint8_t> readBinaryFile(const std::string& path);

// The files of one command, written when it ends or, under station, staged into
// the station's transaction.
class Writes {
  public:
    explicit Writes(const Options& o) : shared(o.transaction) {}
    void stage(const std::filesystem::path& p, std::span<const std::uint8_t> bytes) {
        (shared ? *shared : own).stage(p, bytes);
    }
    void commit() {
        if (!shared) own.commit();
    }

  private:
    OutputFiles* shared;
    OutputFiles own;
};

// One file, written at once or staged into the station's transaction.
void write(const Options& o, const std::filesystem::path& p, std::span<const std::uint8_t> bytes);
void stageText(Writes& files, const std::filesystem::path& p, const std::string& text);

// Where a command's file goes: -o, or the file's own name in --dir.
std::filesystem::path target(const Options& o, std::string_view fileName);

template <typename Record>
void append(std::vector<std::uint8_t>& bytes, const Record& r) {
    auto b = r.encode();
    bytes.insert(bytes.end(), b.begin(), b.end());
}

// The one input file; UsageError when there are more or none.
const std::string& onlyInput(const Options& o);

// "wrote PATH: N records, WHAT", the report of a file written.
void wrote(std::ostream& out, const std::filesystem::path& p, std::size_t records,
           const std::string& what);

// The sets of an input, bad ones left out with a warning under --skip-bad.
std::vector<ElementSet> readSets(const Options& o, std::string_view text, const std::string& input,
                                 std::ostream& err);

// The station description of a command, with its warnings said on err.
StationDescription description(const Options& o, std::ostream& err);
// InputError: the description lacks the table the command writes its file from.
[[noreturn]] void missing(const Options& o, const std::string& what);

}  // namespace tool
