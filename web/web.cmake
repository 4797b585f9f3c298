# The browser build, included by the top-level CMakeLists.txt under emcmake. SDL2 and
# SDL2_mixer come from the prefix that scripts/web-deps builds from Debian's sources.
if(NOT TESSADOT_WEB_DEPS)
  message(FATAL_ERROR "Set TESSADOT_WEB_DEPS to the folder scripts/web-deps filled (scripts/web-build does)")
endif()
set(TD_WEB_PREFIX ${TESSADOT_WEB_DEPS}/prefix)

# The SDL headers of the prefix, never the sysroot's (it carries SDL 1.2's) nor /usr/include.
# The libraries go in by full path: a bare -lSDL2 would be taken for an emscripten port.
add_library(td_web_sdl INTERFACE)
target_include_directories(td_web_sdl BEFORE INTERFACE ${TD_WEB_PREFIX}/include/SDL2)
target_link_libraries(td_web_sdl INTERFACE ${TD_WEB_PREFIX}/lib/libSDL2_mixer.a
  ${TD_WEB_PREFIX}/lib/libSDL2.a)
set(TESSADOT_SDL_LIBS td_web_sdl)

# stb's two headers, copied so that /usr/include stays off the include path.
file(MAKE_DIRECTORY ${CMAKE_BINARY_DIR}/stb)
file(COPY /usr/include/stb/stb_truetype.h /usr/include/stb/stb_image_write.h
  DESTINATION ${CMAKE_BINARY_DIR}/stb)
set(TESSADOT_STB_DIR ${CMAKE_BINARY_DIR}/stb)

# Packaged assets are preloaded into the in-memory file system at /assets. scripts/web-build
# passes a copy with the sounds packed smaller for the download.
set(TESSADOT_ASSET_DIR "/assets")
if(NOT TESSADOT_WEB_ASSETS)
  set(TESSADOT_WEB_ASSETS ${CMAKE_SOURCE_DIR}/assets)
endif()

# Link-time optimisation of the game's own code, optimised for size over speed: a
# smaller download.
add_compile_options(-flto -Oz)
add_link_options(-flto -Oz)

add_subdirectory(src)

add_executable(tessadot src/app/web_main.cpp)
target_link_libraries(tessadot PRIVATE td_app)
set_target_properties(tessadot PROPERTIES RUNTIME_OUTPUT_DIRECTORY ${CMAKE_BINARY_DIR}
  SUFFIX ".js")
# A '$' inside a flag does not survive make's quoting; a response file keeps it whole.
file(WRITE ${CMAKE_BINARY_DIR}/web-link-flags.txt
  "-sDEFAULT_LIBRARY_FUNCS_TO_INCLUDE=[\"$autoResumeAudioContext\",\"$dynCall\"]\n")
target_link_options(tessadot PRIVATE
  "@${CMAKE_BINARY_DIR}/web-link-flags.txt"
  -sALLOW_MEMORY_GROWTH=1
  # The renderer uses WebGL 1 as it is: enabling every extension the browser offers cost
  # some 25 ms of the first frame.
  -sGL_SUPPORT_AUTOMATIC_ENABLE_EXTENSIONS=0
  -sENVIRONMENT=web
  -sEXPORTED_RUNTIME_METHODS=[FS,UTF8ToString,stringToUTF8,lengthBytesUTF8]
  -sEXPORTED_FUNCTIONS=[_main,_malloc,_free]
  -lidbfs.js
  "SHELL:--pre-js ${CMAKE_SOURCE_DIR}/web/pre.js"
  "SHELL:--preload-file ${TESSADOT_WEB_ASSETS}/fonts@/assets/fonts"
  "SHELL:--preload-file ${TESSADOT_WEB_ASSETS}/sounds@/assets/sounds")
file(GLOB_RECURSE TD_WEB_ASSET_FILES CONFIGURE_DEPENDS ${TESSADOT_WEB_ASSETS}/fonts/* ${TESSADOT_WEB_ASSETS}/sounds/*)
set_property(TARGET tessadot APPEND PROPERTY LINK_DEPENDS ${CMAKE_SOURCE_DIR}/web/pre.js ${TD_WEB_ASSET_FILES})
