// Writes the GUI toolkit's look under DATA/GUI: the skin file "skin.xml"
// with its 512 x 512 texture "skin.tga" holding every sprite painted here
// and, in its top rows, the bitmap font rendered from a TrueType font with
// FreeType (its width table "font_width.txt"), and the colour picker's
// pictures ("Pallete.jpg", "Pointer.tga", "ColorArrow.tga").
#pragma once

#include <string>

// False when a file could not be written or the font could not be read.
bool WriteGuiSkin(const std::string& dataFolder, const std::string& fontFile);
