// The configuration dialog's logic and the About dialog's: what each control
// does to SaverSettings, what OK writes to the settings store, Restore
// Defaults, and the Visit button's address check. Drawn by any toolkit
// through platform/dialog_controls.h; depends on the render device for the
// video modes and anti-aliasing types of the chosen adapter.
#pragma once

#include <functional>
#include <string>

#include "app/dib_picture.h"
#include "app/saver_settings.h"
#include "media/media_pack.h"
#include "platform/dialog_controls.h"

class RegistryStore;
class RenderDevice;

// Control ids of the configuration dialog (with the richer template's
// controls) and of the About dialog.
namespace config_ids {
constexpr int kOk = 5;
constexpr int kSoundVolume = 11;  // slider
constexpr int kSoundVolumeLabel = 12;
constexpr int kVideoModes = 1011;
constexpr int kUseDesktop = 1012;
constexpr int kMusicVolume = 1020;  // slider
constexpr int kEnableMusic = 1021;
constexpr int kEnableSfx = 1022;
constexpr int kMusicVolumeLabel = 1023;
constexpr int kShowTime = 1043;
constexpr int kShowFps = 1044;
constexpr int kExitMouseMove = 1045;
constexpr int kGamma = 1046;  // slider
constexpr int kAntiAliasing = 1047;
constexpr int kVisit = 1061;
constexpr int kAbout = 1062;
constexpr int kRestoreDefaults = 1063;
constexpr int kGammaLabel = 1106;
constexpr int kClockExtra1 = 1110;
constexpr int kClockExtra2 = 1111;
constexpr int kCancel = 1125;
constexpr int kVideoModeLabel = 1132;
constexpr int kSoundControl = 1133;
constexpr int kGraphics = 1134;
constexpr int kMiscOptions = 1135;
constexpr int kProducts = 1136;
constexpr int kFullscreenAALabel = 1137;
constexpr int kVisitSite = 1138;
constexpr int kScreenPicture = 1141;
constexpr int kClockType = 1143;
// Ours: the frame cap, a number field and its label.
constexpr int kFrameCap = 1150;
constexpr int kFrameCapLabel = 1151;
// The About dialog.
constexpr int kAboutButton = 2;
constexpr int kAboutCredits = 1117;
constexpr int kAboutLogo = 1118;
}  // namespace config_ids

// The label of the frame cap field: the text file has no key for it.
constexpr const char* kFrameCapFallbackLabel = "Frame cap (fps, 0 = none)";

// The application's steps the dialog calls at their fixed points.
class ConfigDialogHost {
 public:
  virtual ~ConfigDialogHost() = default;
  virtual void OnRunStart() {}
  virtual void OnSettingsWritten() {}
  virtual void OnDefaultsRestored() {}
  virtual void OnDialogListsFilled() {}
};

// The layouts: every control of the richer template, in a grid.
const DialogTemplate& ConfigDialogTemplate();
const DialogTemplate& AboutDialogTemplate();

// "%" in the credits text becomes a line break.
std::string CreditsWithLineBreaks(const char* credits);
// True for an address the Visit button may hand to the desktop: http:// or
// https:// (any letter case) with a host after it, and nothing a program
// could take for an option or a second argument (blanks, control characters).
bool IsWebAddress(const std::string& address);

class AboutDialog : public DialogHandler {
 public:
  AboutDialog(const TextTable& texts, const DibPicture& logo) : texts_(texts), logo_(logo) {}
  void OnInit(DialogControls& controls) override;
  void OnCommand(DialogControls& controls, int id) override;
  void OnScroll(DialogControls&, int, int) override {}
  void OnSelEndOk(DialogControls&, int) override {}

 private:
  const TextTable& texts_;
  const DibPicture& logo_;
};

class ConfigDialog : public DialogHandler {
 public:
  // settings: the application's copy, edited in place.
  ConfigDialog(const PackSettings& pack, PackView packData, SaverSettings& settings, RegistryStore& store,
               RenderDevice& device, ConfigDialogHost& host);

  // Opens an address with the desktop's handler (replaced in tests); false
  // when it could not be started.
  std::function<bool(const std::string&)> openAddress;

  void OnInit(DialogControls& controls) override;
  void OnCommand(DialogControls& controls, int id) override;
  void OnScroll(DialogControls& controls, int id, int code) override;
  void OnSelEndOk(DialogControls& controls, int id) override;

  // The result the dialog ended with: kOk or kCancel.
  static constexpr int kEndedOk = config_ids::kOk;
  static constexpr int kEndedCancel = config_ids::kCancel;

 private:
  void MatchDisplayMode();
  void FillLists(DialogControls& c);
  void SetControls(DialogControls& c);
  void SetTexts(DialogControls& c);
  void SetGammaLabel(DialogControls& c);
  void Visit();

  const PackSettings& pack_;
  PackView packData_;
  SaverSettings& settings_;
  RegistryStore& store_;
  RenderDevice& device_;
  ConfigDialogHost& host_;
  DibPicture screenPicture_;
  DibPicture logo_;
};
