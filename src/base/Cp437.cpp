/*
 * Converts text between UTF-8 and CP437, one character at a time. The byte-to-code-point table
 * joins the header's two symbol lists around plain ASCII, and the way back searches those same
 * lists.
 */
#include "base/Cp437.hpp"

namespace base {

namespace {
constexpr std::array<char32_t, 256> buildTable() {
    std::array<char32_t, 256> t{};
    for (std::size_t i = 0; i < 32; ++i) t[i] = cp437Low[i];
    for (std::size_t i = 32; i < 127; ++i) t[i] = static_cast<char32_t>(i);
    t[127] = 0x2302;
    for (std::size_t i = 0; i < 128; ++i) t[128 + i] = cp437High[i];
    return t;
}
}  // namespace

const std::array<char32_t, 256> cp437ToUnicode = buildTable();

// Picks the shortest of UTF-8's one to four byte forms. For example 0x2302 takes three bytes: E2
// 8C 82.
void appendUtf8(std::string& out, char32_t c) {
    if (c < 0x80) {
        out += static_cast<char>(c);
    } else if (c < 0x800) {
        out += static_cast<char>(0xC0 | (c >> 6));
        out += static_cast<char>(0x80 | (c & 0x3F));
    } else if (c < 0x10000) {
        out += static_cast<char>(0xE0 | (c >> 12));
        out += static_cast<char>(0x80 | ((c >> 6) & 0x3F));
        out += static_cast<char>(0x80 | (c & 0x3F));
    } else {
        out += static_cast<char>(0xF0 | (c >> 18));
        out += static_cast<char>(0x80 | ((c >> 12) & 0x3F));
        out += static_cast<char>(0x80 | ((c >> 6) & 0x3F));
        out += static_cast<char>(0x80 | (c & 0x3F));
    }
}

std::string utf8ToCp437(std::string_view utf8) {
    std::string out;
    out.reserve(utf8.size());
    // decodeUtf8 advances i by at least one byte a call, so the loop ends and the result never
    // outgrows the reserve.
    for (std::size_t i = 0; i < utf8.size();)
        out += static_cast<char>(unicodeToCp437(decodeUtf8(utf8, i)));
    return out;
}

// Not a full inverse of utf8ToCp437: an up arrow becomes byte 24 there, and byte 24 comes back as
// a control byte.
std::string cp437ToUtf8(std::string_view cp437) {
    std::string out;
    out.reserve(cp437.size() * 2);
    for (char ch : cp437) {
        auto b = static_cast<std::uint8_t>(ch);
        // Plain text keeps control bytes as they are; only the high half needs mapping.
        appendUtf8(out, b < 0x80 ? char32_t{b} : cp437ToUnicode[b]);
    }
    return out;
}

std::uint8_t upCaseKey(std::uint8_t c) {
    return c >= 'a' && c <= 'z' ? static_cast<std::uint8_t>(c - 32) : c;
}

}  // namespace base
