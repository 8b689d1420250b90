#pragma once
// A real parallel port through Linux's ppdev (/dev/parportN): claimed
// exclusively when opened, released when destroyed or when the program is ended
// by SIGINT, SIGTERM or SIGHUP. Registers pass as the raw values the tracker
// writes; the port hardware makes its own inversions. Opened by
// shell/ParallelDevice.cpp for --parallel ppdev:PATH.

#include <memory>
#include <string>

#include "pc/ParallelPort.hpp"

namespace devices::linux {

// The system calls the port needs, so tests can stand in for the kernel.
// Each returns 0 (open: the descriptor) or -errno.
class PpdevSystem {
  public:
    virtual ~PpdevSystem() = default;
    virtual int open(const std::string& path) = 0;
    virtual int ioctl(int fd, unsigned long request, void* arg) = 0;
    virtual void close(int fd) = 0;
};

// The kernel's own calls.
PpdevSystem& kernelPpdev();

class PpdevLines final : public pc::ParallelLines {
  public:
    // The claimed port, or empty with one line for the operator in error.
    static std::unique_ptr<PpdevLines> open(const std::string& path, std::string& error,
                                            PpdevSystem& system = kernelPpdev());
    ~PpdevLines() override;
    PpdevLines(const PpdevLines&) = delete;
    PpdevLines& operator=(const PpdevLines&) = delete;

    void writeData(std::uint8_t value) override;
    std::uint8_t readStatus() override;
    std::uint8_t readControl() override;
    void writeControl(std::uint8_t value) override;

  private:
    PpdevLines(PpdevSystem& system, int fd);
    PpdevSystem& sys;
    int fd;
};

}  // namespace devices::linux
