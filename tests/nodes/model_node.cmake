# The model effects drawn headless with the skinned vertex.
ketra_add_test(model_node_effects_tests
  SOURCES model_node_effects_test.cpp
  LIBS ketra_render_resources)
target_compile_definitions(model_node_effects_tests PRIVATE KETRA_DATA_DIR="${PROJECT_SOURCE_DIR}/data")
