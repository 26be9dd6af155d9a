// Reading and checking the export description (see export_description.h).
#include "export/export_description.h"

#include <system_error>

#include "export/export_paths.h"
#include "platform/ini_reader.h"

namespace {

namespace fs = std::filesystem;

// A key of the description with its default and the pack member it fills.
struct ItemKey {
  // Section and key name the INI entry to read and also head any error message about it.
  const char* section;
  const char* key;
  // Used when the key is missing; read relative to the INI's folder like any written value.
  const char* fallback;
  const char* member;
};

// The order of this table is the order of the copies.
constexpr ItemKey kItems[] = {
    {"DIGITS", "digit_0", "Digits/digit_0.jpg", "Data\\Digits\\digit_0.jpg"},
    {"DIGITS", "digit_1", "Digits/digit_1.jpg", "Data\\Digits\\digit_1.jpg"},
    {"DIGITS", "digit_2", "Digits/digit_2.jpg", "Data\\Digits\\digit_2.jpg"},
    {"DIGITS", "digit_3", "Digits/digit_3.jpg", "Data\\Digits\\digit_3.jpg"},
    {"DIGITS", "digit_4", "Digits/digit_4.jpg", "Data\\Digits\\digit_4.jpg"},
    {"DIGITS", "digit_5", "Digits/digit_5.jpg", "Data\\Digits\\digit_5.jpg"},
    {"DIGITS", "digit_6", "Digits/digit_6.jpg", "Data\\Digits\\digit_6.jpg"},
    {"DIGITS", "digit_7", "Digits/digit_7.jpg", "Data\\Digits\\digit_7.jpg"},
    {"DIGITS", "digit_8", "Digits/digit_8.jpg", "Data\\Digits\\digit_8.jpg"},
    {"DIGITS", "digit_9", "Digits/digit_9.jpg", "Data\\Digits\\digit_9.jpg"},
    {"DIGITS", "digit_A", "Digits/digit_A.jpg", "Data\\Digits\\digit_A.jpg"},
    {"DIGITS", "digit_M", "Digits/digit_M.jpg", "Data\\Digits\\digit_M.jpg"},
    {"DIGITS", "digit_P", "Digits/digit_P.jpg", "Data\\Digits\\digit_P.jpg"},
    {"DIGITS", "digit_dot", "Digits/digit_dot.jpg", "Data\\Digits\\digit_dot.jpg"},
    {"DIGITS", "digit_ddot", "Digits/digit_ddot.jpg", "Data\\Digits\\digit_ddot.jpg"},
    {"DIGITS", "digits", "Digits/digits.tga", "Data\\Digits\\digits.tga"},
    {"Clock", "Table", "Clock/Table.jpg", "Data\\Clock\\Table.tga"},
    {"Clock", "HourArrow", "Clock/HourArrow.tga", "Data\\Clock\\HourArrow.tga"},
    {"Clock", "MinuteArrow", "Clock/MinuteArrow.tga", "Data\\Clock\\MinuteArrow.tga"},
    {"Clock", "SecondArrow", "Clock/SecondArrow.tga", "Data\\Clock\\SecondArrow.tga"},
    {"LOADER", "Loader", "Notification/Loader.jpg", "Data\\Notification\\Loader.jpg"},
    {"LOADER", "Corner_ld", "Notification/4loader_ld.tga", "Data\\Notification\\loader_ld.tga"},
    {"LOADER", "Corner_lu", "Notification/4loader_lu.tga", "Data\\Notification\\loader_lu.tga"},
    {"LOADER", "Corner_rd", "Notification/4loader_rd.tga", "Data\\Notification\\loader_rd.tga"},
    {"LOADER", "Corner_ru", "Notification/4loader_ru.tga", "Data\\Notification\\loader_ru.tga"},
    {"DIALOG", "screen_settings", "Data/Bitmap/screen_settings.bmp", "Data\\Bitmap\\screen_settings.bmp"},
    {"DIALOG", "Preview", "Data/Bitmap/Preview.bmp", "Data\\Bitmap\\Preview.bmp"},
    // The About dialog's picture: the saver reads it from the pack like the
    // two dialog pictures above, so it travels with them.
    {"DIALOG", "Logo", "Data/Bitmap/Logo.bmp", "Data\\Bitmap\\Logo.bmp"},
    {"DIALOG", "Dialog_text", "cfg/Text.txt", "Data\\cfg\\Text.txt"},
    {"EXPORT", "Settings", "cfg/settings.txt", "Data\\cfg\\settings.txt"},
};

// Resolves one value below the INI's folder; the message names the key.
bool Resolve(const fs::path& base, const char* section, const char* key, const std::string& value,
             bool strictlyBelow, fs::path& out, std::string& error) {
  // Wraps ResolveBelow and puts the key in front of its reason, e.g. "[EXPORT] Icon: \"../x.ico\"
  // goes up a folder (\"..\") (paths must stay below the folder of the export description)".
  std::string why;
  if (exportpath::ResolveBelow(base, value, strictlyBelow, out, why)) return true;
  error = std::string("[") + section + "] " + key + ": " + why + " (paths must stay below the folder of the export description)";
  return false;
}

}  // namespace

bool ReadExportDescription(const std::string& iniPath, ExportDescription& out, std::string& error) {
  // Reset first so nothing from an earlier description survives; on failure out keeps what was
  // read up to the failing key.
  out = ExportDescription();
  IniFile ini;
  if (!ini.Load(iniPath)) {
    error = "cannot read the export description " + iniPath;
    return false;
  }
  std::error_code ec;
  // Made absolute so the parent path is a real folder: for a bare "export.ini" the parent of the
  // relative path would be empty, while here it becomes the working folder.
  fs::path iniFile = fs::absolute(fs::path(iniPath), ec);
  if (ec) {
    error = "cannot resolve " + iniPath + ": " + ec.message();
    return false;
  }
  out.iniFolder = iniFile.parent_path();

  out.outDirectory = ini.GetString("EXPORT", "OutDirectory", "OUT");
  // Strictly below: OutDirectory may not name the INI's folder itself, since the output folder is
  // deleted as a whole before writing.
  if (!Resolve(out.iniFolder, "EXPORT", "OutDirectory", out.outDirectory, true, out.outFolder, error)) return false;
  // The output folder is replaced as a whole: the description itself must
  // not be in it.
  if (exportpath::IsWithin(iniFile, out.outFolder)) {
    error = "[EXPORT] OutDirectory: \"" + out.outDirectory + "\" holds the export description itself";
    return false;
  }

  out.saverFileName = ini.GetString("EXPORT", "SaverFileName", "Saver.scr");
  const std::string& name = out.saverFileName;
  // Rejects empty, "." and ".." and any slash or backslash, so the saver always lands directly
  // inside the output folder.
  if (name.empty() || name == "." || name == ".." || name.find_first_of("/\\") != std::string::npos) {
    error = "[EXPORT] SaverFileName: \"" + name + "\" is not a plain file name";
    return false;
  }

  // ResolveBelow turns backslashes into slashes, so the default "Bitmap\icon.ico" resolves to
  // iniFolder/Bitmap/icon.ico on any system.
  out.iconValue = ini.GetString("EXPORT", "Icon", "Bitmap\\icon.ico");
  if (!Resolve(out.iniFolder, "EXPORT", "Icon", out.iconValue, false, out.icon, error)) return false;

  for (const ItemKey& item : kItems) {
    // Fields in ExportItem order: section, key, the value as written or its fallback, the source
    // Resolve fills in, and the pack member.
    ExportItem entry{item.section, item.key, ini.GetString(item.section, item.key, item.fallback), {}, item.member};
    if (!Resolve(out.iniFolder, item.section, item.key, entry.value, false, entry.source, error)) return false;
    out.items.push_back(entry);
  }
  // The settings path is taken from the last table row, so the EXPORT Settings row must stay last
  // in kItems.
  out.settings = out.items.back().source;

  // A source inside the output folder would be deleted with the old output.
  auto inside = [&](const fs::path& source, const std::string& section, const std::string& key) {
    // Sets error and returns true when the source lies within the output folder; IsWithin compares
    // canonical paths, so a symbolic link pointing into that folder is caught too.
    if (!exportpath::IsWithin(source, out.outFolder)) return false;
    error = "[" + section + "] " + key + ": " + source.string() + " lies inside the output folder " +
            out.outFolder.string() + ", which the export replaces";
    return true;
  };
  // Runs only after every path has resolved, so a bad path is reported before any overlap with the
  // output folder.
  if (inside(out.icon, "EXPORT", "Icon")) return false;
  for (const ExportItem& item : out.items)
    if (inside(item.source, item.section, item.key)) return false;
  return true;
}
