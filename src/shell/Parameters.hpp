#pragma once
// The program's three command-line parameters as the start-up takes them: each cut
// to two characters, [2] folded to "r" or "x", [3] also read as a pair number.

#include <string>
#include <vector>

namespace shell {

struct Parameters {
    std::string param1;
    std::string param2;
    std::string param2Saved;
    std::string param3;
    int pairNumber = 0;  // 0 when param3 is not a number
};

// From the words after the program name (at most three are used).
Parameters takeParameters(const std::vector<std::string>& words);

// "k", "s" or "e": quick start without information screen, banner and test question.
bool isQuickStart(const std::string& param1);

}  // namespace shell
