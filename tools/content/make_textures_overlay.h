// Writes the pictures of the saver's information overlays: the HUD's digit
// strip (DATA/Digits), the analog clock face and hands (DATA/Clock) and the
// loading screen with its corner pieces (DATA/Notification).
#pragma once

#include <string>

// Creates the three folders under dataFolder ("Data"); glyphs are drawn with
// fontFile. False when a file could not be written or the font not read.
bool WriteOverlayPictures(const std::string& dataFolder, const std::string& fontFile);
