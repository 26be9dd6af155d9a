# The GUI description reader (windows, panels, type panels).
ketra_add_fuzzer(gui_description gui_description_fuzz.cpp ketra_gui)
