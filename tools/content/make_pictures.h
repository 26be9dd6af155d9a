// Writes the dialog pictures under DATA/Bitmap: "Preview.bmp" (painted into
// the display settings' preview window), "screen_settings.bmp" and
// "Logo.bmp" (the configuration dialog).
#pragma once

#include <string>

// The preview's four quarter colours (R, G, B), top-left, top-right,
// bottom-left, bottom-right, around a light cross: a stretched paint is easy
// to recognise, and the end-to-end tests look for them.
constexpr int kPreviewQuarters[4][3] = {{200, 40, 40}, {40, 160, 60}, {40, 70, 200}, {220, 190, 40}};

// False when a picture could not be written or the font could not be read.
bool WriteDialogPictures(const std::string& dataFolder, const std::string& fontFile);
