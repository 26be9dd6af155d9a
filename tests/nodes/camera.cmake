# Cameras, camera tracks, the Track and Attach modifiers, the SaverController
# and the camera key file.
ketra_add_test(camera_tests
  SOURCES camera_path_test.cpp camera_nodes_test.cpp camera_controller_test.cpp camera_modifiers_test.cpp
  LIBS ketra_scene
  LABELS parsing)

# The cross-fade drawn headless, on the program's own device and caches.
ketra_add_test(camera_fade_tests
  SOURCES camera_fade_test.cpp
  LIBS ketra_scene ketra_platform_sdl)
