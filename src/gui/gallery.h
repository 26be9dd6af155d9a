// The widget gallery: one labelled widget of every kind in one window, built
// on a GuiManager. Shared by ketra3d-gallery, the toolkit's pixel tests and
// its benchmark, so they all look at the same screen.
#pragma once

class GuiManager;

// Builds the gallery window "IDW_Gallery" (1024 x 768 layout units) on an
// initialised manager.
void BuildGallery(GuiManager& gui);

// The gallery's own reactions to its events (the swatch's colour picker,
// the name entry window); returns a line describing the frame's event for
// the program to print, or null when there was none.
const char* GalleryFrame(GuiManager& gui);

// The colour the gallery's swatch shows and the picker edits.
struct GalleryColour {
  float r = 0.85f, g = 0.45f, b = 0.15f, a = 1;
};
GalleryColour& GallerySwatchColour();
