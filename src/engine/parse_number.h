#pragma once
// A decimal number that must be the whole text, as std::from_chars reads it (no leading
// blanks or '+', no hex), for the places that read doubles. std::from_chars for double
// is missing from the C++ library of the browser build.
#include <cstdlib>
#include <string>
#include <string_view>

namespace engine {

inline bool ParseWholeDouble(std::string_view text, double& out) {
    if (text.empty() || text.front() == '+') return false;
    for (char c : text) {
        const bool ok =
            (c >= '0' && c <= '9') || c == '.' || c == '-' || c == '+' || c == 'e' || c == 'E';
        if (!ok) return false;
    }
    const std::string copy(text);
    char* stop = nullptr;
    const double v = std::strtod(copy.c_str(), &stop);
    if (stop != copy.c_str() + copy.size()) return false;
    out = v;
    return true;
}

}  // namespace engine
