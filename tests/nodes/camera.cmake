# Cameras, camera tracks, the Track and Attach modifiers, the SaverController
# and the camera key file.
ketra_add_test(camera_tests
  SOURCES camera_path_test.cpp camera_nodes_test.cpp camera_controller_test.cpp camera_modifiers_test.cpp
  LIBS ketra_nodes
  LABELS parsing)

# The cross-fade drawn headless, on a device and services of its own.
ketra_add_test(camera_fade_tests
  SOURCES camera_fade_test.cpp
  LIBS ketra_nodes ketra_platform_sdl)

# The saver end to end with cameras: copies of the saver carrying packs of
# their own, run headless with fixed frame steps.
ketra_add_test(camera_saver_tests
  SOURCES camera_saver_test.cpp
  LIBS ketra_platform_sdl)
target_compile_definitions(camera_saver_tests PRIVATE KETRA_SAVER_PACK_DATA="${CMAKE_BINARY_DIR}/saver_pack_data")
add_dependencies(camera_saver_tests ketra3d-saver ketra3d-pack)
