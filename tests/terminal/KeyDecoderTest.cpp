/*
 * Feeds raw terminal bytes to a KeyDecoder opened for a named terminal type and compares the DOS
 * key bytes that come out. A table of cases runs through one parameterised test that hands over
 * its input in a single feed; the tests after it split the input over several feeds and check what
 * is held in between. The decoder carries unfinished input from one feed to the next, so each test
 * opens its own. Bytes still undecided after the last feed are brought out by flush.
 */
#include <gtest/gtest.h>

#include <string>

#include "frontends/terminal/KeyDecoder.hpp"

namespace {

using frontends::terminal::KeyDecoder;

// DOS reports an extended key as two bytes, a zero and then the scan code, so F1 is ext(59), the
// bytes 00 3B. The braces choose the initializer-list constructor, which keeps the leading zero; a
// string built from a plain C literal would end at it.
std::string ext(int scan) {
    return std::string{'\0', static_cast<char>(scan)};
}

// An empty dos means the input has to be swallowed without giving a key. The name becomes part of
// the GoogleTest name, so it must be unique and hold only letters, digits and underscores.
struct KeyCase {
    std::string name;
    std::string term;
    std::string bytes;
    std::string dos;
};
// GoogleTest finds this by argument-dependent lookup, so it has to stay in the namespace of
// KeyCase. Without it a failing case is shown as the raw bytes of the struct.
void PrintTo(const KeyCase& c, std::ostream* os) {
    *os << c.name;
}

class TerminalKeys : public ::testing::TestWithParam<KeyCase> {};

TEST_P(TerminalKeys, DecodeToDosBytes) {
    std::string error;
    auto keys = KeyDecoder::open(GetParam().term, error);
    // Everything below dereferences keys, so a failed open has to end the test here, with its
    // error text.
    ASSERT_TRUE(keys) << error;
    std::string got = keys->feed(GetParam().bytes);
    // A sequence that could still grow is completed by the Esc wait.
    if (keys->pending()) got += keys->flush();
    EXPECT_EQ(got, GetParam().dos);
    // This holds for swallowed input too: a leftover byte would run into the next key.
    EXPECT_FALSE(keys->pending());
}

// Sequences as the terminals send them in their default (cursor, not application) mode.
INSTANTIATE_TEST_SUITE_P(
    Terminals, TerminalKeys,
    ::testing::Values(
        // xterm, and VTE, which calls itself xterm-256color
        KeyCase{"xterm_F1", "xterm", "\x1bOP", ext(59)},
        KeyCase{"xterm_F4", "xterm", "\x1bOS", ext(62)},
        KeyCase{"xterm_F5", "xterm", "\x1b[15~", ext(63)},
        KeyCase{"xterm_F9", "xterm", "\x1b[20~", ext(67)},
        KeyCase{"xterm_F10", "xterm", "\x1b[21~", ext(68)},
        KeyCase{"xterm_Up", "xterm", "\x1b[A", ext(72)},
        KeyCase{"xterm_UpApplication", "xterm", "\x1bOA", ext(72)},
        KeyCase{"xterm_Down", "xterm", "\x1b[B", ext(80)},
        KeyCase{"xterm_Left", "xterm", "\x1b[D", ext(75)},
        KeyCase{"xterm_Right", "xterm", "\x1b[C", ext(77)},
        KeyCase{"xterm_PgUp", "xterm", "\x1b[5~", ext(73)},
        KeyCase{"xterm_PgDn", "xterm", "\x1b[6~", ext(81)},
        KeyCase{"xterm_Home", "xterm", "\x1b[H", ext(71)},
        KeyCase{"xterm_End", "xterm", "\x1b[F", ext(79)},
        KeyCase{"xterm_HomeVt220", "xterm", "\x1b[1~", ext(71)},
        KeyCase{"xterm_EndVt220", "xterm", "\x1b[4~", ext(79)},
        KeyCase{"vte_F2", "xterm-256color", "\x1bOQ", ext(60)},
        KeyCase{"vte_HomeApplication", "xterm-256color", "\x1bOH", ext(71)},
        KeyCase{"vte_EndApplication", "xterm-256color", "\x1bOF", ext(79)},
        KeyCase{"vte_Backspace", "xterm-256color", "\x7f", "\b"},
        // the Linux console
        KeyCase{"linux_F1", "linux", "\x1b[[A", ext(59)},
        KeyCase{"linux_F5", "linux", "\x1b[[E", ext(63)},
        KeyCase{"linux_F6", "linux", "\x1b[17~", ext(64)},
        KeyCase{"linux_F10", "linux", "\x1b[21~", ext(68)},
        KeyCase{"linux_Home", "linux", "\x1b[1~", ext(71)},
        KeyCase{"linux_End", "linux", "\x1b[4~", ext(79)},
        KeyCase{"linux_Up", "linux", "\x1b[A", ext(72)},
        KeyCase{"linux_Backspace", "linux", "\x7f", "\b"},
        // screen and tmux
        KeyCase{"screen_F1", "screen", "\x1bOP", ext(59)},
        KeyCase{"screen_F10", "screen", "\x1b[21~", ext(68)},
        KeyCase{"screen_Home", "screen", "\x1b[1~", ext(71)},
        KeyCase{"tmux_F3", "tmux-256color", "\x1bOR", ext(61)},
        KeyCase{"tmux_End", "tmux-256color", "\x1b[4~", ext(79)},
        KeyCase{"tmux_PgDn", "tmux-256color", "\x1b[6~", ext(81)},
        // rxvt's own function keys
        KeyCase{"rxvt_F1", "rxvt-unicode", "\x1b[11~", ext(59)},
        // keys every terminal sends alike
        KeyCase{"Enter", "xterm", "\r", "\r"}, KeyCase{"BackspaceCtrlH", "xterm", "\x08", "\b"},
        KeyCase{"EscAlone", "xterm", "\x1b", "\x1b"}, KeyCase{"Digits", "xterm", "12.5", "12.5"},
        KeyCase{"Letters", "linux", "Kk Ee", "Kk Ee"},
        KeyCase{"FinnishLetters", "xterm", "äöåÄÖÅ", "\x84\x94\x86\x8E\x99\x8F"},
        KeyCase{"FinnishLettersConsole", "linux", "ä", "\x84"},
        KeyCase{"NoCp437Code", "xterm", "€x", "x"},
        KeyCase{"KeysInOneRead", "xterm", "1\r\x1bOP", "1\r" + ext(59)},
        // shifted function keys are not the PC's F1-F10
        KeyCase{"ShiftF1", "xterm", "\x1b[1;2P", ""}, KeyCase{"F11", "xterm", "\x1b[23~", ""},
        KeyCase{"Mouse", "xterm", "\x1b[M !!", ""},
        KeyCase{"Paste", "xterm", "\x1b[200~K12\r\x1b[201~5", "5"},
        // the terminal's answers to the start-up queries, arriving late
        KeyCase{"LateGraphicsAnswer", "xterm", "\x1b_Gi=31;OK\x1b\\k", "k"},
        KeyCase{"LateAttributes", "xterm", "\x1b[?62;4;22ck", "k"},
        KeyCase{"AltUnderscoreThenEnter", "xterm", "\x1b_12\r", "\r"}),
    [](const ::testing::TestParamInfo<KeyCase>& c) { return c.param.name; });

TEST(KeyDecoder, EscWaitsForTheRestOfASequence) {
    std::string error;
    auto keys = KeyDecoder::open("xterm", error);
    ASSERT_TRUE(keys) << error;
    EXPECT_EQ(keys->feed("\x1b"), "");
    EXPECT_TRUE(keys->pending());
    // While bytes are held the wait must be positive, or the rest of a sequence would have no time
    // to arrive.
    EXPECT_GT(keys->waitMs(), 0);
    // The rest arrives within the wait: one key, not Esc and letters.
    EXPECT_EQ(keys->feed("OP"), ext(59));
    EXPECT_FALSE(keys->pending());
}

// The cuts fall right after the opening Esc, inside the body, and between the Esc and the
// backslash that end the answer. The 1 that shares the last read with the backslash must still
// come out as a key.
TEST(KeyDecoder, AnswerSplitAcrossReadsIsDropped) {
    std::string error;
    auto keys = KeyDecoder::open("xterm-256color", error);
    ASSERT_TRUE(keys) << error;
    EXPECT_EQ(keys->feed("\x1b"), "");
    EXPECT_EQ(keys->feed("_Gi=31;"), "");
    EXPECT_EQ(keys->feed("OK\x1b"), "");
    EXPECT_EQ(keys->feed("\\1"), "1");
    EXPECT_FALSE(keys->pending());
}

TEST(KeyDecoder, SequenceSplitAcrossReads) {
    std::string error;
    auto keys = KeyDecoder::open("linux", error);
    ASSERT_TRUE(keys) << error;
    // Esc [ 2 could still become 20~, 21~ or 23~, so no key can be settled yet.
    EXPECT_EQ(keys->feed("\x1b[2"), "");
    EXPECT_EQ(keys->feed("1~"), ext(68));
    EXPECT_EQ(keys->feed("\xc3"), "");  // half of ä
    // C3 A4 is the UTF-8 form of ä, which is the single byte 84 in code page 437.
    EXPECT_EQ(keys->feed("\xa4"), "\x84");
}

}  // namespace
