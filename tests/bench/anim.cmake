# bench_skinning: one frame's skinning of a 60-bone model: the animation
# controller alone, and EmdMesh::UpdateSkin with the palette upload (headless).
add_executable(bench_skinning bench_skinning.cpp)
target_link_libraries(bench_skinning PRIVATE ketra_model benchmark::benchmark)
