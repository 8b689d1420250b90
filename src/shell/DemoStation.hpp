#pragma once
// The demo station that comes with the program (--demo): found beside the
// executable, under ../share/orbikon/ when installed or in the build tree, and run
// from a private copy, since the tracker writes its next-satellite file into the
// station directory and an installed one is read-only. The copy goes with it.

#include <filesystem>
#include <memory>
#include <string>

namespace shell {

class DemoStation {
  public:
    // nullptr, with the reason in error, when there is no demo station to copy.
    static std::unique_ptr<DemoStation> open(std::string& error);
    ~DemoStation();
    DemoStation(const DemoStation&) = delete;
    DemoStation& operator=(const DemoStation&) = delete;

    const std::filesystem::path& path() const { return copy; }
    // The demo's element sets are from January 2018; its clock starts there.
    static constexpr const char* clock = "2018-01-21 12:00:00";

  private:
    explicit DemoStation(std::filesystem::path dir) : copy(std::move(dir)) {}
    std::filesystem::path copy;
};

// Where the demo station lies for a program at exe; empty when nowhere.
std::filesystem::path findDemoStation(const std::filesystem::path& exe);

}  // namespace shell
