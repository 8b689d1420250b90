/*
 * Looks up operator texts by TextId in one constant table, in the language the Catalogue holds.
 * The table and the enumeration come from the same Entries.inc, so an id is also its entry's
 * index. fill, line and lineCount first pick the text through operator[], then leave the work to
 * free functions that know nothing of languages.
 */
#include "texts/Catalogue.hpp"

#include <array>

#include "base/Cp437.hpp"

namespace texts {

namespace {
using namespace base::literals;

constexpr std::array table = {
#define X(name, finnish, english, field) Entry{TextId::name, finnish##_cp, english##_cp, field},
#include "texts/Entries.inc"
#undef X
};

constexpr bool inOrder() {
    for (std::size_t i = 0; i < table.size(); ++i)
        if (static_cast<std::size_t>(table[i].id) != i) return false;
    return true;
}
// operator[] indexes with the id and no range check, so an entry out of place would show a
// different text; here it stops the build.
static_assert(inOrder(), "the table follows TextId");
}  // namespace

std::span<const Entry> entries() {
    return table;
}

std::optional<Language> languageFromName(std::string_view name) {
    if (name == "fi") return Language::Finnish;
    if (name == "en") return Language::English;
    return std::nullopt;
}

std::string_view Catalogue::operator[](TextId id) const {
    const Entry& e = entries()[static_cast<std::size_t>(id)];
    return lang == Language::English ? e.english : e.finnish;
}

std::string Catalogue::fill(TextId id, std::initializer_list<std::string_view> parts) const {
    return fillPattern((*this)[id], parts);
}

std::string_view Catalogue::line(TextId id, std::size_t n) const {
    return lineOf((*this)[id], n);
}

std::size_t Catalogue::lineCount(TextId id) const {
    return countLines((*this)[id]);
}

// Callers need to test only the Finnish letters: in English Y gives K and N gives E, while K and E
// pass through unchanged.
std::uint8_t Catalogue::answer(std::uint8_t key) const {
    const std::uint8_t up = base::upCaseKey(key);
    if (lang == Language::English) {
        if (up == 'Y') return 'K';
        if (up == 'N') return 'E';
    }
    return up;
}

std::size_t countLines(std::string_view text) {
    // Counts separators plus one, so an empty text is one line and a trailing '\n' adds an empty
    // one.
    std::size_t n = 1;
    for (char c : text) n += c == '\n';
    return n;
}

std::string_view lineOf(std::string_view text, std::size_t n) {
    std::size_t start = 0;
    for (std::size_t k = 0; k < n; ++k) {
        start = text.find('\n', start);
        if (start == std::string_view::npos) return {};
        ++start;
    }
    // On the last line find gives npos; npos - start is still longer than what is left, so substr
    // stops at the end of the text.
    return text.substr(start, text.find('\n', start) - start);
}

std::string fillPattern(std::string_view pattern, std::initializer_list<std::string_view> parts) {
    std::string out;
    out.reserve(pattern.size() + 16);
    auto part = parts.begin();
    for (std::size_t i = 0; i < pattern.size(); ++i) {
        // When the parts run out, a further "{}" is copied as it stands: "A{}B{}" with "1" gives
        // "A1B{}". Surplus parts are ignored, and inserted text is not searched for "{}".
        if (pattern[i] == '{' && i + 1 < pattern.size() && pattern[i + 1] == '}' &&
            part != parts.end()) {
            out += *part++;
            ++i;
        } else {
            out += pattern[i];
        }
    }
    return out;
}

}  // namespace texts
