#include "shell/Options.hpp"

#include "platform/Cp437.hpp"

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
    "  --terminal[=symbols|sixel|kitty]\n"
    "                        run in this terminal (the graphics chosen from it, or as given)\n"
    "  --terminal-tones      in the terminal, ring the bell as each tone starts\n"
    "  --clock \"YYYY-MM-DD hh:mm:ss\"\n"
    "                        start the PC clock at this local date and time\n"
    "  --adapter vga|cga|ega|hercules|none\n"
    "                        graphics adapter of the virtual PC (default vga)\n"
    "  --dir DIR             station directory with the data files (default .)\n"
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
        } else if (a == "--terminal" || a.rfind("--terminal=", 0) == 0) {
            o.terminal = true;
            o.terminalGraphics = a.size() > 10 ? a.substr(11) : "";
            if (a.size() > 10 && o.terminalGraphics != "symbols" && o.terminalGraphics != "sixel" &&
                o.terminalGraphics != "kitty") {
                error = "--terminal= wants symbols, sixel or kitty, not \"" + o.terminalGraphics + "\"";
                return false;
            }
        } else if (a == "--terminal-tones") {
            o.terminalTones = true;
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
        } else if (a.size() > 2 && a.rfind("--", 0) == 0) {
            error = "unknown option " + a;
            return false;
        } else {
            // Like the old command line: words past the third are not looked at.
            if (o.parameters.size() < 3) o.parameters.push_back(platform::utf8ToCp437(a));
        }
    }
    if (o.headless && o.script.empty()) {
        error = "--headless needs --script FILE";
        return false;
    }
    if (o.headless && o.terminal) {
        error = "--headless and --terminal exclude each other";
        return false;
    }
    if (!o.headless && !o.script.empty()) {
        error = "--script works with --headless";
        return false;
    }
    return true;
}

}  // namespace shell
