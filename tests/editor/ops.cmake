# Tests of the editor's operations: driven in code on a deviceless scene of
# the program's types with a real GuiManager.
ketra_add_test(editor_ops_tests
  SOURCES ${CMAKE_CURRENT_LIST_DIR}/scene_editor_test.cpp ${CMAKE_CURRENT_LIST_DIR}/editor_history_test.cpp
  LIBS ketra_editor ketra_test_support)
# The same over the editor's own panel files as the build stages them.
ketra_add_test(editor_panels_tests
  SOURCES ${CMAKE_CURRENT_LIST_DIR}/editor_panels_test.cpp
  LIBS ketra_editor)
target_compile_definitions(editor_panels_tests PRIVATE KETRA_EDITOR_DATA_DIR="${KETRA_EDITOR_DATA_DIR}")
add_dependencies(editor_panels_tests ketra_editor_data)
# The same on the demo scene, read from the generated content.
ketra_add_test(editor_demo_tests
  SOURCES ${CMAKE_CURRENT_LIST_DIR}/editor_demo_test.cpp
  LIBS ketra_editor)
target_compile_definitions(editor_demo_tests PRIVATE KETRA_CONTENT_DIR="${CMAKE_BINARY_DIR}/content")
add_dependencies(editor_demo_tests ketra_content_scene)
