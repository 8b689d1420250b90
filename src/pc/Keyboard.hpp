#pragma once
// The DOS keyboard queue: an ordinary key is its CP437 code, an extended key is
// 0 followed by its scan code. Front-ends push; the program reads through Machine.

#include <cstdint>
#include <deque>

namespace pc {

namespace scan {
constexpr std::uint8_t F1 = 59, F2 = 60, F3 = 61, F4 = 62, F5 = 63, F6 = 64, F7 = 65, F8 = 66,
                       F9 = 67, F10 = 68;
constexpr std::uint8_t Up = 72, Down = 80, Left = 75, Right = 77, PgUp = 73, PgDn = 81, Home = 71,
                       End = 79;
}  // namespace scan

namespace key {
constexpr std::uint8_t Enter = 13, Esc = 27, Backspace = 8, Bell = 7;
}

class Keyboard {
  public:
    void push(std::uint8_t code) { queue.push_back(code); }
    void pushExtended(std::uint8_t scanCode) {
        queue.push_back(0);
        queue.push_back(scanCode);
    }
    bool empty() const { return queue.empty(); }
    std::size_t size() const { return queue.size(); }
    // The code `at` places from the front, left in the queue; 0 past its end.
    std::uint8_t peek(std::size_t at = 0) const { return at < queue.size() ? queue[at] : 0; }
    std::uint8_t pop() {
        std::uint8_t c = queue.front();
        queue.pop_front();
        return c;
    }
    void clear() { queue.clear(); }

  private:
    std::deque<std::uint8_t> queue;
};

}  // namespace pc
