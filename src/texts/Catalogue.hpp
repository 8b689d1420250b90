#pragma once
// The one catalogue of operator texts: every text the tracker writes on a screen,
// keyed by what it is for, in Finnish (the program's own) and in English. The
// language is chosen once at start; each room holds the Catalogue it was given.

#include <cstddef>
#include <cstdint>
#include <initializer_list>
#include <optional>
#include <span>
#include <string>
#include <string_view>

#include "texts/TextId.hpp"

namespace texts {

enum class Language : std::uint8_t { Finnish, English };

// "fi" or "en"; nothing for any other word.
std::optional<Language> languageFromName(std::string_view name);

// One text in both languages, CP437. A text of several screen lines holds them
// separated by '\n'; "{}" marks where a number or a name goes. field is the
// width the English text may take on its row: 0 for that of the Finnish text.
struct Entry {
    TextId id;
    std::string_view finnish;
    std::string_view english;
    std::size_t field = 0;
};

// Every entry, in the order of TextId.
std::span<const Entry> entries();

class Catalogue {
  public:
    constexpr Catalogue() = default;
    constexpr explicit Catalogue(Language l) : lang(l) {}

    Language language() const { return lang; }
    bool english() const { return lang == Language::English; }

    std::string_view operator[](TextId id) const;
    // The text with each "{}" replaced by the next of parts, in order.
    std::string fill(TextId id, std::initializer_list<std::string_view> parts) const;
    // Line n (from 0) of a text of several lines; empty past its last.
    std::string_view line(TextId id, std::size_t n) const;
    std::size_t lineCount(TextId id) const;

    // A yes/no answer folded the way the questions take it: upper case, and in
    // English Y and N read as the Finnish K and E, which keep working too.
    std::uint8_t answer(std::uint8_t key) const;

  private:
    Language lang = Language::Finnish;
};

// The lines of a text of several lines, separated by '\n'.
std::size_t countLines(std::string_view text);
std::string_view lineOf(std::string_view text, std::size_t n);
// Replaces each "{}" of pattern by the next of parts.
std::string fillPattern(std::string_view pattern, std::initializer_list<std::string_view> parts);

}  // namespace texts
