// The station step: the mode-file flag, the station list and choice, the station
// quantities and the start-up information lines.

#include <gtest/gtest.h>

#include <cmath>
#include <vector>

#include "datafiles/ModeScheduleRecord.hpp"
#include "datafiles/StationFile.hpp"
#include "datafiles/StationRecord.hpp"
#include "support/StationTest.hpp"

namespace {

using datafiles::StationRecord;

// Runs the whole station step against files written for each test and keys queued beforehand, then
// checks the station object, the screen rows and the way the step ended. The mode file decides
// whether a station is asked for, the station file supplies the list, and the start-up parameter
// decides whether the information lines appear. Keys must be queued before the run, in the order
// the prompts read them. A run that has to wait for a key that was not queued ends with 124, which
// the screen tests use to stop at a prompt.
class StationFileTest : public testsupport::StationTest {
  protected:
    void writeStations(const std::vector<StationRecord>& records) {
        std::vector<std::uint8_t> bytes;
        for (const auto& r : records) {
            auto b = r.encode();
            bytes.insert(bytes.end(), b.begin(), b.end());
        }
        writeFile("ZOZ.DTA", bytes);
    }
    // Only record 0 carries the flag; the others are written with default contents to bring the
    // file to its full length.
    void writeModeFile(std::uint8_t autoStation) {
        std::vector<std::uint8_t> bytes;
        for (std::size_t n = 0; n < datafiles::ModeScheduleRecord::fileRecords; ++n) {
            datafiles::ModeScheduleRecord r;
            if (n == 0) r.autoStation = autoStation;
            auto b = r.encode();
            bytes.insert(bytes.end(), b.begin(), b.end());
        }
        writeFile("MODESAT.DTA", bytes);
    }
    // Latitude and longitude are in degrees and the height in metres, as stored; the station step
    // derives radians and kilometres from them.
    static StationRecord at(const std::string& name, double lat, double lon, double h) {
        StationRecord r;
        r.name.assign(name);
        r.latitude = lat;
        r.longitude = lon;
        r.height = h;
        return r;
    }
    // Listed numbers are record positions counted from 1, so the empty second slot and the
    // one-character name in the fourth leave 1, 3 and 5.
    std::vector<StationRecord> sixStations() {
        return {at("HELSINKI", 60.17, 24.94, 20),     at("", 0, 0, 0),
                at("OULU", 65.01, 25.47, 15),         at("X", 1, 1, 1),
                at("KILPISJARVI", 69.05, 20.79, 480), at("", 0, 0, 0)};
    }
    // Returns -1 when the step comes back normally, otherwise the exit code. The fixed date is the
    // one expected on the RADAT.SAT line.
    int run(std::string_view param1 = "") {
        try {
            station.readStation(machine(), param1, datafiles::FileDate{5, 11, 1994});
        } catch (const pc::ProgramExit& e) {
            return e.code;
        }
        return -1;
    }
    datafiles::Station station;
};

TEST_F(StationFileTest, ListChoiceAndQuantities) {
    writeModeFile(0);
    writeStations(sixStations());
    keys("3\rk");  // a number of a listed station, then go on
    EXPECT_EQ(run(), -1);
    EXPECT_EQ(station.stationName.str(), "OULU");
    // The divisor is the rounded number of degrees in a radian. With a more exact one the result
    // would differ by about 1e-8, far outside the tolerance, so the constant itself is being held.
    EXPECT_NEAR(station.stationLatitude, 65.01 / 57.295779, 1e-12);
    EXPECT_NEAR(station.stationLongitude, 25.47 / 57.295779, 1e-12);
    EXPECT_NEAR(station.stationLongitudeDeg, 25.47, 1e-9);  // as stored
    EXPECT_NEAR(station.stationHeightKm, 0.015, 1e-12);
    EXPECT_NEAR(station.stationHeightM, 15, 1e-9);
    EXPECT_DOUBLE_EQ(station.sinStationLat, std::sin(station.stationLatitude));
    EXPECT_DOUBLE_EQ(station.cosStationLon, std::cos(station.stationLongitude));
    EXPECT_EQ(row(6), "                   Asemapaikka: OULU");
    EXPECT_EQ(row(8), "                   Leveysaste       65.0100");
    EXPECT_EQ(row(9), "                   Pituusaste       25.4700");
    EXPECT_EQ(row(10), "                   Korkeus merestä  15 m");
    EXPECT_EQ(row(12), "                   RADAT.SAT päivitetty 5.11.1994");
    EXPECT_EQ(row(14), "                   Satelliittien transpondereiden modet");
    EXPECT_EQ(row(15), "                   tallennetaan ohjelmalla  TOIMIJA.COM");
    EXPECT_EQ(row(17), "                   PARVAL.EXE, jossa 1..25 satelliitti-");
    EXPECT_EQ(row(20), "                   Voit käynnistää myös kirjoittamalla");
    EXPECT_EQ(row(23), "                   Jatkan k/e ?");
}

TEST_F(StationFileTest, ListShowsRecordPositionsAndCountsEntries) {
    writeModeFile(0);
    writeStations(sixStations());
    // Three stations are listed (1, 3 and 5): 5 is refused, 0 and -1 too; 2
    // points at an empty slot and is taken.
    keys("5\r0\r-1\r2\rk");
    // A normal return shows that 2 was accepted: had it been refused too, the prompt would have
    // gone on waiting and the run would have ended with 124.
    EXPECT_EQ(run(), -1);
    EXPECT_EQ(station.stationName.str(), "");
}

TEST_F(StationFileTest, ListTextBeforeTheChoice) {
    writeModeFile(0);
    writeStations(sixStations());
    machine().display.textColor(14);  // as the start-up leaves it
    EXPECT_EQ(run(), 124);            // waits at "Valinta ? "
    EXPECT_EQ(row(8), "Asemapaikkatiedosto  \"ZOZ.DTA\"  sisältää seuraavien vaihtoehtoisten");
    EXPECT_EQ(row(9), "asemapaikkojen tiedot:");
    EXPECT_EQ(row(11), "1 HELSINKI   3 OULU   5 KILPISJARVI");
    // In row 11 column 3 is the H of HELSINKI, while columns 1 and 14 hold the numbers 1 and 3.
    // The mask keeps the foreground colour only: names are in 11, numbers stay in the 14 set
    // before the run.
    EXPECT_EQ(attrAt(3, 11) & 0x0F, 11);
    EXPECT_EQ(attrAt(1, 11) & 0x0F, 14);
    EXPECT_EQ(attrAt(14, 11) & 0x0F, 14);
    EXPECT_EQ(row(13), "Valitse asemapaikan numero");
    EXPECT_EQ(row(15), "Valinta ?");
}

TEST_F(StationFileTest, AutomaticStationTakesRecordZeroWithoutAsking) {
    writeModeFile(1);
    auto list = sixStations();
    list[0] = at("A", 61.5, 23.8, 100);  // a name too short to be listed
    writeStations(list);
    // No keys are queued, so any prompt would give 124 instead of -1.
    EXPECT_EQ(run("s"), -1);  // no question with "s"
    EXPECT_EQ(station.autoStationFlag, 1);
    EXPECT_EQ(station.stationName.str(), "A");
    EXPECT_NEAR(station.stationLatitude, 61.5 / 57.295779, 1e-12);
    EXPECT_EQ(row(6), "");  // no station lines when param1 is given
    EXPECT_EQ(row(20), "");
}

TEST_F(StationFileTest, ParameterOtherThanKSEStillAsks) {
    writeModeFile(1);
    writeStations(sixStations());
    // The flag skips the station choice, so both keys go to the continue prompt: q is passed over
    // and a capital E is taken.
    keys("qE");
    EXPECT_EQ(run("r"), 0);  // E ends the program normally
    EXPECT_EQ(row(6), "");
    EXPECT_EQ(row(23), "                   Jatkan k/e ?");
}

TEST_F(StationFileTest, MissingModeFileShowsHelpAndGoesOn) {
    writeStations(sixStations());
    // The space leaves the help screen, 1 and Enter choose the station, and k answers the continue
    // prompt.
    keys(" 1\rk");
    EXPECT_EQ(run(), -1);
    EXPECT_EQ(station.autoStationFlag, 0);
    EXPECT_EQ(station.stationName.str(), "HELSINKI");
}

TEST_F(StationFileTest, MissingModeFileHelpScreen) {
    writeStations(sixStations());
    EXPECT_EQ(run(), 124);  // waits for the space bar
    EXPECT_EQ(row(8), "Tiedosto MODESAT.DTA puuttuu.");
    EXPECT_EQ(attrAt(1, 8) & 0x0F, 12);
    EXPECT_EQ(row(10), "Käytä ohjelmaa TOIMIJA.EXE, jolla voi tallentaa satelliittien trans-");
    EXPECT_EQ(row(17), "Jatka painamlla välitankoa");
}

TEST_F(StationFileTest, MissingStationFileStops) {
    writeModeFile(0);
    EXPECT_EQ(run(), 0);
    EXPECT_EQ(row(12), "         Tiedosto ZOZ.DTA puuttuu tai on virheellinen");
    EXPECT_EQ(row(14), "         Käytä ohjelmaa ZOZ.COM");
}

// All six records are present, but none has a name long enough to list, so there is nothing to
// choose from and the step ends with 0.
TEST_F(StationFileTest, FileWithoutStationsStopsLikeAMissingOne) {
    writeModeFile(0);
    writeStations({at("", 0, 0, 0), at("A", 0, 0, 0), at("", 0, 0, 0), at("", 0, 0, 0),
                   at("", 0, 0, 0), at("", 0, 0, 0)});
    EXPECT_EQ(run(), 0);
    EXPECT_EQ(row(12), "         Tiedosto ZOZ.DTA puuttuu tai on virheellinen");
}

TEST_F(StationFileTest, ShortFileEndsWithTheIoCode) {
    writeModeFile(0);
    auto list = sixStations();
    // Five records where six are read: the names found so far do not help, and the step ends with
    // the I/O code.
    list.resize(5);
    writeStations(list);
    EXPECT_EQ(run(), pc::io::readPastEnd);
}

TEST_F(StationFileTest, NonNumberIsAskedAgain) {
    writeModeFile(0);
    writeStations(sixStations());
    // Letters and then an empty line are both asked again; the third answer is taken.
    keys("abc\r\r3\rk");
    EXPECT_EQ(run(), -1);  // returned normally
    EXPECT_EQ(station.stationName.str(), "OULU");
}

}  // namespace
