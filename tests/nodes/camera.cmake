# Cameras, camera tracks, the Track and Attach modifiers, the SaverController
# and the camera key file.
ketra_add_test(camera_tests
  SOURCES camera_path_test.cpp camera_nodes_test.cpp camera_controller_test.cpp camera_modifiers_test.cpp
  LIBS ketra_scene
  LABELS parsing)
