# The terrain family's panels, strokes and their undo, on the staged GUI files.
ketra_add_test(editor_panels_terrain_tests
  SOURCES ${CMAKE_CURRENT_LIST_DIR}/panels_terrain_test.cpp
  LIBS ketra_editor ketra_test_support)
target_compile_definitions(editor_panels_terrain_tests PRIVATE KETRA_EDITOR_DATA_DIR="${KETRA_EDITOR_DATA_DIR}")
target_include_directories(editor_panels_terrain_tests PRIVATE ${CMAKE_CURRENT_LIST_DIR})
add_dependencies(editor_panels_terrain_tests ketra_editor_data)
# The terrain edited in ketra3d-editor on a real X server, driven with xdotool.
find_program(XVFB_RUN_TERRAIN xvfb-run)
find_program(XDOTOOL_TERRAIN xdotool)
if(XVFB_RUN_TERRAIN AND XDOTOOL_TERRAIN)
  add_test(NAME editor_terrain_xvfb
           COMMAND ${XVFB_RUN_TERRAIN} -a -s "-screen 0 1280x1024x24"
                   ${CMAKE_CURRENT_LIST_DIR}/terrain_xvfb_test.sh $<TARGET_FILE:ketra3d-editor>
                   $<TARGET_FILE:ketra3d-scene> ${KETRA_EDITOR_DATA_DIR}
                   ${CMAKE_CURRENT_BINARY_DIR}/editor_terrain_xvfb $<TARGET_FILE:ketra3d-saver>
                   $<TARGET_FILE:ketra3d-pack> ${CMAKE_BINARY_DIR}/saver_pack_data)
  set_tests_properties(editor_terrain_xvfb PROPERTIES TIMEOUT 300 RUN_SERIAL TRUE)
endif()
