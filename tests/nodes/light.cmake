# The light node types: properties from scene files, the records they hand
# the render device each frame, hidden and inactive lights, flicker.
ketra_add_test(light_tests
  SOURCES light_test.cpp
  LIBS ketra_nodes
  LABELS parsing)

# The editor markers of the light nodes drawn headless.
ketra_add_test(light_marker_tests
  SOURCES light_marker_test.cpp
  LIBS ketra_nodes ketra_test_pixels)
