# Skeletal and vertex animation: ESA and EFA files (built in code and written
# by hand from the format's tables) and sampling, animation graphs, the
# controller's playback and the stores.
ketra_add_test(anim_format_tests
  SOURCES anim_sequence_test.cpp anim_fixture_test.cpp anim_graph_test.cpp
  LIBS ketra_model
  LABELS parsing)
ketra_add_test(anim_controller_tests
  SOURCES anim_controller_test.cpp
  LIBS ketra_model ketra_test_support)
# Models posed by the controller and drawn through EmdMesh (headless device).
ketra_add_test(anim_skinning_tests
  SOURCES anim_skinning_test.cpp
  LIBS ketra_model ketra_test_pixels)
