# Tests of the editor's view and shell.
ketra_add_test(editor_view_tests
  SOURCES ${CMAKE_CURRENT_LIST_DIR}/view_test.cpp
  LIBS ketra_editor)
ketra_add_test(editor_overlays_pixels_tests
  SOURCES ${CMAKE_CURRENT_LIST_DIR}/overlays_pixels_test.cpp
  LIBS ketra_editor ketra_test_pixels ketra_test_support)
ketra_add_test(editor_shell_tests
  SOURCES ${CMAKE_CURRENT_LIST_DIR}/shell_test.cpp
  LIBS ketra_editor ketra_test_support)
add_dependencies(editor_shell_tests ketra3d-editor)
# The editor on a real X server, driven with xdotool on a copy of the demo
# scene's staged Data tree (built with the saver's pack).
find_program(XVFB_RUN_EDITOR xvfb-run)
find_program(XDOTOOL_EDITOR xdotool)
if(XVFB_RUN_EDITOR AND XDOTOOL_EDITOR)
  add_test(NAME editor_xvfb
           COMMAND ${XVFB_RUN_EDITOR} -a -s "-screen 0 1280x1024x24"
                   ${CMAKE_CURRENT_LIST_DIR}/editor_xvfb_test.sh $<TARGET_FILE:ketra3d-editor>
                   $<TARGET_FILE:ketra3d-scene> ${CMAKE_BINARY_DIR}/saver_pack_data
                   ${CMAKE_CURRENT_BINARY_DIR}/editor_xvfb)
  set_tests_properties(editor_xvfb PROPERTIES TIMEOUT 600 RUN_SERIAL TRUE)
endif()
