#pragma once
// What a device has to tell the operator (a refused command, a daemon gone
// quiet), held until the tracking cycle takes it: devices never write the
// display. A kind is raised once until its device clears it, so a fault that
// repeats every cycle is shown once, and its row is cleared when it has gone.
// Safe to use from any thread.

#include <cstdint>
#include <mutex>
#include <set>
#include <string>
#include <utility>
#include <vector>

namespace pc {

// What a notice says. A device's own words (a daemon's reply) are shown as they
// are; the others are worded by the tracker in the operator's language, about
// subject (the daemon's address).
enum class NoticeWording : std::uint8_t {
    Verbatim,  // text, UTF-8
    NoAnswer,  // the daemon at subject does not answer
    NoSplit,   // the rig at subject refuses split: only the Rx frequency is set
};

struct DeviceNotice {
    std::string kind;
    std::string text;
    NoticeWording wording = NoticeWording::Verbatim;
    std::string subject;
};

class DeviceNotices {
  public:
    void raise(const std::string& kind, std::string text) {
        raise({kind, std::move(text), NoticeWording::Verbatim, {}});
    }
    void raise(const std::string& kind, NoticeWording wording, std::string subject) {
        raise({kind, {}, wording, std::move(subject)});
    }
    void raise(DeviceNotice notice) {
        std::lock_guard lock(mutex);
        if (!raised.insert(notice.kind).second) return;
        pending.push_back(std::move(notice));
    }
    // The kind may be raised again, once the fault it names has gone; a notice
    // already shown is then told as gone, one not yet taken is dropped.
    void clear(const std::string& kind) {
        std::lock_guard lock(mutex);
        if (raised.erase(kind) == 0) return;
        const auto before = pending.size();
        std::erase_if(pending, [&](const DeviceNotice& n) { return n.kind == kind; });
        if (pending.size() == before) gone.push_back(kind);
    }
    std::vector<DeviceNotice> take() {
        std::lock_guard lock(mutex);
        return std::exchange(pending, {});
    }
    // The kinds of taken notices whose fault has gone since.
    std::vector<std::string> takeGone() {
        std::lock_guard lock(mutex);
        return std::exchange(gone, {});
    }

  private:
    std::mutex mutex;
    std::set<std::string> raised;
    std::vector<DeviceNotice> pending;
    std::vector<std::string> gone;
};

}  // namespace pc
