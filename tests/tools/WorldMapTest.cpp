/*
 * Checks how land outlines in TopoJSON become the runs of a map grid, and how the map command
 * writes them to a file with an optional picture. Some tests rasterise the project's own land data
 * and probe known places; others use one small square whose runs can be worked out by hand.
 * Malformed input must end in an error that names the file, and a failed command must leave the
 * existing map untouched with no temporary file behind.
 */
#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <algorithm>

#include "ToolError.hpp"
#include "ToolTestSupport.hpp"
#include "WorldMap.hpp"

namespace {

using namespace tooltest;
using datafiles::MapRun;

// The path is used twice: to read the text, and as the name an error message carries.
std::vector<MapRun> projectMap() {
    std::string land = sourcePath("tools/data/land/land-110m.json").string();
    return tool::rasteriseLand(tool::readTopoJsonLand(readText(land), land));
}

bool landAt(const std::vector<MapRun>& runs, double latDeg, double lonDeg) {
    int row = static_cast<int>(std::lround(100 - latDeg));
    int x = static_cast<int>(std::lround(320 + lonDeg * 1.6));
    return std::any_of(runs.begin(), runs.end(), [&](const MapRun& r) {
        return r.row == row && r.xStart <= x && x <= r.xEnd;
    });
}

TEST(WorldMap, RunsFitTheGridAndTheTrackersTable) {
    auto runs = projectMap();
    // The count from worstCaseSplits is added before the comparison, so a map whose runs fit by
    // themselves can still fail here.
    EXPECT_LE(runs.size() + tool::worstCaseSplits(runs), MapRun::maxRuns);
    // A lower bound, since an empty or nearly empty map would pass the other checks.
    EXPECT_GT(runs.size(), 500u);
    for (const auto& r : runs) {
        EXPECT_GE(r.row, tool::firstMapRow);
        EXPECT_LE(r.row, tool::lastMapRow);
        EXPECT_GE(r.xStart, MapRun::firstColumn);
        EXPECT_LE(r.xEnd, MapRun::lastColumn);
        EXPECT_LE(r.xStart, r.xEnd);
    }
}

// North and east are positive; land is the expected answer.
struct Place {
    const char* name;
    double lat, lon;
    bool land;
};

class WorldMapPlaces : public ::testing::TestWithParam<Place> {
  protected:
    // gtest makes a new fixture object for each place, so the map is kept in a function static and
    // rasterised once per process. It is shared, hence const.
    static const std::vector<MapRun>& runs() {
        static const std::vector<MapRun> r = projectMap();
        return r;
    }
};

TEST_P(WorldMapPlaces, LandAndSeaWhereTheyBelong) {
    const auto& p = GetParam();
    EXPECT_EQ(landAt(runs(), p.lat, p.lon), p.land) << p.name;
}

// The two Siberian places lie on either side of the 180 degree line and so near opposite ends of
// the grid: -175 gives column 40 and 170 gives column 592.
INSTANTIATE_TEST_SUITE_P(
    Places, WorldMapPlaces,
    ::testing::Values(Place{"Finland", 62, 26, true}, Place{"Sahara", 23, 10, true},
                      Place{"Brazil", -10, -50, true}, Place{"Australia", -25, 134, true},
                      Place{"Canada", 55, -100, true}, Place{"Siberia east of 180", 66, -175, true},
                      Place{"Siberia west of 180", 66, 170, true},
                      Place{"Antarctica", -75, 45, true}, Place{"Atlantic", 0, -30, false},
                      Place{"North Pacific", 45, -170, false}, Place{"Bering Sea", 58, -178, false},
                      Place{"South Pacific", -40, -120, false},
                      Place{"Indian Ocean", -20, 75, false}, Place{"Baltic Sea", 58, 20, false}),
    [](const ::testing::TestParamInfo<Place>& i) {
        std::string n = i.param.name;
        for (char& c : n)
            if (c == ' ') c = '_';
        return n;
    });

TEST(WorldMap, SquareBecomesRunsAtTheCellCentres) {
    // One square from 0 to 10 degrees east and north, not quantised.
    std::string topo = R"({"type":"Topology","arcs":[[[0,0],[10,0],[10,10],[0,10],[0,0]]],
        "objects":{"land":{"type":"Polygon","arcs":[[0]]}}})";
    auto runs = tool::rasteriseLand(tool::readTopoJsonLand(topo, "square.json"));
    // A cell counts by its centre, and the square's north and east edges are left out: latitude 10
    // would be row 90 and longitude 10 column 336, while row 100 and column 320 on the other two
    // edges are in.
    ASSERT_EQ(runs.size(), 10u);  // rows 91..100: latitudes 9..0
    EXPECT_EQ(runs.front().row, 91);
    EXPECT_EQ(runs.back().row, 100);
    for (const auto& r : runs) {
        EXPECT_EQ(r.xStart, 320);
        EXPECT_EQ(r.xEnd, 335);  // 16 columns: 0 .. 9.375 degrees
    }
}

TEST(WorldMap, BrokenInputIsRefused) {
    // Three stages of refusal: text that breaks off, valid JSON of another type, and a polygon
    // naming arc 3 when the list of arcs is empty.
    EXPECT_THROW(tool::readTopoJsonLand("{\"type\":\n\"Topology\",", "a.json"), tool::InputError);
    EXPECT_THROW(tool::readTopoJsonLand("{\"type\":\"FeatureCollection\"}", "b.json"),
                 tool::InputError);
    EXPECT_THROW(tool::readTopoJsonLand(R"({"type":"Topology","arcs":[],
        "objects":{"land":{"type":"Polygon","arcs":[[3]]}}})",
                                        "c.json"),
                 tool::InputError);
}

// Collections of collections around one square, depth levels deep.
std::string nestedCollections(int depth) {
    // The opening text is repeated depth times before the polygon and closed as often after it;
    // the last two braces end objects and the topology. Depth 0 gives the bare polygon.
    std::string s =
        R"({"type":"Topology","arcs":[[[0,0],[10,0],[10,10],[0,10],[0,0]]],"objects":{"land":)";
    for (int i = 0; i < depth; ++i) s += R"({"type":"GeometryCollection","geometries":[)";
    s += R"({"type":"Polygon","arcs":[[0]]})";
    for (int i = 0; i < depth; ++i) s += "]}";
    return s + "}}";
}

TEST(WorldMap, CollectionsAsDeepAsARealMapAreRead) {
    // Nesting must not change the result: the same ten runs as for the plain square. Twenty levels
    // are accepted and forty refused below, so the limit lies between.
    EXPECT_EQ(
        tool::rasteriseLand(tool::readTopoJsonLand(nestedCollections(20), "deep.json")).size(),
        10u);
}

class MapCommand : public ScratchDir {};

TEST_F(MapCommand, APictureThatFailsLeavesTheMapFileAsItWas) {
    std::string land = sourcePath("tools/data/land/land-110m.json").string();
    writeText(dir / "KARPISTE.DTA", "old map");
    // The picture's directory doesn't exist, so the picture fails although the map itself could be
    // written. The old map may therefore not be replaced before the picture has succeeded.
    EXPECT_EQ(run({"map", "--dir", dir.string(), "--png",
                   (dir / "no-such-dir" / "map.png").string(), land}),
              1);
    EXPECT_THAT(err.str(), ::testing::HasSubstr("map.png: cannot write"));
    EXPECT_EQ(readText(dir / "KARPISTE.DTA"), "old map");
    EXPECT_EQ(std::distance(fs::directory_iterator(dir), fs::directory_iterator()),
              1);  // no temporary left
}

struct HostileMap {
    const char* name;
    // A std::string rather than a pointer, because nestedCollections builds some of the inputs at
    // run time.
    std::string json;
    const char* says;
};

class HostileMapInput : public MapCommand, public ::testing::WithParamInterface<HostileMap> {};

// Each is refused as an error naming the file: no abort, no stack overflow.
TEST_P(HostileMapInput, IsAnErrorNamingTheFile) {
    writeText(dir / "hostile.json", GetParam().json);
    EXPECT_EQ(run({"map", "--dir", dir.string(), (dir / "hostile.json").string()}), 1);
    EXPECT_THAT(err.str(), ::testing::HasSubstr("hostile.json: "));
    EXPECT_THAT(err.str(), ::testing::HasSubstr(GetParam().says));
    EXPECT_FALSE(fs::exists(dir / "KARPISTE.DTA"));
}

// The largest double is about 1.8e308, so 1e400 can't be read as one. In the last case the numbers
// can be read, but 1e308 scaled by 1e308 overflows, so the check has to follow the arithmetic.
INSTANTIATE_TEST_SUITE_P(
    Inputs, HostileMapInput,
    ::testing::Values(
        HostileMap{"NumberBeyondADouble",
                   R"({"type":"Topology","bbox":[1e400],"arcs":[],"objects":{}})",
                   "not usable JSON"},
        HostileMap{"CollectionsNestedHundredThousandDeep", nestedCollections(100000),
                   "levels deep"},
        HostileMap{"CollectionsNestedJustTooDeep", nestedCollections(40), "levels deep"},
        HostileMap{"ArcIndexNotWhole", R"({"type":"Topology","arcs":[[[0,0],[1,0],[1,1]]],
            "objects":{"land":{"type":"Polygon","arcs":[[0.5]]}}})",
                   "not a whole number"},
        HostileMap{"PositionOfTexts", R"({"type":"Topology","arcs":[[["a","b"]]],"objects":{}})",
                   "not a pair of numbers"},
        HostileMap{"QuantisedBeyondADouble", R"({"type":"Topology","transform":{"scale":[1e308,1],
            "translate":[0,0]},"arcs":[[[1e308,0],[1e308,0],[0,1]]],
            "objects":{"land":{"type":"Polygon","arcs":[[0]]}}})",
                   "beyond the range"}),
    [](const ::testing::TestParamInfo<HostileMap>& i) { return std::string(i.param.name); });

TEST_F(MapCommand, WritesRunsAndAPicture) {
    std::string land = sourcePath("tools/data/land/land-110m.json").string();
    ASSERT_EQ(run({"map", "--dir", dir.string(), "--png", (dir / "map.png").string(), land}), 0)
        << err.str();
    auto size = fs::file_size(dir / "KARPISTE.DTA");
    // The file is whole records with no header or remainder, so its size gives the number of runs,
    // compared with a separate rasterising of the same data.
    EXPECT_EQ(size % MapRun::size, 0u);
    EXPECT_EQ(size / MapRun::size, projectMap().size());
    EXPECT_GT(fs::file_size(dir / "map.png"), 1000u);
    ASSERT_EQ(run({"dump", (dir / "KARPISTE.DTA").string()}), 0);
    EXPECT_THAT(out.str(), ::testing::StartsWith("# KARPISTE.DTA: "));
}

TEST_F(MapCommand, PictureLeavesOtherFilesBesideItAlone) {
    // A file, or a link to one, under a name next to the picture is not the tool's.
    std::string land = sourcePath("tools/data/land/land-110m.json").string();
    writeText(dir / "notes.txt", "keep");
    // Writing through a fixed temporary name such as this one would follow the link and overwrite
    // notes.txt.
    fs::create_symlink(dir / "notes.txt", dir / "map.png.tmp");
    ASSERT_EQ(run({"map", "--dir", dir.string(), "--png", (dir / "map.png").string(), land}), 0)
        << err.str();
    EXPECT_EQ(readText(dir / "notes.txt"), "keep");
    EXPECT_TRUE(fs::is_symlink(dir / "map.png.tmp"));
    // A PNG file starts with a byte that isn't text, followed by these three letters.
    EXPECT_EQ(readText(dir / "map.png").substr(1, 3), "PNG");
    // The four are notes.txt, the link, the picture and KARPISTE.DTA.
    EXPECT_EQ(std::distance(fs::directory_iterator(dir), fs::directory_iterator()),
              4);  // no temporary left
}

}  // namespace
