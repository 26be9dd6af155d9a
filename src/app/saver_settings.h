// The user's settings block, the dialog text table, and where they come from:
// defaults in the pack's "Data\cfg\settings.txt", texts in its
// "Data\cfg\text.txt", the user's values in the settings store under the key
// path the settings file names.
#pragma once

#include <cstdint>
#include <string>

#include "media/media_pack.h"

class RegistryStore;

struct SaverSettings {
  bool ShowFPS = false;
  bool ExitOnMouseMove = true;
  bool ShowTime = false;
  int32_t MusicVolume = 100;
  int32_t SoundVolume = 100;
  int32_t Width = 800;
  int32_t Height = 600;
  int32_t BitCount = 32;
  int32_t FSAA = 0;
  bool UseDesktopSettings = true;
  int32_t ClockType = 2;  // 0 = 12-hour digits, 1 = 24-hour digits, 2 = analog
  int32_t Gamma = 100;    // percent
  int32_t FrameCap = 60;  // frames per second at most; 0 = as many as the device presents

  bool operator==(const SaverSettings&) const = default;
};

// A stored frame cap above this is read as this: beyond it a cap no longer
// saves anything, and a damaged value must not turn into a negative one.
constexpr uint32_t kMaxFrameCap = 1000;

// The settings key used when the pack has no settings file, or a settings
// file without "Reg_Path".
constexpr const char* kDefaultRegPath = "Software\\Ketra\\3D Saver";

// The dialog texts, one slot of 256 characters per key of the text file.
enum class TextId : int {
  OptionsCaption, VideoModeSelection, Bits, UseDesktop, SoundControl, MusicVolume, SoundVolume,
  EnableMusic, EnableSFX, Graphics, Gamma, FullscreenAA, AASamples, AANone, MiscOptions, ShowFPS,
  ShowTime, clck_12h, clck_24h, clck_analog, ExitMouseMove, Products, Visitsite, Visit, About,
  RestoreDef, Ok, Cancel, AboutCaption, AboutCredits, AboutButton,
  kCount
};

class TextTable {
 public:
  static constexpr int kSlotSize = 256;
  static constexpr int kCount = static_cast<int>(TextId::kCount);

  TextTable();  // every slot holds its placeholder (the key's own name)
  const char* Get(TextId id) const { return slots_[static_cast<int>(id)]; }
  // The text of a key given by name (letter case ignored); null for an unknown key.
  const char* Find(const char* key) const;
  void Set(TextId id, const char* text);  // cut to 255 characters
  static const char* KeyName(TextId id);

 private:
  char slots_[kCount][kSlotSize];
};

// The pack's defaults and texts, read once per process.
struct PackSettings {
  SaverSettings defaults;
  std::string regPath = kDefaultRegPath;
  std::string webSiteUrl;  // "main_web_site_url", opened by the dialog's Visit button
  TextTable texts;
};

// Reads both files from the pack (missing files keep the compiled-in values).
void LoadPackSettings(PackView pack, PackSettings& out);

// Overlays the values stored under regPath; a missing key leaves settings as
// they are (except that a missing "TimerType" sets ClockType to 0).
void ReadRegistrySettings(RegistryStore& store, const std::string& regPath, SaverSettings& settings);
// Writes every value and flushes the store.
void WriteRegistrySettings(RegistryStore& store, const std::string& regPath,
                           const SaverSettings& settings);
