# The type panels of cameras and paths, models, lights, screen layers,
# overlays, sound and logic, on the staged panel files through the editor.
ketra_add_test(editor_type_panels_tests
  SOURCES ${CMAKE_CURRENT_LIST_DIR}/panels_cameras_test.cpp ${CMAKE_CURRENT_LIST_DIR}/panels_models_test.cpp
  ${CMAKE_CURRENT_LIST_DIR}/panels_lights_test.cpp
  ${CMAKE_CURRENT_LIST_DIR}/panels_overlays_test.cpp
  ${CMAKE_CURRENT_LIST_DIR}/panels_logic_test.cpp
  LIBS ketra_editor)
target_compile_definitions(editor_type_panels_tests PRIVATE KETRA_EDITOR_DATA_DIR="${KETRA_EDITOR_DATA_DIR}"
  KETRA_DATA_DIR="${PROJECT_SOURCE_DIR}/data")
add_dependencies(editor_type_panels_tests ketra_editor_data)
