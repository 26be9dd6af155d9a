# ketra3d-pack as a user runs it: listing, testing, extracting, packs
# embedded in a saver, hostile member names and its error messages.
ketra_add_test(pack_tool_tests
  SOURCES pack_tool_test.cpp
  LIBS ketra_media ketra_test_support
  LABELS parsing)
add_dependencies(pack_tool_tests ketra3d-pack)
