#pragma once
// What a device has to tell the operator (a refused command, a daemon gone
// quiet), held until the tracking cycle takes it: devices never write the
// display. A kind is raised once until its device clears it, so a fault that
// repeats every cycle is shown once. Safe to use from any thread.

#include <mutex>
#include <set>
#include <string>
#include <utility>
#include <vector>

namespace platform {

struct DeviceNotice {
    std::string kind;
    std::string text;
};

class DeviceNotices {
  public:
    void raise(const std::string& kind, std::string text) {
        std::lock_guard lock(mutex);
        if (!raised.insert(kind).second) return;
        pending.push_back({kind, std::move(text)});
    }
    // The kind may be raised again, once the fault it names has gone.
    void clear(const std::string& kind) {
        std::lock_guard lock(mutex);
        raised.erase(kind);
    }
    std::vector<DeviceNotice> take() {
        std::lock_guard lock(mutex);
        return std::exchange(pending, {});
    }

  private:
    std::mutex mutex;
    std::set<std::string> raised;
    std::vector<DeviceNotice> pending;
};

}  // namespace platform
