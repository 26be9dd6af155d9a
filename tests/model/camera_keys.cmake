# Camera key files: the reader against files written by hand from the
# format's table, the writer and the describer.
ketra_add_test(camera_keys_format_tests
  SOURCES camera_keys_fixture_test.cpp
  LIBS ketra_model
  LABELS parsing)
