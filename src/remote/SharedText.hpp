#pragma once
// A text made on one thread and sent by others: the maker swaps in a new one
// whole, readers keep what they took for as long as they send it.

#include <memory>
#include <mutex>
#include <string>

namespace remote {

class SharedText {
  public:
    void set(std::string text) {
        auto made = std::make_shared<const std::string>(std::move(text));
        std::lock_guard guard(lock);
        current = std::move(made);
    }
    // Null before the first.
    std::shared_ptr<const std::string> get() const {
        std::lock_guard guard(lock);
        return current;
    }

  private:
    mutable std::mutex lock;
    std::shared_ptr<const std::string> current;
};

}  // namespace remote
