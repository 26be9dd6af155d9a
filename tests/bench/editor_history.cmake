# bench_editor_history: the cost of an undo step on the demo scene (taking a
# snapshot of the scene's text, recording it, restoring it) and its memory.
add_executable(bench_editor_history bench_editor_history.cpp)
target_link_libraries(bench_editor_history PRIVATE ketra_editor benchmark::benchmark)
target_compile_definitions(bench_editor_history PRIVATE KETRA_CONTENT_DIR="${CMAKE_BINARY_DIR}/content")
add_dependencies(bench_editor_history ketra_content_scene)
