/*
 * Terminal bytes pass two stages: push strips application strings and hands the rest to
 * libtermkey, then drain takes finished keys out and translate appends their DOS bytes. The
 * filter, waiting and inPaste fields keep their state between calls, so a sequence, string or
 * paste may be split over several reads. When pending stays true after feed and waitMs passes
 * without more input, flush settles what is held.
 */
#include "frontends/terminal/KeyDecoder.hpp"

#include <termkey.h>

#include <array>
#include <utility>

#include "base/Cp437.hpp"
#include "pc/Keyboard.hpp"

namespace frontends::terminal {

namespace {

constexpr std::array<std::uint8_t, 10> functionScans = {
    pc::scan::F1, pc::scan::F2, pc::scan::F3, pc::scan::F4, pc::scan::F5,
    pc::scan::F6, pc::scan::F7, pc::scan::F8, pc::scan::F9, pc::scan::F10};

// The zero byte is part of the result, so readers must go by the string's length and not take it
// as a terminator.
void extended(std::string& out, std::uint8_t scanCode) {
    out += '\0';
    out += static_cast<char>(scanCode);
}

// Keys with no DOS counterpart here add nothing. Modifiers are not looked at for the named keys,
// so Shift with Up still gives plain Up.
void translate(const TermKeyKey& k, std::string& out) {
    switch (k.type) {
        case TERMKEY_TYPE_FUNCTION:
            if (k.code.number >= 1 && k.code.number <= 10 && k.modifiers == 0)
                extended(out, functionScans[static_cast<std::size_t>(k.code.number - 1)]);
            return;
        case TERMKEY_TYPE_KEYSYM:
            switch (k.code.sym) {
                case TERMKEY_SYM_UP:
                    extended(out, pc::scan::Up);
                    return;
                case TERMKEY_SYM_DOWN:
                    extended(out, pc::scan::Down);
                    return;
                case TERMKEY_SYM_LEFT:
                    extended(out, pc::scan::Left);
                    return;
                case TERMKEY_SYM_RIGHT:
                    extended(out, pc::scan::Right);
                    return;
                case TERMKEY_SYM_PAGEUP:
                    extended(out, pc::scan::PgUp);
                    return;
                case TERMKEY_SYM_PAGEDOWN:
                    extended(out, pc::scan::PgDn);
                    return;
                // xterm's VT220 keypad calls the two keys Find and Select.
                case TERMKEY_SYM_HOME:
                case TERMKEY_SYM_FIND:
                    extended(out, pc::scan::Home);
                    return;
                case TERMKEY_SYM_END:
                case TERMKEY_SYM_SELECT:
                    extended(out, pc::scan::End);
                    return;
                case TERMKEY_SYM_ESCAPE:
                    out += static_cast<char>(pc::key::Esc);
                    return;
                case TERMKEY_SYM_ENTER:
                case TERMKEY_SYM_KPENTER:
                    out += static_cast<char>(pc::key::Enter);
                    return;
                case TERMKEY_SYM_BACKSPACE:
                case TERMKEY_SYM_DEL:
                    out += static_cast<char>(pc::key::Backspace);
                    return;
                case TERMKEY_SYM_TAB:
                    out += '\t';
                    return;
                case TERMKEY_SYM_SPACE:
                    out += ' ';
                    return;
                default:
                    return;
            }
        case TERMKEY_TYPE_UNICODE: {
            // libtermkey reports a control byte as its letter with Ctrl, so 0x08 arrives as h; any
            // other Ctrl character reaching this case is swallowed.
            if (k.modifiers == TERMKEY_KEYMOD_CTRL) {
                // Terminals that send ^H for Backspace.
                if (k.code.codepoint == 'h') out += static_cast<char>(pc::key::Backspace);
                return;
            }
            if (k.modifiers != 0 && k.modifiers != TERMKEY_KEYMOD_SHIFT) return;
            const auto c = static_cast<char32_t>(k.code.codepoint);
            if (c < 32 || c == 127) return;
            // A '?' from the conversion counts as no match unless the code point was itself a
            // question mark, which the next test tells apart.
            const std::uint8_t b = base::unicodeToCp437(c);
            if (b == '?' && c != U'?') return;  // nothing in CP437
            out += static_cast<char>(b);
            return;
        }
        default:  // mouse, positions, modes, unknown sequences
            return;
    }
}

// The bracketed paste markers: CSI 200 ~ and CSI 201 ~.
int pasteMarker(TermKey* tk, const TermKeyKey& k) {
    // Gives 1 for the start marker, 2 for the end and 0 for anything else. It has to run before
    // the next key is fetched, because libtermkey keeps the sequence's bytes only until then.
    if (k.type != TERMKEY_TYPE_UNKNOWN_CSI) return 0;
    long args[4] = {};
    std::size_t nargs = 4;
    unsigned long cmd = 0;
    if (termkey_interpret_csi(tk, &k, args, &nargs, &cmd) != TERMKEY_RES_KEY) return 0;
    if (cmd != '~' || nargs < 1) return 0;
    return args[0] == 200 ? 1 : args[0] == 201 ? 2 : 0;
}

}  // namespace

// An abstract libtermkey instance has no file descriptor: its input comes from push, and the
// terminal's own settings are left alone.
std::unique_ptr<KeyDecoder> KeyDecoder::open(const std::string& termName, std::string& error) {
    // UTF-8 always: the front-end writes UTF-8, and the operator's ä ö å come so.
    TermKey* tk = termkey_new_abstract(termName.empty() ? "xterm" : termName.c_str(),
                                       TERMKEY_FLAG_UTF8 | TERMKEY_FLAG_NOTERMIOS);
    if (!tk) {
        error = "the key decoder cannot start for TERM=" + termName;
        return nullptr;
    }
    // With DELBS the 0x7f byte that many terminals send for Backspace is reported as Backspace;
    // the flags already set are kept.
    termkey_set_canonflags(tk, termkey_get_canonflags(tk) | TERMKEY_CANON_DELBS);
    return std::unique_ptr<KeyDecoder>(new KeyDecoder(tk));
}

KeyDecoder::~KeyDecoder() {
    termkey_destroy(tk);
}

int KeyDecoder::waitMs() const {
    return termkey_get_waittime(tk);
}

// Collects keys until libtermkey has no finished one left. With force, an incomplete sequence is
// interpreted as it stands instead of being held.
std::string KeyDecoder::drain(bool force) {
    std::string out;
    TermKeyKey k{};
    for (;;) {
        TermKeyResult r = force ? termkey_getkey_force(tk, &k) : termkey_getkey(tk, &k);
        if (r == TERMKEY_RES_AGAIN) {
            waiting = true;
            return out;
        }
        if (r != TERMKEY_RES_KEY) break;
        switch (pasteMarker(tk, k)) {
            case 1:
                inPaste = true;
                continue;
            case 2:
                inPaste = false;
                continue;
            default:
                break;
        }
        // Pasted keys are still fetched, so they leave libtermkey's buffer, but they are not
        // translated.
        if (!inPaste) translate(k, out);
    }
    waiting = false;
    return out;
}

// For example, a ESC _ G ; O K ESC backslash b leaves ab: the string is swallowed from its ESC to
// the backslash, and the bytes around it keep their order.
void KeyDecoder::push(std::string_view bytes) {
    std::string plain;
    for (char c : bytes) {
        switch (filter) {
            case Filter::Plain:
                if (c == '\x1b')
                    filter = Filter::Esc;
                else
                    plain += c;
                continue;
            case Filter::Esc:
                if (c == '_') {
                    filter = Filter::Apc;
                    continue;
                }
                // No string begins after all, so the withheld ESC goes out ahead of this byte. A
                // second ESC is withheld in its turn.
                plain += '\x1b';
                filter = Filter::Plain;
                if (c == '\x1b')
                    filter = Filter::Esc;
                else
                    plain += c;
                continue;
            case Filter::Apc:
                if (c == '\x1b') {
                    filter = Filter::ApcEsc;
                } else if (c == '\a') {
                    filter = Filter::Plain;
                } else if (c < 0x20 || c > 0x7e) {
                    // Not an answer after all (Alt and _ typed): the byte is a key.
                    filter = Filter::Plain;
                    // UTF-8 bytes above 0x7f end up here whether char is signed (negative, so
                    // below 0x20) or unsigned (above 0x7e).
                    plain += c;
                }
                continue;
            case Filter::ApcEsc:
                filter = Filter::Plain;
                if (c != '\\') {
                    plain += '\x1b';
                    plain += c;
                }
                continue;
        }
    }
    // When a lone ESC was read nothing is pushed, and pending stays true through the filter.
    if (!plain.empty()) termkey_push_bytes(tk, plain.data(), plain.size());
}

std::string KeyDecoder::feed(std::string_view bytes) {
    push(bytes);
    return drain(false);
}

std::string KeyDecoder::flush() {
    // A lone Esc held back to see whether a string follows is Esc.
    if (filter == Filter::Esc) termkey_push_bytes(tk, "\x1b", 1);
    // A string still open is abandoned here, so the next bytes count as keys again.
    filter = Filter::Plain;
    return drain(true);
}

}  // namespace frontends::terminal
