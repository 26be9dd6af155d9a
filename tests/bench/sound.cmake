# bench_sound: the audio update's cost in an ordinary frame and in the worst one.
add_executable(bench_sound bench_sound.cpp)
target_link_libraries(bench_sound PRIVATE ketra_sound benchmark::benchmark)
target_compile_definitions(bench_sound PRIVATE KETRA_CONTENT_SOUND="${CMAKE_BINARY_DIR}/content/Data/Sound")
add_dependencies(bench_sound ketra_content_media)
