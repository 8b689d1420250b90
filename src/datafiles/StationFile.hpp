#pragma once
// The station step of the start-up: the automatic-station flag of MODESAT.DTA, the
// station list of ZOZ.DTA and the choice, the station quantities every orbit and
// map computation reads, and the start-up information lines. The start-up calls
// readStation once; the orbit preparation and the map read the quantities.

#include <string_view>

#include "datafiles/PString.hpp"
#include "datafiles/StationRecord.hpp"
#include "pc/Machine.hpp"
#include "texts/Catalogue.hpp"

namespace datafiles {

// Modification date of RADAT.SAT, as the element-file check found it.
struct FileDate {
    int day = 0;
    int month = 0;
    int year = 0;  // four digits
};

struct Station {
    static constexpr std::size_t listedRecords = StationRecord::fileRecords;

    PString<13> stationName;
    double stationLatitude = 0;      // radians, north positive
    double stationLongitude = 0;     // radians, east positive
    double stationLongitudeDeg = 0;  // degrees, as stored
    double stationHeightKm = 0;      // km
    double stationHeightM = 0;       // metres, as stored
    double sinStationLon = 0;
    double cosStationLon = 1;
    double sinStationLat = 0;
    double cosStationLat = 1;
    std::uint8_t autoStationFlag = 0;  // MODESAT.DTA record 0, byte 2; 0 without the file

    // The station quantities from the stored degrees and metres, in the order the
    // station step derives them.
    void setLocation(std::string_view cp437Name, double latitudeDeg, double longitudeDeg,
                     double heightM);

    // Steps 1-9 of the station step: flag, list, choice, quantities, information
    // lines and, unless param1 is k, s or e, the "Jatkan k/e ?" question (E ends
    // the program). Missing ZOZ.DTA, or one that lists no station, ends the program
    // through the missing-file screen; read errors end it with the I/O code.
    void readStation(pc::Machine& machine, std::string_view param1, const FileDate& radatDate,
                     const texts::Catalogue& text = {});

    // Step 1 alone: the flag, or the help screen when MODESAT.DTA is missing.
    std::uint8_t readAutoStationFlag(pc::Machine& machine, const texts::Catalogue& text = {});
};

}  // namespace datafiles
