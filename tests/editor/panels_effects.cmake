# The panels and view editing of the particle, billboard, flare, sky and
# water types, over the editor's own panel files as the build stages them.
ketra_add_test(panels_effects_tests
  SOURCES ${CMAKE_CURRENT_LIST_DIR}/panels_effects_test.cpp
  LIBS ketra_editor)
target_compile_definitions(panels_effects_tests PRIVATE KETRA_EDITOR_DATA_DIR="${KETRA_EDITOR_DATA_DIR}")
add_dependencies(panels_effects_tests ketra_editor_data)
