// The catalogue: every English text fits where its Finnish one stands, takes the
// same numbers and names, and asks y/n where the Finnish asks k/e.

#include <gtest/gtest.h>

#include <algorithm>
#include <string>
#include <string_view>

#include "base/Cp437.hpp"
#include "texts/Catalogue.hpp"

namespace {

using texts::Catalogue;
using texts::Language;
using texts::TextId;

std::size_t placeholders(std::string_view s) {
    std::size_t n = 0;
    for (std::size_t i = s.find("{}"); i != std::string_view::npos; i = s.find("{}", i + 2)) ++n;
    return n;
}

std::size_t widestLine(std::string_view s) {
    std::size_t w = 0;
    for (std::size_t n = 0; n < texts::countLines(s); ++n)
        w = std::max(w, texts::lineOf(s, n).size());
    return w;
}

std::string name(const texts::Entry& e) {
    return "entry " + std::to_string(static_cast<int>(e.id)) + " \"" +
           base::cp437ToUtf8(texts::lineOf(e.finnish, 0)) + "\"";
}

TEST(Catalogue, EveryEnglishTextFitsTheFieldOfItsFinnishOne) {
    for (const texts::Entry& e : texts::entries()) {
        const std::size_t field = e.field != 0 ? e.field : widestLine(e.finnish);
        EXPECT_LE(widestLine(e.english), field) << name(e);
        // No more screen lines than the Finnish takes.
        EXPECT_LE(texts::countLines(e.english), texts::countLines(e.finnish)) << name(e);
        EXPECT_EQ(placeholders(e.english), placeholders(e.finnish)) << name(e);
        // A field padded with blanks clears what stood there: the same width exactly.
        if (e.field == 0 && e.finnish.ends_with("  ")) {
            EXPECT_EQ(e.english.size(), e.finnish.size()) << name(e);
        }
        // The Finnish questions take k/e; the English ones say y/n.
        if (e.finnish.find("k/e") != std::string_view::npos) {
            EXPECT_NE(e.english.find("y/n"), std::string_view::npos) << name(e);
        }
    }
}

TEST(Catalogue, TheEntriesFollowTheirNamesAndFinnishIsTheDefault) {
    const auto all = texts::entries();
    for (std::size_t i = 0; i < all.size(); ++i) EXPECT_EQ(static_cast<std::size_t>(all[i].id), i);
    const Catalogue fi, en(Language::English);
    EXPECT_EQ(base::cp437ToUtf8(fi[TextId::testQuestion]), "Ohjelman testaus k/e ? ");
    EXPECT_EQ(base::cp437ToUtf8(en[TextId::testQuestion]), "Program test y/n ? ");
    // UTF-8 in the source, CP437 in the catalogue: ä is 0x84.
    EXPECT_NE(fi[TextId::testStepLimit].find('\x84'), std::string_view::npos);
}

TEST(Catalogue, AnswersFoldToTheFinnishKeysAndTheFinnishKeysKeepWorking) {
    const Catalogue fi, en(Language::English);
    struct Case {
        char key;
        std::uint8_t finnish, english;
    };
    for (const Case c :
         {Case{'k', 'K', 'K'}, Case{'K', 'K', 'K'}, Case{'e', 'E', 'E'}, Case{'y', 'Y', 'K'},
          Case{'Y', 'Y', 'K'}, Case{'n', 'N', 'E'}, Case{'x', 'X', 'X'}, Case{'1', '1', '1'}}) {
        EXPECT_EQ(fi.answer(static_cast<std::uint8_t>(c.key)), c.finnish) << c.key;
        EXPECT_EQ(en.answer(static_cast<std::uint8_t>(c.key)), c.english) << c.key;
    }
}

TEST(Catalogue, FillsPlacesInOrderAndSplitsLines) {
    const Catalogue en(Language::English);
    EXPECT_EQ(en.fill(TextId::pairLine, {" 3", "AO-7", "FO-29"}),
              "Pair no  3  Sat 1 = AO-7     Sat 2 = FO-29");
    EXPECT_EQ(texts::fillPattern("{} and {}", {"a"}), "a and {}");
    EXPECT_EQ(texts::countLines("a\nb\n"), 3u);
    EXPECT_EQ(texts::lineOf("a\nb\n", 1), "b");
    EXPECT_EQ(texts::lineOf("a\nb\n", 2), "");
    EXPECT_EQ(texts::lineOf("a\nb\n", 5), "");
    EXPECT_EQ(texts::languageFromName("en"), Language::English);
    EXPECT_EQ(texts::languageFromName("fi"), Language::Finnish);
    EXPECT_FALSE(texts::languageFromName("EN"));
}

}  // namespace
