# ketra3d-scene: the check report, resave byte for byte, and every failure's
# exit status and message.
ketra_add_test(scene_tool_tests
  SOURCES scene_tool_test.cpp
  LIBS ketra_model ketra_test_support
  LABELS parsing)
add_dependencies(scene_tool_tests ketra3d-scene)
