# ketra3d-import: the tool run as a user runs it, its files read back with the
# model library's readers; the triangle-to-EMD builder in process.
ketra_add_test(import_test SOURCES import_test.cpp LIBS ketra_import ketra_test_support LABELS parsing)
add_dependencies(import_test ketra3d-import)

# The demo models: the generator run as the build runs it, its files read
# back, and its bird written as glTF (bird_gltf.cpp) taken through
# ketra3d-import (the round trip).
ketra_add_test(import_content_test SOURCES import_content_test.cpp bird_gltf.cpp LIBS ketra_demo_models ketra_test_support
               LABELS parsing)
add_dependencies(import_content_test ketra3d-import ketra3d-content-models)

# Imported and generated models drawn on the headless device: front faces
# face the viewer under the device's default culling.
ketra_add_test(import_render_test SOURCES import_render_test.cpp
               LIBS ketra_model_build ketra_test_pixels ketra_test_support)
add_dependencies(import_render_test ketra3d-import ketra3d-content-models)
