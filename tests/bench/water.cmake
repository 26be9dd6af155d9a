# bench_water: the Ocean's per-frame arithmetic: the 32 x 32 inverse FFT,
# a radix-2 one of our own against FFTW's, the whole wave field, the bump generator.
pkg_check_modules(BENCH_FFTW REQUIRED IMPORTED_TARGET fftw3f)
add_executable(bench_water ${CMAKE_CURRENT_LIST_DIR}/bench_water.cpp)
target_link_libraries(bench_water PRIVATE ketra_nodes benchmark::benchmark PkgConfig::BENCH_FFTW)

# bench_water_draw: the sea's frame on the headless device at 1024 x 768 (a
# FlatOcean filling the view, with and without mirrored geometry), the
# Ocean's, and the sky box's: what they add to a software-rendered frame.
add_executable(bench_water_draw ${CMAKE_CURRENT_LIST_DIR}/bench_water_draw.cpp)
target_link_libraries(bench_water_draw PRIVATE ketra_nodes ketra_platform_sdl ketra_test_pixels benchmark::benchmark)
target_compile_definitions(bench_water_draw PRIVATE KETRA_DATA_DIR="${PROJECT_SOURCE_DIR}/data")
