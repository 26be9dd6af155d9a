# Tests of the editor's operations: driven in code on a deviceless scene of
# the program's types with a real GuiManager.
ketra_add_test(editor_ops_tests
  SOURCES ${CMAKE_CURRENT_LIST_DIR}/scene_editor_test.cpp ${CMAKE_CURRENT_LIST_DIR}/editor_history_test.cpp
  LIBS ketra_editor ketra_test_support)
