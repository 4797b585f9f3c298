#pragma once
// Web addresses the game may hand to the system: only http and https, so that a bad
// setting can never launch a script, a local file or another app's scheme.
#include <string_view>

namespace engine {

class Log;
class UrlService;

// True for "http://" or "https://" (scheme in any case) followed by a non-empty host, an
// optional numeric port and no user part, with only the characters of RFC 3986 anywhere
// (others percent-encoded).
bool IsAllowedUrl(std::string_view url);

// Hands an allowed address to `service`; refuses any other with a diagnostic line.
bool OpenUrl(UrlService& service, Log& log, std::string_view url);

}  // namespace engine
