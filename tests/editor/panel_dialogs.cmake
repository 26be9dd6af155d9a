# The type panels' dialogs and pictures: file, message and colour dialogs
# through the editor's controls, and the panels that open them.
ketra_add_test(editor_panel_dialogs_tests
  SOURCES ${CMAKE_CURRENT_LIST_DIR}/panel_dialogs_test.cpp ${CMAKE_CURRENT_LIST_DIR}/panel_dialog_buttons_test.cpp
  LIBS ketra_editor)
target_compile_definitions(editor_panel_dialogs_tests PRIVATE KETRA_EDITOR_DATA_DIR="${KETRA_EDITOR_DATA_DIR}"
  KETRA_DATA_DIR="${PROJECT_SOURCE_DIR}/data")
target_include_directories(editor_panel_dialogs_tests PRIVATE ${CMAKE_CURRENT_LIST_DIR})
add_dependencies(editor_panel_dialogs_tests ketra_editor_data)
