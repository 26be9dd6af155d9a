# bench_model_effects: a screenful of each model effect technique at 1024 x 768
# on the headless device, the way the saver draws models.
add_executable(bench_model_effects bench_model_effects.cpp)
target_link_libraries(bench_model_effects PRIVATE ketra_render_resources benchmark::benchmark)
target_compile_definitions(bench_model_effects PRIVATE KETRA_DATA_DIR="${PROJECT_SOURCE_DIR}/data")
