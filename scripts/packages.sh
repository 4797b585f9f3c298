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
# The browser build (scripts/web-build): emscripten, and dpkg-dev to unpack Debian's SDL
# sources, sox and fonttools to pack the sounds and fonts smaller. The browser tests
# (web/, npm test) run in Debian's Chromium.
WEB_PACKAGES=(emscripten dpkg-dev nodejs sox fonttools)
WEB_TEST_PACKAGES=(chromium)
