# EMD models: parsing (files built in code and fixtures written by hand from
# the format's table), writing and corner de-duplication; meshes and the
# cache drawn on the headless device; the editor's marker meshes.
ketra_add_test(emd_format_tests
  SOURCES emd_data_test.cpp emd_fixture_test.cpp
  LIBS ketra_model
  LABELS parsing)
ketra_add_test(emd_mesh_tests
  SOURCES emd_mesh_test.cpp
  LIBS ketra_model ketra_test_pixels ketra_test_support)
