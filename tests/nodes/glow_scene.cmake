# A scene file written by hand (tests/data/glows/make_fixtures.py) with every
# particle emitter type, BillBoards, Flare, Sun and a "PtL Flare": it loads
# with nothing skipped, its values reach the nodes, and it saves byte for byte.
ketra_add_test(glow_scene_tests
  SOURCES ${CMAKE_CURRENT_LIST_DIR}/glow_scene_test.cpp
  LIBS ketra_nodes ketra_platform
  LABELS parsing)
add_test(NAME glow_scene_checks_clean
  COMMAND ketra3d-scene check ${PROJECT_SOURCE_DIR}/tests/data/glows/glow_scene.xml)
set_tests_properties(glow_scene_checks_clean PROPERTIES
  PASS_REGULAR_EXPRESSION "8 nodes \\(8 objects, 0 controllers\\), 1 modifiers"
  FAIL_REGULAR_EXPRESSION "warning"
  LABELS parsing)
