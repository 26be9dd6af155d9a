# EMD model files: parser, corner de-duplication, writer round trip.
ketra_add_fuzzer(emd emd_fuzz.cpp ketra_model)
