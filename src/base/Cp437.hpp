#pragma once
// CP437 text: the one encoding of every text inside the program. Literals are
// written in UTF-8 and converted at compile time with the _cp suffix.

#include <array>
#include <cstddef>
#include <cstdint>
#include <string>
#include <string_view>

namespace base {

// Unicode code point of each CP437 byte (0..31 as the graphic symbols of the PC font).
extern const std::array<char32_t, 256> cp437ToUnicode;

constexpr std::array<char32_t, 128> cp437High = {
    0x00C7, 0x00FC, 0x00E9, 0x00E2, 0x00E4, 0x00E0, 0x00E5, 0x00E7, 0x00EA, 0x00EB, 0x00E8, 0x00EF,
    0x00EE, 0x00EC, 0x00C4, 0x00C5, 0x00C9, 0x00E6, 0x00C6, 0x00F4, 0x00F6, 0x00F2, 0x00FB, 0x00F9,
    0x00FF, 0x00D6, 0x00DC, 0x00A2, 0x00A3, 0x00A5, 0x20A7, 0x0192, 0x00E1, 0x00ED, 0x00F3, 0x00FA,
    0x00F1, 0x00D1, 0x00AA, 0x00BA, 0x00BF, 0x2310, 0x00AC, 0x00BD, 0x00BC, 0x00A1, 0x00AB, 0x00BB,
    0x2591, 0x2592, 0x2593, 0x2502, 0x2524, 0x2561, 0x2562, 0x2556, 0x2555, 0x2563, 0x2551, 0x2557,
    0x255D, 0x255C, 0x255B, 0x2510, 0x2514, 0x2534, 0x252C, 0x251C, 0x2500, 0x253C, 0x255E, 0x255F,
    0x255A, 0x2554, 0x2569, 0x2566, 0x2560, 0x2550, 0x256C, 0x2567, 0x2568, 0x2564, 0x2565, 0x2559,
    0x2558, 0x2552, 0x2553, 0x256B, 0x256A, 0x2518, 0x250C, 0x2588, 0x2584, 0x258C, 0x2590, 0x2580,
    0x03B1, 0x00DF, 0x0393, 0x03C0, 0x03A3, 0x03C3, 0x00B5, 0x03C4, 0x03A6, 0x0398, 0x03A9, 0x03B4,
    0x221E, 0x03C6, 0x03B5, 0x2229, 0x2261, 0x00B1, 0x2265, 0x2264, 0x2320, 0x2321, 0x00F7, 0x2248,
    0x00B0, 0x2219, 0x00B7, 0x221A, 0x207F, 0x00B2, 0x25A0, 0x00A0};

// The PC font's symbols for the control codes 1..31 (0 is blank).
constexpr std::array<char32_t, 32> cp437Low = {
    0x0000, 0x263A, 0x263B, 0x2665, 0x2666, 0x2663, 0x2660, 0x2022, 0x25D8, 0x25CB, 0x25D9,
    0x2642, 0x2640, 0x266A, 0x266B, 0x263C, 0x25BA, 0x25C4, 0x2195, 0x203C, 0x00B6, 0x00A7,
    0x25AC, 0x21A8, 0x2191, 0x2193, 0x2192, 0x2190, 0x221F, 0x2194, 0x25B2, 0x25BC};

// CP437 byte for a code point; '?' where CP437 has none. The symbols of the
// control codes (arrows, triangles) map to those codes, so "↑"_cp is code 24.
constexpr std::uint8_t unicodeToCp437(char32_t c) {
    if (c < 0x80) return static_cast<std::uint8_t>(c);
    for (std::size_t i = 0; i < cp437High.size(); ++i)
        if (cp437High[i] == c) return static_cast<std::uint8_t>(0x80 + i);
    for (std::size_t i = 1; i < cp437Low.size(); ++i)
        if (cp437Low[i] == c) return static_cast<std::uint8_t>(i);
    if (c == 0x2302) return 127;
    return '?';
}

// Decodes one UTF-8 sequence starting at s[i]; advances i.
constexpr char32_t decodeUtf8(std::string_view s, std::size_t& i) {
    auto b = static_cast<std::uint8_t>(s[i++]);
    if (b < 0x80) return b;
    int extra = b >= 0xF0 ? 3 : b >= 0xE0 ? 2 : 1;
    char32_t c = b & (0x3F >> extra);
    for (int k = 0; k < extra && i < s.size(); ++k)
        c = (c << 6) | (static_cast<std::uint8_t>(s[i++]) & 0x3F);
    return c;
}

std::string utf8ToCp437(std::string_view utf8);
std::string cp437ToUtf8(std::string_view cp437);
void appendUtf8(std::string& out, char32_t c);

// Compile-time literal: "Käytä"_cp is a CP437 string_view into static storage.
template <std::size_t N>
struct Utf8Literal {
    char bytes[N]{};
    constexpr Utf8Literal(const char (&s)[N]) {
        for (std::size_t i = 0; i < N; ++i) bytes[i] = s[i];
    }
    constexpr std::size_t cp437Length() const {
        std::size_t n = 0;
        std::string_view v(bytes, N - 1);
        for (std::size_t i = 0; i < v.size();) {
            decodeUtf8(v, i);
            ++n;
        }
        return n;
    }
};

template <std::size_t N>
struct Cp437Text {
    std::array<char, N + 1> bytes{};
    constexpr std::string_view view() const { return {bytes.data(), N}; }
    constexpr operator std::string_view() const { return view(); }
};

template <Utf8Literal L>
constexpr auto makeCp437() {
    constexpr std::size_t n = L.cp437Length();
    Cp437Text<n> out{};
    std::string_view v(L.bytes, sizeof(L.bytes) - 1);
    std::size_t k = 0;
    for (std::size_t i = 0; i < v.size();)
        out.bytes[k++] = static_cast<char>(unicodeToCp437(decodeUtf8(v, i)));
    return out;
}

template <Utf8Literal L>
inline constexpr auto cp437Literal = makeCp437<L>();

namespace literals {
template <Utf8Literal L>
constexpr std::string_view operator""_cp() {
    return cp437Literal<L>.view();
}
}  // namespace literals

// Upper-cases a key the way the yes/no questions fold answers: a-z only, as the run-time did.
std::uint8_t upCaseKey(std::uint8_t c);

}  // namespace base
