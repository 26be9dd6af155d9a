# The terrain's and its modifiers' scene-file elements (seeds in corpus/terrain_xml).
ketra_add_fuzzer(terrain_xml terrain_xml_fuzz.cpp ketra_nodes)
