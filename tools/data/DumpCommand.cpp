#include "DumpCommand.hpp"

#include <cstdint>
#include <system_error>

#include "DataDump.hpp"
#include "ToolError.hpp"
#include "datafiles/ElementRecord.hpp"

namespace tool {

namespace fs = std::filesystem;

int dumpCommand(const Options& o, std::ostream& out, std::ostream& err) {
    const std::string& input = onlyInput(o);
    // Only plain files, as the tracker opens them: a device or a FIFO (or a link to
    // one) would be read without end or wait for a writer. And no more than a file
    // of 32767 records, the most a record number reaches, of the longest record.
    constexpr std::uintmax_t maxDumpBytes = 32767 * datafiles::ElementRecord::size;
    std::error_code ec;
    const auto status = fs::status(input, ec);
    if (status.type() == fs::file_type::not_found) throw InputError(input, 0, "does not exist");
    if (!fs::is_regular_file(status))
        throw InputError(input, 0, "is not a plain file: dump reads data files only");
    if (const auto size = fs::file_size(input, ec); !ec && size > maxDumpBytes)
        throw InputError(input, 0,
                         std::to_string(size) + " bytes, more than the " +
                             std::to_string(maxDumpBytes) + " any data file's layout holds");
    auto bytes = readBinaryFile(input);
    dumpDataFile(fs::path(input).filename().string(), bytes, input, out, err);
    return 0;
}

}  // namespace tool
