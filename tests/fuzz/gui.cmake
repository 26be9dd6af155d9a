# The GUI skin file and the font width table.
ketra_add_fuzzer(gui_skin gui_skin_fuzz.cpp ketra_gui)
ketra_add_fuzzer(gui_font_width gui_font_width_fuzz.cpp ketra_gui)
