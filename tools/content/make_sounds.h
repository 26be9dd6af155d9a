// Writes the demo's sounds under DATA/Sound as Ogg Vorbis: an ambient music
// piece in two parts ("music_start.ogg" plays once, then "music_loop.ogg"
// repeats without a seam) and a few effects ("waves.ogg", "bird.ogg",
// "chime.ogg"). Everything is synthesised; the encoder's stream serial is
// fixed, so the files are the same on every build.
#pragma once

#include <string>

bool WriteDemoSounds(const std::string& dataFolder);
