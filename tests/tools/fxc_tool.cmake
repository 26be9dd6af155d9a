# The effect compiler run as the build runs it (headless GL, no display).
ketra_add_test(fxc_tool_tests
  SOURCES fxc_tool_test.cpp
  LIBS ketra_render_formats ketra_test_support)
add_dependencies(fxc_tool_tests ketra3d-fxc)
