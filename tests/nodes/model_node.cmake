# The model effects drawn headless with the skinned vertex.
ketra_add_test(model_node_effects_tests
  SOURCES model_node_effects_test.cpp
  LIBS ketra_render_resources ketra_test_pixels)
target_compile_definitions(model_node_effects_tests PRIVATE KETRA_DATA_DIR="${PROJECT_SOURCE_DIR}/data")

# The Model node headless: fades, commands, light batches, sub-materials,
# scene files, animation events, and pictures against tests/data/model_node.
ketra_add_test(model_node_tests
  SOURCES model_node_test.cpp
  LIBS ketra_nodes ketra_platform_sdl ketra_test_pixels ketra_test_support
  LABELS parsing)
target_compile_definitions(model_node_tests PRIVATE KETRA_DATA_DIR="${PROJECT_SOURCE_DIR}/data")

# The saver's pack carries the compiled model effects and their templates.
add_test(NAME saver_pack_holds_model_effects
  COMMAND ketra3d-pack list --from-exe $<TARGET_FILE:ketra3d-saver>)
set_tests_properties(saver_pack_holds_model_effects PROPERTIES
  PASS_REGULAR_EXPRESSION "Data\\\\Shaders\\\\EMD\\\\Phong\\.fxo")
add_test(NAME saver_pack_holds_model_templates
  COMMAND ketra3d-pack list --from-exe $<TARGET_FILE:ketra3d-saver>)
set_tests_properties(saver_pack_holds_model_templates PROPERTIES
  PASS_REGULAR_EXPRESSION "Data\\\\Shaders\\\\EMD\\\\Phong\\.emt")
add_dependencies(model_node_tests ketra3d-import)  # imports a bare OBJ for the untextured case
