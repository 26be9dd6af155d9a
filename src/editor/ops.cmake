# The editor's state and operations (selection, nodes, modifiers, folders,
# panels, transform dialogs, keys, undo history).
target_sources(ketra_editor PRIVATE
  ${CMAKE_CURRENT_LIST_DIR}/scene_editor.cpp
)
