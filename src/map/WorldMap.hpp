#pragma once
// The world map screen and everything drawn on it: the map file's segment table,
// the map screen with its saved strips, the station marker, the satellite mark,
// footprint, ground track, elevation markers, direction line and key bar. The
// tracker's start-up, tracking cycle, pass search, status panel and antenna
// control call these operations; all state lives here for the whole run.

#include <array>
#include <cstdint>
#include <vector>

#include "datafiles/StationFile.hpp"
#include "map/MapGeometry.hpp"
#include "orbit/Satellite.hpp"
#include "pc/Machine.hpp"
#include "texts/Catalogue.hpp"

namespace map {

// One horizontal run of land, after the shift to the station's meridian.
struct MapSegment {
    int row = 0;     // map row on the 200-row grid, 100 = equator
    int xStart = 0;  // first land column, 32..608
    int xEnd = 0;    // last land column
    friend bool operator==(const MapSegment&, const MapSegment&) = default;
};

// The station quantities the map needs, from the station choice.
struct StationPosition {
    double latitude = 0;      // radians
    double longitude = 0;     // radians east
    double longitudeDeg = 0;  // degrees east
    double sinLatitude = 0;
    double cosLatitude = 1;

    static StationPosition from(const datafiles::Station& s) {
        return {s.stationLatitude, s.stationLongitude, s.stationLongitudeDeg, s.sinStationLat,
                s.cosStationLat};
    }
};

// The sub-satellite point and footprint radius of the current position.
struct SubSatellitePoint {
    double subLat = 0;  // geocentric latitude, radians
    double subLon = 0;  // longitude, radians east, -pi..pi
    double sinSubLat = 0;
    double cosSubLat = 1;
    double cosRho = 1;  // Earth-central angle from the sub-satellite point
    double sinRho = 0;  // to the footprint's edge
    friend bool operator==(const SubSatellitePoint&, const SubSatellitePoint&) = default;

    static SubSatellitePoint from(const orbit::OrbitState& o) {
        return {o.subLat, o.subLon, o.sinSubLat, o.cosSubLat, o.cosRho, o.sinRho};
    }
    // A satellite heightKm above the given point (degrees), for pictures and tests.
    static SubSatellitePoint at(double latDeg, double lonDeg, double heightKm) {
        SubSatellitePoint p;
        p.subLat = latDeg / degreesPerRadian;
        p.subLon = lonDeg / degreesPerRadian;
        p.sinSubLat = std::sin(p.subLat);
        p.cosSubLat = std::cos(p.subLat);
        p.cosRho = base::earthRadius / (base::earthRadius + heightKm);
        p.sinRho = std::sqrt(1 - p.cosRho * p.cosRho);
        return p;
    }
};

// The first command-line parameter's choice for the direction line.
enum class DirectionLineStyle {
    OnChange,  // "k" or none: redrawn when the azimuth changes
    Pulsing,   // "s": redrawn on every pass
    Off        // "e": never drawn
};

class WorldMap {
  public:
    static constexpr int pointListSize = 2005;  // indices 0..2004
    // More runs than the 200 rows of the map grid can hold (at most 289 a row)
    // make no map: such a file is refused as an invalid one, not read into memory.
    static constexpr std::size_t maxMapRuns = 100000;
    static constexpr int dirLineFirst = 51;
    static constexpr int trackFirst = 151;
    static constexpr int trackLimit = 2000;
    static constexpr int maxFootprint = 500;
    static constexpr int cgaMarkDots = 22;
    static constexpr double noAzimuth = 400;
    // The direction line's dots before the keep-clear test: about 73, and a
    // great circle leaves the polar caps it skips within 15 more steps.
    static constexpr int maxDirectionDots = 128;
    // Elevation-scale markers: start column, first list index - 1, last index.
    static constexpr int antennaMarkerX = 19, antennaMarkerStart = 0, antennaMarkerLast = 6;
    static constexpr int satelliteMarkerX = 24, satelliteMarkerStart = 6, satelliteMarkerLast = 12;

    // marksEnabled: the pass search's flag, read here and written only by its owner.
    WorldMap(pc::Machine& machine, const bool& marksEnabled, texts::Catalogue text = {});
    WorldMap(const WorldMap&) = delete;
    WorldMap& operator=(const WorldMap&) = delete;

    // --- set-up (start-up order: setStation, readMapFile, setGraphics) ---
    void setStation(const StationPosition& station);
    // The checked adapter (Vga or Cga); mapColour from the configuration.
    void setGraphics(pc::Adapter adapter, int mapColour);
    void setDirectionLineStyle(DirectionLineStyle style) { dirLineStyle = style; }

    // Start-up: the map screen not drawn yet, the station marker not placed.
    void resetScreenState() {
        mapScreenOn = false;
        stationMarkerDone = false;
    }
    // Start-up: nothing drawn, and the first direction line is forced.
    void resetMarks() {
        footprintCount = 0;
        elevMarker1Drawn = false;
        elevMarker2Drawn = false;
        dirLineLast = 0;
        trackLast = 0;
        satMarkSaved = false;
        pointCount = 150;
        dirLineLastAz = noAzimuth;
    }

    // A new satellite set-up that starts the tracking time: the mark may be drawn,
    // and no footprint is on the map.
    void newSatelliteOnMap() {
        satOnMap = true;
        forgetFootprint();
    }
    // The next point of the list is the first of a new ground track.
    void restartPointList() { pointCount = 150; }
    // A search ended early: the ground track drawn so far stays, to be erased later.
    void keepTrackSoFar() { trackLast = pointCount; }

    // --- the map screen ---
    void readMapFile();
    void drawMapScreen(bool testMode);
    void drawStationMarker();
    // Puts map strip n (1..3) back, wiping text written over it.
    void restoreMapStrip(int n);

    // --- point list, marks, footprint, track, elevation markers ---
    void plotPoint(int x, int y);
    void erasePoints(int first, int last);
    void setFootprintStep(double semiMajorAxisKm);
    // satellite1: the current satellite is satellite 1 (the label "1", else "2").
    void drawSatelliteMark(const SubSatellitePoint& p, bool satellite1);
    void drawFootprint(const SubSatellitePoint& p);
    void eraseFootprintAndMark();
    // A new satellite has no footprint on the screen.
    void forgetFootprint() {
        footprintCount = 0;
        footprintDrawn = false;
    }
    void drawElevationMarker(int x0, int firstIndex, int lastIndex, double elevationDeg);
    void eraseElevationMarkers();
    // One pass-search step: the position only, then a ground-track point there.
    void mapTrackUpdate(const SubSatellitePoint& p, bool satellite1);
    // VGA: puts the background under the mark back when one is saved.
    void restoreMarkBackground();
    // After the map screen is drawn again: the stored track is shown again.
    void redrawTrack();

    // --- direction line, key bar, per-pass fixed items ---
    void updateDirectionLine();
    void drawDirectionLine();
    void drawKeyBar(bool testMode, bool antennaControl, bool supervisionEnabled,
                    bool pairNumberGiven);
    // Per pass after the marks: VGA station disc and F9 hint; CGA hint at (16,25)
    // when the antenna control does not write it.
    void drawFixedMapItems(bool antennaControl);
    void writeF9Hint(int column);

    pc::Machine& machine;
    const texts::Catalogue catalogue;
    MapGeometry geometry;
    // The graphics adapter the tracker draws for: the one value every part asks.
    pc::Adapter adapter = pc::Adapter::Vga;
    int mapColour = 2;  // configured VGA map colour
    int backgroundColour = 0;
    int landColour = 2;

    std::vector<MapSegment> segments;  // sized from the map file once
    int segmentCount = 0;
    std::array<pc::Image, 3> mapStrips{};
    bool mapScreenOn = false;

    StationPosition station;
    bool stationMarkerDone = false;
    int stationX = 0;
    int stationY = 0;

    std::array<int, pointListSize> pointX{};
    std::array<int, pointListSize> pointY{};
    int pointCount = 150;
    int trackLast = 0;
    int dirLineLast = 0;

    bool satOnMap = false;
    const bool& marksEnabled;
    int satX = 0;
    int satY = 0;
    pc::Image satMarkImage;
    bool satMarkSaved = false;
    std::array<int, cgaMarkDots + 1> cgaMarkX{};  // 1..22, 6 and 17 unused
    std::array<int, cgaMarkDots + 1> cgaMarkY{};
    int footprintCount = 0;
    // drawFootprint has run since the last erase, even if no dot lay on the map;
    // the cycle redraws mark and footprint when this is false, not on a count of 0.
    bool footprintDrawn = false;
    std::array<int, maxFootprint + 1> footprintX{};  // 1..500
    std::array<int, maxFootprint + 1> footprintY{};
    double footprintStep = 0;   // radians
    double footprintStart = 0;  // radians
    bool elevMarker1Drawn = false;
    bool elevMarker2Drawn = false;
    // The footprint's dots computed last (footprintX, footprintY 1..count) and
    // what they were computed for: in test mode the mark and footprint are drawn
    // again in every pass, mostly at the same place.
    struct FootprintFor {
        SubSatellitePoint point;
        double start = 0;
        double step = 0;
        int count = -1;  // -1: none computed
    } footprintComputed;

    double dirLineAzimuth = 0;         // degrees
    double dirLineLastAz = noAzimuth;  // degrees; 400 forces a redraw
    DirectionLineStyle dirLineStyle = DirectionLineStyle::OnChange;
    // The line's dots for one azimuth, in drawing order before the keep-clear
    // test: the trigonometry depends on the azimuth and the station alone.
    struct DirectionDots {
        bool valid = false;
        double azimuth = 0;
        int count = 0;
        std::array<std::int16_t, maxDirectionDots> x{};
        std::array<std::int16_t, maxDirectionDots> y{};
    } directionDots;

  private:
    bool vga() const { return adapter == pc::Adapter::Vga; }
    void addSegment(int row, int xStart, int xEnd);
    // Dots that must come off again are toggled between the map's two colours.
    void plotRule(int x, int y);
    void eraseRule(int x, int y);
    void mapToggle(int x, int y);  // equator and meridians: land <-> any other
    bool wideIndex(int i) const { return vga() && (i < 50 || i > 150); }
    // drawSatelliteMark, drawing the mark only when drawMark: the search's track
    // update places the position without a mark whatever the flag says.
    void placeSatelliteMark(const SubSatellitePoint& p, bool satellite1, bool drawMark);
    // directionDots made for dirLineAzimuth.
    const DirectionDots& directionDotsNow();
    // The pulsing line about to be drawn again over itself: the same dots, each a
    // toggle of the map's two colours, so that erasing and drawing them would
    // leave every pixel as it is.
    bool directionLineStands();
    void computeFootprint(const SubSatellitePoint& p);
    // The station or the geometry changed: the dots are made anew.
    void forgetComputedDots() {
        directionDots.valid = false;
        footprintComputed.count = -1;
    }
};

}  // namespace map
