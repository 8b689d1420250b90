#include "shell/Options.hpp"

#include "platform/Cp437.hpp"
#include "platform/Numbers.hpp"

namespace shell {

const char* const usageText =
    "usage: orbikon [options] [P1 [P2 [P3]]]\n"
    "\n"
    "Real-time satellite tracker and ground-station controller. P1-P3 are the\n"
    "program's own parameters; \"orbikon ?\" shows its help screens.\n"
    "\n"
    "options:\n"
    "  --headless            run without a window, driven by --script\n"
    "  --script FILE         headless script (see docs/running.md)\n"
    "  --clock \"YYYY-MM-DD hh:mm:ss\"\n"
    "                        start the PC clock at this local date and time\n"
    "  --adapter vga|cga|ega|hercules|none\n"
    "                        graphics adapter of the virtual PC (default vga)\n"
    "  --dir DIR             station directory with the data files (default .)\n"
    "  --parallel sim|none|ppdev:PATH\n"
    "                        what is on the parallel port (default sim, the\n"
    "                        simulated station)\n"
    "  --rotctld HOST:PORT   the rotator control unit emulated in front of a\n"
    "                        Hamlib rotctld\n"
    "  --sim-turn AZ,EL      seconds the simulated rotators take for a full\n"
    "                        azimuth turn and the elevation travel\n"
    "  --help                this text\n";

bool parseOptions(const std::vector<std::string>& args, Options& o, std::string& error) {
    for (std::size_t i = 0; i < args.size(); ++i) {
        const std::string& a = args[i];
        auto value = [&](std::string& out) {
            if (i + 1 >= args.size()) {
                error = "option " + a + " needs a value";
                return false;
            }
            out = args[++i];
            return true;
        };
        std::string v;
        if (a == "--help" || a == "-h") {
            o.help = true;
        } else if (a == "--headless") {
            o.headless = true;
        } else if (a == "--script") {
            if (!value(o.script)) return false;
        } else if (a == "--dir") {
            if (!value(o.dir)) return false;
        } else if (a == "--clock") {
            if (!value(v)) return false;
            o.clock = platform::parseDateTime(v);
            if (!o.clock) {
                error = "--clock wants \"YYYY-MM-DD hh:mm:ss\", not \"" + v + "\"";
                return false;
            }
        } else if (a == "--adapter") {
            if (!value(v)) return false;
            if (v == "vga") o.adapter = platform::Adapter::Vga;
            else if (v == "cga") o.adapter = platform::Adapter::Cga;
            else if (v == "ega") o.adapter = platform::Adapter::Ega;
            else if (v == "hercules") o.adapter = platform::Adapter::Hercules;
            else if (v == "none") o.adapter = platform::Adapter::None;
            else {
                error = "--adapter wants vga, cga, ega, hercules or none, not \"" + v + "\"";
                return false;
            }
        } else if (a == "--parallel") {
            if (!value(v)) return false;
            if (v != "sim" && v != "none" && !(v.rfind("ppdev:", 0) == 0 && v.size() > 6)) {
                error = "--parallel wants sim, none or ppdev:PATH, not \"" + v + "\"";
                return false;
            }
            o.parallel = v;
            o.parallelGiven = true;
        } else if (a == "--rotctld") {
            if (!value(o.rotctld)) return false;
            const auto colon = o.rotctld.rfind(':');
            long port = 0;
            if (colon == std::string::npos || colon == 0 ||
                !platform::parseInt(o.rotctld.substr(colon + 1), port) || port < 1 ||
                port > 65535) {
                error = "--rotctld wants HOST:PORT, not \"" + o.rotctld + "\"";
                return false;
            }
        } else if (a == "--sim-turn") {
            if (!value(v)) return false;
            const auto comma = v.find(',');
            double az = 0, el = 0;
            if (comma == std::string::npos || !platform::parseReal(v.substr(0, comma), az) ||
                !platform::parseReal(v.substr(comma + 1), el) || !(az > 0) || !(el > 0) ||
                az > 1e6 || el > 1e6) {
                error = "--sim-turn wants two positive seconds AZ,EL, not \"" + v + "\"";
                return false;
            }
            o.simTurnSeconds = std::pair{az, el};
        } else if (a.size() > 2 && a.rfind("--", 0) == 0) {
            error = "unknown option " + a;
            return false;
        } else {
            // Like the old command line: words past the third are not looked at.
            if (o.parameters.size() < 3) o.parameters.push_back(platform::utf8ToCp437(a));
        }
    }
    if (!o.rotctld.empty() && o.parallelGiven) {
        error = "--rotctld is the device on the parallel port; leave out --parallel";
        return false;
    }
    if (o.headless && o.script.empty()) {
        error = "--headless needs --script FILE";
        return false;
    }
    if (!o.headless && !o.script.empty()) {
        error = "--script works with --headless";
        return false;
    }
    return true;
}

}  // namespace shell
