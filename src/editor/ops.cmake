# The editor's state and operations (selection, nodes, modifiers, folders,
# panels, transform dialogs, keys, undo history, scene file dialogs).
target_sources(ketra_editor PRIVATE
  ${CMAKE_CURRENT_LIST_DIR}/scene_editor.cpp
  ${CMAKE_CURRENT_LIST_DIR}/editor_history.cpp
  ${CMAKE_CURRENT_LIST_DIR}/panel_events.cpp
  ${CMAKE_CURRENT_LIST_DIR}/transform_dialogs.cpp
  ${CMAKE_CURRENT_LIST_DIR}/editor_keys.cpp
  ${CMAKE_CURRENT_LIST_DIR}/editor_export_hook.cpp
  ${CMAKE_CURRENT_LIST_DIR}/scene_file_dialog.cpp
)
target_link_libraries(ketra_editor PRIVATE PkgConfig::GTK3)
