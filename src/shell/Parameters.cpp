/*
 * Cuts up to three start-up words to short codes, reads the third as a pair number too, and tests
 * for the quick start.
 */
#include "shell/Parameters.hpp"

#include "base/Numbers.hpp"

namespace shell {

Parameters takeParameters(const std::vector<std::string>& words) {
    Parameters p;
    auto word = [&](std::size_t i) {
        return i < words.size() ? words[i].substr(0, 2) : std::string{};
    };
    p.param1 = word(0);
    p.param2 = word(1);
    p.param3 = word(2);
    long n = 0;
    // The number comes from the two characters kept: "123" gives 12, not 123.
    p.pairNumber =
        base::parseInt(p.param3, n) && n >= -32768 && n <= 32767 ? static_cast<int>(n) : 0;
    if (p.param2 == "r" || p.param2 == "R") p.param2 = "r";
    if (p.param2 == "x" || p.param2 == "X") p.param2 = "x";
    p.param2Saved = p.param2;
    return p;
}

bool isQuickStart(const std::string& param1) {
    return param1 == "k" || param1 == "s" || param1 == "e";
}

}  // namespace shell
