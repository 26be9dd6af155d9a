// The saver export and the data-only export (see saver_export.h).
#include "export/saver_export.h"

#include <stdlib.h>
#include <strings.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <system_error>

#include "export/desktop_files.h"
#include "export/export_description.h"
#include "export/export_paths.h"
#include "export/scene_files.h"
#include "media/archive_writer.h"
#include "media/pack_embed.h"
#include "platform/file_io.h"

namespace {

namespace fs = std::filesystem;

std::string Seconds(std::chrono::steady_clock::time_point start) {
  double s = std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
  char text[32];
  std::snprintf(text, sizeof text, "%.2f s", s);
  return text;
}

// A fresh, empty folder beside out (same file system, so it can be renamed
// over it), named after it and hidden.
bool MakeStage(const fs::path& out, fs::path& stage, std::string& error) {
  std::error_code ec;
  fs::create_directories(out.parent_path(), ec);
  std::string pattern = (out.parent_path() / ("." + out.filename().string() + ".export-XXXXXX")).string();
  if (ec || mkdtemp(pattern.data()) == nullptr) {
    error = "cannot create a folder beside " + out.string();
    return false;
  }
  stage = pattern;
  // mkdtemp makes it private; the output folder gets the usual permissions.
  const mode_t mask = umask(0);
  umask(mask);
  ::chmod(stage.c_str(), 0777 & ~mask);
  return true;
}

// Puts the finished stage in out's place; the old out (a folder, a file or a
// link, which is not followed) goes only once the new one is there.
bool SwapIntoPlace(const fs::path& stage, const fs::path& out, std::string& error) {
  std::error_code ec;
  const fs::path old = stage.string() + ".old";
  bool hadOld = fs::exists(fs::symlink_status(out, ec));
  if (hadOld && std::rename(out.c_str(), old.c_str()) != 0) {
    error = "cannot move the previous output " + out.string() + " aside";
    return false;
  }
  if (std::rename(stage.c_str(), out.c_str()) != 0) {
    error = "cannot move the new output to " + out.string();
    if (hadOld) std::rename(old.c_str(), out.c_str());
    return false;
  }
  std::string ignored;
  if (hadOld) exportpath::DeleteTree(old, ignored);
  return true;
}

// Copies the scene's files below root (each keeps its folder), every one
// checked to stay below the working folder: a scene that names a file
// outside it does not take that file along.
int CopySceneFiles(const std::vector<std::string>& files, const fs::path& root, ExportProgress& progress,
                   ExportResult& result) {
  const fs::path work = fs::current_path();
  int copied = 0;
  for (const std::string& name : files) {
    fs::path source;
    std::string why;
    if (!exportpath::ResolveBelow(work, name, false, source, why)) {
      progress.Line("refused " + name + ": " + why);
      result.skipped.push_back(name);
      continue;
    }
    // The name as the loaders ask for it becomes the member; the file may
    // differ from it in letter case.
    const std::string found = FindOnDisk(name);
    if (found.empty()) {
      progress.Line("missing " + name + ": skipped");
      result.skipped.push_back(name);
      continue;
    }
    if (!exportpath::ResolveBelow(work, found, false, source, why)) {
      progress.Line("refused " + name + ": " + why);
      result.skipped.push_back(name);
      continue;
    }
    if (!exportpath::CopyIntoTree(source, root / exportpath::ForwardSlashes(name), why)) {
      progress.Line("cannot copy " + name + ": " + why);
      result.skipped.push_back(name);
      continue;
    }
    ++copied;
  }
  return copied;
}

// The output folder is replaced whole: nothing the export reads may be in it.
bool ReadsFromOutput(const fs::path& out, const std::string& scene, const std::vector<std::string>& files,
                     const std::string& saverTemplate, std::string& error) {
  auto inside = [&](const std::string& path, const char* what) {
    if (path.empty() || !exportpath::IsWithin(path, out)) return false;
    error = std::string(what) + " " + path + " lies inside the output folder " + out.string() +
            ", which the export replaces";
    return true;
  };
  if (inside(scene, "the scene") || inside(saverTemplate, "the saver template")) return true;
  for (const std::string& name : files)
    if (inside(exportpath::ForwardSlashes(name), "the file")) return true;
  return false;
}

ExportResult Fail(ExportResult result, const std::string& message, const fs::path& stage = {}) {
  std::string ignored;
  if (!stage.empty()) exportpath::DeleteTree(stage, ignored);
  result.ok = false;
  result.message = message;
  return result;
}

// The saver's name without its extension ("Saver" for "Saver.scr").
std::string Stem(const std::string& fileName) {
  size_t dot = fileName.rfind('.');
  return dot == std::string::npos || dot == 0 ? fileName : fileName.substr(0, dot);
}

}  // namespace

std::string SaverBesideProgram() {
  std::error_code ec;
  fs::path self = fs::read_symlink("/proc/self/exe", ec);
  return ec ? std::string("ketra3d-saver") : (self.parent_path() / "ketra3d-saver").string();
}

ExportResult ExportSaver(const ExportRequest& request, ExportProgress& progress) {
  const auto start = std::chrono::steady_clock::now();
  ExportResult result;
  if (request.sceneFile.empty()) return Fail(result, "no scene file: load or save the scene before exporting");

  // Every path of the description is checked before anything is touched.
  ExportDescription description;
  std::string error;
  if (!ReadExportDescription(request.iniPath, description, error)) return Fail(result, error);
  result.outFolder = description.outFolder;
  if (!fs::is_regular_file(request.sceneFile)) return Fail(result, "cannot read the scene " + request.sceneFile);
  if (!fs::is_regular_file(request.saverTemplate))
    return Fail(result, "cannot read the saver template " + request.saverTemplate);
  if (ReadsFromOutput(description.outFolder, request.sceneFile, request.files, request.saverTemplate, error))
    return Fail(result, error);
  // The files beside the saver are named after it; none may be the saver.
  const std::string stem = Stem(description.saverFileName);
  for (const std::string& beside : {std::string("settings.txt"), stem + ".png", std::string("install.sh")})
    if (strcasecmp(beside.c_str(), description.saverFileName.c_str()) == 0)
      return Fail(result, "[EXPORT] SaverFileName: \"" + description.saverFileName +
                              "\" is the name of a file written beside the saver");
  progress.Line("exporting " + request.sceneFile + " to " + description.outFolder.string());

  fs::path stage;
  if (!MakeStage(description.outFolder, stage, error)) return Fail(result, error);
  const fs::path packRoot = stage / ".pack";

  // The pack's tree: the scene, its files, then the description's pictures,
  // texts and settings.
  if (!exportpath::CopyIntoTree(request.sceneFile, packRoot / "Data/scene.xml", error))
    return Fail(result, error, stage);
  int files = 1 + CopySceneFiles(request.files, packRoot, progress, result);
  for (const ExportItem& item : description.items) {
    if (!fs::is_regular_file(item.source)) {
      progress.Line("missing [" + item.section + "] " + item.key + " " + item.value + ": skipped");
      result.skipped.push_back(item.value);
      continue;
    }
    if (!exportpath::CopyIntoTree(item.source, packRoot / exportpath::ForwardSlashes(item.member), error))
      return Fail(result, error, stage);
    ++files;
  }
  progress.Line("packing " + std::to_string(files) + " files");

  ArchiveWriterOptions options;
  options.level = std::clamp(request.packLevel, 0, 5);
  std::vector<uint8_t> archive;
  if (!PackFolder(packRoot.string(), options, archive, error)) return Fail(result, "packing: " + error, stage);
  exportpath::DeleteTree(packRoot, error);
  result.filesPacked = files;
  result.packBytes = archive.size();
  progress.Line("packed into " + std::to_string(archive.size()) + " bytes");

  // The saver: a copy of the template with the new pack, written under a
  // temporary name and renamed into place.
  const fs::path saver = stage / description.saverFileName;
  if (!EmbedMediaPack(request.saverTemplate, archive, saver.string(), error))
    return Fail(result, "writing the saver: " + error, stage);
  progress.Line("wrote " + description.saverFileName);

  if (fs::is_regular_file(description.settings)) {
    if (!exportpath::CopyIntoTree(description.settings, stage / "settings.txt", error))
      return Fail(result, error, stage);
  }

  // What a desktop needs beside the saver, named after it. The desktop
  // entry is not written here: it must name the saver by absolute path, which
  // is only known where the folder ends up, so its install script writes it.
  std::string iconName;
  if (!fs::is_regular_file(description.icon)) {
    progress.Line("missing [EXPORT] Icon " + description.iconValue + ": no icon written");
    result.skipped.push_back(description.iconValue);
  } else if (!WriteIconPng(description.icon.string(), (stage / (stem + ".png")).string(), error)) {
    progress.Line("icon not written: " + error);
    result.skipped.push_back(description.iconValue);
  } else {
    iconName = stem + ".png";
  }
  // xscreensaver finds a hack's option file by the program's name.
  const std::string options_ = XscreensaverOptions(description.saverFileName, stem);
  const std::string install = DesktopInstallScript(stem, description.saverFileName, iconName);
  if (!WriteFileAtomically((stage / (description.saverFileName + ".xml")).string(), options_.data(), options_.size(), 0644, &error) ||
      !WriteFileAtomically((stage / "install.sh").string(), install.data(), install.size(), 0755, &error))
    return Fail(result, error, stage);

  if (!SwapIntoPlace(stage, description.outFolder, error)) return Fail(result, error, stage);
  result.ok = true;
  result.saverPath = description.outFolder / description.saverFileName;
  result.message = "exported " + result.saverPath.string() + ": " + std::to_string(files) + " files, pack of " +
                   std::to_string(archive.size()) + " bytes, in " + Seconds(start);
  progress.Line(result.message);
  return result;
}

ExportResult ExportData(const ExportDataRequest& request, ExportProgress& progress) {
  ExportResult result;
  if (request.sceneFile.empty()) return Fail(result, "no scene file: load or save the scene before exporting");
  const fs::path work = fs::current_path();
  fs::path out;
  std::string error;
  if (!exportpath::ResolveBelow(work, request.outFolder, true, out, error)) return Fail(result, error);
  result.outFolder = out;
  if (!fs::is_regular_file(request.sceneFile)) return Fail(result, "cannot read the scene " + request.sceneFile);
  if (ReadsFromOutput(out, request.sceneFile, request.files, "", error)) return Fail(result, error);
  progress.Line("collecting " + request.sceneFile + " into " + out.string());

  fs::path stage;
  if (!MakeStage(out, stage, error)) return Fail(result, error);
  const std::string sceneName = fs::path(exportpath::ForwardSlashes(request.sceneFile)).filename().string();
  if (!exportpath::CopyIntoTree(request.sceneFile, stage / "Data/Scenes" / sceneName, error))
    return Fail(result, error, stage);
  result.filesPacked = 1 + CopySceneFiles(request.files, stage, progress, result);
  if (!SwapIntoPlace(stage, out, error)) return Fail(result, error, stage);
  result.ok = true;
  result.message = "collected " + std::to_string(result.filesPacked) + " files into " + out.string();
  progress.Line(result.message);
  return result;
}
