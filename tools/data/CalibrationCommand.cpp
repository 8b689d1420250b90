/*
 * Writes the two antenna calibration files from one station description, checking that both tables
 * are present before either file is staged.
 */
#include "CalibrationCommand.hpp"

namespace tool {

namespace fs = std::filesystem;

int calibrationCommand(const Options& o, std::ostream& out, std::ostream& err) {
    // With -o, target would return the same path for both files.
    if (o.output) throw UsageError("calibration writes two files: use --dir");
    auto d = description(o, err);
    if (!d.azCalibration) missing(o, "[azCalibration] table");
    if (!d.elCalibration) missing(o, "[elCalibration] table");
    std::vector<std::uint8_t> az, el;
    append(az, *d.azCalibration);
    append(el, *d.elCalibration);
    fs::path pa = target(o, datafiles::AzCalibrationRecord::fileName);
    fs::path pe = target(o, datafiles::ElCalibrationRecord::fileName);
    Writes files(o);
    files.stage(pa, az);
    files.stage(pe, el);
    files.commit();
    wrote(out, pa, 1, "");
    wrote(out, pe, 1, "");
    return 0;
}

}  // namespace tool
