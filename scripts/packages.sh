# Debian packages of the build and of the tests, shared by scripts/play and scripts/test.
# shellcheck shell=bash
# SDL2 for the window backend and its mixer; libmpg123 decodes the mp3 effects (opened
# only for that); stb for text (stb_truetype) and PNG files.
BUILD_PACKAGES=(
    build-essential cmake pkg-config
    libsdl2-dev libmpg123-dev libstb-dev
)
# GoogleTest, only for the tests (the game builds without it; no test uses gmock); sox
# measures the sounds; Xvfb gives window tests a screen on machines without one; strace
# lets the safety tests see every path the game touches; the app's tests read JSON with
# nlohmann's library.
TEST_PACKAGES=(
    libgtest-dev nlohmann-json3-dev
    sox libsox-fmt-mp3
    xvfb xauth
    strace
)
# The fuzz targets (scripts/harness fuzz): clang with its libFuzzer and sanitizer
# runtimes. Only the fuzz build needs them; the main build stays on gcc.
FUZZ_PACKAGES=(
    clang libclang-rt-14-dev
)
# Only for rewriting assets/sounds (tools/sounds): lame encodes the three mp3 effects.
SOUND_TOOL_PACKAGES=(
    lame
)
# bench/run only (not CI): callgrind's instruction counts, a screen for the window runs,
# Google Benchmark for the bench/ programs, and what the build itself needs.
BENCH_PACKAGES=(
    valgrind python3
    xvfb xauth
    libbenchmark-dev
)
# The browser build (scripts/web-build): emscripten with cmake and make, stb's headers,
# dpkg-dev to unpack Debian's SDL sources, sox and fonttools to pack the sounds and fonts
# smaller. The browser tests (web/, npm test) run in Debian's Chromium, which npm test
# installs where missing; npm comes with some builds of node and not with Debian's
# (scripts/web-build installs it where the command is missing).
WEB_PACKAGES=(emscripten cmake make libstb-dev dpkg-dev nodejs sox fonttools)
WEB_TEST_PACKAGES=(chromium)
