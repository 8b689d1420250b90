/*
 * Finds the demo station relative to the running executable and copies it into a fresh temporary
 * directory owned by the returned object. Failures come back as a null pointer with a reason, and
 * the destructor removes the directory.
 */
#include "shell/DemoStation.hpp"

#include <cstdlib>
#include <system_error>

namespace shell {

namespace fs = std::filesystem;

// RADAT.SAT marks a directory as a station. For /usr/bin/orbikon the first candidate becomes
// /usr/share/orbikon/demo-station once the ".." is folded away.
fs::path findDemoStation(const fs::path& exe) {
    const fs::path bin = exe.parent_path();
    for (const fs::path& candidate :
         {bin / ".." / "share" / "orbikon" / "demo-station", bin / ".." / "demo-station"}) {
        std::error_code ec;
        if (fs::is_regular_file(candidate / "RADAT.SAT", ec)) return candidate.lexically_normal();
    }
    return {};
}

std::unique_ptr<DemoStation> DemoStation::open(std::string& error) {
    std::error_code ec;
    const fs::path exe = fs::read_symlink("/proc/self/exe", ec);
    const fs::path demo = ec ? fs::path() : findDemoStation(exe);
    if (demo.empty()) {
        error = "no demo station beside the program (looked in ../share/orbikon/demo-station)";
        return nullptr;
    }
    const fs::path temporary = fs::temp_directory_path(ec);
    std::string pattern = ((ec ? fs::path("/tmp") : temporary) / "orbikon-demo-XXXXXX").string();
    // mkdtemp replaces the six X in place, so from here pattern holds the real directory name.
    if (!::mkdtemp(pattern.data())) {
        error = "cannot make a directory for the demo station in " + pattern;
        return nullptr;
    }
    // The object owns the directory before the first file is copied, so an early return below also
    // deletes a partial copy.
    std::unique_ptr<DemoStation> station(new DemoStation(pattern));
    for (const auto& entry : fs::directory_iterator(demo, ec)) {
        const fs::path to = station->copy / entry.path().filename();
        fs::copy_file(entry.path(), to, ec);
        // copy_file carries the mode over, so a file from a read-only installation needs write
        // permission added.
        if (!ec)
            fs::permissions(to, fs::perms::owner_read | fs::perms::owner_write,
                            fs::perm_options::add, ec);
        // The start-up shows RADAT.SAT's date as that of the element sets.
        if (!ec) fs::last_write_time(to, fs::last_write_time(entry.path(), ec), ec);
        // Leave at once, since the next successful call would clear ec and hide the failure from
        // the test below.
        if (ec) break;
    }
    if (ec) {
        error = "cannot copy the demo station from " + demo.string() + ": " + ec.message();
        return nullptr;
    }
    return station;
}

DemoStation::~DemoStation() {
    // With an error code, a failed removal does not throw out of the destructor.
    std::error_code ec;
    fs::remove_all(copy, ec);
}

}  // namespace shell
