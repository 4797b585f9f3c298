# Per-layer include roots.
#
# Each library exposes only its own headers, under their usual spelling
# ("engine/engine.h", "board/game_manager.h"). At configure time the headers of a
# library's folders (only the files directly in each folder, never its subfolders) are
# linked into <build>/layers/<library>/, and that folder, not src/, is the library's
# public include root. A target sees the roots of the libraries it links and nothing
# else, so including a header of a layer it does not link fails to compile.
#
#   td_expose_headers(<library> <folder under src/>...)
#
# A new header in an exposed folder is picked up by the next build (the glob reruns
# the configure step). A new folder must be named in its library's call.
function(td_expose_headers target)
  set(root ${CMAKE_BINARY_DIR}/layers/${target})
  file(REMOVE_RECURSE ${root})
  foreach(folder ${ARGN})
    if(NOT IS_DIRECTORY ${PROJECT_SOURCE_DIR}/src/${folder})
      message(FATAL_ERROR "td_expose_headers(${target}): no folder src/${folder}")
    endif()
    file(GLOB headers CONFIGURE_DEPENDS LIST_DIRECTORIES false
      ${PROJECT_SOURCE_DIR}/src/${folder}/*.h
      ${PROJECT_SOURCE_DIR}/src/${folder}/*.inc)
    file(MAKE_DIRECTORY ${root}/${folder})
    foreach(header ${headers})
      get_filename_component(name ${header} NAME)
      file(CREATE_LINK ${header} ${root}/${folder}/${name} SYMBOLIC)
    endforeach()
  endforeach()
  target_include_directories(${target} PUBLIC ${root})
endfunction()

# Build-time proof of the layering: each probe is a one-line source that includes a
# header from a layer above the library it links. A probe is not part of the build; its
# test builds it and passes only when the compiler reports that header missing.
#
#   td_layer_probe(<name> <library> <header>)
function(td_layer_probe name library header)
  set(src ${CMAKE_BINARY_DIR}/layer_probes/${name}.cpp)
  file(CONFIGURE OUTPUT ${src} CONTENT "#include \"${header}\"\n")
  add_library(td_probe_${name} OBJECT EXCLUDE_FROM_ALL ${src})
  target_link_libraries(td_probe_${name} PRIVATE ${library})
  add_test(NAME layers.${name}
    COMMAND ${CMAKE_COMMAND} --build ${CMAKE_BINARY_DIR} --target td_probe_${name})
  string(REPLACE "." "\\." pattern "${header}")
  set_tests_properties(layers.${name} PROPERTIES
    PASS_REGULAR_EXPRESSION "${pattern}.*(No such file|not found)"
    RESOURCE_LOCK td_build_tree)
endfunction()
