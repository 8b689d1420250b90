// No operator text is written inline in the rooms that show it: every string
// literal of their sources is a catalogue key's business, a file name, a
// protocol word or a text the same in every language, listed in
// allowed-literals.txt with the file it stands in.

#include <gtest/gtest.h>

#include <algorithm>
#include <array>
#include <cctype>
#include <filesystem>
#include <fstream>
#include <set>
#include <sstream>
#include <string>
#include <utility>
#include <vector>

namespace {

namespace fs = std::filesystem;

const fs::path sourceDir = fs::path(ORBIKON_SOURCE_DIR) / "src";
const fs::path allowList =
    fs::path(ORBIKON_SOURCE_DIR) / "tests" / "texts" / "allowed-literals.txt";

// The rooms that write on the screens.
constexpr std::array rooms = {"shell", "datafiles", "tuning", "rotator",
                              "map",   "tables",    "modes",  "orbit"};

// Files of those rooms that speak only to the command line, stderr or other
// programs, never to the screen.
constexpr std::array notScreens = {
    "shell/Options.cpp",         "shell/Options.hpp",      "shell/DeviceOptions.cpp",
    "shell/DeviceOptions.hpp",   "shell/PassEvents.cpp",   "shell/PassEvents.hpp",
    "shell/Program.cpp",         "shell/main.cpp",         "shell/DemoStation.cpp",
    "shell/DemoStation.hpp",     "shell/ClockStart.cpp",   "shell/ParallelDevice.cpp",
    "shell/RadioDevices.cpp",    "shell/PassEventLog.cpp", "shell/PassEventLog.hpp",
    "orbit/PassTable.cpp",       "orbit/PassTable.hpp",    "datafiles/FullElementFile.cpp",
    "datafiles/DialOffsets.cpp",
};

std::string readAll(const fs::path& p) {
    std::ifstream in(p, std::ios::binary);
    std::stringstream s;
    s << in.rdbuf();
    return s.str();
}

// The string literals of C++ source, outside comments and #include lines.
std::vector<std::string> literals(const std::string& src) {
    std::vector<std::string> out;
    for (std::size_t i = 0; i < src.size(); ++i) {
        const char c = src[i];
        if (c == '/' && i + 1 < src.size() && src[i + 1] == '/') {
            i = std::min(src.find('\n', i), src.size());
        } else if (c == '/' && i + 1 < src.size() && src[i + 1] == '*') {
            i = std::min(src.find("*/", i + 2) + 1, src.size());
        } else if (c == '#' && src.compare(i, 8, "#include") == 0) {
            i = std::min(src.find('\n', i), src.size());
        } else if (c == '\'') {
            for (++i; i < src.size() && src[i] != '\''; ++i)
                if (src[i] == '\\') ++i;
        } else if (c == '"') {
            std::string text;
            for (++i; i < src.size() && src[i] != '"'; ++i) {
                if (src[i] == '\\') text += src[i++];
                text += src[i];
            }
            out.push_back(text);
        }
    }
    return out;
}

// A letter of its own: the n of an escape \n is none.
bool hasLetter(const std::string& s) {
    for (std::size_t i = 0; i < s.size(); ++i) {
        const auto c = static_cast<unsigned char>(s[i]);
        if (c == '\\') {
            ++i;
        } else if (std::isalpha(c) || c >= 0x80) {
            return true;
        }
    }
    return false;
}

// "file<TAB>literal" lines; # starts a comment line.
std::set<std::pair<std::string, std::string>> allowed() {
    std::set<std::pair<std::string, std::string>> out;
    std::ifstream in(allowList);
    std::string line;
    while (std::getline(in, line)) {
        if (line.empty() || line[0] == '#') continue;
        const auto tab = line.find('\t');
        if (tab != std::string::npos) out.insert({line.substr(0, tab), line.substr(tab + 1)});
    }
    return out;
}

TEST(InlineTexts, TheRoomsWriteNoTextOutsideTheCatalogue) {
    const auto allow = allowed();
    ASSERT_FALSE(allow.empty()) << allowList;
    std::vector<std::string> found;
    std::set<std::pair<std::string, std::string>> used;
    for (const char* room : rooms) {
        for (const auto& entry : fs::recursive_directory_iterator(sourceDir / room)) {
            const std::string ext = entry.path().extension().string();
            if (ext != ".cpp" && ext != ".hpp") continue;
            const std::string file = fs::relative(entry.path(), sourceDir).generic_string();
            if (std::find(notScreens.begin(), notScreens.end(), file) != notScreens.end()) continue;
            for (const std::string& text : literals(readAll(entry.path()))) {
                if (!hasLetter(text)) continue;
                if (allow.count({file, text})) {
                    used.insert({file, text});
                    continue;
                }
                found.push_back(file + "\t" + text);
            }
        }
    }
    std::string report;
    for (const auto& f : found) report += "  " + f + "\n";
    EXPECT_TRUE(found.empty()) << "operator texts outside src/texts/ (put them in the catalogue, "
                                  "or list a text that is no operator text in "
                               << allowList.string() << "):\n"
                               << report;
    // A stale line would let a text back in unseen.
    for (const auto& a : allow)
        EXPECT_TRUE(used.count(a)) << "no longer in the sources: " << a.first << "\t" << a.second;
}

}  // namespace
