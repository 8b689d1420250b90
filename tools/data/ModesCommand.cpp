/*
 * Builds the mode schedule file from a station description, at its full number of records however
 * few schedules are given.
 */
#include "ModesCommand.hpp"

namespace tool {

namespace fs = std::filesystem;

int modesCommand(const Options& o, std::ostream& out, std::ostream& err) {
    auto d = description(o, err);
    if (!d.hasModes) missing(o, "[modes] table");
    std::vector<std::uint8_t> bytes;
    // Slots past the given schedules get default records, so two schedules still fill the whole
    // file.
    for (std::size_t i = 0; i < datafiles::ModeScheduleRecord::fileRecords; ++i) {
        datafiles::ModeScheduleRecord r =
            i < d.modes.size() ? d.modes[i] : datafiles::ModeScheduleRecord{};
        // The number is the record's place from 0, and the automatic station flag goes into record
        // 0 alone.
        r.recordNumber = static_cast<std::int16_t>(i);
        r.autoStation = i == 0 ? d.autoStation : 0;
        append(bytes, r);
    }
    fs::path p = target(o, datafiles::ModeScheduleRecord::fileName);
    write(o, p, bytes);
    wrote(out, p, datafiles::ModeScheduleRecord::fileRecords,
          std::to_string(d.modes.size()) + (d.modes.size() == 1 ? " schedule" : " schedules") +
              ", automatic station " + (d.autoStation ? "on" : "off"));
    return 0;
}

}  // namespace tool
