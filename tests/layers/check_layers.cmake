# Fails when a file of a lower layer includes a header of a higher one, so
# that the layers stay as the build's libraries are stacked. Run by CTest as
#   cmake -DSOURCE_DIR=<src> -P check_layers.cmake
# A folder may include its own layer and every layer below it; nodes and
# sound may include the scene core, never the other way round.

# Folders of src/ from the bottom up; folders on one line share a layer.
set(layer_base     base)
set(layer_platform platform log)
set(layer_media    media)
set(layer_render   render)
set(layer_model    model)
set(layer_scene    scene)
set(layer_sound    sound)
set(layer_nodes    nodes)
set(layer_programs app gui editor export)
set(layers base platform media render model scene sound nodes programs)

set(rank 0)
foreach(layer IN LISTS layers)
  foreach(folder IN LISTS layer_${layer})
    set(rank_of_${folder} ${rank})
    set(layer_of_${folder} ${layer})
  endforeach()
  math(EXPR rank "${rank} + 1")
endforeach()

set(violations "")
file(GLOB_RECURSE sources RELATIVE ${SOURCE_DIR} ${SOURCE_DIR}/*.h ${SOURCE_DIR}/*.cpp)
foreach(source IN LISTS sources)
  string(REGEX MATCH "^[^/]+" folder "${source}")
  if(NOT DEFINED rank_of_${folder})
    string(APPEND violations "  ${source}: the folder '${folder}' has no layer (add it to check_layers.cmake)\n")
    continue()
  endif()
  file(STRINGS ${SOURCE_DIR}/${source} includes REGEX "^[ \t]*#[ \t]*include[ \t]+\"[^\"]+\"")
  foreach(line IN LISTS includes)
    string(REGEX REPLACE "^[^\"]*\"([^\"]+)\".*$" "\\1" header "${line}")
    string(REGEX MATCH "^[^/]+" included "${header}")
    if(header STREQUAL included OR NOT DEFINED rank_of_${included})
      continue()  # a header beside the file, or a system or library header
    endif()
    if(rank_of_${included} GREATER rank_of_${folder})
      string(APPEND violations
             "  ${source} (${layer_of_${folder}}) includes ${header} (${layer_of_${included}})\n")
    endif()
  endforeach()
endforeach()

if(violations)
  message(FATAL_ERROR "Includes that reach a higher layer:\n${violations}")
endif()
message(STATUS "Layers respected in ${SOURCE_DIR}")
