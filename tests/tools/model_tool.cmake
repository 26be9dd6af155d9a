# ketra3d-model run as a user runs it: info on good and broken EMD files, and
# the marker meshes the build writes for the editor.
ketra_add_test(model_tool_tests
  SOURCES model_tool_test.cpp
  LIBS ketra_model ketra_test_support
  LABELS parsing)
add_dependencies(model_tool_tests ketra3d-model ketra_marker_meshes)
target_include_directories(model_tool_tests PRIVATE ${PROJECT_SOURCE_DIR}/tests/model)
target_compile_definitions(model_tool_tests PRIVATE KETRA_BUILD_DIR="${CMAKE_BINARY_DIR}")
