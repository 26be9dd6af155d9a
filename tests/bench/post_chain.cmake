# bench_post_chain: the post-processing stage (Glow, DOF, both) at 1024 x 768
# on the headless device, with heap allocations per steady frame.
add_executable(bench_post_chain bench_post_chain.cpp)
target_link_libraries(bench_post_chain PRIVATE ketra_render_resources ketra_test_alloc benchmark::benchmark)
target_compile_definitions(bench_post_chain PRIVATE KETRA_DATA_DIR="${PROJECT_SOURCE_DIR}/data")
