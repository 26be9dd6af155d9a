# Tests of the editor's view and shell.
ketra_add_test(editor_view_tests
  SOURCES ${CMAKE_CURRENT_LIST_DIR}/view_test.cpp
  LIBS ketra_editor)
ketra_add_test(editor_overlays_pixels_tests
  SOURCES ${CMAKE_CURRENT_LIST_DIR}/overlays_pixels_test.cpp
  LIBS ketra_editor ketra_test_pixels)
ketra_add_test(editor_shell_tests
  SOURCES ${CMAKE_CURRENT_LIST_DIR}/shell_test.cpp
  LIBS ketra_editor ketra_test_support)
add_dependencies(editor_shell_tests ketra3d-editor)
