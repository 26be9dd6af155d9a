# bench_model: loading a 50,000-vertex EMD, parsing alone and parse plus GPU
# build (corner keys, vertex and index buffers) on the headless device.
add_executable(bench_model bench_model.cpp)
target_link_libraries(bench_model PRIVATE ketra_model benchmark::benchmark)
