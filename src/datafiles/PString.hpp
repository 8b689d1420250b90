#pragma once
// A text of fixed capacity N: one length byte and N bytes of CP437, as the data
// files store them. Longer values are cut to N.

#include <algorithm>
#include <array>
#include <cstdint>
#include <span>
#include <string>
#include <string_view>

namespace datafiles {

template <std::size_t N>
class PString {
  public:
    static constexpr std::size_t capacity = N;
    PString() = default;
    PString(std::string_view s) { assign(s); }  // NOLINT: texts convert freely
    void assign(std::string_view s) {
        len = static_cast<std::uint8_t>(std::min(s.size(), N));
        std::copy_n(s.begin(), len, chars.begin());
    }
    std::string_view view() const { return {chars.data(), len}; }
    std::string str() const { return std::string(view()); }
    std::size_t size() const { return len; }
    bool empty() const { return len == 0; }
    void clear() { len = 0; }
    // A pass table's search compares its one name with itself in every step.
    friend bool operator==(const PString& a, const PString& b) {
        return &a == &b || a.view() == b.view();
    }
    // From a stored field: a length byte above the capacity counts as the capacity.
    static PString decode(std::span<const std::uint8_t> bytes, std::size_t offset) {
        PString p;
        std::size_t n = std::min<std::size_t>(bytes[offset], N);
        p.len = static_cast<std::uint8_t>(n);
        for (std::size_t i = 0; i < n; ++i) p.chars[i] = static_cast<char>(bytes[offset + 1 + i]);
        return p;
    }
    // Writes the length byte and N bytes (unused bytes 0).
    void encode(std::span<std::uint8_t> bytes, std::size_t offset) const {
        bytes[offset] = len;
        for (std::size_t i = 0; i < N; ++i)
            bytes[offset + 1 + i] = i < len ? static_cast<std::uint8_t>(chars[i]) : 0;
    }

  private:
    std::array<char, N> chars{};
    std::uint8_t len = 0;
};

}  // namespace datafiles
