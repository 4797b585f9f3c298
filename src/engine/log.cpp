/*
 * Writes each line to stderr, to the sink or to both, under one mutex that also guards the
 * settings and the lines WriteOnce remembers. The mutex is not recursive, so a sink must not call
 * back into the same log. Printable uses none of this state.
 */
#include "engine/log.h"

#include <cstdio>

namespace engine {

void Log::Write(std::string_view line) {
    std::lock_guard<std::mutex> lock(mutex_);
    if (echo_) {
        // One fwrite per line keeps lines whole even if something else prints to stderr.
        std::string out(line);
        out.push_back('\n');
        std::fwrite(out.data(), 1, out.size(), stderr);
        std::fflush(stderr);
    }
    if (sink_) sink_(line);
}

bool Log::WriteOnce(std::string_view line) {
    {
        // Released before Write, which locks the same mutex again.
        std::lock_guard<std::mutex> lock(mutex_);
        if (!once_.emplace(line).second) return false;
    }
    Write(line);
    return true;
}

void Log::SetEcho(bool echo) {
    std::lock_guard<std::mutex> lock(mutex_);
    echo_ = echo;
}

void Log::SetSink(Sink sink) {
    std::lock_guard<std::mutex> lock(mutex_);
    sink_ = std::move(sink);
}

std::string Printable(std::string_view text, size_t maxBytes) {
    static constexpr char kHex[] = "0123456789abcdef";
    std::string out;
    out.reserve(text.size() < maxBytes ? text.size() : maxBytes);
    size_t n = 0;
    for (char c : text) {
        // Counts input bytes, not output: with maxBytes 3, "abcd" gives "abc..." while "abc" stays
        // whole.
        if (n++ == maxBytes) {
            out += "...";
            break;
        }
        auto u = static_cast<unsigned char>(c);
        // A backslash is doubled so it cannot be read as the start of an escape; a newline becomes
        // \x0a.
        if (u < 0x20 || u >= 0x7f || c == '\\') {
            if (c == '\\') {
                out += "\\\\";
            } else {
                out += "\\x";
                out.push_back(kHex[u >> 4]);
                out.push_back(kHex[u & 15]);
            }
        } else {
            out.push_back(c);
        }
    }
    return out;
}

}  // namespace engine
