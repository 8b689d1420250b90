#pragma once
// The one failure of the companion tool: input it cannot use, named by file and
// line. Every command throws it before anything is written; main reports it.

#include <stdexcept>
#include <string>

namespace tool {

class InputError : public std::runtime_error {
  public:
    // line 0 when the fault belongs to the whole file.
    InputError(const std::string& file, long line, const std::string& what)
        : std::runtime_error(placeText(file, line) + ": " + what),
          place(placeText(file, line)),
          detail(what) {}

    std::string place;   // "file:line" or "file"
    std::string detail;  // what is wrong

  private:
    static std::string placeText(const std::string& file, long line) {
        return line > 0 ? file + ":" + std::to_string(line) : file;
    }
};

}  // namespace tool
