# The editor's view: transform gizmo, picking, mouse, overlays, and the shell.
target_sources(ketra_editor PRIVATE
  ${CMAKE_CURRENT_LIST_DIR}/transform_gizmo.cpp
  ${CMAKE_CURRENT_LIST_DIR}/picking.cpp
  ${CMAKE_CURRENT_LIST_DIR}/editor_mouse.cpp
  ${CMAKE_CURRENT_LIST_DIR}/editor_overlays.cpp
)
