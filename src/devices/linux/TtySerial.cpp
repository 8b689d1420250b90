/*
 * Presents a Linux tty as the serial line of a PC UART. openTtySerial puts the device into raw
 * mode and hands the descriptor to a TtySerial, which owns it from then on. Later configure calls
 * translate divisor, data bits, parity and stop bits through termiosFor and change only those
 * settings, so the raw mode from opening stays in force. Bytes go out one at a time with blocking
 * writes, and a failure is reported through the notice board instead of to the caller.
 */
#include "devices/linux/TtySerial.hpp"

#include <fcntl.h>
#include <sys/ioctl.h>
#include <unistd.h>

#include <cerrno>
#include <cstdio>
#include <cstring>
#include <string>
#include <utility>

namespace devices::linux {

namespace {

// Pairs a plain baud number with the termios constant, which need not have the same numeric value.
// A speed missing from the table is refused by termiosFor.
struct SpeedEntry {
    int baud;
    speed_t speed;
};
constexpr SpeedEntry speeds[] = {
    {50, B50},     {75, B75},       {110, B110},     {150, B150},     {300, B300},
    {600, B600},   {1200, B1200},   {1800, B1800},   {2400, B2400},   {4800, B4800},
    {9600, B9600}, {19200, B19200}, {38400, B38400}, {57600, B57600}, {115200, B115200}};

class TtySerial final : public pc::SerialLine {
  public:
    // The members are set before the body runs, so linesOn already counts in this first call: both
    // lines drop, or both rise when they are to be held on.
    TtySerial(int descriptor, bool holdLinesOn, std::string devicePath)
        : fd(descriptor), linesOn(holdLinesOn), path(std::move(devicePath)) {
        // The UART comes out of reset with modem control 0.
        setModemLines(0, false, false);
    }
    TtySerial(const TtySerial&) = delete;
    TtySerial& operator=(const TtySerial&) = delete;
    ~TtySerial() override { ::close(fd); }

    void configure(std::uint16_t, const pc::SerialSettings& s) override {
        auto t = termiosFor(s);
        if (!t) return;  // not a speed a tty has: the line keeps its settings
        termios tio{};
        if (::tcgetattr(fd, &tio) != 0) return;
        // Only the framing and flow control bits are replaced. Clearing them first matters,
        // because the character sizes share a bit field and a leftover parity bit would survive
        // the OR.
        tio.c_cflag =
            (tio.c_cflag & ~(CSIZE | PARENB | PARODD | CMSPAR | CSTOPB | CRTSCTS)) | t->cflag;
        ::cfsetispeed(&tio, t->speed);
        ::cfsetospeed(&tio, t->speed);
        // Let the bytes already queued leave at the old settings first.
        ::tcsetattr(fd, TCSADRAIN, &tio);
    }
    void setModemLines(std::uint16_t, bool dtr, bool rts) override {
        // Each line's bit goes into exactly one of the two masks. With dtr true, rts false and
        // linesOn false, DTR is set and RTS cleared; with linesOn true the off mask stays 0 and
        // neither line is dropped.
        int on = 0, off = 0;
        (dtr || linesOn ? on : off) |= TIOCM_DTR;
        (rts || linesOn ? on : off) |= TIOCM_RTS;
        // A pseudo-terminal has no modem lines; that is no reason to stop.
        if (on) ::ioctl(fd, TIOCMBIS, &on);
        if (off) ::ioctl(fd, TIOCMBIC, &off);
    }
    void transmit(std::uint16_t, std::uint8_t byte) override {
        for (;;) {
            ssize_t n = ::write(fd, &byte, 1);
            if (n == 1) return;
            // A signal arriving before the byte was taken is no failure, so the same byte is tried
            // again.
            if (n < 0 && errno == EINTR) continue;
            // The other end gone: told once, here and on the message row.
            const std::string text = "serial port " + path + ": " + std::strerror(errno);
            // writeFailed is not reset, so stderr gets one line for the life of the object. It
            // does not stop later bytes from being tried.
            if (!writeFailed) std::fprintf(stderr, "orbikon: %s\n", text.c_str());
            writeFailed = true;
            board.raise("tty write", text);
            return;
        }
    }
    pc::DeviceNotices* notices() override { return &board; }
    bool transmitterEmpty() override {
        int queued = 0;
        // When the queue cannot be read the line counts as empty, so that a caller waiting for it
        // to drain is not held up for good.
        if (::ioctl(fd, TIOCOUTQ, &queued) != 0) return true;
        return queued == 0;
    }

  private:
    int fd;
    bool linesOn;
    std::string path;
    bool writeFailed = false;
    pc::DeviceNotices board;
};

}  // namespace

std::optional<TermiosLine> termiosFor(const pc::SerialSettings& s) {
    // The zero test must come first, as it guards the division. A divisor that leaves a remainder
    // is refused, since integer division would otherwise round it to a speed that was not asked
    // for.
    if (s.divisor == 0 || pc::uart::clockHz % s.divisor != 0) return std::nullopt;
    const int baud = pc::uart::clockHz / s.divisor;
    TermiosLine t;
    bool found = false;
    for (const auto& e : speeds)
        if (e.baud == baud) {
            t.speed = e.speed;
            found = true;
        }
    if (!found) return std::nullopt;
    t.cflag = CLOCAL | CREAD;
    switch (s.dataBits) {
        case 5:
            t.cflag |= CS5;
            break;
        case 6:
            t.cflag |= CS6;
            break;
        case 7:
            t.cflag |= CS7;
            break;
        default:
            t.cflag |= CS8;
            break;
    }
    switch (s.parity) {
        case pc::Parity::None:
            break;
        case pc::Parity::Odd:
            t.cflag |= PARENB | PARODD;
            break;
        case pc::Parity::Even:
            t.cflag |= PARENB;
            break;
        // With CMSPAR the parity bit is constant, and PARODD then selects its value: set for mark,
        // clear for space.
        case pc::Parity::Mark:
            t.cflag |= PARENB | CMSPAR | PARODD;
            break;
        case pc::Parity::Space:
            t.cflag |= PARENB | CMSPAR;
            break;
    }
    if (s.twoStopBits) t.cflag |= CSTOPB;
    return t;
}

std::unique_ptr<pc::SerialLine> openTtySerial(const std::string& path, bool linesOn,
                                              std::string& error) {
    const std::string what = "serial port " + path + ": ";
    // O_NONBLOCK keeps the open from waiting for a carrier signal, and O_NOCTTY keeps the port
    // from becoming the program's controlling terminal.
    int fd = ::open(path.c_str(), O_RDWR | O_NOCTTY | O_NONBLOCK | O_CLOEXEC);
    if (fd < 0) {
        const int e = errno;
        if (e == ENOENT || e == ENODEV || e == ENXIO)
            error = what + "no such device";
        else if (e == EACCES || e == EPERM)
            error = what +
                    "permission denied; add your user to the dialout group "
                    "(sudo adduser $USER dialout) and log in again";
        else
            error = what + std::strerror(e);
        return nullptr;
    }
    termios tio{};
    if (!::isatty(fd) || ::tcgetattr(fd, &tio) != 0) {
        ::close(fd);
        error = what + "not a serial device";
        return nullptr;
    }
    ::cfmakeraw(&tio);
    tio.c_cflag |= CLOCAL | CREAD;
    tio.c_cflag &= ~(CRTSCTS | HUPCL);  // no flow control; closing leaves the lines alone
    tio.c_iflag &= ~(IXON | IXOFF | IXANY);
    // With both at 0 a read returns at once with whatever has arrived, even nothing. This must
    // follow cfmakeraw, which sets VMIN to 1.
    tio.c_cc[VMIN] = 0;
    tio.c_cc[VTIME] = 0;
    if (::tcsetattr(fd, TCSANOW, &tio) != 0) {
        // Saved before the close, which may change errno and so the reason shown to the operator.
        const int e = errno;
        ::close(fd);
        error = what + std::strerror(e);
        return nullptr;
    }
    // Writes wait for room rather than drop bytes; with no flow control they never
    // wait long.
    ::fcntl(fd, F_SETFL, ::fcntl(fd, F_GETFL) & ~O_NONBLOCK);
    return std::make_unique<TtySerial>(fd, linesOn, path);
}

}  // namespace devices::linux
