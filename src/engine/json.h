#pragma once
// Text written into the JSON the game produces (the script driver's dump, the local
// analytics file), in one place so that every output parses.
#include <string>
#include <string_view>

namespace engine {

// `text` as a JSON string literal: quotes, backslashes and control characters escaped,
// UTF-8 kept as it is, and any byte that is not part of valid UTF-8 replaced by U+FFFD so
// that the output always parses.
std::string JsonString(std::string_view text);

}  // namespace engine
