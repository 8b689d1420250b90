/*
 * Drives a parallel port by passing each register access to one ppdev ioctl. Opening asks for
 * exclusive use, claims the port and, for the real kernel, records the descriptor where a signal
 * handler can reach it. The handler and the destructor both give the port back, and an atomic
 * exchange on that record decides which of them does it. A substitute PpdevSystem takes the same
 * path without touching the signals.
 */
#include "devices/linux/PpdevLines.hpp"

#include <fcntl.h>
#include <linux/ppdev.h>
#include <sys/ioctl.h>
#include <unistd.h>

#include <atomic>
#include <cerrno>
#include <csignal>
#include <cstring>

namespace devices::linux {

namespace {

class Kernel final : public PpdevSystem {
  public:
    int open(const std::string& path) override {
        int fd = ::open(path.c_str(), O_RDWR | O_CLOEXEC);
        return fd < 0 ? -errno : fd;
    }
    // errno is folded into the result at once, so callers compare against values such as -EBUSY
    // and no later call can overwrite the cause.
    int ioctl(int fd, unsigned long request, void* arg) override {
        return ::ioctl(fd, request, arg) < 0 ? -errno : 0;
    }
    void close(int fd) override { ::close(fd); }
};

// The claimed port of the kernel, for the signal handler to release.
std::atomic<int> claimedFd{-1};
struct sigaction previous[3];
constexpr int endSignals[3] = {SIGINT, SIGTERM, SIGHUP};

// Releases the port first, because the handler it passes on to may not return. Without such a
// handler the default action is restored and the signal raised again; it stays blocked until this
// function returns, and then ends the process with the right signal status.
extern "C" void releaseOnSignal(int sig) {
    const int fd = claimedFd.exchange(-1);
    if (fd >= 0) {
        ::ioctl(fd, PPRELEASE);
        ::close(fd);
    }
    for (int i = 0; i < 3; ++i) {
        if (endSignals[i] != sig) continue;
        // A front-end's own handler (the window's) ends the program in order.
        if (!(previous[i].sa_flags & SA_SIGINFO) && previous[i].sa_handler != SIG_DFL &&
            previous[i].sa_handler != SIG_IGN) {
            previous[i].sa_handler(sig);
            return;
        }
    }
    std::signal(sig, SIG_DFL);
    std::raise(sig);
}

void installSignalRelease() {
    static bool installed = false;
    // A second installation would save releaseOnSignal itself as the previous handler, and a
    // signal would then call it without end.
    if (installed) return;
    installed = true;
    for (int i = 0; i < 3; ++i) {
        struct sigaction sa {};
        sa.sa_handler = releaseOnSignal;
        sigemptyset(&sa.sa_mask);
        sigaction(endSignals[i], &sa, &previous[i]);
    }
}

bool isUsbPrinter(const std::string& path) {
    return path.rfind("/dev/usb/lp", 0) == 0 || path.find("usblp") != std::string::npos;
}

}  // namespace

PpdevSystem& kernelPpdev() {
    static Kernel kernel;
    return kernel;
}

std::unique_ptr<PpdevLines> PpdevLines::open(const std::string& path, std::string& error,
                                             PpdevSystem& sys) {
    if (isUsbPrinter(path)) {
        error = path +
                " is a USB printer cable, which cannot drive the rotator unit; "
                "it needs a parallel port (/dev/parportN)";
        return nullptr;
    }
    const int fd = sys.open(path);
    if (fd < 0) {
        if (fd == -ENOENT || fd == -ENODEV || fd == -ENXIO)
            error = "no parallel port " + path + " (is the ppdev module loaded?)";
        else if (fd == -EACCES || fd == -EPERM)
            error = "no permission to open " + path + ": add yourself to the lp group";
        else
            error = "cannot open " + path + ": " + std::strerror(-fd);
        return nullptr;
    }
    int r = sys.ioctl(fd, PPEXCL, nullptr);
    // Exclusive use has to be requested before the claim, since it takes effect when the port is
    // claimed. If either step fails the port is not held, so closing the descriptor is enough.
    if (r == 0) r = sys.ioctl(fd, PPCLAIM, nullptr);
    if (r != 0) {
        sys.close(fd);
        if (r == -EBUSY)
            error = path + " is busy: another driver holds the port (unload lp, or usblp)";
        else if (r == -ENOTTY || r == -EINVAL)
            error = path + " is not a parallel port";
        else
            error = "cannot claim " + path + ": " + std::strerror(-r);
        return nullptr;
    }
    // Only a kernel descriptor is recorded: the handler uses the real ioctl and close, and a
    // substitute's number could belong to an unrelated open file.
    if (&sys == &kernelPpdev()) {
        claimedFd = fd;
        installSignalRelease();
    }
    return std::unique_ptr<PpdevLines>(new PpdevLines(sys, fd));
}

PpdevLines::PpdevLines(PpdevSystem& system, int descriptor) : sys(system), fd(descriptor) {}

// The exchange runs only for the kernel's port. If it does not return this descriptor, the number
// is no longer ours to use and may already name another file.
PpdevLines::~PpdevLines() {
    // A signal may have released the port already.
    if (&sys == &kernelPpdev() && claimedFd.exchange(-1) != fd) return;
    sys.ioctl(fd, PPRELEASE, nullptr);
    sys.close(fd);
}

// The result is not looked at here; a port that has stopped answering shows in readStatus as no
// unit.
void PpdevLines::writeData(std::uint8_t value) {
    unsigned char v = value;
    sys.ioctl(fd, PPWDATA, &v);
}

std::uint8_t PpdevLines::readStatus() {
    unsigned char v = 0;
    // A port gone from under us reads as nothing connected: the unit is off.
    if (sys.ioctl(fd, PPRSTATUS, &v) != 0) return pc::lpt::noUnitStatus;
    return v;
}

std::uint8_t PpdevLines::readControl() {
    unsigned char v = 0;
    if (sys.ioctl(fd, PPRCONTROL, &v) != 0) return pc::lpt::control::biosIdle;
    return v;
}

void PpdevLines::writeControl(std::uint8_t value) {
    unsigned char v = value;
    sys.ioctl(fd, PPWCONTROL, &v);
}

}  // namespace devices::linux
