#pragma once
#include <string>
#include <vector>

namespace engine {

// Decodes UTF-8 into code points; every malformed byte (a stray continuation, a cut or
// overlong sequence, a surrogate, a value past U+10FFFF) becomes U+FFFD, and decoding
// resumes at the next byte.
std::vector<char32_t> DecodeUtf8(const std::string& text);

}  // namespace engine
