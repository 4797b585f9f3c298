/*
 * Gates every address before it reaches the service: the check narrows a view of the text step by
 * step down to the host, and an empty host means refusal.
 */
#include "engine/url.h"

#include <string>

#include "engine/log.h"
#include "engine/services.h"

namespace engine {

namespace {

// `prefix` must already be lower case, since only `text` is folded.
bool StartsWithNoCase(std::string_view text, std::string_view prefix) {
    if (text.size() < prefix.size()) return false;
    for (size_t i = 0; i < prefix.size(); ++i) {
        char c = text[i];
        if (c >= 'A' && c <= 'Z') c = static_cast<char>(c - 'A' + 'a');
        if (c != prefix[i]) return false;
    }
    return true;
}

}  // namespace

bool IsAllowedUrl(std::string_view url) {
    for (char c : url) {
        // Without the cast, UTF-8 bytes would be negative where char is signed, and so be refused
        // as control characters.
        auto u = static_cast<unsigned char>(c);
        if (u <= 0x20 || u == 0x7f) return false;
    }
    std::string_view rest;
    if (StartsWithNoCase(url, "https://")) {
        rest = url.substr(8);
    } else if (StartsWithNoCase(url, "http://")) {
        rest = url.substr(7);
    } else {
        return false;
    }
    std::string_view authority = rest.substr(0, rest.find_first_of("/?#"));
    if (size_t at = authority.rfind('@'); at != std::string_view::npos) {
        authority.remove_prefix(at + 1);
    }
    std::string_view host;
    // Bracketed IPv6 hosts contain colons themselves: "[::1]:80" gives "::1".
    if (!authority.empty() && authority.front() == '[') {
        size_t close = authority.find(']');
        if (close == std::string_view::npos) return false;
        host = authority.substr(1, close - 1);
    } else {
        host = authority.substr(0, authority.find(':'));
    }
    return !host.empty();
}

bool OpenUrl(UrlService& service, Log& log, std::string_view url) {
    if (!IsAllowedUrl(url)) {
        log.Write("url: refused \"" + Printable(url) + "\" (only http and https addresses open)");
        return false;
    }
    service.Open(std::string(url));
    return true;
}

}  // namespace engine
