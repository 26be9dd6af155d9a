# The camera key file reader (seeds in corpus/camera_keys).
ketra_add_fuzzer(camera_keys camera_keys_fuzz.cpp ketra_model)
