# Per-layer include roots, from the one table of folders (src/layers.txt).
#
# Each library exposes only its own headers, under their usual spelling
# ("engine/engine.h", "board/game_manager.h"). At configure time each top folder of a
# library (src/engine, src/platform, src/board, ...) is linked into
# <build>/layers/<library>/, and that folder, not src/, is the library's public include
# root. A target sees the roots of the libraries it links and nothing else, so including
# a header of a layer it does not link fails to compile. A spelling that climbs out of a
# folder ("engine/../board/x.h") is refused by scripts/check-layers.
#
#   td_layer_sources(<library> <out-var>)   the library's .cpp files, from its folders
#   td_expose_headers(<library>)            its include root
#   td_inner_layers(<library>)              its earlier layers, each compiled on its own

set(TD_LAYER_TABLE ${PROJECT_SOURCE_DIR}/src/layers.txt)
set_property(DIRECTORY APPEND PROPERTY CMAKE_CONFIGURE_DEPENDS ${TD_LAYER_TABLE})

# Reads the table once: per library its folders and layers (in table order), per layer
# its folders and what it uses, and the browser-only folders.
function(td_read_layers)
  get_property(done GLOBAL PROPERTY TD_LAYERS_READ)
  if(done)
    return()
  endif()
  file(STRINGS ${TD_LAYER_TABLE} lines REGEX "^[a-z]")
  set(listed "")
  foreach(line ${lines})
    string(REGEX REPLACE "[ \t]+" ";" fields "${line}")
    list(GET fields 0 folder)
    if(folder STREQUAL "uses")
      list(GET fields 1 layer)
      set(uses ${fields})
      list(REMOVE_AT uses 0 1)
      set_property(GLOBAL PROPERTY TD_USES_${layer} ${uses})
      continue()
    endif()
    list(GET fields 1 library)
    list(GET fields 2 layer)
    if(NOT IS_DIRECTORY ${PROJECT_SOURCE_DIR}/src/${folder})
      message(FATAL_ERROR "src/layers.txt: no folder src/${folder}")
    endif()
    set_property(GLOBAL APPEND PROPERTY TD_LAYER_FOLDERS_${library} ${folder})
    set_property(GLOBAL APPEND PROPERTY TD_FOLDERS_OF_LAYER_${layer} ${folder})
    get_property(layers GLOBAL PROPERTY TD_LAYERS_OF_${library})
    if(NOT layer IN_LIST layers)
      set_property(GLOBAL APPEND PROPERTY TD_LAYERS_OF_${library} ${layer})
    endif()
    # A top folder is one library's whole: its include root shows every subfolder.
    string(REGEX REPLACE "/.*" "" top ${folder})
    if(DEFINED owner_${top} AND NOT owner_${top} STREQUAL library)
      message(FATAL_ERROR "src/${top} holds folders of ${owner_${top}} and ${library}: give each library its own top folder")
    endif()
    set(owner_${top} ${library})
    list(APPEND listed ${folder})
    if("web" IN_LIST fields)
      set_property(GLOBAL APPEND PROPERTY TD_WEB_FOLDERS ${folder})
    endif()
  endforeach()
  # A folder of sources that the table does not name would be built by no library.
  file(GLOB_RECURSE sources RELATIVE ${PROJECT_SOURCE_DIR}/src
    ${PROJECT_SOURCE_DIR}/src/*.cpp ${PROJECT_SOURCE_DIR}/src/*.h)
  foreach(source ${sources})
    get_filename_component(folder ${source} DIRECTORY)
    if(folder AND NOT folder IN_LIST listed)
      message(FATAL_ERROR "src/${folder} is in no layer: name it in src/layers.txt")
    endif()
  endforeach()
  set_property(GLOBAL PROPERTY TD_LAYERS_READ ON)
endfunction()

function(td_folder_sources out)
  get_property(web_folders GLOBAL PROPERTY TD_WEB_FOLDERS)
  set(sources "")
  foreach(folder ${ARGN})
    if(folder IN_LIST web_folders AND NOT EMSCRIPTEN)
      continue()
    endif()
    file(GLOB found CONFIGURE_DEPENDS ${PROJECT_SOURCE_DIR}/src/${folder}/*.cpp)
    list(APPEND sources ${found})
  endforeach()
  set(${out} ${sources} PARENT_SCOPE)
endfunction()

# Links each top folder of `folders` (and each single header) into `root`.
function(td_link_folders root)
  file(REMOVE_RECURSE ${root})
  file(MAKE_DIRECTORY ${root})
  set(tops "")
  foreach(entry ${ARGN})
    if(entry MATCHES "\\.h$")
      get_filename_component(dir ${entry} DIRECTORY)
      file(MAKE_DIRECTORY ${root}/${dir})
      file(CREATE_LINK ${PROJECT_SOURCE_DIR}/src/${entry} ${root}/${entry} SYMBOLIC)
    else()
      string(REGEX REPLACE "/.*" "" top ${entry})
      list(APPEND tops ${top})
    endif()
  endforeach()
  list(REMOVE_DUPLICATES tops)
  foreach(top ${tops})
    file(CREATE_LINK ${PROJECT_SOURCE_DIR}/src/${top} ${root}/${top} SYMBOLIC)
  endforeach()
endfunction()

# The sources of the library's last layer; its earlier layers (td_game's keys, sound and
# services) are built by td_inner_layers.
function(td_layer_sources library out)
  td_read_layers()
  get_property(layers GLOBAL PROPERTY TD_LAYERS_OF_${library})
  list(GET layers -1 last)
  get_property(folders GLOBAL PROPERTY TD_FOLDERS_OF_LAYER_${last})
  td_folder_sources(sources ${folders})
  set(${out} ${sources} PARENT_SCOPE)
endfunction()

function(td_expose_headers library)
  td_read_layers()
  get_property(folders GLOBAL PROPERTY TD_LAYER_FOLDERS_${library})
  if(NOT folders)
    message(FATAL_ERROR "td_expose_headers(${library}): no folder of src/layers.txt builds into it")
  endif()
  set(root ${CMAKE_BINARY_DIR}/layers/${library})
  td_link_folders(${root} ${folders})
  target_include_directories(${library} PUBLIC ${root})
endfunction()

# Each layer of a library but its last compiles as an object library of its own
# (<library>_<layer>) that sees only the libraries the library links, the layers of the
# library it uses and the single headers it may include; its objects go into the library.
# Call after the library's target_link_libraries.
function(td_inner_layers library)
  get_property(layers GLOBAL PROPERTY TD_LAYERS_OF_${library})
  get_target_property(links ${library} LINK_LIBRARIES)
  list(POP_BACK layers)
  foreach(layer ${layers})
    get_property(folders GLOBAL PROPERTY TD_FOLDERS_OF_LAYER_${layer})
    get_property(uses GLOBAL PROPERTY TD_USES_${layer})
    set(seen ${folders})
    foreach(used ${uses})
      if(used IN_LIST layers)
        get_property(more GLOBAL PROPERTY TD_FOLDERS_OF_LAYER_${used})
        list(APPEND seen ${more})
      elseif(used MATCHES "\\.h$")
        list(APPEND seen ${used})
      endif()
    endforeach()
    td_folder_sources(sources ${folders})
    set(target ${library}_${layer})
    add_library(${target} OBJECT ${sources})
    td_link_folders(${CMAKE_BINARY_DIR}/layers/${target} ${seen})
    target_include_directories(${target} PUBLIC ${CMAKE_BINARY_DIR}/layers/${target})
    target_link_libraries(${target} PUBLIC ${links})
    target_sources(${library} PRIVATE $<TARGET_OBJECTS:${target}>)
  endforeach()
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
