#pragma once
// Terminal input to DOS key bytes through libtermkey and the terminal's terminfo
// entry: function keys, arrows, page keys, Esc, Enter, Backspace and UTF-8 text.
// Esc alone is told from the start of a sequence by a short wait. Mouse reports
// and bracketed paste are dropped. TerminalFrontEnd feeds it what it reads.

#include <memory>
#include <string>
#include <string_view>

struct TermKey;

namespace frontends::terminal {

class KeyDecoder {
  public:
    // For the terminal type (as in $TERM); empty with the reason in error when
    // libtermkey cannot start.
    static std::unique_ptr<KeyDecoder> open(const std::string& termName, std::string& error);
    ~KeyDecoder();
    KeyDecoder(const KeyDecoder&) = delete;
    KeyDecoder& operator=(const KeyDecoder&) = delete;

    // Bytes read from the terminal; returns the DOS key bytes of the keys they
    // complete (extended keys as 0 and the scan code).
    std::string feed(std::string_view bytes);
    // True while bytes wait that may be the start of a longer sequence.
    bool pending() const { return waiting || filter != Filter::Plain; }
    // How long a lone Esc may wait for the rest of a sequence.
    int waitMs() const;
    // The wait has passed: what is held is taken as it stands (a lone Esc is Esc).
    std::string flush();

  private:
    explicit KeyDecoder(TermKey* termKey) : tk(termKey) {}
    std::string drain(bool force);
    // Takes out application strings (ESC _ ... ESC \\): the terminal's late answer
    // to the graphics query at start would otherwise arrive as typed letters.
    void push(std::string_view bytes);

    enum class Filter { Plain, Esc, Apc, ApcEsc };
    TermKey* tk;
    Filter filter = Filter::Plain;
    bool waiting = false;
    bool inPaste = false;
};

}  // namespace frontends::terminal
