# ketra3d-import: the tool run as a user runs it, its files read back with the
# model library's readers; the triangle-to-EMD builder in process.
ketra_add_test(import_test SOURCES import_test.cpp LIBS ketra_import LABELS parsing)
add_dependencies(import_test ketra3d-import)
