# bench_terrain: a 256 x 256 terrain's geometry build, and the demo island's ground, shadow
# and grass drawn at 1024 x 768 on the headless device.
add_executable(bench_terrain bench_terrain.cpp)
target_link_libraries(bench_terrain PRIVATE ketra_nodes ketra_platform_sdl benchmark::benchmark)
target_compile_definitions(bench_terrain PRIVATE KETRA_DATA_DIR="${PROJECT_SOURCE_DIR}/data")
