# bench_export: exporting the demo as a stand-alone saver: collecting the
# scene's files (a load on the offscreen device) and the export itself (the
# pack at each compression level, written into a copy of the saver).
add_executable(bench_export ${CMAKE_CURRENT_LIST_DIR}/bench_export.cpp)
target_link_libraries(bench_export PRIVATE ketra_export ketra_test_support benchmark::benchmark)
target_compile_definitions(bench_export PRIVATE KETRA_BUILD_DIR="${CMAKE_BINARY_DIR}")
add_dependencies(bench_export ketra3d-saver)
