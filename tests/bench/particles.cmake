# bench_particles: ten full particle emitters (4,000 particles) at 1024 x 768
# on the headless device: their Update alone, and Update with the buffer
# refill and the drawing through "Particals".
add_executable(bench_particles bench_particles.cpp)
target_link_libraries(bench_particles PRIVATE ketra_nodes ketra_platform_sdl benchmark::benchmark)
target_compile_definitions(bench_particles PRIVATE KETRA_DATA_DIR="${PROJECT_SOURCE_DIR}/data"
                                                   KETRA_CONTENT_DIR="${CMAKE_BINARY_DIR}/content")
add_dependencies(bench_particles ketra_content_media)
