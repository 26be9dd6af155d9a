// Settings and texts (see saver_settings.h): the two INI files of the pack are
// staged to temporary files and read with the INI reader; the user's values
// come from the settings store.
#include "app/saver_settings.h"

#include <unistd.h>

#include <algorithm>
#include <cstdio>
#include <cstring>
#include <vector>

#include "platform/ini_reader.h"
#include "platform/registry_store.h"

namespace {

// Indexed by TextId, so its order must match that enum's; each name is both the key looked up in
// the text file's DIALOG section and the placeholder a slot holds until that file supplies a text.
const char* const kTextKeys[TextTable::kCount] = {
    "OptionsCaption", "VideoModeSelection", "Bits", "UseDesktop", "SoundControl", "MusicVolume",
    "SoundVolume", "EnableMusic", "EnableSFX", "Graphics", "Gamma", "FullscreenAA", "AASamples",
    "AANone", "MiscOptions", "ShowFPS", "ShowTime", "clck_12h", "clck_24h", "clck_analog",
    "ExitMouseMove", "Products", "Visitsite", "Visit", "About", "RestoreDef", "Ok", "Cancel",
    "AboutCaption", "AboutCredits", "AboutButton"};

// Larger than a text slot, so a long dialog text read with it is still cut to 255 characters when
// TextTable::Set stores it.
constexpr size_t kResultBuffer = 1024;

// Stages a pack member to a temporary file and parses it; false when the pack
// has no such member.
bool ReadPackIni(PackView pack, const char* member, IniFile& ini) {
  std::vector<uint8_t> bytes;
  // Extract fails when the pack lacks the member; the caller then keeps its compiled-in values.
  if (!MediaPack::Extract(member, pack, bytes)) return false;
  std::string path = MediaPack::WriteTempFile("saver_cfg", bytes.data(), bytes.size());
  // The bytes are released before parsing, since the temporary file now holds them.
  bytes.clear();
  bytes.shrink_to_fit();
  if (path.empty()) return false;
  // The file is removed right after Load, so everything needed must be read here; LoadPackSettings
  // reuses the same IniFile for its second file.
  ini.Load(path);
  unlink(path.c_str());
  return true;
}

// Only "true" in any letter case counts as true; "1", "yes" or an empty value give false.
bool ParseBool(const std::string& text) { return EqualsNoCase(text, "true"); }

// %i accepts a sign and base prefixes: "0x20" gives 32, "010" gives 8; text with no leading number
// leaves 0.
int ParseInt(const std::string& text) {
  int value = 0;
  std::sscanf(text.c_str(), "%i", &value);
  return value;
}

}  // namespace

// Slot Ok starts as "Ok", and so on, so without a text file the dialog shows the key names.
TextTable::TextTable() {
  for (int i = 0; i < kCount; ++i) Set(static_cast<TextId>(i), kTextKeys[i]);
}

const char* TextTable::KeyName(TextId id) { return kTextKeys[static_cast<int>(id)]; }

// snprintf bounded by kSlotSize always terminates the slot, which is where the 255-character cut
// comes from.
void TextTable::Set(TextId id, const char* text) {
  char* slot = slots_[static_cast<int>(id)];
  std::snprintf(slot, kSlotSize, "%s", text);
}

// Linear search over the kCount keys; the returned pointer is the slot inside this table.
const char* TextTable::Find(const char* key) const {
  for (int i = 0; i < kCount; ++i)
    if (EqualsNoCase(kTextKeys[i], key)) return slots_[i];
  return nullptr;
}

void LoadPackSettings(PackView pack, PackSettings& out) {
  IniFile ini;
  // A key absent from [settings] takes the fallback given here, which differs from SaverSettings'
  // own default for ExitOnMouseMove, UseDesktopSettings and ClockType; ShowTime and FrameCap are
  // never read from this file.
  if (ReadPackIni(pack, "Data\\cfg\\settings.txt", ini)) {
    const char* s = "settings";
    SaverSettings& d = out.defaults;
    out.regPath = ini.GetString(s, "Reg_Path", kDefaultRegPath, kResultBuffer);
    d.ShowFPS = ParseBool(ini.GetString(s, "ShowFPS", "false", kResultBuffer));
    d.ExitOnMouseMove = ParseBool(ini.GetString(s, "ExitOnMouseMove", "false", kResultBuffer));
    d.MusicVolume = ParseInt(ini.GetString(s, "MusicVolume", "100", kResultBuffer));
    d.SoundVolume = ParseInt(ini.GetString(s, "SoundVolume", "100", kResultBuffer));
    d.Width = ParseInt(ini.GetString(s, "Width", "800", kResultBuffer));
    d.Height = ParseInt(ini.GetString(s, "Height", "600", kResultBuffer));
    d.BitCount = ParseInt(ini.GetString(s, "BitCount", "32", kResultBuffer));
    d.FSAA = ParseInt(ini.GetString(s, "FSAA", "0", kResultBuffer));
    // The file's names differ from the fields' here and for ClockType ("TimerType") and Gamma
    // ("GammControl").
    d.UseDesktopSettings = ParseBool(ini.GetString(s, "UseDktpSet", "false", kResultBuffer));
    d.ClockType = ParseInt(ini.GetString(s, "TimerType", "0", kResultBuffer));
    d.Gamma = ParseInt(ini.GetString(s, "GammControl", "100", kResultBuffer));
    out.webSiteUrl = ini.GetString(s, "main_web_site_url", "", kResultBuffer);
  }
  // Runs even when settings.txt was missing; once text.txt exists, any DIALOG key it lacks gets
  // the literal "text" instead of its placeholder.
  if (ReadPackIni(pack, "Data\\cfg\\text.txt", ini)) {
    for (int i = 0; i < TextTable::kCount; ++i)
      out.texts.Set(static_cast<TextId>(i),
                    ini.GetString("DIALOG", kTextKeys[i], "text", kResultBuffer).c_str());
  }
}

void ReadRegistrySettings(RegistryStore& store, const std::string& regPath, SaverSettings& settings) {
  // The key path is created before any query, so a fresh store just makes every query fail and
  // leave its field untouched.
  store.Load();
  store.CreateKey(regPath);
  // Booleans are stored as 2 for true and 1 for false (as WriteRegistrySettings writes them); 0 or
  // any other value keeps the field as it was.
  auto readBool = [&](const char* name, bool& field) {
    uint32_t v = 0;
    if (!store.QueryDword(regPath, name, v)) return;
    if (v == 2) field = true;
    if (v == 1) field = false;
  };
  // Zero counts as missing, so a stored 0 volume or size keeps the current value.
  auto readNonZero = [&](const char* name, int32_t& field) {
    uint32_t v = 0;
    if (store.QueryDword(regPath, name, v) && v != 0) field = static_cast<int32_t>(v);
  };
  uint32_t v = 0;
  readBool("ShowFPS", settings.ShowFPS);
  // Unlike the other fields, TimerType resets ClockType to 0 when absent, and a stored value is
  // taken unchecked.
  settings.ClockType = store.QueryDword(regPath, "TimerType", v) ? static_cast<int32_t>(v) : 0;
  // Only the low byte is kept: a stored 356 (0x164) reads as 100; a stored 0 keeps the current
  // gamma.
  if (store.QueryDword(regPath, "GmCntrl", v) && v != 0) settings.Gamma = static_cast<int32_t>(v & 0xFF);
  readBool("ShowTime", settings.ShowTime);
  readBool("ExitOnMouseMove", settings.ExitOnMouseMove);
  readNonZero("MusicVolume", settings.MusicVolume);
  readNonZero("SoundVolume", settings.SoundVolume);
  readBool("UseDesktopSettings", settings.UseDesktopSettings);
  readNonZero("Height", settings.Height);
  readNonZero("Width", settings.Width);
  readNonZero("BitCount", settings.BitCount);
  readNonZero("FSAA", settings.FSAA);
  // 0 is a choice here (no cap), not a missing value.
  if (store.QueryDword(regPath, "FrameCap", v)) settings.FrameCap = static_cast<int32_t>(std::min<uint32_t>(v, kMaxFrameCap));
}

void WriteRegistrySettings(RegistryStore& store, const std::string& regPath,
                           const SaverSettings& settings) {
  auto flag = [](bool on) -> uint32_t { return on ? 2 : 1; };
  store.Load();  // keep values of other keys that are in the file
  store.SetDword(regPath, "ShowFPS", flag(settings.ShowFPS));
  store.SetDword(regPath, "TimerType", static_cast<uint32_t>(settings.ClockType));
  store.SetDword(regPath, "ShowTime", flag(settings.ShowTime));
  store.SetDword(regPath, "ExitOnMouseMove", flag(settings.ExitOnMouseMove));
  store.SetDword(regPath, "UseDesktopSettings", flag(settings.UseDesktopSettings));
  store.SetDword(regPath, "GmCntrl", static_cast<uint32_t>(settings.Gamma));
  store.SetDword(regPath, "Height", static_cast<uint32_t>(settings.Height));
  store.SetDword(regPath, "Width", static_cast<uint32_t>(settings.Width));
  store.SetDword(regPath, "BitCount", static_cast<uint32_t>(settings.BitCount));
  store.SetDword(regPath, "FSAA", static_cast<uint32_t>(settings.FSAA));
  store.SetDword(regPath, "MusicVolume", static_cast<uint32_t>(settings.MusicVolume));
  store.SetDword(regPath, "SoundVolume", static_cast<uint32_t>(settings.SoundVolume));
  // A negative cap is written as 0, that is no cap; reading clamps large values back to
  // kMaxFrameCap.
  store.SetDword(regPath, "FrameCap", static_cast<uint32_t>(std::max(0, settings.FrameCap)));
  store.Flush();
}
