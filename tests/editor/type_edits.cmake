# Edits of the selected type beyond its panel's buttons and boxes, through
# the editor on the staged panel files: its own keys, slider drags (each
# change one undo step) and the camera track's test flight.
ketra_add_test(editor_type_edits_tests
  SOURCES ${CMAKE_CURRENT_LIST_DIR}/type_keys_test.cpp ${CMAKE_CURRENT_LIST_DIR}/slider_steps_test.cpp
  ${CMAKE_CURRENT_LIST_DIR}/test_flight_test.cpp
  LIBS ketra_editor)
target_compile_definitions(editor_type_edits_tests PRIVATE KETRA_EDITOR_DATA_DIR="${KETRA_EDITOR_DATA_DIR}"
  KETRA_DATA_DIR="${PROJECT_SOURCE_DIR}/data")
add_dependencies(editor_type_edits_tests ketra_editor_data)
