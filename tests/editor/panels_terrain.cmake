# The terrain family's panels, strokes and their undo, on the staged GUI files.
ketra_add_test(editor_panels_terrain_tests
  SOURCES ${CMAKE_CURRENT_LIST_DIR}/panels_terrain_test.cpp
  LIBS ketra_editor ketra_test_support)
target_compile_definitions(editor_panels_terrain_tests PRIVATE KETRA_EDITOR_DATA_DIR="${KETRA_EDITOR_DATA_DIR}")
target_include_directories(editor_panels_terrain_tests PRIVATE ${CMAKE_CURRENT_LIST_DIR})
add_dependencies(editor_panels_terrain_tests ketra_editor_data)
