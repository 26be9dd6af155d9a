# A sound member's bytes through the decoders and the stream player. Leak detection is off in
# the target itself: libsndfile 1.2.0 leaves libvorbis's header state behind when an Ogg file
# fails to open (a library leak, once per damaged file, outside our code).
ketra_add_fuzzer(sound sound_fuzz.cpp ketra_platform_audio)
