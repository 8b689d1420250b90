#include "WorldMap.hpp"

#include <png.h>

#include <algorithm>
#include <cmath>
#include <nlohmann/json.hpp>

#include "ToolError.hpp"

namespace tool {

namespace {

using Json = nlohmann::json;

// No real map nests its objects anywhere near this deep; deeper input would only
// serve to exhaust the stack.
constexpr int maxJsonDepth = 64;

struct TooDeep {};

std::pair<double, double> position(const Json& p, const std::string& fileName) {
    if (!p.is_array() || p.size() < 2 || !p[0].is_number() || !p[1].is_number())
        throw InputError(fileName, 0, "arc position is not a pair of numbers");
    return {p[0].get<double>(), p[1].get<double>()};
}

// Decoded arcs of a topology: quantised, delta-coded positions become degrees.
std::vector<std::vector<std::pair<double, double>>> decodeArcs(const Json& topo,
                                                               const std::string& fileName) {
    const Json& arcs = topo.at("arcs");
    double sx = 1, sy = 1, tx = 0, ty = 0;
    bool quantised = topo.contains("transform");
    if (quantised) {
        const Json& t = topo.at("transform");
        sx = t.at("scale").at(0).get<double>();
        sy = t.at("scale").at(1).get<double>();
        tx = t.at("translate").at(0).get<double>();
        ty = t.at("translate").at(1).get<double>();
    }
    std::vector<std::vector<std::pair<double, double>>> out;
    for (const Json& arc : arcs) {
        std::vector<std::pair<double, double>> pts;
        double x = 0, y = 0;
        for (const Json& p : arc) {
            auto [px, py] = position(p, fileName);
            if (quantised) {
                x += px;
                y += py;
                pts.emplace_back(x * sx + tx, y * sy + ty);
            } else {
                pts.emplace_back(px, py);
            }
            // Beyond a double the edges hold no crossings that can be sorted.
            if (!std::isfinite(pts.back().first) || !std::isfinite(pts.back().second))
                throw InputError(fileName, 0, "arc position beyond the range of numbers");
        }
        out.push_back(std::move(pts));
    }
    return out;
}

void addPolygon(const Json& rings, const std::vector<std::vector<std::pair<double, double>>>& arcs,
                std::vector<LandRing>& out, const std::string& fileName) {
    for (const Json& ring : rings) {
        LandRing r;
        for (const Json& index : ring) {
            if (!index.is_number_integer())
                throw InputError(fileName, 0, "polygon arc index is not a whole number");
            long i = index.get<long>();
            auto k = static_cast<std::size_t>(i < 0 ? ~i : i);  // ~i is arc i reversed
            if (k >= arcs.size())
                throw InputError(
                    fileName, 0,
                    "polygon refers to arc " + std::to_string(k) + ", which is missing");
            // Direction does not matter for the even-odd fill, only the edges do.
            const auto& a = arcs[k];
            if (!r.points.empty()) r.points.pop_back();  // shared end point of consecutive arcs
            r.points.insert(r.points.end(), a.begin(), a.end());
            if (i < 0) std::reverse(r.points.end() - static_cast<long>(a.size()), r.points.end());
        }
        if (r.points.size() >= 3) out.push_back(std::move(r));
    }
}

void addGeometry(const Json& g, const std::vector<std::vector<std::pair<double, double>>>& arcs,
                 std::vector<LandRing>& out, const std::string& fileName) {
    std::string type = g.at("type").get<std::string>();
    if (type == "GeometryCollection") {
        for (const Json& sub : g.at("geometries")) addGeometry(sub, arcs, out, fileName);
    } else if (type == "Polygon") {
        addPolygon(g.at("arcs"), arcs, out, fileName);
    } else if (type == "MultiPolygon") {
        for (const Json& poly : g.at("arcs")) addPolygon(poly, arcs, out, fileName);
    }
    // Points and lines carry no land.
}

}  // namespace

std::vector<LandRing> readTopoJsonLand(const std::string& text, const std::string& fileName) {
    Json topo;
    try {
        topo = Json::parse(text, [](int depth, Json::parse_event_t, Json&) {
            if (depth > maxJsonDepth) throw TooDeep{};
            return true;
        });
    } catch (const Json::parse_error& e) {
        // nlohmann reports a byte position; turn it into a line.
        auto upTo = std::min<std::size_t>(e.byte, text.size());
        long line = 1 + static_cast<long>(
                            std::count(text.begin(), text.begin() + static_cast<long>(upTo), '\n'));
        throw InputError(fileName, line, std::string("not JSON: ") + e.what());
    } catch (const Json::exception& e) {
        // A number beyond the range of a double, for one.
        throw InputError(fileName, 0, std::string("not usable JSON: ") + e.what());
    } catch (const TooDeep&) {
        throw InputError(fileName, 0,
                         "nested more than " + std::to_string(maxJsonDepth) + " levels deep");
    }
    std::vector<LandRing> rings;
    try {
        if (topo.value("type", "") != "Topology")
            throw InputError(fileName, 0, "not a TopoJSON topology");
        auto arcs = decodeArcs(topo, fileName);
        for (const auto& [name, object] : topo.at("objects").items())
            addGeometry(object, arcs, rings, fileName);
    } catch (const Json::exception& e) {
        throw InputError(fileName, 0, std::string("unexpected TopoJSON structure: ") + e.what());
    }
    if (rings.empty()) throw InputError(fileName, 0, "no land polygons found");
    return rings;
}

namespace {

struct Edge {
    double lon1, lat1, lon2, lat2;
};

// The edges to fill. A ring that crosses the antimeridian and comes back (as
// eastern Siberia and Fiji do) holds two edges that jump across the whole map;
// each becomes two pieces that end on the map's side at the latitude where it
// crosses, and the pieces' ends on each side are joined along the side, so the
// ring is closed within the map. A ring that goes round the pole once (Antarctica)
// is already closed within the map and is kept as it stands.
std::vector<Edge> fillEdges(const std::vector<LandRing>& rings) {
    std::vector<Edge> edges;
    for (const LandRing& ring : rings) {
        const auto& p = ring.points;
        std::size_t jumps = 0;
        for (std::size_t i = 0; i < p.size(); ++i)
            if (std::fabs(p[(i + 1) % p.size()].first - p[i].first) > 180) ++jumps;
        bool cut = jumps > 0 && jumps % 2 == 0;
        std::vector<double> eastEnds, westEnds;
        for (std::size_t i = 0; i < p.size(); ++i) {
            auto [lon1, lat1] = p[i];
            auto [lon2, lat2] = p[(i + 1) % p.size()];
            if (!cut || std::fabs(lon2 - lon1) <= 180) {
                edges.push_back({lon1, lat1, lon2, lat2});
                continue;
            }
            double side1 = lon1 > 0 ? 180.0 : -180.0;
            double unwrapped2 = lon2 + (lon1 > 0 ? 360.0 : -360.0);
            double t = (side1 - lon1) / (unwrapped2 - lon1);
            double latCross = lat1 + t * (lat2 - lat1);
            edges.push_back({lon1, lat1, side1, latCross});
            edges.push_back({-side1, latCross, lon2, lat2});
            (side1 > 0 ? eastEnds : westEnds).push_back(latCross);
            (side1 > 0 ? westEnds : eastEnds).push_back(latCross);
        }
        for (auto* ends : {&eastEnds, &westEnds}) {
            std::sort(ends->begin(), ends->end());
            double lon = ends == &eastEnds ? 180.0 : -180.0;
            for (std::size_t k = 0; k + 1 < ends->size(); k += 2)
                edges.push_back({lon, (*ends)[k], lon, (*ends)[k + 1]});
        }
    }
    return edges;
}

}  // namespace

std::vector<datafiles::MapRun> rasteriseLand(const std::vector<LandRing>& rings) {
    using datafiles::MapRun;
    std::vector<MapRun> runs;
    std::vector<double> crossings;
    const std::vector<Edge> edges = fillEdges(rings);
    for (int row = firstMapRow; row <= lastMapRow; ++row) {
        double lat = 100.0 - row;
        crossings.clear();
        for (const Edge& e : edges) {
            // Half-open in latitude, so a vertex on the scan line counts once.
            if ((e.lat1 <= lat && lat < e.lat2) || (e.lat2 <= lat && lat < e.lat1))
                crossings.push_back(e.lon1 +
                                    (lat - e.lat1) * (e.lon2 - e.lon1) / (e.lat2 - e.lat1));
        }
        std::sort(crossings.begin(), crossings.end());
        int runStart = -1;
        for (int x = MapRun::firstColumn; x <= MapRun::lastColumn + 1; ++x) {
            bool land = false;
            if (x <= MapRun::lastColumn) {
                double lon = (x - MapRun::greenwichColumn) / 1.6;
                auto inside =
                    std::upper_bound(crossings.begin(), crossings.end(), lon) - crossings.begin();
                land = inside % 2 == 1;
            }
            if (land && runStart < 0) runStart = x;
            if (!land && runStart >= 0) {
                runs.push_back(MapRun{0, static_cast<std::int16_t>(row),
                                      static_cast<std::int16_t>(runStart),
                                      static_cast<std::int16_t>(x - 1)});
                runStart = -1;
            }
        }
    }
    return runs;
}

std::size_t worstCaseSplits(const std::vector<datafiles::MapRun>& runs) {
    using datafiles::MapRun;
    std::size_t worst = 0;
    // mapShift = -nearest(longitude * 1.6) for station longitudes -180..180.
    for (int shift = -288; shift <= 288; ++shift) {
        std::size_t n = 0;
        for (const MapRun& r : runs) {
            int x1 = r.xStart + shift, x2 = r.xEnd + shift;
            if (shift > 0 && x1 < MapRun::lastColumn && x2 >= MapRun::lastColumn) ++n;
            if (shift < 0 && x1 <= MapRun::firstColumn && x2 > MapRun::firstColumn) ++n;
        }
        worst = std::max(worst, n);
    }
    return worst;
}

std::vector<std::uint8_t> mapPicture(const std::vector<datafiles::MapRun>& runs,
                                     const std::filesystem::path& png) {
    constexpr int width = 640, height = 400;
    std::vector<std::uint8_t> rgb(static_cast<std::size_t>(width * height * 3));
    auto put = [&](int x, int y, std::uint8_t r, std::uint8_t g, std::uint8_t b) {
        if (x < 0 || x >= width || y < 0 || y >= height) return;
        auto i = static_cast<std::size_t>((y * width + x) * 3);
        rgb[i] = r;
        rgb[i + 1] = g;
        rgb[i + 2] = b;
    };
    for (int y = 0; y < height; ++y)
        for (int x = 0; x < width; ++x) put(x, y, 0, 0, 170);
    for (const auto& r : runs)
        for (int x = r.xStart; x <= r.xEnd; ++x) {
            put(x, 2 * r.row, 85, 255, 85);
            put(x, 2 * r.row + 1, 85, 255, 85);
        }
    // The frame of the map screen and the equator, for orientation.
    for (int x = 30; x <= 610; ++x) {
        put(x, 48, 85, 255, 255);
        put(x, 352, 85, 255, 255);
        put(x, 200, 255, 255, 255);
    }
    for (int y = 48; y <= 352; ++y) {
        put(30, y, 85, 255, 255);
        put(610, y, 85, 255, 255);
        put(320, y, 255, 255, 255);
    }
    png_image image{};
    image.version = PNG_IMAGE_VERSION;
    image.width = width;
    image.height = height;
    image.format = PNG_FORMAT_RGB;
    // Made in memory and written like every output of the tool: through a fresh
    // temporary file and a rename, never through a fixed name that may already exist.
    png_alloc_size_t size = 0;
    if (!png_image_write_to_memory(&image, nullptr, &size, 0, rgb.data(), width * 3, nullptr))
        throw InputError(png.string(), 0,
                         std::string("cannot write the picture: ") + image.message);
    std::vector<std::uint8_t> bytes(size);
    if (!png_image_write_to_memory(&image, bytes.data(), &size, 0, rgb.data(), width * 3, nullptr))
        throw InputError(png.string(), 0,
                         std::string("cannot write the picture: ") + image.message);
    bytes.resize(size);
    return bytes;
}

}  // namespace tool
