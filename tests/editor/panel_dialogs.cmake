# The type panels' dialogs and pictures: file, message and colour dialogs
# through the editor's controls, and the panels that open them.
ketra_add_test(editor_panel_dialogs_tests
  SOURCES ${CMAKE_CURRENT_LIST_DIR}/panel_dialogs_test.cpp ${CMAKE_CURRENT_LIST_DIR}/panel_dialog_buttons_test.cpp
  LIBS ketra_editor)
target_compile_definitions(editor_panel_dialogs_tests PRIVATE KETRA_EDITOR_DATA_DIR="${KETRA_EDITOR_DATA_DIR}"
  KETRA_DATA_DIR="${PROJECT_SOURCE_DIR}/data")
target_include_directories(editor_panel_dialogs_tests PRIVATE ${CMAKE_CURRENT_LIST_DIR})
add_dependencies(editor_panel_dialogs_tests ketra_editor_data)
# The fog colour picked in ketra3d-editor on a real X server, driven with xdotool.
find_program(XVFB_RUN_PICKER xvfb-run)
find_program(XDOTOOL_PICKER xdotool)
if(XVFB_RUN_PICKER AND XDOTOOL_PICKER)
  add_test(NAME editor_fog_picker_xvfb
           COMMAND ${XVFB_RUN_PICKER} -a -s "-screen 0 1280x1024x24"
                   ${CMAKE_CURRENT_LIST_DIR}/fog_picker_xvfb_test.sh $<TARGET_FILE:ketra3d-editor>
                   ${KETRA_EDITOR_DATA_DIR} ${CMAKE_CURRENT_BINARY_DIR}/editor_fog_picker_xvfb)
  set_tests_properties(editor_fog_picker_xvfb PROPERTIES TIMEOUT 300 RUN_SERIAL TRUE)
endif()
# The model's textures reloaded, on a headless device.
ketra_add_test(editor_model_reload_textures_tests
  SOURCES ${CMAKE_CURRENT_LIST_DIR}/model_reload_textures_test.cpp
  LIBS ketra_nodes ketra_platform_sdl ketra_test_support)
# A model's material typed into its rollout and saved through the platform's save dialog.
if(XVFB_RUN_PICKER AND XDOTOOL_PICKER)
  add_test(NAME editor_model_material_xvfb
           COMMAND ${XVFB_RUN_PICKER} -a -s "-screen 0 1280x1024x24"
                   ${CMAKE_CURRENT_LIST_DIR}/model_material_xvfb_test.sh $<TARGET_FILE:ketra3d-editor>
                   ${KETRA_EDITOR_DATA_DIR} ${PROJECT_SOURCE_DIR}/data ${KETRA_TEST_DATA}/emd/cube_0305.emd
                   ${CMAKE_CURRENT_BINARY_DIR}/editor_model_material_xvfb)
  set_tests_properties(editor_model_material_xvfb PROPERTIES TIMEOUT 300 RUN_SERIAL TRUE)
endif()
