# Debian packages of the build and of the tests, shared by scripts/play and scripts/test.
# shellcheck shell=bash
BUILD_PACKAGES=(
    build-essential cmake pkg-config
    libsdl2-dev libsdl2-mixer-dev libsdl2-ttf-dev libsdl2-image-dev libstb-dev
)
# GoogleTest; sox measures the sounds; Xvfb gives window tests a screen on machines
# without one.
TEST_PACKAGES=(
    libgtest-dev libgmock-dev
    sox libsox-fmt-mp3
    xvfb xauth
)
# Only for rewriting assets/sounds (tools/sounds): lame encodes the three mp3 effects.
SOUND_TOOL_PACKAGES=(
    lame
)
# bench/run only (not CI): callgrind's instruction counts, a screen for the window runs.
BENCH_PACKAGES=(
    valgrind python3
    xvfb xauth
)
