# The model effects drawn headless with the skinned vertex.
ketra_add_test(model_node_effects_tests
  SOURCES model_node_effects_test.cpp
  LIBS ketra_render_resources)
target_compile_definitions(model_node_effects_tests PRIVATE KETRA_DATA_DIR="${PROJECT_SOURCE_DIR}/data")

# The Model node headless: fades, commands, light batches, sub-materials,
# scene files, animation events, and pictures against tests/data/model_node.
ketra_add_test(model_node_tests
  SOURCES model_node_test.cpp
  LIBS ketra_scene ketra_platform_sdl
  LABELS parsing)
target_compile_definitions(model_node_tests PRIVATE KETRA_DATA_DIR="${PROJECT_SOURCE_DIR}/data")
