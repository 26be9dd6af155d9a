// The texture file chooser of the billboard, flare, sky and water panels:
// the program (the editor) sets it to its open-file dialog; the panels' load
// buttons call it. Unset, those buttons do nothing.
#pragma once

#include <functional>
#include <string>

// Opens the chooser titled title in the working folder + startSubfolder for
// files matching filter; on a choice writes the file's name and its folder
// relative to the working folder and returns true; false when cancelled.
using EffectsTextureChooser = std::function<bool(const char* startSubfolder, const char* title, const char* filter,
                                                 std::string& name, std::string& folder)>;

inline EffectsTextureChooser& EffectsChooseTexture() {
  static EffectsTextureChooser chooser;
  return chooser;
}

// The chooser's answer, or false when there is no chooser or no file chosen.
inline bool ChooseEffectsTexture(const char* startSubfolder, const char* title, const char* filter, std::string& name,
                                 std::string& folder) {
  const EffectsTextureChooser& chooser = EffectsChooseTexture();
  return chooser && chooser(startSubfolder, title, filter, name, folder) && !name.empty();
}
