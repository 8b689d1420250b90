/*
 * Records serial traffic as text instead of driving a port. openSerialCapture opens the file,
 * writes a heading and hands the open file to a SerialCapture; its settings, modem changes and
 * bytes then all pass through event, which adds the time and port.
 */
#include "devices/capture/SerialCapture.hpp"

#include <cerrno>
#include <cstdio>
#include <cstring>

namespace devices::capture {

namespace {

class SerialCapture final : public pc::SerialLine {
  public:
    SerialCapture(std::FILE* f, pc::Clock& c) : file(f), clock(c) {}
    // The object owns the open file, and a copy would close it a second time.
    SerialCapture(const SerialCapture&) = delete;
    SerialCapture& operator=(const SerialCapture&) = delete;
    ~SerialCapture() override { std::fclose(file); }

    void configure(std::uint16_t base, const pc::SerialSettings& s) override {
        event(base, "line " + describeSettings(s));
    }
    void setModemLines(std::uint16_t base, bool dtr, bool rts) override {
        event(base, std::string("modem DTR=") + (dtr ? "1" : "0") + " RTS=" + (rts ? "1" : "0"));
    }
    void transmit(std::uint16_t base, std::uint8_t byte) override {
        // A text such as "byte 41 A" has nine characters, so it fits with its terminator.
        char text[16];
        std::snprintf(text, sizeof text, "byte %02X %c", byte,
                      byte >= 0x21 && byte < 0x7F ? static_cast<char>(byte) : '.');
        event(base, text);
    }
    // No hardware is waited for, so the next byte can follow at once.
    bool transmitterEmpty() override { return true; }

  private:
    void event(std::uint16_t base, const std::string& what) {
        // Flushed line by line, so that a run that ends abruptly keeps its capture.
        std::fprintf(file, "%lld %03X %s\n", static_cast<long long>(clock.elapsedMs()), base,
                     what.c_str());
        std::fflush(file);
    }
    std::FILE* file;
    // Held by reference, so the clock must outlive the capture.
    pc::Clock& clock;
};

}  // namespace

std::unique_ptr<pc::SerialLine> openSerialCapture(const std::string& path, pc::Clock& clock,
                                                  std::string& error) {
    std::FILE* f = std::fopen(path.c_str(), "w");
    if (!f) {
        error = "cannot write the serial capture " + path + ": " + std::strerror(errno);
        return nullptr;
    }
    std::fprintf(f, "# serial capture: program ms, port, event; modem control starts at 0\n");
    std::fflush(f);
    return std::make_unique<SerialCapture>(f, clock);
}

}  // namespace devices::capture
