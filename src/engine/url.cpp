/*
 * Decides whether an address may be opened and, if so, passes it on unchanged. The check can
 * refuse at each stage: first the characters of the whole text, then the scheme, then the
 * authority, which is split into host and port. OpenUrl runs that check before it touches the
 * service, and a refusal leaves a log line and returns false.
 */
#include "engine/url.h"

#include <string>

#include "engine/log.h"
#include "engine/services.h"

namespace engine {

namespace {

// Folds only `text` to lower case, so `prefix` must already be lower case or it can never match.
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
    // Only the characters a URI may hold (RFC 3986), and "%" only before two hex digits:
    // anything else could be read differently by whatever opens the address.
    auto hex = [](char c) {
        return (c >= '0' && c <= '9') || (c >= 'a' && c <= 'f') || (c >= 'A' && c <= 'F');
    };
    for (size_t i = 0; i < url.size(); ++i) {
        const char c = url[i];
        const bool alnum =
            (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z') || (c >= '0' && c <= '9');
        if (alnum || std::string_view("-._~:/?#[]@!$&'()*+,;=").find(c) != std::string_view::npos)
            continue;
        // Both digits must lie inside the text: "%4" at the very end fails the bound and is
        // refused. The digits themselves then pass as ordinary characters on the next two turns.
        if (c == '%' && i + 2 < url.size() && hex(url[i + 1]) && hex(url[i + 2])) continue;
        return false;
    }
    std::string_view rest;
    if (StartsWithNoCase(url, "https://")) {
        rest = url.substr(8);
    } else if (StartsWithNoCase(url, "http://")) {
        rest = url.substr(7);
    } else {
        return false;
    }
    const size_t authorityEnd = rest.find_first_of("/?#");
    std::string_view authority = rest.substr(0, authorityEnd);
    // A user part ("https://good@evil/") makes the address look like another site's.
    if (authority.find('@') != std::string_view::npos) return false;
    // Brackets belong only around an address literal of the host.
    if (authorityEnd != std::string_view::npos &&
        rest.substr(authorityEnd).find_first_of("[]") != std::string_view::npos)
        return false;
    std::string_view host, port;
    // A bracketed host holds colons of its own, so its end is the closing bracket and not the
    // first colon; "[::1]:80" gives "::1" and "80".
    if (!authority.empty() && authority.front() == '[') {
        size_t close = authority.find(']');
        if (close == std::string_view::npos) return false;
        host = authority.substr(1, close - 1);
        for (char c : host)
            if (!hex(c) && c != ':' && c != '.') return false;
        std::string_view after = authority.substr(close + 1);
        if (!after.empty() && after.front() != ':') return false;
        port = after.empty() ? after : after.substr(1);
    } else {
        const size_t colon = authority.find(':');
        host = authority.substr(0, colon);
        if (host.find_first_of("[]") != std::string_view::npos) return false;
        port = colon == std::string_view::npos ? std::string_view() : authority.substr(colon + 1);
    }
    // A second colon, as in "a:1:2", ends up in the port and is refused here; an empty port
    // passes.
    for (char c : port)
        if (c < '0' || c > '9') return false;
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
