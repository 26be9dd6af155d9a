# The editor's view: transform gizmo, picking, mouse, overlays, and the shell.
target_sources(ketra_editor PRIVATE
  ${CMAKE_CURRENT_LIST_DIR}/transform_gizmo.cpp
  ${CMAKE_CURRENT_LIST_DIR}/picking.cpp
  ${CMAKE_CURRENT_LIST_DIR}/editor_mouse.cpp
  ${CMAKE_CURRENT_LIST_DIR}/editor_overlays.cpp
  ${CMAKE_CURRENT_LIST_DIR}/editor_shell.cpp
  ${CMAKE_CURRENT_LIST_DIR}/cube_capture.cpp
)
# The editor program; it reads its panels, skin and font from the staged
# editor data (KETRA3D_EDITOR_DATA overrides the folder).
add_executable(ketra3d-editor ${CMAKE_CURRENT_LIST_DIR}/editor_main.cpp)
target_link_libraries(ketra3d-editor PRIVATE ketra_editor)
target_compile_definitions(ketra3d-editor PRIVATE KETRA_EDITOR_DATA_DIR="${KETRA_EDITOR_DATA_DIR}")
if(TARGET ketra_editor_data)
  add_dependencies(ketra3d-editor ketra_editor_data)
endif()
