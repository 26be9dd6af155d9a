# bench_gui: the widget gallery's frame on the headless device, and the
# allocations of an idle GUI frame.
add_executable(bench_gui bench_gui.cpp)
target_link_libraries(bench_gui PRIVATE ketra_gui ketra_test_alloc benchmark::benchmark)
target_compile_definitions(bench_gui PRIVATE KETRA_GUI_DATA_DIR="${CMAKE_BINARY_DIR}/gui")
add_dependencies(bench_gui ketra_content_gui)
