# Debian packages of the build and of the tests, shared by scripts/play and scripts/test.
# shellcheck shell=bash
BUILD_PACKAGES=(
    build-essential cmake pkg-config
    libsdl2-dev libsdl2-mixer-dev libsdl2-ttf-dev libsdl2-image-dev libstb-dev
)
# GoogleTest; sox measures the sounds; Xvfb gives window tests a screen on machines
# without one; strace lets the safety tests see every path the game touches.
TEST_PACKAGES=(
    libgtest-dev libgmock-dev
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
