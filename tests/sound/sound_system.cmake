# The sound system on OpenAL Soft's loopback device, and the Music and SFX node types played
# through it. The Ogg Vorbis cases read the demo's generated sounds. For data races, build with
# -fsanitize=thread and run sound_nodes_tests with TSAN_OPTIONS=suppressions=tests/sound/tsan.supp
# (its threaded case has OpenAL's mixer on a thread of its own).
ketra_add_test(sound_system_tests
  SOURCES sound_system_test.cpp
  LIBS ketra_sound
  LABELS parsing)
target_compile_definitions(sound_system_tests PRIVATE KETRA_CONTENT_SOUND="${CMAKE_BINARY_DIR}/content/Data/Sound")
add_dependencies(sound_system_tests ketra_content_media)
ketra_add_test(sound_nodes_tests
  SOURCES sound_nodes_test.cpp
  LIBS ketra_nodes ketra_test_support
  LABELS parsing)

# The shipped saver recording its sound through OpenAL Soft's file writer.
ketra_add_test(saver_sound_tests
  SOURCES saver_sound_test.cpp
  LIBS ketra_platform_audio ketra_platform ketra_test_support)
add_dependencies(saver_sound_tests ketra3d-saver)

# The demo's sound nodes as generated for the pack, played on the loopback device.
ketra_add_test(demo_sound_tests
  SOURCES demo_sound_test.cpp
  LIBS ketra_nodes)
target_compile_definitions(demo_sound_tests PRIVATE KETRA_CONTENT_FOLDER="${CMAKE_BINARY_DIR}/content")
add_dependencies(demo_sound_tests ketra_content_media ketra_content_scene)
