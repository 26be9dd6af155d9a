# Tests of the editor's view and shell.
ketra_add_test(editor_view_tests
  SOURCES ${CMAKE_CURRENT_LIST_DIR}/view_test.cpp
  LIBS ketra_editor)
