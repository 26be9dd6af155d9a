// The standard dialogs drawn by the toolkit: the colour picker (a hue and
// saturation palette, lightness and alpha bars, a swatch and the channel
// values) and the one-line text entry window, both Windows the GuiManager
// owns and opens modally; and ChooseFile, the platform's file chooser
// returning a file relative to the working folder.
#pragma once

#include <string>

#include "gui/widget_kinds.h"

class ColorPickerWindow : public WindowWidget {
 public:
  float L = 0.5f, H = 0, S = 0;
  float R = 0, G = 0, B = 0, A = 0;
  int dragMode = 0;  // 0 none, 1 palette, 2 lightness bar, 3 alpha bar

  void ApplySkin(GuiRenderer& renderer) override;
  void SetListener(GuiListener* listener) override;
  void DrawSelf(GuiRenderer& renderer) override;
  void OnLeftDown(float x, float y) override;
  void OnMouseMove(float x, float y) override;
  void OnLeftUp(float x, float y) override;
  void HslToRgb();
  void RgbToHsl();

 private:
  void ClientOrigin(float& x, float& y) const;
  void PickPalette(float x, float y, bool clampInto);
  void UpdateSwatch();
  Widget* palette_ = nullptr;
  Widget* pointer_ = nullptr;
  Widget* swatch_ = nullptr;
  Widget* colourArrow_ = nullptr;
  Widget* alphaArrow_ = nullptr;
  Widget* boxes_[4] = {};
};

class EditBoxWindow : public WindowWidget {
 public:
  void ApplySkin(GuiRenderer& renderer) override;
  void SetListener(GuiListener* listener) override;
  void DrawSelf(GuiRenderer& renderer) override;
};

// The title colour of both dialogs.
constexpr uint32_t kDialogTitleColour = 0xFF37379B;

// Splits a chosen path into the file's name and its folder relative to the
// working folder (with its closing separator; empty for a file directly in
// it). False when the file lies outside the working folder.
bool RelativeToWorkingFolder(const std::string& workingFolder, const std::string& chosen, std::string& name,
                             std::string& folder);

// Shows the platform's open-file dialog titled title in the working
// folder + startSubfolder, for files matching filter (a pattern such as
// "*.tga", or empty for all). On a choice inside the working folder, writes
// the name and the relative folder and returns true; a cancelled dialog
// changes nothing; a file outside the working folder is refused with a
// message. The working folder is the same afterwards.
bool ChooseFile(std::string& outName, std::string& outFolder, const char* startSubfolder, const char* filter,
                const char* title = "Open File");
// The same with the platform's save dialog: the file need not exist, and
// defaultExtension (without the dot, may be empty) is added to a name typed
// without one.
bool ChooseFileToSave(std::string& outName, std::string& outFolder, const char* startSubfolder, const char* filter,
                      const char* title, const char* defaultExtension);
