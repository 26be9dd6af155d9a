# bench_gui_panels: loading the editor's GUI files and type panels, and one
# editing frame of a node's property rows.
add_executable(bench_gui_panels bench_gui_panels.cpp)
target_link_libraries(bench_gui_panels PRIVATE ketra_gui ketra_nodes ketra_test_alloc benchmark::benchmark)
target_compile_definitions(bench_gui_panels PRIVATE KETRA_EDITOR_DATA_DIR="${KETRA_EDITOR_DATA_DIR}")
add_dependencies(bench_gui_panels ketra_editor_data)
