# Animation files: ESA and EFA clips and ".eap" graphs.
ketra_add_fuzzer(esa esa_fuzz.cpp ketra_model)
ketra_add_fuzzer(efa efa_fuzz.cpp ketra_model)
ketra_add_fuzzer(anim_graph anim_graph_fuzz.cpp ketra_model)
