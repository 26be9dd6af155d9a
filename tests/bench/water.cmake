# bench_water: the Ocean's per-frame arithmetic: the 32 x 32 inverse FFT,
# a radix-2 one of our own against FFTW's, the whole wave field, the bump generator.
pkg_check_modules(BENCH_FFTW REQUIRED IMPORTED_TARGET fftw3f)
add_executable(bench_water ${CMAKE_CURRENT_LIST_DIR}/bench_water.cpp)
target_link_libraries(bench_water PRIVATE ketra_nodes benchmark::benchmark PkgConfig::BENCH_FFTW)
